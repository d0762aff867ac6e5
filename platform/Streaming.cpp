// The readable text form of component streams: the writer, the parser and the
// two filers that carry a component's defined properties.
#include "platform/Streaming.h"

#include "platform/runtime/Encoding.h"

#include <limits>

namespace tavo {

// Folds the case of ASCII letters only, independent of the locale; other bytes, such as those of
// UTF-8 sequences, must match exactly.
bool SamePropertyName(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i) {
        char a = A[i], b = B[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

// ---------------------------------------------------------------- writer

std::string TWriter::QuoteString(std::string_view Value) {
    // The loop would produce nothing for an empty string, and the parser requires a value after
    // the equals sign.
    if (Value.empty()) return "''";
    std::string out;
    bool open = false;
    for (char ch : Value) {
        auto c = static_cast<unsigned char>(ch);
        // Control characters stand outside the quotes as decimal codes, so a value stays on one
        // line: a, line feed, b becomes 'a'#10'b'. The unsigned cast keeps UTF-8 bytes of 0x80 and
        // above from testing as less than 0x20.
        if (c < 0x20 || c == 0x7F) {
            if (open) out += '\'';
            open = false;
            out += '#';
            out += std::to_string(c);
        } else {
            if (!open) out += '\'';
            open = true;
            out += ch;
            // An inner quote is doubled, as in 'it''s', and the parser turns the pair back into
            // one.
            if (ch == '\'') out += '\'';
        }
    }
    if (open) out += '\'';
    return out;
}

// Value goes out as given, so callers must already have put it in the form the parser reads;
// WriteString quotes it for that reason.
void TWriter::WriteProperty(std::string_view Name, std::string_view Value) {
    text_.append(Name);
    text_ += " = ";
    text_.append(Value);
    text_ += '\n';
}

void TWriter::WriteInteger(std::string_view Name, int64_t Value) {
    // While a list is open an integer becomes its next item and Name is ignored.
    if (inList_) WriteListItem(Value);
    else WriteProperty(Name, std::to_string(Value));
}

void TWriter::WriteBoolean(std::string_view Name, bool Value) { WriteProperty(Name, Value ? "True" : "False"); }

void TWriter::WriteString(std::string_view Name, std::string_view Value) { WriteProperty(Name, QuoteString(Value)); }

void TWriter::WriteListBegin(std::string_view Name) {
    // An empty Name stands for the property being defined: TWritingFiler::DefineProperty sets
    // definingName_ around the call of the write procedure.
    text_.append(Name.empty() ? std::string_view(definingName_) : Name);
    text_ += " = (";
    inList_ = true;
    firstItem_ = true;
}

void TWriter::WriteListItem(int64_t Value) {
    // Each item begins its own indented line and the closing bracket follows the last one
    // directly; a list without items comes out as "()".
    text_ += "\n  ";
    text_ += std::to_string(Value);
    firstItem_ = false;
}

void TWriter::WriteListEnd() {
    text_ += ")\n";
    inList_ = false;
}

// ---------------------------------------------------------------- filers

void TWritingFiler::DefineProperty(std::string_view Name, TReaderProc, TWriterProc WriteProc, bool HasData) {
    if (!HasData || !WriteProc) return;
    writer_.definingName_ = std::string(Name);
    WriteProc(writer_);
    if (writer_.inList_) writer_.WriteListEnd();  // a procedure that forgot to close its list
    writer_.definingName_.clear();
}

void TReadingFiler::DefineProperty(std::string_view Name, TReaderProc ReadProc, TWriterProc, bool) {
    // Nothing is read at this point. The procedure is kept under its name until Find looks it up.
    if (ReadProc) procs_.emplace_back(std::string(Name), std::move(ReadProc));
}

const TFiler::TReaderProc* TReadingFiler::Find(std::string_view Name) const {
    // The first match wins if a name was defined twice. The result points into procs_, so it must
    // not outlive this filer.
    for (const auto& [name, proc] : procs_)
        if (SamePropertyName(name, Name)) return &proc;
    return nullptr;
}

// ---------------------------------------------------------------- reader

namespace {

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }


// Parses an integer literal: [sign] digits, or [sign] "$" hex digits.
bool ParseInteger(std::string_view S, int64_t& Value) {
    size_t i = 0;
    bool negative = false;
    if (i < S.size() && (S[i] == '+' || S[i] == '-')) negative = S[i++] == '-';
    bool hex = i < S.size() && S[i] == '$';
    if (hex) ++i;
    // A lone sign or "$" has no digits and is refused. Value is not written on any failure.
    if (i == S.size()) return false;
    uint64_t v = 0;
    // The negative range reaches one further: 2^63 is allowed after a minus sign, 2^63 - 1
    // otherwise.
    const uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    for (; i < S.size(); ++i) {
        char c = S[i];
        int d = IsDigit(c) ? c - '0'
                : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                : -1;
        if (d < 0) return false;
        uint64_t base = hex ? 16 : 10;
        // Tested before multiplying, so v cannot pass the limit or wrap. For a positive decimal
        // with v = 922337203685477580, the digit 7 gives a bound equal to v and is accepted, while
        // 8 gives a bound one lower and is refused.
        if (v > (limit - static_cast<uint64_t>(d)) / base) return false;
        v = v * base + static_cast<uint64_t>(d);
    }
    // The negation is done unsigned, because 2^63 has no positive int64_t counterpart. "-$10"
    // gives v = 16 and the result -16.
    Value = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}

// Reads "Name = value" entries in one forward pass, with i_ as the position and line_ for
// messages. The first error throws, so no partial result is returned. s_ is a view, so the text
// must stay alive while the parser runs.
class TParser {
public:
    explicit TParser(std::string_view Text) : s_(Text) {}

    std::vector<TReader::Property> Run() {
        std::vector<TReader::Property> props;
        for (;;) {
            SkipSpace(true);
            if (AtEnd()) break;
            TReader::Property p;
            // Taken before the value is read, because a list can move line_ on; later conversion
            // errors then report the line of the name.
            p.Line = line_;
            p.Name = Name();
            // Line breaks are not skipped here, so the name, the equals sign and the start of the
            // value must share a line.
            SkipSpace(false);
            if (!Take('=')) Fail("\"=\" expected after " + p.Name);
            SkipSpace(false);
            Value(p);
            SkipSpace(false);
            if (!AtEnd() && Peek() != '\n' && Peek() != '\r') Fail("end of line expected after the value of " + p.Name);
            // Repeated names are all kept, in the order of the text.
            props.push_back(std::move(p));
        }
        return props;
    }

private:
    [[noreturn]] void Fail(const std::string& What) {
        throw EReadError("Line " + std::to_string(line_) + ": " + What);
    }
    bool AtEnd() const { return i_ >= s_.size(); }
    char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
    bool Take(char c) {
        // Peek returns a zero character at the end of the text, so AtEnd is needed to tell that
        // from a real one.
        if (Peek() != c || AtEnd()) return false;
        ++i_;
        return true;
    }
    void SkipSpace(bool Newlines) {
        while (!AtEnd()) {
            char c = s_[i_];
            if (c == ' ' || c == '\t') {
                ++i_;
            } else if (Newlines && (c == '\r' || c == '\n')) {
                // Line feeds alone are counted, so a CR LF pair advances the line number once.
                if (c == '\n') ++line_;
                ++i_;
            } else {
                break;
            }
        }
    }
    std::string Ident() {
        size_t start = i_;
        // Returns an empty string without moving when no identifier starts here; callers turn that
        // into their own message.
        if (!IsIdentStart(Peek())) return {};
        while (!AtEnd() && IsIdentChar(s_[i_])) ++i_;
        return std::string(s_.substr(start, i_ - start));
    }
    std::string Name() {
        std::string name = Ident();
        if (name.empty()) Fail("property name expected");
        // Dotted names such as Font.Size are read as one name, with no spaces around the dots.
        while (Peek() == '.') {
            ++i_;
            std::string part = Ident();
            if (part.empty()) Fail("property name expected after \".\"");
            name += '.';
            name += part;
        }
        return name;
    }
    // Takes letters along with digits, so "12ab" is refused as a whole instead of ending after 12.
    // The original spelling is returned, and a hex value keeps its "$".
    std::string IntegerText() {
        size_t start = i_;
        if (Peek() == '+' || Peek() == '-') ++i_;
        if (Peek() == '$') {
            ++i_;
            while (!AtEnd() && IsIdentChar(s_[i_])) ++i_;
        } else {
            while (!AtEnd() && IsIdentChar(s_[i_])) ++i_;
        }
        std::string text(s_.substr(start, i_ - start));
        int64_t v;
        if (!ParseInteger(text, v)) Fail("invalid integer " + text);
        return text;
    }
    void Value(TReader::Property& p) {
        char c = Peek();
        if (c == '(') {
            ++i_;
            p.Kind = TReader::vkList;
            p.IsList = true;
            for (;;) {
                // Items are separated by white space and may run over several lines; a comma would
                // fail in IntegerText.
                SkipSpace(true);
                if (AtEnd()) Fail("\")\" expected to end the list " + p.Name);
                if (Take(')')) break;
                int64_t v;
                // IntegerText has already refused a bad literal, so this conversion succeeds and v
                // is set.
                ParseInteger(IntegerText(), v);
                p.Items.push_back(v);
            }
        } else if (c == '[') {
            ++i_;
            p.Kind = TReader::vkSet;
            SkipSpace(false);
            if (!Take(']')) {
                for (;;) {
                    // A set must fit on one line, and a comma must be followed by another
                    // identifier.
                    SkipSpace(false);
                    std::string item = Ident();
                    if (item.empty()) Fail("identifier expected in the set " + p.Name);
                    p.SetItems.push_back(std::move(item));
                    SkipSpace(false);
                    if (Take(']')) break;
                    if (!Take(',')) Fail("\",\" or \"]\" expected in the set " + p.Name);
                }
            }
            // Value gets a uniform spelling whatever the spacing was: "[a,b]" becomes "[a, b]".
            std::string text(1, '[');
            for (size_t k = 0; k < p.SetItems.size(); ++k) {
                if (k > 0) text.append(", ");
                text.append(p.SetItems[k]);
            }
            text.push_back(']');
            p.Value = std::move(text);
        } else if (c == '\'' || c == '#') {
            p.Kind = TReader::vkString;
            // Quoted pieces and character codes that touch form one string, so 'a'#10'b' gives
            // three characters. A space between them ends the value.
            while (Peek() == '\'' || Peek() == '#') {
                if (Take('#')) {
                    size_t start = i_;
                    while (IsDigit(Peek())) ++i_;
                    int64_t code;
                    // The order matters: code is set only once ParseInteger has succeeded. The
                    // upper bound is the last Unicode code point.
                    if (start == i_ || !ParseInteger(s_.substr(start, i_ - start), code) || code > 0x10FFFF)
                        Fail("invalid character code in " + p.Name);
                    // The number is a code point, not a byte: #233 adds two bytes of UTF-8. The
                    // codes QuoteString writes are all ASCII and add one.
                    AppendUtf8(p.Value, static_cast<char32_t>(code));
                    continue;
                }
                ++i_;  // the opening quote
                for (;;) {
                    // A string cannot run over a line end; QuoteString writes line breaks as #13
                    // and #10 instead.
                    if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail("unterminated string in " + p.Name);
                    char ch = s_[i_++];
                    if (ch == '\'') {
                        // A quote straight after a quote is a literal one; anything else means the
                        // string has closed. For '' the opening quote is already consumed, so the
                        // second closes an empty string.
                        if (Peek() == '\'') {
                            ++i_;
                            p.Value += '\'';
                            continue;
                        }
                        break;
                    }
                    p.Value += ch;
                }
            }
        } else if (c == '+' || c == '-' || c == '$' || IsDigit(c)) {
            p.Kind = TReader::vkInteger;
            p.Value = IntegerText();
        } else if (IsIdentStart(c)) {
            p.Kind = TReader::vkIdent;
            p.Value = Ident();
        } else {
            Fail("value expected for " + p.Name);
        }
    }

    std::string_view s_;
    size_t i_ = 0;
    int line_ = 1;
};

// Used after parsing, so the line comes from the property. Being noreturn, it lets ToBoolean end
// without a return value.
[[noreturn]] void InvalidValue(const TReader::Property& P) {
    throw EReadError("Line " + std::to_string(P.Line) + ": invalid property value for " + P.Name);
}

}  // namespace

// The whole text is parsed here, so syntax errors are thrown by the constructor, while a value of
// the wrong kind is reported later by the To methods.
TReader::TReader(std::string_view Text) { props_ = TParser(Text).Run(); }

int64_t TReader::ToInteger(const Property& P) {
    int64_t v;
    // The stored literal is parsed again, as Value keeps its spelling. The kind is tested first,
    // so a quoted '12' is not accepted as a number.
    if (P.Kind != vkInteger || !ParseInteger(P.Value, v)) InvalidValue(P);
    return v;
}

bool TReader::ToBoolean(const Property& P) {
    if (P.Kind == vkIdent) {
        // True and False are plain identifiers to the parser and are matched here without regard
        // to case.
        if (SamePropertyName(P.Value, "True")) return true;
        if (SamePropertyName(P.Value, "False")) return false;
    }
    InvalidValue(P);
}

std::string TReader::ToString(const Property& P) {
    if (P.Kind != vkString) InvalidValue(P);
    return P.Value;
}

std::string TReader::ToIdent(const Property& P) {
    if (P.Kind != vkIdent) InvalidValue(P);
    return P.Value;
}

}  // namespace tavo
