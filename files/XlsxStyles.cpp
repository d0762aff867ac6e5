// The mapping between cell formats and XLSX styles (see XlsxStyles.h).
#include "files/XlsxStyles.h"

#include <cmath>

namespace tavo::xlsx {

// Translates single values between the grid's cell settings and the notation of XLSX: colours,
// borders, alignment, number formats, sizes and cell references. The functions share nothing but
// constant tables and can be called in any order, though a border is read in two steps,
// BorderNamed and then PenFor, and NumberRulesOf is meant for codes that KindOfFormat has found to
// be numbers. Text that does not fit gives an empty result, false or a default and no exception,
// so the caller decides whether that is an error.
uint32_t ColorToRgb(TColor C) {
    if (C < 0) {
        // The Windows defaults of the system colours a sheet is likely to hold.
        static constexpr uint32_t system[] = {
            0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000,
            0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000,
            0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xFFFFE1};
        // A negative colour is a system colour with its index in the low byte: 0xFF000005 picks
        // entry 5, 0xFFFFFF. An index past the table gives black.
        const uint32_t index = static_cast<uint32_t>(C) & 0xFF;
        return index < std::size(system) ? system[index] : 0;
    }
    const uint32_t v = static_cast<uint32_t>(C);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

std::optional<TColor> RgbTextToColor(std::string_view T) {
    // Eight digits are ARGB, and the alpha pair in front is dropped: "FFFF0000" is read as
    // "FF0000".
    if (T.size() == 8) T.remove_prefix(2);
    if (T.size() != 6) return std::nullopt;
    uint32_t v = 0;
    for (char ch : T) {
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    // Red moves to the low byte, so "FF0000" gives 0x0000FF. The top byte stays zero, so the
    // result is never negative and cannot be mistaken for a system colour.
    return static_cast<TColor>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

TBorder BorderFor(TPenStyle Pen, int32_t W) {
    // Wide dashed pens have medium forms to go to, but dotted has none, so its width is lost.
    // Solid pens of width 1, 2 and 3 or more become thin, medium and thick.
    switch (Pen) {
        case psClear: return bNone;
        case psDash: return W >= 2 ? bMediumDashed : bDashed;
        case psDot: return bDotted;
        case psDashDot: return W >= 2 ? bMediumDashDot : bDashDot;
        case psDashDotDot: return W >= 2 ? bMediumDashDotDot : bDashDotDot;
        default: return W >= 3 ? bThick : W == 2 ? bMedium : bThin;
    }
}

namespace {
// The position of a name is the number of its TBorder value, and both lookups below rely on it, so
// the enum and this list have to change together.
constexpr const char* BorderNames[] = {"none", "thin", "medium", "dashed", "dotted", "thick", "double",
                                       "hair", "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot",
                                       "mediumDashDotDot", "slantDashDot"};
}

const char* BorderName(TBorder B) { return B < std::size(BorderNames) ? BorderNames[B] : "none"; }

TBorder BorderNamed(std::string_view N) {
    for (size_t k = 0; k < std::size(BorderNames); ++k)
        if (N == BorderNames[k]) return static_cast<TBorder>(k);
    // A name not in the list counts as no border and does not fail the load.
    return bNone;
}

void PenFor(TBorder B, TPenStyle& Pen, int32_t& Width) {
    // Set first because the thin styles below choose only a pen.
    Width = 1;
    switch (B) {
        case bMedium: Pen = psSolid; Width = 2; return;
        // The grid has no double line, so it is drawn as thick, and BorderFor would turn that pen
        // back into thick.
        case bThick: case bDouble: Pen = psSolid; Width = 3; return;
        case bDashed: Pen = psDash; return;
        case bMediumDashed: Pen = psDash; Width = 2; return;
        case bDotted: case bHair: Pen = psDot; return;
        case bDashDot: case bSlantDashDot: Pen = psDashDot; return;
        case bMediumDashDot: Pen = psDashDot; Width = 2; return;
        case bDashDotDot: Pen = psDashDotDot; return;
        case bMediumDashDotDot: Pen = psDashDotDot; Width = 2; return;
        default: Pen = psSolid; return;
    }
}

TAlignMode AlignFrom(std::string_view H, std::string_view V) {
    // Anything not listed, such as general or justify, becomes left; for the vertical, missing or
    // unlisted text becomes bottom.
    const int h = H == "center" || H == "centerContinuous" ? 1 : H == "right" ? 2 : 0;
    const int v = V == "top" ? 0 : V == "center" ? 1 : 2;
    // Relies on TAlignMode running left, centre, right within top, centre, bottom: right with
    // bottom is 3 * 2 + 2 = 8.
    return static_cast<TAlignMode>(3 * v + h);
}

std::string NumberFormatFor(const TCellInfo& I) {
    switch (I.DataStyle) {
        case dsNumber: {
            std::string f = I.ThousandSep ? "#,##0" : "0";
            // Zeros force the decimals to show and # leaves them optional: two decimals give
            // "#,##0.00" or "#,##0.##". At most 30 are written.
            if (I.DecLength > 0) f += "." + std::string(static_cast<size_t>(std::min(I.DecLength, 30)), I.TrailingZero ? '0' : '#');
            return f;
        }
        case dsDate: return "yyyy-mm-dd";
        case dsTime: return "hh:mm:ss";
        default: return "";
    }
}

TValueKind KindOfFormat(int Id, std::string_view Code) {
    // Built-in ids are settled first, since files usually give no code for them.
    if ((Id >= 14 && Id <= 17) || Id == 22) return Id == 22 ? TValueKind::DateTime : TValueKind::Date;
    if ((Id >= 18 && Id <= 21) || (Id >= 45 && Id <= 47)) return TValueKind::Time;
    if (Id == 49 || Code == "@") return TValueKind::Text;
    bool date = false, time = false, quoted = false, bracket = false;
    for (size_t k = 0; k < Code.size(); ++k) {
        const char c = Code[k];
        // Quotes are tested before anything else, so letters in literal text such as "days" do not
        // make a date.
        if (c == '"') quoted = !quoted;
        else if (quoted) continue;
        else if (c == '\\' || c == '_' || c == '*') ++k;  // the next character is literal
        else if (c == '[') bracket = true;
        else if (c == ']') bracket = false;
        else if (bracket) {
            if (c == 'h' || c == 'H' || c == 's' || c == 'S') time = true;  // [h]:mm elapsed time
        } else if (c == ';') break;  // the first section decides
        else if (c == 'y' || c == 'Y' || c == 'd' || c == 'D') date = true;
        else if (c == 'h' || c == 'H' || c == 's' || c == 'S') time = true;
        else if (c == 'm' || c == 'M') date = date || !time;  // minutes after an hour, else months
    }
    // In "hh:mm" the h comes first, so the m means minutes and the result is Time. "yyyy-mm-dd
    // hh:mm" sets both flags.
    if (date && time) return TValueKind::DateTime;
    if (date) return TValueKind::Date;
    if (time) return TValueKind::Time;
    return TValueKind::Number;
}

void NumberRulesOf(std::string_view Code, int32_t& DecLength, bool& TrailingZero, bool& ThousandSep) {
    // Without a semicolon find returns npos, and min turns that into the whole length.
    // "#,##0.00;-0" is cut to "#,##0.00", which gives a separator, two decimals and trailing
    // zeros.
    const size_t end = std::min(Code.find(';'), Code.size());
    Code = Code.substr(0, end);
    ThousandSep = Code.find(',') != std::string_view::npos;
    DecLength = 0;
    TrailingZero = false;
    const size_t dot = Code.find('.');
    if (dot == std::string_view::npos) return;
    // One 0 among the decimals is enough for trailing zeros: "0.0#" gives a length of 2 with
    // TrailingZero set.
    for (size_t k = dot + 1; k < Code.size() && (Code[k] == '0' || Code[k] == '#'); ++k) {
        ++DecLength;
        TrailingZero = TrailingZero || Code[k] == '0';
    }
}

int32_t ColumnPixels(double W) {
    // Written as a negation so that NaN gives 0 as well, along with zero and negative widths.
    if (!(W > 0)) return 0;
    // Caps the width before rounding. An ordinary width of 9.14 comes to 63.98 and rounds to 64
    // pixels.
    if (W > 255) W = 255;
    // A stored width holds the cell's padding already (Excel's own conversion).
    return W < 1 ? static_cast<int32_t>(std::lround(W * 12)) : static_cast<int32_t>(std::lround(W * 7));
}

int32_t RowPixels(double Points) {
    if (!(Points > 0)) return 0;
    if (Points > 409) Points = 409;
    // A point is 1/72 inch and a pixel 1/96, so 15 points make 20 pixels.
    return static_cast<int32_t>(std::lround(Points * 4 / 3));
}

bool ParseCellRef(std::string_view R, int32_t& Col, int32_t& Row) {
    // Col and Row are written only once the whole text has passed, so a failure leaves them as
    // they were.
    size_t k = 0;
    if (k < R.size() && R[k] == '$') ++k;
    int64_t col = 0;
    const size_t letters = k;
    // Letters count in base 26 with A as 1, in either case: "AA" is 26 + 1 = 27 and "XFD" is
    // 16384, the last column allowed. After three letters the loop stops, and a fourth then fails
    // the digit test.
    while (k < R.size() && ((R[k] >= 'A' && R[k] <= 'Z') || (R[k] >= 'a' && R[k] <= 'z')) && k - letters < 3)
        col = col * 26 + ((R[k++] | 0x20) - 'a' + 1);
    if (k == letters || col > 16384) return false;
    if (k < R.size() && R[k] == '$') ++k;
    int64_t row = 0;
    const size_t digits = k;
    while (k < R.size() && R[k] >= '0' && R[k] <= '9' && k - digits < 10) row = row * 10 + (R[k++] - '0');
    // Rejects a missing number, anything after it as in "A1B", and row 0. The limit of ten digits
    // keeps the sum well inside 64 bits.
    if (k == digits || k != R.size() || row < 1 || row > 1048576) return false;
    Col = static_cast<int32_t>(col);
    Row = static_cast<int32_t>(row);
    return true;
}

bool ParseRangeRef(std::string_view R, int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) {
    const size_t colon = R.find(':');
    // A single reference is a range of one cell.
    if (colon == std::string_view::npos) {
        if (!ParseCellRef(R, Left, Top)) return false;
        Right = Left;
        Bottom = Top;
        return true;
    }
    // Corners must come in order: "B2:D5" gives 2, 2, 4, 5, while "D5:B2" is refused and not
    // swapped. Outputs may already be written when this returns false.
    return ParseCellRef(R.substr(0, colon), Left, Top) && ParseCellRef(R.substr(colon + 1), Right, Bottom) &&
           Left <= Right && Top <= Bottom;
}

}  // namespace tavo::xlsx
