// TSheetCalc: the formula cells of one sheet, their values, and recalculation by
// dependencies.
//
// The host keeps the cells; TSheetCalc keeps, per formula cell, its compiled code
// (shared between cells whose formulas differ only in where they stand, as a
// filled column's do), its value and its place in the dependency index. The host
// tells it what changes (a formula entered or removed, a constant cell changed) and
// hears back, through OnValueChanged, which formula cells got a new value.
//
// Recalculation after a change visits only the formulas that read the changed cell,
// directly or through other formulas, and computes them in dependency order: a
// depth-first walk over "who reads this cell" with an explicit stack, whose reverse
// post-order puts every formula after the formulas it reads. A walk that comes back
// to a cell still on its stack has found a circular reference: every cell of the
// cycle gets "#CIRCULAR!", and cells reading them pass that error on. Nothing
// recurses and nothing loops, whatever the cells hold.
//
// With AutoCalculate off (a host loading many cells) changes are only noted;
// Recalculate() computes every formula, and so does turning AutoCalculate on.
// Formulas calling a host function that IsVolatileFunction names are computed on
// every recalculation.
//
// Sessions follow cells by where they are: the host moves formulas when it
// inserts or deletes lines by removing and setting them again (see sheet/
// FormulaAdjust.h for rewriting their references).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sheet/DependencyIndex.h"
#include "sheet/Formula.h"

namespace tavo {

// The cells that hold no formula, as the host keeps them.
class ISheetSource {
public:
    virtual ~ISheetSource() = default;
    virtual int32_t ColCount() const = 0;
    virtual int32_t RowCount() const = 0;
    // The value of a cell that holds no formula; a text must stay valid until the
    // cell changes.
    virtual TSheetValue ConstantValue(int32_t Col, int32_t Row) = 0;
    virtual void ConstantValues(int32_t Col, int32_t Top, int32_t Count, TSheetValue* Out) {
        for (int32_t i = 0; i < Count; ++i) Out[i] = ConstantValue(Col, Top + i);
    }
    // The run as kinds and numbers (see ISheetCellReader::ColumnNumbers).
    virtual void ConstantNumbers(int32_t Col, int32_t Top, int32_t Count, double* Numbers, TSheetValueKind* Kinds) {
        for (int32_t i = 0; i < Count; ++i) {
            TSheetValue v = ConstantValue(Col, Top + i);
            Kinds[i] = v.Kind;
            Numbers[i] = v.Number;
        }
    }
};

struct TSheetCell {
    int32_t Col, Row;
};

class TSheetCalc : private ISheetCellReader {
public:
    explicit TSheetCalc(ISheetSource& Source);
    ~TSheetCalc() override;
    TSheetCalc(const TSheetCalc&) = delete;
    TSheetCalc& operator=(const TSheetCalc&) = delete;

    // Puts a formula (the text after "=") into the cell, replacing one there. A
    // formula that does not compile is kept as "#ERROR!" (Message says why; false).
    // With AutoCalculate the cell and the cells reading it are computed at once.
    bool SetFormula(int32_t Col, int32_t Row, std::string_view Formula, std::string* Message = nullptr);
    // The cell holds no formula any more (its constant value may have changed too).
    void ClearFormula(int32_t Col, int32_t Row);
    // A cell without a formula changed its value.
    void CellChanged(int32_t Col, int32_t Row);
    // Drops every formula (the host reloads).
    void Clear();

    bool HasFormula(int32_t Col, int32_t Row) const { return Find(Col, Row) != NoFormula; }
    // Every formula cell, in no particular order.
    std::vector<TSheetCell> FormulaCells() const;
    // The formula cell's value (Empty for a cell without a formula); a text stays
    // valid until the cell is computed again.
    TSheetValue Value(int32_t Col, int32_t Row) const;
    size_t FormulaCount() const { return count_; }

    // Computes every formula.
    void Recalculate();
    bool AutoCalculate() const { return autoCalculate_; }
    void SetAutoCalculate(bool Value);

    // Called after a recalculation for each formula cell whose value changed.
    std::function<void(int32_t Col, int32_t Row)> OnValueChanged;
    // The host's functions, and which of them give a new value on every call.
    TSheetFunction FunctionHandler;
    std::function<bool(std::string_view UpperName)> IsVolatileFunction;

    // Bytes held for the formula cells, the shared codes aside; for the benchmarks.
    size_t MemoryUsage() const;
    size_t CodeCount() const;

private:
    static constexpr uint32_t NoFormula = 0xFFFFFFFF;
    static constexpr uint32_t RefusedCode = 0xFFFFFFFE;  // a formula that did not compile
    enum : uint8_t { stClean, stOnStack, stDone };
    struct TCell {
        int32_t Col, Row;
        uint32_t Code;          // index into codes_, RefusedCode, or NoFormula for a free slot
        TSheetValueKind Kind = TSheetValueKind::Empty;  // of the value
        TSheetError Error = TSheetError::None;
        uint8_t Walk : 2 = stClean;  // state during a walk
        uint8_t Volatile : 1 = 0;    // calls a volatile host function
        uint8_t Circular : 1 = 0;    // takes part in a circular reference
        double Number = 0;           // a number's value, or a Boolean's (0 / 1)
    };
    struct TCodes;
    struct TPositions;

    // ISheetCellReader, for the evaluator: formula cells answer with their values.
    int32_t ColCount() const override;
    int32_t RowCount() const override;
    TSheetValue CellValue(int32_t Col, int32_t Row) override;
    void ColumnValues(int32_t Col, int32_t Top, int32_t Count, TSheetValue* Out) override;
    void ColumnNumbers(int32_t Col, int32_t Top, int32_t Count, double* Numbers, TSheetValueKind* Kinds) override;

    uint32_t Find(int32_t Col, int32_t Row) const;
    void Register(uint32_t Id);
    void Unregister(uint32_t Id);
    void Remove(uint32_t Id);
    TSheetValue ValueOf(uint32_t Id) const;
    // Computes the formulas reading the cells of Roots (formula ids in Roots are
    // computed themselves too), in dependency order.
    void RecalculateFrom(const std::vector<TSheetCell>& Roots);
    // The walk: appends the formulas reachable from the roots to order_, reversed
    // post-order, marking cycles.
    void Walk(uint32_t RootId, int32_t RootCol, int32_t RootRow);
    void Compute(const std::vector<uint32_t>& Order);

    ISheetSource& source_;
    std::vector<TCell> cells_;
    std::vector<uint32_t> free_;
    size_t count_ = 0;
    std::unique_ptr<TCodes> codes_;
    std::unique_ptr<TPositions> positions_;
    TDependencyIndex index_;
    std::unordered_map<uint32_t, std::string> texts_;  // text results by formula id
    std::vector<uint32_t> volatile_;
    bool autoCalculate_ = true;
    bool pending_ = false;  // changes noted while AutoCalculate was off
    // The order of a full recalculation, kept while no formula is added or removed.
    std::vector<uint32_t> fullOrder_;
    bool fullOrderValid_ = false;
    // Scratch of the walks.
    struct TFrame {
        uint32_t Id;       // NoFormula for a constant cell at the root
        size_t Begin, Edge, End;  // its readers: edges_[Begin .. End), Edge the next one
    };
    std::vector<TFrame> stack_;
    std::vector<uint32_t> edges_;
    std::vector<uint32_t> post_;
    std::vector<uint32_t> touched_;
    std::vector<TFormulaArea> areas_;
    TFormulaEvaluator evaluator_;
    std::vector<TSheetValue> run_;
};

}  // namespace tavo
