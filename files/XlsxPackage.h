// The parts of an XLSX package (a zip file) read as XML, with limits: the bytes
// inflated from all parts together are capped (a small file that inflates to
// gigabytes stops there), and the XML reader loads no DTD, reaches no network,
// refuses a document type declaration (so no entity is ever declared or
// expanded) and nesting deeper than MaxDepth. Every error names the part and line.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct zip;
struct zip_file;
struct _xmlTextReader;

namespace tavo {

class TXlsxPackage {
public:
    // Raises ESheetFileError when Bytes is not a zip file.
    TXlsxPackage(std::string_view Bytes, uint64_t MaxUnpackedBytes);
    ~TXlsxPackage();
    TXlsxPackage(const TXlsxPackage&) = delete;
    TXlsxPackage& operator=(const TXlsxPackage&) = delete;
    bool Has(const std::string& Part) const;
    uint64_t Unpacked() const { return unpacked_; }

private:
    friend class TXmlPart;
    zip* zip_ = nullptr;
    uint64_t limit_;
    uint64_t unpacked_ = 0;
};

// One part read as XML, node by node.
class TXmlPart {
public:
    static constexpr int MaxDepth = 40;
    // Raises ESheetFileError when the part is missing.
    TXmlPart(TXlsxPackage& Package, const std::string& Part);
    ~TXmlPart();
    TXmlPart(const TXmlPart&) = delete;
    TXmlPart& operator=(const TXmlPart&) = delete;

    // The next node; false at the end of the part. Raises for malformed XML, a
    // document type declaration, too deep a nesting or the size limit.
    bool Next();
    bool IsStart() const { return type_ == 1; }
    bool IsEnd() const { return type_ == 15; }
    bool IsText() const { return type_ == 3 || type_ == 4 || type_ == 14; }
    bool IsEmptyElement() const;
    int Depth() const;
    // The local name of the element (no prefix).
    std::string_view Name() const;
    // The attribute of that local name, if present.
    std::optional<std::string> Attr(std::string_view Local);
    // The text of the node (for text nodes).
    std::string_view Value() const;
    // All text inside the current element, which is then behind.
    std::string Text();
    // Steps over the current element and everything inside it.
    void Skip();
    [[noreturn]] void Fail(const std::string& Why) const;
    const std::string& Part() const { return part_; }

private:
    static int Read(void* Context, char* Buffer, int Length);
    static int Close(void* Context);
    TXlsxPackage& package_;
    std::string part_;
    ::zip_file* file_ = nullptr;
    _xmlTextReader* reader_ = nullptr;
    int type_ = 0;
    std::string error_;
    bool overLimit_ = false;
};

}  // namespace tavo
