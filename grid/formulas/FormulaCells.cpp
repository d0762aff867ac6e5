// Live formula cells (see FormulaCells_p.h).
//
// Flush: the rectangles noted → Process each cell (formula entered again, formula
// dropped, or a constant changed) → TSheetCalc recalculates the readers → the new
// values are written as front texts through the model.
#include "grid/formulas/FormulaCells_p.h"

#include <algorithm>

#include "grid/GridInternals_p.h"
#include "grid/TavoGrid.h"
#include "grid/model/CellText.h"
#include "platform/runtime/RunTime.h"
#include "sheet/FormulaAdjust.h"

namespace tavo {

namespace {

// Above this many cells a flush enters everything first and computes once.
constexpr int64_t BatchCells = 64;
// A grid without formulas passes over changes larger than this (an insertion at
// the top of a long grid moves records, it makes no formulas); Recalculate looks
// at everything.
constexpr int64_t IdleScanLimit = 1000000;

// Both ends are inclusive, so columns 2 to 4 by rows 1 to 10 give 3 * 10 = 30. A rectangle turned
// inside out, as clipping in Process can leave it, counts 0. The arithmetic is 64-bit because
// 65,536 by 65,536 cells already exceed 32 bits.
int64_t CellCount(const TCellRange& R) {
    if (R.Right < R.Left || R.Bottom < R.Top) return 0;
    return (int64_t{R.Right} - R.Left + 1) * (int64_t{R.Bottom} - R.Top + 1);
}

}  // namespace

TFormulaCells::TFormulaCells(TCustomTavoGrid& Grid) : grid_(Grid), calc_(*this) {
    // The callback only notes the cell. Writing waits for Flush, so a recalculation never changes
    // the model while it is still running.
    calc_.OnValueChanged = [this](int32_t Col, int32_t Row) { written_.push_back({Col, Row}); };
}

TFormulaCells::~TFormulaCells() = default;

int32_t TFormulaCells::ColCount() const { return grid_.CellModel().ColCount(); }
int32_t TFormulaCells::RowCount() const { return grid_.CellModel().RowCount(); }

bool TFormulaCells::TakesFormulas(const TCellInfo& Cell) const {
    return Cell.DataStyle == dsFormula || HasOption(grid_.Options(), goFormulas);
}

bool TFormulaCells::IsFormulaCell(int32_t ACol, int32_t ARow) const {
    // The bounds test comes before CellAt and also rules out title cells. WriteValue relies on it
    // for noted cells that no longer exist.
    if (ACol < 1 || ARow < 1 || ACol >= ColCount() || ARow >= RowCount()) return false;
    const TCellInfo& c = grid_.CellAt(ACol, ARow);
    return TakesFormulas(c) && c.BackText.view().starts_with('=');
}

// Values are read from the front text, that is, what the cell shows. Thousand separators come off
// only in dsNumber cells. A text of nothing but blanks is Empty, while a text that is no number is
// passed on untrimmed.
TSheetValue TFormulaCells::ConstantValue(int32_t Col, int32_t Row) {
    const TCellInfo& c = grid_.CellAt(Col, Row);
    std::string_view text = c.ForeText.view();
    std::string trimmed = c.DataStyle == dsNumber ? StripThousandSeparators(text) : Trim(text);
    if (trimmed.empty()) return TSheetValue::Empty();
    double v = 0;
    if (TryStrToFloat(trimmed, v)) return TSheetValue::Of(v);
    return TSheetValue::OfText(text);
}

std::string TFormulaCells::ValueText(const TCellInfo& Cell, const TSheetValue& V) const {
    // The cell's number rules apply only to a number in a dsNumber cell. Errors, texts and numbers
    // in other cells take the formula language's own form.
    if (V.Kind == TSheetValueKind::Number && Cell.DataStyle == dsNumber)
        return FormatNumberValue(V.Number, Cell.IntLength, Cell.DecLength, Cell.TrailingZero, Cell.ZeroNull,
                                 Cell.ThousandSep);
    return SheetValueText(V);
}

void TFormulaCells::Changed(const TCellRange& Range) {
    // WriteValue's own front texts come back through here. Noting them would make every flush
    // leave work for another.
    if (writing_) return;
    if (!dirty_.empty()) {
        // Only the newest rectangle is compared, which keeps this cheap during long loops. Columns
        // 1 to 3 of row 5 followed by the same columns of row 6 become one rectangle, rows 5 to 6.
        // Older rectangles may still overlap, so a cell can be processed twice in one flush.
        TCellRange& last = dirty_.back();
        auto inside = [](const TCellRange& A, const TCellRange& B) {
            return A.Left >= B.Left && A.Right <= B.Right && A.Top >= B.Top && A.Bottom <= B.Bottom;
        };
        if (inside(Range, last)) return;
        if (inside(last, Range)) {
            last = Range;
            return;
        }
        // A walk down a column or along a row extends the last rectangle.
        if (Range.Left == last.Left && Range.Right == last.Right && Range.Top == last.Bottom + 1) {
            last.Bottom = Range.Bottom;
            return;
        }
        if (Range.Top == last.Top && Range.Bottom == last.Bottom && Range.Left == last.Right + 1) {
            last.Right = Range.Right;
            return;
        }
    }
    dirty_.push_back(Range);
}

void TFormulaCells::EndAction() noexcept {
    // A surplus end does not take the depth below zero, but it still flushes.
    if (depth_ > 0) --depth_;
    if (depth_ == 0) Flush();
}

void TFormulaCells::SetAutoCalculate(bool Value) {
    // The grid's handlers are copied again here, in Flush and in Rescan, so one assigned to the
    // grid later takes effect at the next of these calls.
    calc_.FunctionHandler = grid_.FormulaFunctionHandler;
    calc_.IsVolatileFunction = grid_.IsVolatileFormulaFunction;
    calc_.SetAutoCalculate(Value);
    if (Value) Flush();
}

void TFormulaCells::Process(const TCellRange& Range) {
    const int32_t cols = ColCount(), rows = RowCount();
    // Clipping keeps the title row and column out, and also cells beyond the grid's present size.
    TCellRange r{std::max(Range.Left, 1), std::max(Range.Top, 1), std::min(Range.Right, cols - 1),
                 std::min(Range.Bottom, rows - 1)};
    if (calc_.FormulaCount() == 0 && CellCount(r) > IdleScanLimit) return;
    for (int32_t col = r.Left; col <= r.Right; ++col)
        for (int32_t row = r.Top; row <= r.Bottom; ++row) {
            if (IsFormulaCell(col, row)) {
                calc_.SetFormula(col, row, grid_.CellAt(col, row).BackText.view().substr(1));
                // Noted even if the calculator reports no new value, because the change may have
                // overwritten the front text and the result has to be put back.
                written_.push_back({col, row});
            } else if (calc_.HasFormula(col, row)) {
                calc_.ClearFormula(col, row);
            } else if (calc_.FormulaCount() > 0) {
                // (Without formulas nobody reads the cell.)
                calc_.CellChanged(col, row);
            }
        }
}

void TFormulaCells::WriteValue(int32_t ACol, int32_t ARow) {
    if (!IsFormulaCell(ACol, ARow)) return;
    const TCellInfo& c = grid_.CellAt(ACol, ARow);
    std::string text = ValueText(c, calc_.Value(ACol, ARow));
    // An equal text costs neither a model write nor a repaint.
    if (c.ForeText == text) return;
    writing_ = true;
    try {
        TGridInternals::Model(grid_).SetForeText(ACol, ARow, TText(text));
    } catch (...) {
        // Left set, the flag would make Changed ignore all later edits.
        writing_ = false;
        throw;
    }
    writing_ = false;
    if (c.ShowForeText) grid_.RepaintRange(grid_.CellSpan(ACol, ARow));
}

void TFormulaCells::Flush() noexcept {
    if (flushing_) return;
    // Comparing the sizes catches a resize that noted no rectangle.
    if (dirty_.empty() && written_.empty() && cols_ == ColCount() && rows_ == RowCount()) return;
    flushing_ = true;
    try {
        calc_.FunctionHandler = grid_.FormulaFunctionHandler;
        calc_.IsVolatileFunction = grid_.IsVolatileFormulaFunction;
        // Shrinking in either direction wins: from 10 by 100 to 12 by 90 counts as shrunk, not
        // grown.
        const bool shrunk = ColCount() < cols_ || RowCount() < rows_;
        const bool grown = !shrunk && (ColCount() != cols_ || RowCount() != rows_);
        cols_ = ColCount();
        rows_ = RowCount();
        // Formulas in cells that are gone, or references that lead out of the grid now:
        // everything again. (A grid without formulas has nothing to drop.)
        if (shrunk && calc_.FormulaCount() > 0) {
            // Rescan returns at once while this flag is set, so it must be cleared first. The
            // noted rectangles can stay, since Rescan drops them.
            flushing_ = false;
            Rescan();
            return;
        }
        std::vector<TCellRange> dirty;
        // Swapped out first, so changes noted during the processing go into an empty list instead
        // of the one being walked.
        dirty.swap(dirty_);
        int64_t cells = 0;
        for (const TCellRange& r : dirty) cells += CellCount(r);
        const bool batch = cells > BatchCells;
        const bool autoCalculate = calc_.AutoCalculate();
        if (batch) calc_.SetAutoCalculate(false);
        for (const TCellRange& r : dirty) Process(r);
        if (batch) calc_.SetAutoCalculate(autoCalculate);
        // References that led out of the grid may lead into it now.
        if (grown && calc_.FormulaCount() > 0 && calc_.AutoCalculate()) calc_.Recalculate();
        std::vector<TSheetCell> written;
        written.swap(written_);
        // A cell can be noted by Process and again by OnValueChanged. Sorting brings the
        // duplicates together, as unique needs, and each cell is written once.
        std::sort(written.begin(), written.end(),
                  [](const TSheetCell& A, const TSheetCell& B) { return A.Col != B.Col ? A.Col < B.Col : A.Row < B.Row; });
        written.erase(std::unique(written.begin(), written.end(),
                                  [](const TSheetCell& A, const TSheetCell& B) { return A.Col == B.Col && A.Row == B.Row; }),
                      written.end());
        for (const TSheetCell& w : written) WriteValue(w.Col, w.Row);
    } catch (...) {
        // Out of memory or a failing repaint: the cells keep the texts they have; the
        // next Recalculate looks at everything again.
        dirty_.clear();
        written_.clear();
    }
    flushing_ = false;
}

void TFormulaCells::LinesMoved(int32_t At, int32_t Count, bool Rows) {
    CellsShifted(At, Count, Rows, 0, Rows ? ColCount() : RowCount());
}

void TFormulaCells::CellsShifted(int32_t At, int32_t Count, bool Rows, int32_t First, int32_t Last) {
    // The title line does not count, so a band from 1 to the last data line is already whole.
    const bool wholeLines = First <= 1 && Last >= (Rows ? ColCount() - 1 : RowCount() - 1);
    // The calculator still holds the positions from before the move, while the grid's records have
    // moved. Each position is therefore translated first, on a copy.
    for (TSheetCell f : calc_.FormulaCells()) {
        int32_t& line = Rows ? f.Row : f.Col;
        const int32_t across = Rows ? f.Col : f.Row;
        if (across < First || across > Last) {
            // Not moved.
        } else if (Count > 0) {
            // With 2 rows inserted at 5, a formula from row 5 is now found in row 7.
            if (line >= At) line += Count;
        } else if (line >= At - Count) {
            // With rows 5 and 6 deleted (At 5, Count -2), a formula from row 7 is now in row 5.
            line += Count;
        } else if (line >= At) {
            continue;  // deleted with its line
        }
        if (f.Col >= ColCount() || f.Row >= RowCount()) continue;
        const TCellInfo& c = grid_.CellAt(f.Col, f.Row);
        std::string_view back = c.BackText.view();
        if (!back.starts_with('=')) continue;
        std::string text = "=" + (wholeLines ? ShiftFormulaLines(back.substr(1), Rows, At, Count)
                                             : ShiftFormulaCells(back.substr(1), Rows, At, Count, First, Last));
        // writing_ stays false here, so the rewritten formula counts as a change and the next
        // flush enters it at its new place.
        if (text != back) TGridInternals::Model(grid_).SetBackText(f.Col, f.Row, TText(text));
    }
}

void TFormulaCells::CellsCopied(const TCellRange& Range, int32_t DCol, int32_t DRow) {
    if (DCol == 0 && DRow == 0) return;
    const TCellRange r{std::max(Range.Left, 1), std::max(Range.Top, 1), std::min(Range.Right, ColCount() - 1),
                       std::min(Range.Bottom, RowCount() - 1)};
    for (int32_t col = r.Left; col <= r.Right; ++col)
        for (int32_t row = r.Top; row <= r.Bottom; ++row) {
            if (!IsFormulaCell(col, row)) continue;
            std::string_view back = grid_.CellAt(col, row).BackText.view();
            // Range is the destination. With DRow 2, "=A1*2" becomes "=A3*2".
            std::string text = "=" + OffsetFormulaRefs(back.substr(1), DCol, DRow);
            if (text != back) TGridInternals::Model(grid_).SetBackText(col, row, TText(text));
        }
}

void TFormulaCells::Rescan() noexcept {
    if (flushing_) return;
    flushing_ = true;
    try {
        calc_.FunctionHandler = grid_.FormulaFunctionHandler;
        calc_.IsVolatileFunction = grid_.IsVolatileFormulaFunction;
        dirty_.clear();
        written_.clear();
        cols_ = ColCount();
        rows_ = RowCount();
        const bool autoCalculate = calc_.AutoCalculate();
        // Kept off while formulas are entered, so that the single Recalculate below computes them
        // with all the others known.
        calc_.SetAutoCalculate(false);
        calc_.Clear();
        std::vector<TSheetCell> formulas;
        for (int32_t col = 1; col < cols_; ++col)
            for (int32_t row = 1; row < rows_; ++row)
                if (IsFormulaCell(col, row)) {
                    calc_.SetFormula(col, row, grid_.CellAt(col, row).BackText.view().substr(1));
                    formulas.push_back({col, row});
                }
        calc_.Recalculate();
        calc_.SetAutoCalculate(autoCalculate);
        // The cells noted during the recalculation are dropped, because the list of formulas
        // already names every cell to write.
        written_.clear();
        for (const TSheetCell& f : formulas) WriteValue(f.Col, f.Row);
    } catch (...) {
        dirty_.clear();
        written_.clear();
    }
    flushing_ = false;
}

}  // namespace tavo
