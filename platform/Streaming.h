// Component streaming in a readable text form: one "Name = value" line per
// property, lists in parentheses with one item per line:
//
//   ColCount = 8
//   Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing]
//   CellDataStyle = dsNumber
//   Font.Name = '宋体'
//   ColWidths = (
//     80
//     120)
//
// Values: integers (decimal, optionally signed, or "$" hexadecimal), identifiers
// (True, False, enumeration values, colour names), strings in single quotes with
// a quote doubled inside and control characters written as #nn between quoted
// parts ('line'#13#10'next'), sets of identifiers in brackets, and lists of
// integers in parentheses. Blank lines are ignored; names may contain dots.
//
// A component writes its published properties that differ from their declared
// defaults, then the properties it defines in DefineProperties; reading assigns
// every property through the component's setters in the order written.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Exceptions.h"

namespace tavo {

// A malformed stream or an unknown property.
TAVO_DECLARE_EXCEPTION(EReadError, Exception);

class TWriter;
class TReader;
class TWritingFiler;

class TWriter {
public:
    // name = value, the value written as it is (integers, identifiers, quoted strings).
    void WriteProperty(std::string_view Name, std::string_view Value);
    // Inside a list, WriteInteger writes an item and ignores the name.
    void WriteInteger(std::string_view Name, int64_t Value);
    void WriteBoolean(std::string_view Name, bool Value);
    void WriteString(std::string_view Name, std::string_view Value);  // quoted, ' doubled
    // List properties: WriteListBegin(name), WriteListItem(...)*, WriteListEnd().
    // Without a name (or with an empty one) the list takes the name of the
    // property being defined, so a DefineProperty write procedure need not repeat it.
    void WriteListBegin(std::string_view Name);
    void WriteListBegin() { WriteListBegin(std::string_view()); }
    void WriteListItem(int64_t Value);
    void WriteListEnd();
    const std::string& Text() const { return text_; }

    // The text form of a string value: quoted, quotes doubled, control characters as #nn.
    static std::string QuoteString(std::string_view Value);

private:
    friend class TWritingFiler;
    std::string text_;
    std::string definingName_;  // the DefineProperty name whose write procedure runs
    bool inList_ = false;
    bool firstItem_ = false;
};

class TReader {
public:
    // Raises EReadError on malformed text, naming the line.
    explicit TReader(std::string_view Text);
    enum TValueKind : uint8_t { vkInteger, vkIdent, vkString, vkSet, vkList };
    struct Property {
        std::string Name;
        std::string Value;           // raw value text (strings unquoted; a set as written, brackets included)
        bool IsList = false;
        std::vector<int64_t> Items;  // list items
        TValueKind Kind = vkInteger;
        std::vector<std::string> SetItems = {};  // the identifiers of a set
        int Line = 0;                // where the property starts, from 1
    };
    const std::vector<Property>& Properties() const { return props_; }
    static int64_t ToInteger(const Property& P);  // raises EReadError
    static bool ToBoolean(const Property& P);     // True or False, letter case ignored; raises EReadError
    static std::string ToString(const Property& P);  // a quoted string; raises EReadError
    static std::string ToIdent(const Property& P);   // raises EReadError

private:
    std::vector<Property> props_;
};

// Hands extra properties of a component to the writer or reader.
class TFiler {
public:
    using TReaderProc = std::function<void(const TReader::Property&)>;
    using TWriterProc = std::function<void(TWriter&)>;
    virtual ~TFiler() = default;
    // Writers call WriteProc when HasData; readers call ReadProc for a property of that name.
    virtual void DefineProperty(std::string_view Name, TReaderProc ReadProc, TWriterProc WriteProc, bool HasData) = 0;
    // The ancestor being compared against while writing (none in this library).
    const void* Ancestor() const { return nullptr; }
};

// The filer of WriteComponent: runs each write procedure that has data.
class TWritingFiler : public TFiler {
public:
    explicit TWritingFiler(TWriter& Writer) : writer_(Writer) {}
    void DefineProperty(std::string_view Name, TReaderProc ReadProc, TWriterProc WriteProc, bool HasData) override;

private:
    TWriter& writer_;
};

// The filer of ReadComponent: collects the read procedures by name.
class TReadingFiler : public TFiler {
public:
    void DefineProperty(std::string_view Name, TReaderProc ReadProc, TWriterProc WriteProc, bool HasData) override;
    // The read procedure defined under Name (letter case ignored), or null.
    const TReaderProc* Find(std::string_view Name) const;

private:
    std::vector<std::pair<std::string, TReaderProc>> procs_;
};

// Property names compare without regard to ASCII letter case.
bool SamePropertyName(std::string_view A, std::string_view B);

}  // namespace tavo
