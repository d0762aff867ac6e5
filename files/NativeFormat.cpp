// The native sheet file's bytes (see NativeFormat.h). Nothing here trusts the
// file: every length, count, index and enumeration byte is checked before it is
// used, and a fault raises ESheetFileError with the byte where it lies.
#include "files/NativeFormat.h"

#include <cstring>
#include <unordered_map>

#include "printsettings/PageInfo.h"

namespace tavo {

// ------------------------------------------------------------ bytes

void TByteWriter::U32(uint32_t V) {
    // The low byte goes first whatever the byte order of the machine: 0x01020304 is stored as 04
    // 03 02 01.
    char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(V >> (8 * i));
    bytes_.append(b, 4);
}

void TByteWriter::U64(uint64_t V) {
    // The low half goes first, so all eight bytes run from lowest to highest. The loop in
    // NativeFile.cpp that patches the length of the CELL section must keep this order.
    U32(static_cast<uint32_t>(V));
    U32(static_cast<uint32_t>(V >> 32));
}

void TByteWriter::Varint(uint64_t V) {
    // Seven bits go into each byte, lowest group first, and the high bit says that another byte
    // follows: 300 becomes AC 02. Ten bytes are enough for 64 bits, as nine hold 63.
    char b[10];
    int n = 0;
    while (V >= 0x80) {
        b[n++] = static_cast<char>((V & 0x7F) | 0x80);
        V >>= 7;
    }
    b[n++] = static_cast<char>(V);
    bytes_.append(b, static_cast<size_t>(n));
}

void TByteReader::Fail(const std::string& Why) const {
    // The offset is the one at the time of the call. Where an error should point at the start of a
    // value already read, the caller keeps Offset() from before the read and throws on its own.
    throw ESheetFileError("byte " + std::to_string(Offset()) + ": " + Why);
}

std::span<const char> TByteReader::Raw(size_t Size) {
    // Size is compared with what is left, not added to pos_, because the sum could wrap round for
    // a huge Size and pass.
    if (Size > data_.size() - pos_) Fail("the file ends too early");
    // The result is a view into the file's bytes, not a copy, so those bytes must outlive it.
    std::span<const char> s = data_.subspan(pos_, Size);
    pos_ += Size;
    return s;
}

uint8_t TByteReader::U8() { return static_cast<uint8_t>(Raw(1)[0]); }

uint32_t TByteReader::U32() {
    std::span<const char> b = Raw(4);
    uint32_t v = 0;
    // The step through unsigned char matters where char is signed: a byte of FF would otherwise
    // widen to a negative number and set all the higher bits of v.
    for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(b[static_cast<size_t>(i)])) << (8 * i);
    return v;
}

uint64_t TByteReader::U64() {
    // The low half is read in a statement of its own, since the two operands of | may be evaluated
    // in either order.
    uint64_t lo = U32();
    return lo | (uint64_t{U32()} << 32);
}

uint64_t TByteReader::Varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (pos_ == data_.size()) Fail("the file ends too early");
        const auto b = static_cast<unsigned char>(data_[pos_++]);
        // The tenth byte lands at bit 63, where only 0 or 1 fits. A larger one, which includes one
        // with the continuation bit set, is refused before the shift could drop bits.
        if (shift == 63 && b > 1) Fail("a number is too large");
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
    Fail("a number is too large");
}

int64_t TByteReader::Bounded(int64_t Min, int64_t Max, const char* What) {
    // The offset is taken before the read, so that the error points at the number's first byte and
    // not past it.
    const size_t at = Offset();
    const uint64_t v = Varint();
    // The test against INT64_MAX comes first, so the casts after it see only values that int64_t
    // can hold.
    if (v > static_cast<uint64_t>(INT64_MAX) || static_cast<int64_t>(v) < Min || static_cast<int64_t>(v) > Max)
        throw ESheetFileError("byte " + std::to_string(at) + ": " + What + " " + std::to_string(v) +
                              " is out of range");
    return static_cast<int64_t>(v);
}

std::string_view TByteReader::Text() {
    const uint64_t n = Varint();
    // The length is tested as a 64-bit number, before the cast below could cut it short where
    // size_t is narrower. The text returned is a view into the file's bytes.
    if (n > data_.size() - pos_) Fail("a text runs past the end of its section");
    std::span<const char> s = Raw(static_cast<size_t>(n));
    return {s.data(), s.size()};
}

// ------------------------------------------------------------ sections

namespace {
// This is the order of the sections in the file. The arrays payloads and offsets in
// SplitNativeFile are indexed by the same position, so the three must change together.
constexpr const char* SectionTags[] = {"PROP", "COLS", "ROWS", "PAGE", "CELL", "END "};
}

void BeginNativeFile(TByteWriter& Out) {
    Out.Raw(nativefile::Magic, sizeof nativefile::Magic);
    Out.U32(nativefile::Version);
}

// The array type takes in four letters and the closing zero, so a tag of another length does not
// compile. The length written counts the payload alone, without the 12 bytes of tag and length
// before it.
void AppendSection(TByteWriter& Out, const char (&Tag)[5], std::string_view Payload) {
    Out.Raw(Tag, 4);
    Out.U64(Payload.size());
    Out.Raw(Payload.data(), Payload.size());
}

TNativeSections SplitNativeFile(std::span<const char> File) {
    // The sections found are views into File, which must stay alive as long as they are used:
    // LoadFromStream holds the bytes until ApplyNative has read them.
    TByteReader in(File);
    // The size is tested first, so that memcmp does not read past the end of a file shorter than
    // the magic.
    if (File.size() < sizeof nativefile::Magic ||
        std::memcmp(File.data(), nativefile::Magic, sizeof nativefile::Magic) != 0)
        throw ESheetFileError("byte 0: not a TavoGrid sheet file");
    in.Raw(sizeof nativefile::Magic);
    TNativeSections s;
    s.Version = in.U32();
    // A newer version is refused before any section is looked at, since its layout may differ.
    // Versions from 1 up to the current one go on.
    if (s.Version > nativefile::Version)
        throw ESheetFileError("byte 8: the file was written in version " + std::to_string(s.Version) +
                              " of the sheet format, newer than this program reads (" +
                              std::to_string(nativefile::Version) + "); open it with a newer TavoGrid");
    if (s.Version == 0) throw ESheetFileError("byte 8: version 0 is not a sheet format version");
    // The null at the end stands for the "END " section, which has no place in the result and must
    // be empty.
    std::span<const char>* payloads[] = {&s.Properties, &s.Cols, &s.Rows, &s.Page, &s.Cells, nullptr};
    size_t* offsets[] = {&s.PropertiesAt, &s.ColsAt, &s.RowsAt, &s.PageAt, &s.CellsAt, nullptr};
    // Each section must be there once and in this order; a missing, repeated or misplaced one
    // fails at the tag comparison.
    for (size_t k = 0; k < std::size(SectionTags); ++k) {
        const size_t at = in.Offset();
        std::span<const char> tag = in.Raw(4);
        if (std::memcmp(tag.data(), SectionTags[k], 4) != 0)
            throw ESheetFileError("byte " + std::to_string(at) + ": section " + SectionTags[k] + " expected, found \"" +
                                  std::string(tag.data(), 4) + "\"");
        const uint64_t length = in.U64();
        // The length is compared in 64 bits with the bytes left after it, so the cast to size_t
        // below loses nothing.
        if (length > File.size() - in.Offset())
            throw ESheetFileError("byte " + std::to_string(at) + ": section " + SectionTags[k] +
                                  " runs past the end of the file");
        // The payload's place in the whole file is kept, so that the readers made later for single
        // sections can report file offsets.
        const size_t start = in.Offset();
        std::span<const char> payload = in.Raw(static_cast<size_t>(length));
        if (payloads[k]) {
            *payloads[k] = payload;
            *offsets[k] = start;
        } else if (length != 0) {
            throw ESheetFileError("byte " + std::to_string(at) + ": the end section is not empty");
        }
    }
    if (!in.AtEnd()) throw ESheetFileError("byte " + std::to_string(in.Offset()) + ": bytes after the end section");
    return s;
}

// ------------------------------------------------------------ extents

void WriteExtents(TByteWriter& Out, const std::vector<int32_t>& Values) {
    // An empty list is the single byte 0, and ReadExtents gives an empty vector back for it.
    // Otherwise a 1, the count and the runs follow.
    Out.U8(Values.empty() ? 0 : 1);
    if (Values.empty()) return;
    Out.Varint(Values.size());
    for (size_t i = 0; i < Values.size();) {
        // A run has at least one value, so i moves on in each round. The extents 64, 64, 64, 20
        // give the count 4, then the pairs (3, 64) and (1, 20).
        size_t j = i + 1;
        while (j < Values.size() && Values[j] == Values[i]) ++j;
        Out.Varint(j - i);
        Out.ZigZag(Values[i]);
        i = j;
    }
}

std::vector<int32_t> ReadExtents(TByteReader& In, int32_t Count) {
    const size_t at = In.Offset();
    const uint8_t present = In.U8();
    if (present > 1) In.Fail("extents flag " + std::to_string(present) + " is neither 0 nor 1");
    if (!present) return {};
    const uint64_t n = In.Varint();
    // The count must equal the one taken from the sheet properties, which is already limited, so
    // the file cannot make the reserve below ask for more.
    if (n != static_cast<uint64_t>(Count))
        throw ESheetFileError("byte " + std::to_string(at) + ": " + std::to_string(n) + " extents for " +
                              std::to_string(Count) + " cells");
    std::vector<int32_t> values;
    values.reserve(static_cast<size_t>(n));
    while (values.size() < n) {
        // A run holds at least one value and at most those still missing, so the loop gets nearer
        // its end each time and stops at n exactly.
        const uint64_t run = static_cast<uint64_t>(In.Bounded(1, static_cast<int64_t>(n - values.size()), "run length"));
        const size_t vat = In.Offset();
        const int64_t v = In.ZigZag();
        // The range is tested on the 64-bit value, before it is narrowed to int32_t.
        if (v < -nativefile::MaxExtent || v > nativefile::MaxExtent)
            throw ESheetFileError("byte " + std::to_string(vat) + ": extent " + std::to_string(v) + " is out of range");
        values.insert(values.end(), static_cast<size_t>(run), static_cast<int32_t>(v));
    }
    return values;
}

// ------------------------------------------------------------ page settings

namespace {

void WriteReserved(TByteWriter& Out, const std::array<uint8_t, 256>& R) {
    // n becomes the position after the last byte that is not zero: 5, 0, 7 and then zeros are
    // stored as the count 3 and the bytes 5, 0, 7. Zeros in between are kept.
    size_t n = R.size();
    while (n > 0 && R[n - 1] == 0) --n;  // trailing zeros are implied
    Out.Varint(n);
    Out.Raw(R.data(), n);
}

void ReadReserved(TByteReader& In, std::array<uint8_t, 256>& R) {
    const size_t n = static_cast<size_t>(In.Bounded(0, 256, "reserved byte count"));
    std::span<const char> b = In.Raw(n);
    // The bytes after the first n are not in the file, and R may still hold those of an earlier
    // sheet, so they are cleared here. This comes after Raw, so R is unchanged if the bytes are
    // missing.
    R.fill(0);
    std::memcpy(R.data(), b.data(), n);
}

void WriteInt(TByteWriter& Out, int32_t V) { Out.ZigZag(V); }
int32_t ReadInt(TByteReader& In) {
    const size_t at = In.Offset();
    const int64_t v = In.ZigZag();
    // ZigZag gives a 64-bit number, so one that would change its value in the cast is refused
    // first.
    if (v < INT32_MIN || v > INT32_MAX) throw ESheetFileError("byte " + std::to_string(at) + ": number out of range");
    return static_cast<int32_t>(v);
}
bool ReadBool(TByteReader& In) {
    const uint8_t b = In.U8();
    if (b > 1) In.Fail("a Boolean byte is " + std::to_string(b));
    return b != 0;
}
TFontStyles ReadFontStyle(TByteReader& In) {
    const uint8_t b = In.U8();
    // The four lowest bits are allowed, the same limit that FixedImageValid sets for the font
    // style in a cell.
    if (b > 15) In.Fail("font style " + std::to_string(b) + " is out of range");
    return b;
}

// The common page settings, field by field; Apply reads or writes depending on the coder.
template <typename Coder, typename Info>
void CodeCommon(Coder&& Code, Info& C) {
    // The order of these calls is the layout of the PAGE section, which has no field names or
    // tags. Moving, adding or dropping one shifts what is read after it in files already saved.
    Code.Bool(C.Landscape); Code.Int(C.Copies); Code.Bool(C.AllPages); Code.Int(C.FirstPage);
    Code.Int(C.LastPage); Code.Int(C.PaperSize); Code.Int(C.PageWidth); Code.Int(C.PageHeight);
    Code.Int(C.LeftMargin); Code.Int(C.TopMargin); Code.Int(C.RightMargin); Code.Int(C.BottomMargin);
    Code.Int(C.Scale); Code.Int(C.FitPagesWide); Code.Int(C.FitPagesTall); Code.Bool(C.CenterHorizontally);
    Code.Bool(C.CenterVertically); Code.Int(C.PrintWhat); Code.Int(C.PreviewZoom);
    Code.Bool(C.PrintGridLines); Code.Bool(C.PrintTitles); Code.Int(C.HeaderSize); Code.Int(C.FooterSize);
    Code.Bool(C.ShowHeaders); Code.Bool(C.ShowFooters); Code.Int(C.TitleItemIndex); Code.Int(C.PageSetupPage);
    Code.Int(C.FirstPageNumber); Code.Reserved(C.Reserved);
    // The number of headers is not written, and neither is that of the titles. The object being
    // read into must therefore have as many as the one that was saved.
    for (auto& h : C.Headers) {
        Code.Int(h->FontSize); Code.Style(h->FontStyle); Code.Int(h->FontColor); Code.Text(h->FontName); Code.Text(h->Text);
    }
    for (auto& t : C.Titles) {
        Code.Int(t->Distance); Code.Int(t->FontSize); Code.Style(t->FontStyle); Code.Int(t->FontColor);
        Code.Text(t->FontName); Code.Text(t->Text);
    }
}

struct TPageWriter {
    TByteWriter& Out;
    void Bool(bool V) { Out.U8(V ? 1 : 0); }
    void Int(int32_t V) { WriteInt(Out, V); }
    void Style(TFontStyles V) { Out.U8(V); }
    void Text(const TText& V) { Out.Text(V.view()); }
    void Text(const std::string& V) { Out.Text(V); }
    void Reserved(const std::array<uint8_t, 256>& R) { WriteReserved(Out, R); }
};

// Each field is assigned as soon as it is read, so a fault half way leaves the object partly
// changed. CheckNativeFile therefore reads into a scratch object before the grid's own settings
// are touched.
struct TPageReader {
    TByteReader& In;
    void Bool(bool& V) { V = ReadBool(In); }
    void Int(int32_t& V) { V = ReadInt(In); }
    void Style(TFontStyles& V) { V = ReadFontStyle(In); }
    void Text(TText& V) { V = In.Text(); }
    void Text(std::string& V) { V = std::string(In.Text()); }
    void Reserved(std::array<uint8_t, 256>& R) { ReadReserved(In, R); }
};

// Works in two passes over CodePage: with Reading true it collects the values of one object, with
// Reading false it hands them out to another.
struct TPageCopier {
    // Field by field from one object into another, visited in the same order.
    std::vector<int64_t> Ints;
    std::vector<std::string> Texts;
    std::vector<std::array<uint8_t, 256>> Reserves;
    bool Reading = true;
    // Positions of the second pass, one for each list. They are not set back, so a copier serves
    // for one copy.
    size_t i = 0, t = 0, r = 0;
    // Booleans, numbers and styles share the list Ints, so a value finds its field only because
    // both passes visit the fields in the same order.
    void Bool(bool& V) { if (Reading) Ints.push_back(V); else V = Ints[i++] != 0; }
    void Int(int32_t& V) { if (Reading) Ints.push_back(V); else V = static_cast<int32_t>(Ints[i++]); }
    void Style(TFontStyles& V) { if (Reading) Ints.push_back(V); else V = static_cast<TFontStyles>(Ints[i++]); }
    void Text(TText& V) { if (Reading) Texts.push_back(V.str()); else V = Texts[t++]; }
    void Text(std::string& V) { if (Reading) Texts.push_back(V); else V = Texts[t++]; }
    void Reserved(std::array<uint8_t, 256>& R) { if (Reading) Reserves.push_back(R); else R = Reserves[r++]; }
};

template <typename Coder, typename Page>
void CodePage(Coder&& Code, Page& P) {
    // As with the headers, no count is stored: the reader takes one byte for each option its own
    // object has.
    for (bool& b : P.PrintOptions) Code.Bool(b);
    Code.Text(P.TopConjunction);
    Code.Text(P.BottomConjunction);
    Code.Reserved(P.Reserved);
    // Code has a name here and is passed on as an lvalue, so CodeCommon works on the same coder
    // and the positions in a TPageCopier carry on.
    CodeCommon(Code, *P.CommonPageInfo);
}

}  // namespace

void WritePageInfo(TByteWriter& Out, const TTavoGridPageInfo& Info) {
    TPageWriter w{Out};
    // The coder only reads through the writer; the object is not changed.
    CodePage(w, const_cast<TTavoGridPageInfo&>(Info));
}

void ReadPageInfo(TByteReader& In, TTavoGridPageInfo& Info) {
    TPageReader r{In};
    CodePage(r, Info);
    // The settings must use up the section exactly; bytes left over mean that the layout is not
    // the one read here.
    if (!In.AtEnd()) In.Fail("bytes after the page settings");
}

void CopyPageInfo(const TTavoGridPageInfo& From, TTavoGridPageInfo& To) {
    TPageCopier c;
    // Dropping const changes nothing in From, as the copier only collects while Reading is true.
    CodePage(c, const_cast<TTavoGridPageInfo&>(From));
    c.Reading = false;
    CodePage(c, To);
}

// ------------------------------------------------------------ cells

bool FixedImageValid(const TCellImage& I) {
    namespace ci = cellimage;
    if (I[ci::DataStyle] > dsFormula || I[ci::AlignMode] > taBottomRight || I[ci::PenStyle] > psInsideFrame ||
        I[ci::FontStyle] > 15)
        return false;
    // This relies on the Boolean bytes of the image lying side by side from ReadOnly to
    // ThousandSep, both included.
    for (size_t b = ci::ReadOnly; b <= ci::ThousandSep; ++b)
        if (I[b] > 1) return false;
    return true;
}

namespace {

// Same content apart from the merged area.
bool SameCell(const TCellInfo& A, const TCellInfo& B) {
    // A field missing from this comparison would let cells that differ in it join one run, and all
    // but the first would lose their value. The merged area is compared by Add.
    return A.DataStyle == B.DataStyle && A.AlignMode == B.AlignMode && A.ReadOnly == B.ReadOnly &&
           A.AutoWordBreak == B.AutoWordBreak && A.ShowForeText == B.ShowForeText && A.DrawTop == B.DrawTop &&
           A.DrawLeft == B.DrawLeft && A.DrawBottom == B.DrawBottom && A.DrawRight == B.DrawRight &&
           A.AllowNegative == B.AllowNegative && A.TrailingZero == B.TrailingZero && A.ZeroNull == B.ZeroNull &&
           A.ThousandSep == B.ThousandSep && A.MaxLength == B.MaxLength && A.IntLength == B.IntLength &&
           A.DecLength == B.DecLength && A.LineWidth == B.LineWidth && A.PenStyle == B.PenStyle &&
           A.Reserved == B.Reserved && A.Color == B.Color && A.FontSize == B.FontSize &&
           A.FontColor == B.FontColor && A.FontStyle == B.FontStyle && A.FontName == B.FontName &&
           A.ForeText == B.ForeText && A.BackText == B.BackText;
}

}  // namespace

TCellRunWriter::TCellRunWriter(TByteWriter& Out, int32_t Cols, int32_t Rows) : out_(Out) {
    // The reader compares these two counts with the sheet's size before it takes the first run.
    out_.Varint(static_cast<uint64_t>(Cols));
    out_.Varint(static_cast<uint64_t>(Rows));
}

void TCellRunWriter::Add(const TCellInfo& Info, const TCellRange* Area) {
    const TCellRange area = Area ? *Area : TCellRange{};
    // Cells must come column by column, top to bottom, as the reader numbers them. A run may go on
    // into the next column. The test of count_ comes first because after a flush run_ holds a cell
    // already written.
    if (count_ > 0 && area == runArea_ && SameCell(Info, run_)) {
        ++count_;
        return;
    }
    // Flush writes from run_ and runArea_, so it has to come before they are replaced.
    Flush();
    run_ = Info;
    runArea_ = area;
    count_ = 1;
}

uint64_t TCellRunWriter::FormatRef() {
    TCellImage image;
    TCellInfo format = run_;
    // The area is part of the image and so of the key: two cells that look alike but lie in
    // different merged areas have different formats.
    format.MergeArea = runArea_;
    EncodeCellImage(format, image);
    key_.assign(reinterpret_cast<const char*>(image.data()), image.size());
    key_.append(run_.FontName.view());
    // Saves the search when the format is that of the previous run. lastKey_ cannot name an
    // overwritten slot, because a slot is replaced only below, where lastKey_ is cleared.
    if (!lastKey_.empty() && key_ == lastKey_) return lastRef_;
    for (size_t k = 0; k < slots_.size(); ++k)
        if (slots_[k] == key_) {
            lastKey_ = key_;
            return lastRef_ = k + 1;
        }
    // The slots are filled in a ring, so the oldest entry gives way. TCellRunReader replaces its
    // slots by the same rule, and the references in the file hold only while both do.
    slots_[nextSlot_] = key_;
    nextSlot_ = (nextSlot_ + 1) % slots_.size();
    lastKey_.clear();  // a new format is written in full, and then is in the cache
    return 0;
}

void TCellRunWriter::Flush() {
    if (count_ == 0) return;
    out_.Varint(count_);
    // This call also changes the cache, so it must be made once for each run written.
    const uint64_t ref = FormatRef();
    out_.Varint(ref);
    if (ref == 0) {
        // The key begins with the image, and its first FixedCellImageSize bytes are what the file
        // gets; the font name follows as a text with its length.
        out_.Raw(key_.data(), FixedCellImageSize);
        out_.Text(run_.FontName.view());
        lastKey_ = key_;
        // nextSlot_ has already moved on, so the slot just filled is the one before it, and
        // references count from 1. At nextSlot_ 3 this gives 3; at 0, after the ring has closed,
        // it gives the last slot.
        lastRef_ = (nextSlot_ + slots_.size() - 1) % slots_.size() + 1;
    }
    out_.Text(run_.ForeText.view());
    out_.Text(run_.BackText.view());
    count_ = 0;
}

// The last run is still held back when the cells end; without this call the file would lack its
// cells.
void TCellRunWriter::Finish() { Flush(); }

TCellRunReader::TCellRunReader(TByteReader& In, int32_t Cols, int32_t Rows) : in_(In), cols_(Cols), rows_(Rows) {
    const size_t at = In.Offset();
    const uint64_t c = In.Varint(), r = In.Varint();
    if (c != static_cast<uint64_t>(Cols) || r != static_cast<uint64_t>(Rows))
        throw ESheetFileError("byte " + std::to_string(at) + ": the cells are " + std::to_string(c) + " x " +
                              std::to_string(r) + " while the sheet is " + std::to_string(Cols) + " x " +
                              std::to_string(Rows));
    // The factors are widened first, as the product of two 32-bit counts may not fit in 32 bits.
    total_ = static_cast<uint64_t>(Cols) * static_cast<uint64_t>(Rows);
}

bool TCellRunReader::Next(TCellInfo& Info, uint64_t& Count) {
    // Cells are numbered down the columns: cell (c, r) is c * rows_ + r. pos_ is the first cell of
    // the run being read, next_ the first one after it.
    pos_ = next_;
    if (pos_ == total_) {
        if (!in_.AtEnd()) in_.Fail("bytes after the last cell");
        return false;
    }
    const size_t at = in_.Offset();
    // A run has at least one cell and cannot go past the last one, so repeated calls come to
    // total_ exactly.
    Count = static_cast<uint64_t>(in_.Bounded(1, static_cast<int64_t>(total_ - pos_), "cell count"));
    const size_t refAt = in_.Offset();
    const uint64_t ref = in_.Varint();
    TSlot* slot;
    if (ref == 0) {
        slot = &slots_[nextSlot_];
        nextSlot_ = (nextSlot_ + 1) % slots_.size();
        std::span<const char> image = in_.Raw(FixedCellImageSize);
        std::memcpy(slot->Image.data(), image.data(), FixedCellImageSize);
        // The bytes are tested before DecodeCellImage turns them into enumerations and Booleans. A
        // reference of 0 is written as one byte, so the image starts at refAt + 1.
        if (!FixedImageValid(slot->Image))
            throw ESheetFileError("byte " + std::to_string(refAt + 1) + ": a cell format holds a value out of range");
        std::string_view font = in_.Text();
        if (font != slot->FontName.view()) slot->FontName = font;
        slot->Filled = true;
    } else {
        // The reference is at least 1 here, and its upper limit is tested before it is used as an
        // index. A slot not yet filled is refused too.
        if (ref > slots_.size() || !slots_[ref - 1].Filled)
            throw ESheetFileError("byte " + std::to_string(refAt) + ": cell format " + std::to_string(ref) +
                                  " was never given");
        slot = &slots_[ref - 1];
    }
    DecodeCellImage(slot->Image, Info);
    Info.FontName = slot->FontName;
    // Runs of distinct texts are the common case; a text equal to the last one shares it.
    std::string_view fore = in_.Text(), back = in_.Text();
    if (fore != foreText_.view()) foreText_ = fore;
    if (back != backText_.view()) backText_ = back;
    Info.ForeText = foreText_;
    Info.BackText = backText_;

    const TCellRange& m = Info.MergeArea;
    // Four zeros mean that the run is not merged. One run may cover many single cells, so it
    // cannot name the place of each; ApplyNative sets the area of such a cell to its own position.
    merged_ = !(m.Left == 0 && m.Top == 0 && m.Right == 0 && m.Bottom == 0);
    if (merged_) {
        // The run's cells must all lie in its area, and the area in the data cells.
        const auto col = [&](uint64_t p) { return static_cast<int64_t>(p / static_cast<uint64_t>(rows_)); };
        // With rows_ at 10, cell 23 is column 2, row 3.
        const auto row = [&](uint64_t p) { return static_cast<int64_t>(p % static_cast<uint64_t>(rows_)); };
        // Column 0 and row 0 are titles and cannot be merged, and an area of a single cell is
        // refused as well.
        const bool inside = m.Left >= 1 && m.Top >= 1 && m.Left <= m.Right && m.Top <= m.Bottom &&
                            m.Right < cols_ && m.Bottom < rows_ && (m.Left != m.Right || m.Top != m.Bottom);
        // A merged run never leaves its column: row 0 of the next one is a title.
        const uint64_t last = pos_ + Count - 1;
        // With both ends in one column, testing the first and last row covers the cells between.
        // For 10 rows and the area (2, 3, 4, 5), a run of 3 from cell 23 ends at 25, which is row
        // 5, and holds; a run of 8 ends in column 3 and is refused.
        const bool holds = inside && col(pos_) == col(last) && col(pos_) >= m.Left && col(pos_) <= m.Right &&
                           row(pos_) >= m.Top && row(last) <= m.Bottom;
        if (!holds)
            throw ESheetFileError("byte " + std::to_string(at) + ": merged area (" + std::to_string(m.Left) + ", " +
                                  std::to_string(m.Top) + ", " + std::to_string(m.Right) + ", " +
                                  std::to_string(m.Bottom) + ") does not hold its cells or leaves the sheet");
    }
    // The position moves on only when the whole run has passed its checks.
    next_ = pos_ + Count;
    return true;
}

void CheckCells(std::span<const char> Cells, size_t At, int32_t Cols, int32_t Rows) {
    // The cells are decoded here only to be checked. ApplyNative later goes through the same bytes
    // with the same reader.
    TByteReader in(Cells, At);
    TCellRunReader runs(in, Cols, Rows);
    struct THash {
        size_t operator()(const TCellRange& R) const {
            // The casts to uint32_t keep a negative number from spreading its sign over the other
            // half. Equal hashes of different areas cost only time, as the map still compares the
            // areas.
            return std::hash<uint64_t>()((uint64_t(uint32_t(R.Left)) << 32 | uint32_t(R.Top)) * 31 +
                                         (uint64_t(uint32_t(R.Right)) << 32 | uint32_t(R.Bottom)));
        }
    };
    // Cells found holding each area: an area is whole when that equals its size
    // (its cells are distinct and inside it, so then every one of them holds it).
    std::unordered_map<TCellRange, uint64_t, THash> held;
    TCellInfo info;
    uint64_t count = 0;
    while (runs.Next(info, count))
        if (runs.Merged()) held[info.MergeArea] += count;
    for (const auto& [a, n] : held) {
        // The area (1, 1, 2, 3) has 2 * 3 = 6 cells, as from two runs of 3. A cell names one area
        // only, so when two areas overlap, at least one of them falls short and is refused.
        const uint64_t size = uint64_t(a.Right - a.Left + 1) * uint64_t(a.Bottom - a.Top + 1);
        if (n != size)
            throw ESheetFileError("byte " + std::to_string(At) + ": merged area (" + std::to_string(a.Left) + ", " +
                                  std::to_string(a.Top) + ", " + std::to_string(a.Right) + ", " +
                                  std::to_string(a.Bottom) + ") is held by " + std::to_string(n) + " of its " +
                                  std::to_string(size) + " cells");
    }
}

}  // namespace tavo
