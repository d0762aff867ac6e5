// CSV and TSV text (see CsvText.h). libcsv does the parsing in strict mode
// (a quote inside an unquoted field, text after a closing quote and a quote left
// open at the end are errors); this file counts lines for the messages, keeps
// empty lines as empty rows, bounds the record size, and converts encodings.
#include "files/CsvText.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "files/SheetFileError.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Exceptions.h"

namespace tavo {

// Turns CSV bytes into sheet data and fields back into CSV text. ParseCsv settles the encoding,
// then the separator, and feeds the text to libcsv, whose callbacks OnField and OnRecord fill one
// shared TParse. The first error waits there and is thrown once the parser has returned.
// TCsvWriter gathers Field and EndRecord calls in one buffer, which Finish encodes as a whole.
// Detection and checking both rest on FirstInvalidUtf8, which returns the offset of the first bad
// sequence, or the text's size when there is none.
size_t FirstInvalidUtf8(std::string_view T) {
    const auto* s = reinterpret_cast<const unsigned char*>(T.data());
    const size_t n = T.size();
    size_t i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time.
        while (i + 8 <= n) {
            uint64_t w;
            std::memcpy(&w, s + i, 8);
            // A set top bit in one of the eight bytes means non-ASCII, so the byte-wise code below
            // takes over.
            if (w & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        const unsigned char b = s[i];
        if (b < 0x80) { ++i; continue; }
        size_t len;
        char32_t min;
        // min is the smallest code point that needs this many bytes; the check after decoding uses
        // it to reject overlong forms.
        if ((b & 0xE0) == 0xC0) { len = 2; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { len = 3; min = 0x800; }
        else if ((b & 0xF8) == 0xF0 && b <= 0xF4) { len = 4; min = 0x10000; }
        else return i;
        if (i + len > n) return i;
        // The shift leaves the payload bits of the lead byte. For E2 82 AC, len is 3 and the mask
        // 0x0F, so cp goes 0x2, 0x82, 0x20AC.
        char32_t cp = b & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // C0 80 decodes to 0, below its min of 0x80, and is refused; so are surrogates and values
        // past the Unicode range.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += len;
    }
    return n;
}

namespace {

std::string Place(std::string_view Text, size_t Offset) {
    const size_t line = 1 + static_cast<size_t>(std::count(Text.begin(), Text.begin() + static_cast<long>(Offset), '\n'));
    return "line " + std::to_string(line) + ", byte " + std::to_string(Offset);
}

bool HasUtf8Bom(std::string_view B) { return B.size() >= 3 && B.substr(0, 3) == "\xEF\xBB\xBF"; }

}  // namespace

TTextEncoding DetectEncoding(std::string_view Bytes) {
    if (HasUtf8Bom(Bytes)) return TTextEncoding::Utf8Bom;
    const size_t bad = FirstInvalidUtf8(Bytes);
    // UTF-8 is tried before GB18030, so plain ASCII, which is valid in both, counts as UTF-8.
    if (bad == Bytes.size()) return TTextEncoding::Utf8;
    if (IsGB18030(Bytes)) return TTextEncoding::GB18030;
    throw ESheetFileError(Place(Bytes, bad) + ": the text is neither UTF-8 nor GB18030");
}

char DetectSeparator(std::string_view Text) {
    constexpr char candidates[] = {',', ';', '\t'};
    constexpr size_t MaxLines = 50;
    std::array<std::vector<size_t>, 3> counts;
    std::array<size_t, 3> current{};
    bool quoted = false;
    size_t lines = 0;
    for (size_t i = 0; i < Text.size() && lines < MaxLines; ++i) {
        const char ch = Text[i];
        // A doubled quote inside a quoted field flips the flag twice and so leaves it as it was.
        if (ch == '"') quoted = !quoted;
        else if (!quoted && ch == '\n') {
            for (size_t k = 0; k < 3; ++k) counts[k].push_back(current[k]);
            current.fill(0);
            ++lines;
        } else if (!quoted)
            for (size_t k = 0; k < 3; ++k) current[k] += ch == candidates[k];
    }
    // Counts the last line, which no line feed closed. After a final line feed this adds a line of
    // zeros, which cannot raise a score because only non-zero first counts are compared.
    if (lines < MaxLines)
        for (size_t k = 0; k < 3; ++k) counts[k].push_back(current[k]);
    // Score: lines whose count equals the first line's, when that is not zero; on
    // a tie the one found more often on the first line.
    char best = ',';
    size_t bestScore = 0, bestCount = 0;
    for (size_t k = 0; k < 3; ++k) {
        if (counts[k].empty() || counts[k][0] == 0) continue;
        const size_t score = static_cast<size_t>(std::count(counts[k].begin(), counts[k].end(), counts[k][0]));
        // For "a,b;c;d" followed by "1,2;3;4" both comma and semicolon score 2, but the semicolon
        // occurs twice on the first line and wins. On a full tie the earlier candidate stays.
        if (score > bestScore || (score == bestScore && counts[k][0] > bestCount)) {
            bestScore = score;
            bestCount = counts[k][0];
            best = candidates[k];
        }
    }
    return best;
}

namespace {

struct TParse {
    TSheetData Data;
    std::string_view Text;
    size_t MaxRecord = 0;
    int32_t Row = 1;           // the record being read
    int32_t Col = 0;           // fields read in it
    size_t Line = 1;           // line where the next record starts
    size_t RecordLine = 1;     // line where this record started
    size_t RecordBytes = 0;
    int LastEnd = 0;           // the terminator of the last record end reported
    bool InRecord = false;
    std::string Error;

    // Keeps the first error only and names the line where the record began, not the line reached
    // inside a quoted field.
    void Fail(const std::string& Why) {
        if (Error.empty()) Error = "line " + std::to_string(RecordLine) + ": " + Why;
    }
    void StartRecordIfNeeded() {
        if (InRecord) return;
        InRecord = true;
        RecordLine = Line;
        Data.BeginRow(Row);
    }
};

void OnField(void* S, size_t N, void* P) {
    auto& p = *static_cast<TParse*>(P);
    if (!p.Error.empty()) return;
    p.StartRecordIfNeeded();
    // The extra byte stands for the separator or line end after the field.
    p.RecordBytes += N + 1;
    if (p.RecordBytes > p.MaxRecord) return p.Fail("a record is longer than " + std::to_string(p.MaxRecord) + " bytes");
    const std::string_view text(static_cast<const char*>(S), N);
    p.Line += static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    if (++p.Col > 255) return p.Fail("more than 255 fields; a sheet holds at most 255 columns");
    // An empty field uses up a column number but stores no cell: "a,,c" gives cells in columns 1
    // and 3 and a ColCount of 4, column 0 included.
    if (N) p.Data.Cells.push_back(TSheetCell{p.Col, 0, TText(text)});
    p.Data.ColCount = std::max(p.Data.ColCount, p.Col + 1);
}

void OnRecord(int C, void* P) {
    auto& p = *static_cast<TParse*>(P);
    if (!p.Error.empty()) return;
    // CRLF is reported as two ends: the LF after a CR that ended a line is not a line of its own.
    if (!p.InRecord && C == '\n' && p.LastEnd == '\r') {
        // Remembering the line feed makes a further one count as an empty row: CR LF LF ends a row
        // and then adds an empty one.
        p.LastEnd = C;
        return;
    }
    p.LastEnd = C;
    // libcsv passes -1 when csv_fini closes a last record that has no line end, so no line is
    // counted.
    if (C != -1) ++p.Line;
    // An empty line reports no field, so its row has to be started here.
    p.StartRecordIfNeeded();
    p.InRecord = false;
    p.Col = 0;
    p.RecordBytes = 0;
    if (p.Row == 2147483646) return p.Fail("too many records");
    ++p.Row;
}

// Ties csv_free to scope, so the parser's buffer is released also when ParseCsv throws.
struct TCsvParser {
    csv_parser p{};
    TCsvParser(unsigned char Options) {
        if (csv_init(&p, Options) != 0) throw EOutOfMemory("Out of memory: CSV parser");
    }
    ~TCsvParser() { csv_free(&p); }
};

// libcsv by default strips blanks around unquoted fields; with no character counted as a space
// they stay in the cell text.
int NoSpaces(unsigned char) { return 0; }
int LineEnds(unsigned char c) { return c == '\r' || c == '\n'; }

}  // namespace

TSheetData ParseCsv(std::string_view Bytes, const TCsvOptions& Options) {
    TTextEncoding enc = Options.Encoding == TTextEncoding::Detect ? DetectEncoding(Bytes) : Options.Encoding;
    std::string converted;
    std::string_view text = Bytes;
    if (enc == TTextEncoding::Utf8Bom || (enc == TTextEncoding::Utf8 && HasUtf8Bom(Bytes))) text.remove_prefix(HasUtf8Bom(Bytes) ? 3 : 0);
    if (enc == TTextEncoding::GB18030) {
        try {
            GB18030ToUtf8(Bytes, converted);
        } catch (const EConvertError&) {
            throw ESheetFileError("the text is not GB18030");
        }
        // text now views converted, which must therefore live until parsing is done.
        text = converted;
    } else if (Options.Encoding != TTextEncoding::Detect) {
        const size_t bad = FirstInvalidUtf8(text);
        if (bad != text.size()) throw ESheetFileError(Place(text, bad) + ": the text is not UTF-8");
    }
    TParse state;
    state.Text = text;
    state.MaxRecord = Options.MaxRecordBytes;
    state.Data.RowStart.push_back(0);  // row 0 holds no cells
    // CSV_REPALL_NL reports the end of empty lines too; without it they would vanish and later
    // rows would move up.
    TCsvParser parser(CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL);
    csv_set_delim(&parser.p, static_cast<unsigned char>(Options.Separator ? Options.Separator : DetectSeparator(text)));
    csv_set_space_func(&parser.p, NoSpaces);
    csv_set_term_func(&parser.p, LineEnds);
    // Fed in pieces, so that a field that never ends is stopped near the bound
    // instead of being gathered whole by the parser.
    constexpr size_t Piece = 64 * 1024;
    for (size_t at = 0; at < text.size() && state.Error.empty(); at += Piece) {
        const size_t n = std::min(Piece, text.size() - at);
        // csv_parse consumes fewer bytes than it was given when it meets a syntax error.
        if (csv_parse(&parser.p, text.data() + at, n, OnField, OnRecord, &state) != n) {
            state.StartRecordIfNeeded();
            state.Fail("a quote in the middle of a field, or text after a closing quote (" +
                       std::string(csv_strerror(csv_error(&parser.p))) + ")");
        }
        // entry_pos counts the bytes of the field still being gathered, which OnField has not seen
        // yet; with RecordBytes it gives the record's length so far.
        if (parser.p.entry_pos + state.RecordBytes > state.MaxRecord) {
            state.StartRecordIfNeeded();
            state.Fail("a record is longer than " + std::to_string(state.MaxRecord) + " bytes");
        }
    }
    if (state.Error.empty() && csv_fini(&parser.p, OnField, OnRecord, &state) != 0) {
        state.StartRecordIfNeeded();
        state.Fail("a quoted field is not closed before the end of the file");
    }
    if (!state.Error.empty()) throw ESheetFileError(state.Error);
    TSheetData& d = state.Data;
    // Row is already one past the last record, so it counts row 0 as well. The product is formed
    // in 64 bits because it can exceed 32.
    if (static_cast<uint64_t>(d.ColCount) * static_cast<uint64_t>(state.Row) > MaxSheetCells)
        throw ESheetFileError("a sheet of " + std::to_string(d.ColCount - 1) + " columns and " +
                              std::to_string(state.Row - 1) + " rows is larger than this program opens");
    // Empty lines at the end are not rows of the sheet.
    int32_t rows = state.Row - 1;
    while (rows > 0 && d.RowStart[static_cast<size_t>(rows)] == d.Cells.size()) --rows;
    // At least row 0 and row 1 remain, even for empty input.
    d.RowCount = std::max(2, rows + 1);
    d.RowStart.resize(static_cast<size_t>(std::min<int32_t>(d.RowCount, static_cast<int32_t>(d.RowStart.size()))));
    d.EndRows();
    // d is a reference, so without std::move the data would be copied.
    return std::move(d);
}

TCsvWriter::TCsvWriter(const TCsvOptions& Options)
    : sep_(Options.Separator ? Options.Separator : ','), encoding_(Options.Encoding) {}

void TCsvWriter::Field(std::string_view T) {
    if (!first_) out_ += sep_;
    first_ = false;
    // Blanks at either end are quoted as well, so that a reader which trims unquoted fields keeps
    // them.
    const bool quote = T.find_first_of(std::string{sep_, '"', '\r', '\n'}) != std::string_view::npos ||
                       (!T.empty() && (T.front() == ' ' || T.back() == ' ' || T.front() == '\t' || T.back() == '\t'));
    if (!quote) {
        out_.append(T);
        return;
    }
    out_ += '"';
    for (char ch : T) {
        // A quote inside a quoted field is doubled: a"b is written as "a""b".
        if (ch == '"') out_ += '"';
        out_ += ch;
    }
    out_ += '"';
}

void TCsvWriter::EndRecord() {
    out_ += "\r\n";
    first_ = true;
}

std::string TCsvWriter::Finish() {
    if (encoding_ == TTextEncoding::GB18030) return Utf8ToGB18030Replacing(out_);
    if (encoding_ == TTextEncoding::Utf8Bom) return "\xEF\xBB\xBF" + out_;
    // Moves the buffer out, so Finish is the last call on a writer.
    return std::move(out_);
}

}  // namespace tavo
