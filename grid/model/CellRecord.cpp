// Record contents: a new record from the grid's defaults, the field copy used
// by merging and block loading, and the fixed 72-byte image of a record.
#include <cstring>

#include "grid/TavoGrid.h"

namespace tavo {

// ---------------------------------------------------------------- records

void InitCellInfo(const TCustomTavoGrid& Grid, TCellInfo& Info, int32_t ACol, int32_t ARow) {
    // Every field is assigned, not only those that differ from a fresh record, so a record that
    // has already held a cell can be passed in again and keeps nothing of its old content.
    Info.DataStyle = Grid.cellDataStyle_;
    Info.AlignMode = Grid.cellAlignMode_;
    Info.ReadOnly = Grid.cellReadOnly_;
    Info.AutoWordBreak = Grid.cellAutoWordBreak_;
    Info.ShowForeText = Grid.cellShowForeText_;
    Info.ForeText = TText();
    Info.BackText = TText();
    Info.DrawTop = Info.DrawLeft = Info.DrawBottom = Info.DrawRight = false;
    Info.LineWidth = Grid.cellLineWidth_;
    Info.PenStyle = Grid.cellPenStyle_;
    // These four and the font style are constants here, not the grid's Cell*
    // values: those reach cells only when the property is assigned.
    Info.AllowNegative = true;
    Info.TrailingZero = false;
    Info.ZeroNull = false;
    Info.ThousandSep = false;
    Info.MaxLength = Grid.cellMaxLength_;
    Info.IntLength = Grid.cellIntLength_;
    Info.DecLength = Grid.cellDecLength_;
    Info.Reserved = 0;
    Info.FontName = Grid.cellFontName_;
    Info.FontSize = Grid.cellFontSize_;
    Info.FontColor = Grid.cellFontColor_;
    Info.FontStyle = 0;
    // A cell in column 0 or row 0 is a title: (0, 5) and (3, 0) get the title colour, (3, 5) the
    // cell colour. TColCellInfoList::Grow passes a row of at least 1 for its template and so has
    // to colour row 0 itself.
    Info.Color = (ACol == 0 || ARow == 0) ? Grid.titleColor_ : Grid.cellColor_;
    // A rectangle of one cell, the cell's own, means not merged: column 3, row 5 gives {3, 5, 3,
    // 5}.
    Info.MergeArea = {ACol, ARow, ACol, ARow};
}

// Copies the whole record, texts included, but leaves Dest its own MergeArea, which describes
// where Dest lies and not how it looks. InsertLines relies on this when it fills the new cells of
// a widened area.
void CopyCellInfo(const TCellInfo& Source, TCellInfo& Dest) {
    if (&Source == &Dest) return;
    TCellRange keep = Dest.MergeArea;
    Dest = Source;
    Dest.MergeArea = keep;
}

namespace {
// The caller must keep Offset + sizeof(T) within the image. T is named at each call because it
// fixes how many bytes are written.
template <typename T>
void Put(TCellImage& Image, size_t Offset, T Value) {
    static_assert(std::is_integral_v<T>);
    // Byte by byte, so the image is little-endian whatever the host is.
    auto v = static_cast<std::make_unsigned_t<T>>(Value);
    // Shifting the unsigned value keeps negative numbers well defined: 258 is stored as 02 01 00
    // 00, and -1 as FF FF FF FF.
    for (size_t i = 0; i < sizeof(T); ++i) Image[Offset + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
template <typename T>
T Get(const TCellImage& Image, size_t Offset) {
    // Each byte is widened to the unsigned type before the shift, so the top byte of an int32_t
    // never shifts into the sign bit of an int. 02 01 00 00 gives 258 again.
    std::make_unsigned_t<T> v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::make_unsigned_t<T>>(Image[Offset + i]) << (8 * i);
    return static_cast<T>(v);
}
}  // namespace

// The image has no place for ForeText, BackText and FontName; they have to travel beside it.
void EncodeCellImage(const TCellInfo& Info, TCellImage& Image) {
    // The fields below fill 63 of the 72 bytes. Clearing first makes the rest zero, so records
    // with equal fields give equal images.
    Image.fill(0);
    using namespace cellimage;
    // The bare name is the offset from cellimage, the one after Info the field; the same holds for
    // all pairs below.
    Put<uint8_t>(Image, DataStyle, Info.DataStyle);
    Put<uint8_t>(Image, AlignMode, Info.AlignMode);
    Put<int32_t>(Image, MergeLeft, Info.MergeArea.Left);
    Put<int32_t>(Image, MergeTop, Info.MergeArea.Top);
    Put<int32_t>(Image, MergeRight, Info.MergeArea.Right);
    Put<int32_t>(Image, MergeBottom, Info.MergeArea.Bottom);
    Put<uint8_t>(Image, ReadOnly, Info.ReadOnly);
    Put<uint8_t>(Image, AutoWordBreak, Info.AutoWordBreak);
    Put<uint8_t>(Image, ShowForeText, Info.ShowForeText);
    Put<uint8_t>(Image, DrawTop, Info.DrawTop);
    Put<uint8_t>(Image, DrawLeft, Info.DrawLeft);
    Put<uint8_t>(Image, DrawBottom, Info.DrawBottom);
    Put<uint8_t>(Image, DrawRight, Info.DrawRight);
    Put<uint8_t>(Image, AllowNegative, Info.AllowNegative);
    Put<uint8_t>(Image, TrailingZero, Info.TrailingZero);
    Put<uint8_t>(Image, ZeroNull, Info.ZeroNull);
    Put<uint8_t>(Image, ThousandSep, Info.ThousandSep);
    Put<int32_t>(Image, MaxLength, Info.MaxLength);
    Put<int32_t>(Image, IntLength, Info.IntLength);
    Put<int32_t>(Image, DecLength, Info.DecLength);
    Put<int32_t>(Image, LineWidth, Info.LineWidth);
    Put<uint8_t>(Image, PenStyle, Info.PenStyle);
    Put<int32_t>(Image, Reserved, Info.Reserved);
    Put<int32_t>(Image, Color, Info.Color);
    Put<int32_t>(Image, FontSize, Info.FontSize);
    Put<int32_t>(Image, FontColor, Info.FontColor);
    Put<uint8_t>(Image, FontStyle, Info.FontStyle);
}

// The inverse of EncodeCellImage. The three texts of Info stay as they were.
void DecodeCellImage(const TCellImage& Image, TCellInfo& Info) {
    using namespace cellimage;
    // Enumerations and Booleans arrive as raw bytes from outside: keep them inside
    // their declared ranges so that nothing downstream sees an invalid value.
    auto b = [&](size_t off) { return Get<uint8_t>(Image, off) != 0; };
    uint8_t ds = Get<uint8_t>(Image, DataStyle);
    // The check needs dsFormula to be the last enumerator; a byte above it reads as dsText.
    // Alignment and pen style below work the same way.
    Info.DataStyle = ds <= dsFormula ? static_cast<TDataStyle>(ds) : dsText;
    uint8_t am = Get<uint8_t>(Image, AlignMode);
    Info.AlignMode = am <= taBottomRight ? static_cast<TAlignMode>(am) : taTopLeft;
    // Unlike CopyCellInfo, this replaces the record's rectangle with the stored coordinates.
    Info.MergeArea = {Get<int32_t>(Image, MergeLeft), Get<int32_t>(Image, MergeTop), Get<int32_t>(Image, MergeRight),
                      Get<int32_t>(Image, MergeBottom)};
    Info.ReadOnly = b(ReadOnly);
    Info.AutoWordBreak = b(AutoWordBreak);
    Info.ShowForeText = b(ShowForeText);
    Info.DrawTop = b(DrawTop);
    Info.DrawLeft = b(DrawLeft);
    Info.DrawBottom = b(DrawBottom);
    Info.DrawRight = b(DrawRight);
    Info.AllowNegative = b(AllowNegative);
    Info.TrailingZero = b(TrailingZero);
    Info.ZeroNull = b(ZeroNull);
    Info.ThousandSep = b(ThousandSep);
    Info.MaxLength = Get<int32_t>(Image, MaxLength);
    Info.IntLength = Get<int32_t>(Image, IntLength);
    Info.DecLength = Get<int32_t>(Image, DecLength);
    Info.LineWidth = Get<int32_t>(Image, LineWidth);
    uint8_t ps = Get<uint8_t>(Image, PenStyle);
    Info.PenStyle = ps <= psInsideFrame ? static_cast<TPenStyle>(ps) : psSolid;
    Info.Reserved = Get<int32_t>(Image, Reserved);
    Info.Color = Get<int32_t>(Image, Color);
    Info.FontSize = Get<int32_t>(Image, FontSize);
    Info.FontColor = Get<int32_t>(Image, FontColor);
    // Styles are a set of bits, so unknown ones are masked off instead of the whole value being
    // replaced: 0x13 becomes 0x03.
    Info.FontStyle = static_cast<TFontStyles>(Get<uint8_t>(Image, FontStyle) & 0x0F);
}

}  // namespace tavo
