// Live formula cells of a grid: the binding between the cells and a TSheetCalc.
// Private to the grid unit.
//
// A cell is a formula cell when it may take formulas (its DataStyle is dsFormula,
// or the grid has goFormulas), it is no title cell, and its back text begins with
// "=": the back text keeps the formula, the front text shows the value, formatted
// by the cell's number rules for a dsNumber... cell and as the formula language
// writes numbers otherwise, errors by their texts ("#DIV/0!"...).
//
// The cells stay the one truth: TFormulaCells reads them through the model and
// hears of every change from the model's OnChanged. The rectangles heard are
// noted and looked at once the grid's action ends (Flush, from the outermost
// TUndoGuard or from a text operation called outside an action): formulas found
// there are (re)entered, formulas gone are dropped, other cells count as changed
// constants; the recalculation's new values are written as front texts through the
// model, inside the same action, so undo and redo carry them with the formulas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grid/GridTypes.h"
#include "sheet/SheetCalc.h"

namespace tavo {

class TCustomTavoGrid;
struct TCellInfo;

class TFormulaCells : private ISheetSource {
public:
    explicit TFormulaCells(TCustomTavoGrid& Grid);
    ~TFormulaCells() override;
    TFormulaCells(const TFormulaCells&) = delete;
    TFormulaCells& operator=(const TFormulaCells&) = delete;

    // The model changed Range (store coordinates, inclusive).
    void Changed(const TCellRange& Range);
    // A grid action begins or ends; the outermost end flushes.
    void BeginAction() { ++depth_; }
    void EndAction() noexcept;
    // Looks at what changed now (also inside an action). Never raises.
    void Flush() noexcept;
    void FlushIfIdle() noexcept {
        if (depth_ == 0) Flush();
    }
    // Count lines (rows when Rows, else columns) were inserted before line At (Count >
    // 0) or -Count deleted from At on, the records moved already: every formula's
    // references follow their cells (its back text is rewritten through the model).
    // The formulas known are those of the grid before the move.
    void LinesMoved(int32_t At, int32_t Count, bool Rows);
    // The same for the cells of the band First .. Last across (columns when Rows).
    void CellsShifted(int32_t At, int32_t Count, bool Rows, int32_t First, int32_t Last);
    // The formulas in Range were copied there from DCol columns and DRow rows away:
    // their relative references move by as much (back texts rewritten through the model).
    void CellsCopied(const TCellRange& Range, int32_t DCol, int32_t DRow);
    // Forgets every formula and looks at every cell again, computing all.
    void Rescan() noexcept;

    // True when the cell's text (back text) is a formula the cell takes.
    bool IsFormulaCell(int32_t ACol, int32_t ARow) const;
    // True when the cell takes a text beginning with "=" as a formula.
    bool TakesFormulas(const TCellInfo& Cell) const;

    bool AutoCalculate() const { return calc_.AutoCalculate(); }
    void SetAutoCalculate(bool Value);
    TSheetCalc& Calc() { return calc_; }

private:
    // ISheetSource: the cells' front texts as values.
    int32_t ColCount() const override;
    int32_t RowCount() const override;
    TSheetValue ConstantValue(int32_t Col, int32_t Row) override;

    void Process(const TCellRange& Range);
    void WriteValue(int32_t ACol, int32_t ARow);
    std::string ValueText(const TCellInfo& Cell, const TSheetValue& V) const;

    TCustomTavoGrid& grid_;
    TSheetCalc calc_;
    std::vector<TCellRange> dirty_;
    std::vector<TSheetCell> written_;  // formula cells whose front text is due
    int depth_ = 0;
    bool writing_ = false;
    bool flushing_ = false;
    int32_t cols_ = 0, rows_ = 0;  // the store's size at the last flush
};

}  // namespace tavo
