// Reference rewriting (see FormulaAdjust.h): one pass of the scanner over the text,
// the references replaced, everything else copied.
#include "sheet/FormulaAdjust.h"

#include <algorithm>

#include "sheet/FormulaLexer.h"

namespace tavo {

namespace {

// Moves the references inside a formula's text without compiling it. ShiftFormulaCells and
// OffsetFormulaRefs each build two callbacks, one for a single reference and one for a range, and
// hand them to Rewrite. Rewrite walks the lexer's tokens, lets a callback change the corners in
// place and prints them anew, or prints the error text when the callback returns false. Shifting
// whole lines is the band version with a band as wide as the sheet, so both share one set of
// rules.
constexpr std::string_view RefError = "#REF!";

// Calls Single(ref) for each reference and Range(a, b, token) for each range; each
// returns false when the reference is gone. Writes the rewritten text.
template <typename FSingle, typename FRange>
std::string Rewrite(std::string_view Formula, FSingle&& Single, FRange&& Range) {
    TFormulaLexer lexer(Formula);
    std::string out;
    out.reserve(Formula.size() + 8);
    // End of the last reference handled, as an offset in the source text; what lies between there
    // and the next reference is copied as it stands, spaces and letter case included.
    size_t copied = 0;
    for (;;) {
        TFormulaToken t = lexer.Next(true);
        if (t.Kind == TFormulaTokenKind::End) break;
        if (t.Kind != TFormulaTokenKind::Ref && t.Kind != TFormulaTokenKind::Range) continue;
        out.append(Formula.substr(copied, t.Offset - copied));
        copied = t.Offset + t.Length;
        if (t.Kind == TFormulaTokenKind::Ref) {
            TSheetRef r = t.Ref;
            out += Single(r) ? SheetRefText(r) : std::string(RefError);
            continue;
        }
        TSheetRef a = t.Ref, b = t.Ref2;
        if (!Range(a, b, t)) {
            out += RefError;
        } else if (t.WholeCols || t.WholeRows) {
            auto part = [&](const TSheetRef& R) {
                // Prints the one coordinate that a whole-line corner has, so "$A:C" does not come
                // back with row numbers.
                if (t.WholeCols ? R.AbsCol : R.AbsRow) out += '$';
                out += t.WholeCols ? SheetColumnLetters(R.Col) : std::to_string(R.Row);
            };
            part(a);
            out += ':';
            part(b);
        } else {
            out += SheetRefText(a) + ":" + SheetRefText(b);
        }
    }
    // The clamp matters because substr throws when its start lies past the end.
    out.append(Formula.substr(std::min(copied, Formula.size())));
    return out;
}

int32_t& Line(TSheetRef& R, bool Rows) { return Rows ? R.Row : R.Col; }

}  // namespace

std::string ShiftFormulaLines(std::string_view Formula, bool Rows, int32_t At, int32_t Count) {
    return ShiftFormulaCells(Formula, Rows, At, Count, 1, Rows ? MaxRefCol : MaxRefRow);
}

std::string ShiftFormulaCells(std::string_view Formula, bool Rows, int32_t At, int32_t Count, int32_t First,
                              int32_t Last) {
    // Across the lines: a corner's column when rows move, its row when columns move.
    auto across = [Rows](const TSheetRef& R) { return Rows ? R.Col : R.Row; };
    const bool wholeBand = First <= 1 && Last >= (Rows ? MaxRefCol : MaxRefRow);
    const int32_t limit = Rows ? MaxRefRow : MaxRefCol;
    auto single = [&](TSheetRef& R) {
        if (across(R) < First || across(R) > Last) return true;
        int32_t& v = Line(R, Rows);
        if (Count > 0) {
            if (v >= At) v += Count;
            return v <= limit;
        }
        const int32_t n = -Count;
        if (v >= At && v < At + n) return false;
        if (v >= At + n) v -= n;
        return true;
    };
    auto range = [&](TSheetRef& A, TSheetRef& B, const TFormulaToken& T) {
        // Whole columns do not move with rows, whole rows not with columns.
        if ((Rows && T.WholeCols) || (!Rows && T.WholeRows)) return true;
        if (!wholeBand) {
            const int32_t lo = std::min(across(A), across(B)), hi = std::max(across(A), across(B));
            const bool wholeLines = Rows ? T.WholeRows : T.WholeCols;
            if (wholeLines || lo < First || hi > Last) return true;
        }
        int32_t& a = Line(A, Rows);
        int32_t& b = Line(B, Rows);
        // References to the corners, not copies: a range typed backwards, such as B9:B2, is
        // adjusted by its lower and higher line and still keeps its typed order.
        int32_t& lo = a <= b ? a : b;
        int32_t& hi = a <= b ? b : a;
        if (Count > 0) {
            if (lo >= At) lo += Count;
            if (hi >= At) hi += Count;
            return hi <= limit;
        }
        const int32_t n = -Count, end = At + n;  // deleted: At .. end - 1
        if (lo >= At && hi < end) return false;
        int32_t newLo = lo < At ? lo : (lo < end ? At : lo - n);
        int32_t newHi = hi < At ? hi : (hi < end ? At - 1 : hi - n);
        lo = newLo;
        hi = newHi;
        return true;
    };
    return Rewrite(Formula, single, range);
}

std::string OffsetFormulaRefs(std::string_view Formula, int32_t DCol, int32_t DRow) {
    auto move = [&](TSheetRef& R) {
        // 64-bit sums keep a large offset from overflowing before the bounds test. Neither
        // coordinate is stored until both pass.
        int64_t c = R.AbsCol ? R.Col : int64_t{R.Col} + DCol;
        int64_t r = R.AbsRow ? R.Row : int64_t{R.Row} + DRow;
        if (c < 1 || r < 1 || c > MaxRefCol || r > MaxRefRow) return false;
        R.Col = static_cast<int32_t>(c);
        R.Row = static_cast<int32_t>(r);
        return true;
    };
    auto range = [&](TSheetRef& A, TSheetRef& B, const TFormulaToken& T) {
        // Whole lines keep their full extent across.
        if (T.WholeCols) {
            // Moves copies so that only the columns are written back, and only once both corners
            // have passed.
            TSheetRef a = A, b = B;
            a.Row = b.Row = 1;
            if (!move(a) || !move(b)) return false;
            A.Col = a.Col;
            B.Col = b.Col;
            return true;
        }
        if (T.WholeRows) {
            TSheetRef a = A, b = B;
            a.Col = b.Col = 1;
            if (!move(a) || !move(b)) return false;
            A.Row = a.Row;
            B.Row = b.Row;
            return true;
        }
        return move(A) && move(B);
    };
    return Rewrite(Formula, move, range);
}

}  // namespace tavo
