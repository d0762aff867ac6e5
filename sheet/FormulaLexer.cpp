// The sheet dialect's scanner: one pass over the text, no recursion, each token
// read in time linear in its length.
#include "sheet/FormulaLexer.h"

#include "expr/ExprRules.h"
#include "platform/runtime/Exceptions.h"

namespace tavo {

namespace {

// Turns the text of a sheet formula into tokens, one for each call of Next, and writes column
// letters and references back as text. Next skips blanks and tries a range first, then a reference
// or a name, then numbers, quoted texts, error values and operators; ranges lead because "A1:B2"
// and "1:3" begin like shorter tokens. The reading helpers only look ahead from an index they are
// given, so a failed attempt leaves the scan where it was. Apart from the skipped blanks, pos_
// moves only when a token is settled, and text that fits no rule becomes a Bad token with a
// message.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Numbers are read as the formula language reads them; longer ones are refused.
constexpr size_t MaxNumberLength = 255;

}  // namespace

// The letters are digits 1 to 26 with no zero, so the index is lowered by one before each
// division. 28 becomes 27, giving 'B' and a rest of 1, which becomes 0 and gives 'A': "AB". An
// index of 0 or less gives an empty string.
std::string SheetColumnLetters(int32_t Col) {
    std::string s;
    while (Col > 0) {
        --Col;
        s.insert(s.begin(), static_cast<char>('A' + Col % 26));
        Col /= 26;
    }
    return s;
}

std::string SheetRefText(const TSheetRef& Ref) {
    std::string s;
    if (Ref.AbsCol) s += '$';
    s += SheetColumnLetters(Ref.Col);
    if (Ref.AbsRow) s += '$';
    s += std::to_string(Ref.Row);
    return s;
}

// Col and End are written only on success, Abs in either case. Letters count as digits 1 to 26 in
// either case: "ab" gives 1 * 26 + 2 = 28.
bool TFormulaLexer::ReadColumn(size_t From, int32_t& Col, bool& Abs, size_t& End) const {
    size_t i = From;
    Abs = i < text_.size() && text_[i] == '$';
    if (Abs) ++i;
    int32_t col = 0;
    size_t letters = 0;
    // Taking up to four letters lets the check below see that a word is too long for a column,
    // while the sum stays small enough for int32_t.
    while (i < text_.size() && IsLetter(text_[i]) && letters < 4) {
        char c = static_cast<char>(text_[i] & ~0x20);
        col = col * 26 + (c - 'A' + 1);
        ++i;
        ++letters;
    }
    if (letters == 0 || letters > 3 || col > MaxRefCol) return false;
    Col = col;
    End = i;
    return true;
}

// Works like ReadColumn. Ten digits at most fit easily in the 64-bit sum, so the limit is tested
// before the value is narrowed. Row 0 is refused; leading zeros are accepted, so "A01" names row
// 1.
bool TFormulaLexer::ReadRow(size_t From, int32_t& Row, bool& Abs, size_t& End) const {
    size_t i = From;
    Abs = i < text_.size() && text_[i] == '$';
    if (Abs) ++i;
    int64_t row = 0;
    size_t digits = 0;
    while (i < text_.size() && IsDigit(text_[i]) && digits < 10) {
        row = row * 10 + (text_[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0 || row < 1 || row > MaxRefRow) return false;
    Row = static_cast<int32_t>(row);
    End = i;
    return true;
}

// Joins a column and a row that must touch. After a failure Ref may be partly filled, so callers
// go by the result alone.
bool TFormulaLexer::ReadRef(size_t From, TSheetRef& Ref, size_t& End) const {
    size_t afterCol = 0, afterRow = 0;
    if (!ReadColumn(From, Ref.Col, Ref.AbsCol, afterCol)) return false;
    if (!ReadRow(afterCol, Ref.Row, Ref.AbsRow, afterRow)) return false;
    // "A1B" and "A1_" are names; "LOG10(" is a call.
    if (afterRow < text_.size() && (IsWordChar(text_[afterRow]) || text_[afterRow] == '$')) return false;
    End = afterRow;
    return true;
}

// A range starting at From: "A1:B2", "A:C" or "1:3", nothing between the parts.
bool TFormulaLexer::TryRange(TFormulaToken& T, size_t From) {
    // T and pos_ change only when a whole range has been read, which lets Next go on with the same
    // token after a false. The corners stay in the order written; "B2:A1" is not sorted.
    size_t end = 0;
    TSheetRef a, b;
    if (ReadRef(From, a, end) && end < text_.size() && text_[end] == ':') {
        size_t end2 = 0;
        if (ReadRef(end + 1, b, end2)) {
            T.Kind = TFormulaTokenKind::Range;
            T.Ref = a;
            T.Ref2 = b;
            T.Length = static_cast<uint32_t>(end2 - From);
            pos_ = end2;
            return true;
        }
        // Once a full corner stands before the ":", the text can't be whole lines either, so
        // "A1:5" ends here and Next reads "A1" as a plain reference.
        return false;
    }
    // The side that is not written spans the whole sheet and counts as absolute: "A:C" becomes
    // column 1, row 1 to column 3, row MaxRefRow.
    auto wholeLines = [&](bool Cols) {
        size_t e1 = 0, e2 = 0;
        int32_t v1 = 0, v2 = 0;
        bool abs1 = false, abs2 = false;
        bool ok1 = Cols ? ReadColumn(From, v1, abs1, e1) : ReadRow(From, v1, abs1, e1);
        if (!ok1 || e1 >= text_.size() || text_[e1] != ':') return false;
        bool ok2 = Cols ? ReadColumn(e1 + 1, v2, abs2, e2) : ReadRow(e1 + 1, v2, abs2, e2);
        // The "." matters for rows: in "1:3.5" the second part is a number, so the text must not
        // be cut after "1:3".
        if (!ok2 || (e2 < text_.size() && (IsWordChar(text_[e2]) || text_[e2] == '$' || text_[e2] == '.')))
            return false;
        T.Kind = TFormulaTokenKind::Range;
        if (Cols) {
            T.WholeCols = true;
            T.Ref = {v1, 1, abs1, true};
            T.Ref2 = {v2, MaxRefRow, abs2, true};
        } else {
            T.WholeRows = true;
            T.Ref = {1, v1, true, abs1};
            T.Ref2 = {MaxRefCol, v2, true, abs2};
        }
        T.Length = static_cast<uint32_t>(e2 - From);
        pos_ = e2;
        return true;
    };
    return wholeLines(true) || wholeLines(false);
}

bool TFormulaLexer::NextIsLeftParen() const { return LeftParenAt(pos_); }

bool TFormulaLexer::LeftParenAt(size_t I) const {
    size_t i = I;
    while (i < text_.size() && IsBlank(text_[i])) ++i;
    return i < text_.size() && text_[i] == '(';
}

// At the end of the text every call returns an End token of length 0 whose offset is the text's
// length. The other tokens take at least one character, Bad ones included, so a loop that reads
// until End finishes.
TFormulaToken TFormulaLexer::Next(bool AllowRanges) {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    TFormulaToken t;
    t.Offset = static_cast<uint32_t>(pos_);
    if (pos_ >= text_.size()) return t;
    const size_t start = pos_;
    const char c = text_[pos_];
    // Sets the kind and length and moves past the token. The token is returned as a copy, so its
    // other fields must be filled in before this is called.
    auto single = [&](TFormulaTokenKind K, size_t Len = 1) {
        t.Kind = K;
        t.Length = static_cast<uint32_t>(Len);
        pos_ += Len;
        return t;
    };
    auto bad = [&](const char* Message, size_t Len = 1) {
        t.Message = Message;
        return single(TFormulaTokenKind::Bad, Len);
    };

    // This has to come before the reference and number rules, which would stop at "A1" or "1" and
    // leave the ":" behind.
    if (AllowRanges && (IsLetter(c) || IsDigit(c) || c == '$') && TryRange(t, start)) return t;

    if (IsLetter(c) || c == '$') {
        size_t end = 0;
        // "LOG10" also reads as column LOG, row 10, so a "(" after it, even behind blanks, makes
        // it a name. With a leading "$" it stays a reference, because no name starts that way.
        if (ReadRef(start, t.Ref, end) && !(text_[start] != '$' && LeftParenAt(end))) {
            t.Kind = TFormulaTokenKind::Ref;
            t.Length = static_cast<uint32_t>(end - start);
            pos_ = end;
            return t;
        }
        if (c == '$') return bad("a \"$\" that begins no cell reference");
        size_t i = start;
        while (i < text_.size() && IsWordChar(text_[i])) ++i;
        t.Text = text_.substr(start, i - start);
        return single(TFormulaTokenKind::Identifier, i - start);
    }
    if (IsDigit(c) || c == '.') {
        size_t i = start;
        while (i < text_.size() && IsDigit(text_[i])) ++i;
        if (i < text_.size() && text_[i] == '.') {
            ++i;
            while (i < text_.size() && IsDigit(text_[i])) ++i;
        }
        // The exponent is taken only when a digit follows the "e" and its optional sign. Otherwise
        // "2e" is the number 2 followed by the name "e".
        if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
            size_t j = i + 1;
            if (j < text_.size() && (text_[j] == '+' || text_[j] == '-')) ++j;
            if (j < text_.size() && IsDigit(text_[j])) {
                while (j < text_.size() && IsDigit(text_[j])) ++j;
                i = j;
            }
        }
        // The length is tested before the conversion, and the token covers all the digits so that
        // the scan resumes behind them.
        if (i - start > MaxNumberLength) return bad("a number longer than 255 characters", i - start);
        std::string_view number = text_.substr(start, i - start);
        if (number == ".") return bad("a \".\" that is no number");
        try {
            t.Number = ExprRules::ConvertNumber(number);
        } catch (const EConvertError&) {
            return bad("a number beyond the range of a double", i - start);
        }
        return single(TFormulaTokenKind::Number, i - start);
    }
    if (c == '"') {
        // The buffer is shared by all Text tokens, so the view in the previous one ends here.
        buffer_.clear();
        size_t i = start + 1;
        for (;;) {
            if (i >= text_.size()) return bad("a text without its closing quote", i - start);
            if (text_[i] == '"') {
                // A doubled quote adds one quote and the text goes on: "a""b" in the formula
                // yields a"b. Length still counts the six characters as typed, since it measures
                // the source and not the value.
                if (i + 1 < text_.size() && text_[i + 1] == '"') {
                    buffer_ += '"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            buffer_ += text_[i++];
        }
        t.Text = buffer_;
        return single(TFormulaTokenKind::Text, i - start);
    }
    if (c == '#') {
        // The name part is limited to 12 characters with the "#", and one closing "!" or "?" may
        // follow. "#ref!" is read as "#ref" plus "!", then raised to capitals for the lookup.
        size_t i = start + 1;
        while (i < text_.size() && i - start < 12 && (IsWordChar(text_[i]) || text_[i] == '/')) ++i;
        if (i < text_.size() && (text_[i] == '!' || text_[i] == '?')) ++i;
        std::string upper(text_.substr(start, i - start));
        for (char& ch : upper)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        TSheetError e = SheetErrorFromText(upper);
        if (e == TSheetError::None) return bad("a \"#\" that begins no error value", i - start);
        t.Error = e;
        return single(TFormulaTokenKind::Error, i - start);
    }
    switch (c) {
        case '+': return single(TFormulaTokenKind::Plus);
        case '-': return single(TFormulaTokenKind::Minus);
        case '*': return single(TFormulaTokenKind::Star);
        case '/': return single(TFormulaTokenKind::Slash);
        case '^': return single(TFormulaTokenKind::Caret);
        case '&': return single(TFormulaTokenKind::Ampersand);
        case '=': return single(TFormulaTokenKind::Equal);
        case '(': return single(TFormulaTokenKind::LeftParen);
        case ')': return single(TFormulaTokenKind::RightParen);
        case ',': return single(TFormulaTokenKind::Comma);
        case '?': return single(TFormulaTokenKind::Question);
        case ':': return single(TFormulaTokenKind::Colon);
        case '<':
            // The two-character operators are tested first; otherwise "<>" would come out as Less
            // and Greater.
            if (start + 1 < text_.size() && text_[start + 1] == '>') return single(TFormulaTokenKind::NotEqual, 2);
            if (start + 1 < text_.size() && text_[start + 1] == '=') return single(TFormulaTokenKind::LessEqual, 2);
            return single(TFormulaTokenKind::Less);
        case '>':
            if (start + 1 < text_.size() && text_[start + 1] == '=') return single(TFormulaTokenKind::GreaterEqual, 2);
            return single(TFormulaTokenKind::Greater);
        default:
            break;
    }
    // One character the dialect does not know; a multi-byte UTF-8 character as a whole.
    size_t len = 1;
    while (start + len < text_.size() && (static_cast<unsigned char>(text_[start + len]) & 0xC0) == 0x80) ++len;
    // Bytes of the form 10xxxxxx continue a character, so "é", two bytes long, gives one Bad token
    // of length 2 and the next call starts on a whole character.
    return bad("a character the formula language does not know", len);
}

}  // namespace tavo
