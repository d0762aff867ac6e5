// Compiled formulas of the sheet dialect, and their evaluation.
//
// The dialect is the formula language of expr/ (its operators, precedence,
// conditionals "c ? a : b", OR / AND / NOT, its functions, and calls of other
// functions handed to the host's handler as a name and an argument text) with
// cells added: references A1 $A$1 A$1 $A1 wherever a number may stand, ranges
// A1:B5, A:A and 1:1 as function arguments, texts in quotes, "&" joining texts,
// "^" for powers, TRUE and FALSE, and the sheet functions (see SheetFunctions.cpp).
//
// Binding, loosest to tightest: OR, AND, NOT, the "?" of a conditional, the
// comparisons (grouping to the right), "&", binary + and -, unary minus, * and /,
// "^", and the ":" of a conditional, whose last operand is as short as possible.
// A formula the formula language accepts therefore means the same here.
//
// CompileFormula turns a text into postfix code once; Evaluate runs it as often
// as needed. The code names relative references by their offset from the
// formula's cell, so the formulas of a filled column compile to identical code
// and may share one TFormulaCode. Neither step recurses: both work with
// explicit stacks on the heap, so they run on threads with small stacks, and
// both take time linear in the text (ranges aside, whose cells are read).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/FormulaLexer.h"
#include "sheet/SheetValue.h"

namespace tavo {

// Limits of one formula. Past them the formula is refused with a message and
// its cell shows "#ERROR!".
inline constexpr size_t MaxFormulaLength = 8192;  // characters after the "="
inline constexpr int MaxFormulaNesting = 256;     // parentheses, calls and conditionals open at once

// Operations of the postfix code. Each instruction is one 32-bit word: the
// operation in the low 8 bits, a small operand in the high 24; references and
// ranges are followed by their coordinates.
enum TFormulaOp : uint8_t {
    opNumber,     // operand: index into Numbers
    opText,       // operand: index into Texts
    opBoolean,    // operand: 0 or 1
    opError,      // operand: TSheetError
    opMissing,    // an empty argument ("SUM(1,,2)")
    opName,       // a bare name; operand: index into Texts. Only a host call takes it (as its text)
    opRef,        // operand: flags (1 AbsCol, 2 AbsRow); then Col, Row (offsets from the cell where relative)
    opRange,      // operand: flags (1, 2 first corner; 4, 8 second; 16 whole columns; 32 whole rows); then 4 words
    opNegate, opNot,
    opAdd, opSubtract, opMultiply, opDivide, opPower, opConcat,
    opEqual, opNotEqual, opLess, opLessEqual, opGreater, opGreaterEqual,
    opOr, opAnd,
    opConditional,  // condition, then-value, else-value
    opCall,         // operand: function id (8 bits) | argument count << 8
    opHostCall,     // operand: argument count; then the index of the name in Texts
};

struct TFormulaCode {
    std::vector<uint32_t> Code;
    std::vector<double> Numbers;
    std::vector<std::string> Texts;
    // Names of the host functions it calls, upper case (for volatile marking).
    std::vector<std::string> HostNames;
    // Only numbers, references, arithmetic, comparisons, logic, conditionals and the
    // numeric functions, with a number as the result: evaluated first on a stack of
    // doubles, falling back to the full evaluator at the first value that is not a
    // finite number (the results are the same).
    bool NumericOnly = false;
    bool operator==(const TFormulaCode& O) const {
        return Code == O.Code && Numbers == O.Numbers && Texts == O.Texts;
    }
};

struct TFormulaCompileResult {
    std::shared_ptr<const TFormulaCode> Code;  // null when refused
    std::string Message;                       // why it was refused
    uint32_t ErrorOffset = 0;                  // where, in the text
    bool Ok() const { return Code != nullptr; }
};

// Compiles Formula (the text after "=") for the cell (Col, Row).
TFormulaCompileResult CompileFormula(std::string_view Formula, int32_t Col, int32_t Row);

// A reference or range of a compiled formula, made absolute for the cell it stands in.
struct TFormulaArea {
    int32_t Left, Top, Right, Bottom;  // inclusive, normalised; whole lines reach MaxRefCol / MaxRefRow
};
// Every reference (as a one-cell area) and range the code reads, for the cell (Col, Row).
// References that leave the sheet's index range (a relative one copied too far) are left out.
void FormulaAreas(const TFormulaCode& Code, int32_t Col, int32_t Row, std::vector<TFormulaArea>& Out);

// What a formula reads: the cells of the sheet. Columns 1 .. ColCount() - 1 and
// rows 1 .. RowCount() - 1 are cells; a reference elsewhere is "#REF!".
class ISheetCellReader {
public:
    virtual ~ISheetCellReader() = default;
    virtual int32_t ColCount() const = 0;
    virtual int32_t RowCount() const = 0;
    virtual TSheetValue CellValue(int32_t Col, int32_t Row) = 0;
    // Rows Top .. Top + Count - 1 of column Col (all inside the sheet) into Out.
    // Ranges are read through it in runs; override it where a run is cheaper than
    // Count single reads.
    virtual void ColumnValues(int32_t Col, int32_t Top, int32_t Count, TSheetValue* Out) {
        for (int32_t i = 0; i < Count; ++i) Out[i] = CellValue(Col, Top + i);
    }
    // The same run as numbers, for the aggregates (SUM, AVERAGE, MIN, MAX, COUNT):
    // Kinds[i] is the kind of each cell's value and Numbers[i] its number when it is
    // one (other cells are read with CellValue when their value matters). The default
    // goes through ColumnValues.
    virtual void ColumnNumbers(int32_t Col, int32_t Top, int32_t Count, double* Numbers, TSheetValueKind* Kinds);
};

// The host's functions: the upper-cased name and the argument text, as the
// formula language hands them over ("1,x,6": numbers by FloatToStr, bare names by
// their text, texts as they are, joined by ","). An exception from it becomes an
// error value (EZeroDivide "#DIV/0!", EInvalidOp and EOverflow "#NUM!", any other
// "#VALUE!"); so does a result that is no finite number ("#NUM!").
using TSheetFunction = std::function<double(std::string_view Name, std::string_view Args)>;

// Runs compiled code. Keeps its stacks between runs; one per thread.
class TFormulaEvaluator {
public:
    TFormulaEvaluator();
    ~TFormulaEvaluator();
    // The value of Code in the cell (Col, Row). A text result stays valid until the
    // next Evaluate. Never raises for anything the formula or the cells hold; a call
    // of a host function without a handler is "#NAME?".
    TSheetValue Evaluate(const TFormulaCode& Code, int32_t Col, int32_t Row, ISheetCellReader& Cells,
                         const TSheetFunction& Host = {});

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// Compiles and evaluates once (tests, tools): a refused formula is "#ERROR!".
// The text of the result in Out.
TSheetValue EvaluateFormulaText(std::string_view Formula, int32_t Col, int32_t Row, ISheetCellReader& Cells,
                                const TSheetFunction& Host, std::string& Out);

}  // namespace tavo
