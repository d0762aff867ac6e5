// Component streaming in a readable text form: one "Name = value" line per
// property, lists in parentheses with one item per line:
//
//   ColCount = 8
//   Options = 31
//   ColWidths = (
//     80
//     120)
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

class TWriter {
public:
    // name = value, the value written as it is (integers, identifiers, quoted strings).
    void WriteProperty(std::string_view Name, std::string_view Value);
    void WriteInteger(std::string_view Name, int64_t Value);
    void WriteBoolean(std::string_view Name, bool Value);
    void WriteString(std::string_view Name, std::string_view Value);  // quoted, ' doubled
    // List properties: WriteListBegin(name), WriteListItem(...)*, WriteListEnd().
    void WriteListBegin(std::string_view Name);
    void WriteListItem(int64_t Value);
    void WriteListEnd();
    const std::string& Text() const { return text_; }

private:
    std::string text_;
    bool inList_ = false;
    bool firstItem_ = false;
};

class TReader {
public:
    // Raises EReadError on malformed text.
    explicit TReader(std::string_view Text);
    struct Property {
        std::string Name;
        std::string Value;           // raw value text (strings unquoted)
        bool IsList = false;
        std::vector<int64_t> Items;  // list items
    };
    const std::vector<Property>& Properties() const { return props_; }
    static int64_t ToInteger(const Property& P);  // raises EReadError
    static bool ToBoolean(const Property& P);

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

}  // namespace tavo
