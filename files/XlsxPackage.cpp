// Zip parts through libzip, XML through libxml2's streaming reader (see XlsxPackage.h).
#include "files/XlsxPackage.h"

#include <libxml/xmlreader.h>
#include <zip.h>

#include "files/SheetFileError.h"

namespace tavo {

// Opens a zip container held in memory and pulls XML nodes out of its parts one at a time. Next
// drives the work: libxml2 asks Read for bytes, Read inflates them from the zip entry, and Next
// turns recorded errors into exceptions. The parts add to one byte count in the package, so the
// unpacking limit covers them together. Bytes is not copied and must outlive the package, which
// must outlive its parts.
TXlsxPackage::TXlsxPackage(std::string_view Bytes, uint64_t MaxUnpackedBytes) : limit_(MaxUnpackedBytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(Bytes.data(), Bytes.size(), 0, &error);
    if (source) zip_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!zip_) {
        // libzip takes over the source only when the open succeeds, so after a failure it is still
        // ours to free.
        if (source) zip_source_free(source);
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw ESheetFileError("not an XLSX file (the zip container: " + why + ")");
    }
    zip_error_fini(&error);
}

TXlsxPackage::~TXlsxPackage() {
    if (zip_) zip_discard(zip_);
}

bool TXlsxPackage::Has(const std::string& Part) const { return zip_name_locate(zip_, Part.c_str(), 0) >= 0; }

TXmlPart::TXmlPart(TXlsxPackage& Package, const std::string& Part) : package_(Package), part_(Part) {
    file_ = zip_fopen(Package.zip_, Part.c_str(), 0);
    if (!file_) throw ESheetFileError(Part + ": the part is missing or cannot be unpacked");
    // The reader keeps this as its callback context, so the object must stay at one address while
    // the reader lives.
    reader_ = xmlReaderForIO(Read, Close, this, Part.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOCDATA);
    if (!reader_) {
        // The destructor does not run when a constructor throws, so the entry is closed here
        // unless Close has already cleared file_.
        if (file_) zip_fclose(file_);
        throw ESheetFileError(Part + ": cannot start the XML reader");
    }
    xmlTextReaderSetStructuredErrorHandler(
        reader_,
        [](void* Context, xmlErrorPtr E) {
            auto* self = static_cast<TXmlPart*>(Context);
            // Only the first error is kept, as later ones are often just its consequences.
            if (self->error_.empty() && E && E->message) {
                self->error_ = "line " + std::to_string(E->line) + ": " + E->message;
                while (!self->error_.empty() && self->error_.back() == '\n') self->error_.pop_back();
            }
        },
        this);
}

TXmlPart::~TXmlPart() {
    if (reader_) xmlFreeTextReader(reader_);  // closes the zip entry through Close
    else if (file_) zip_fclose(file_);
}

int TXmlPart::Read(void* Context, char* Buffer, int Length) {
    auto* self = static_cast<TXmlPart*>(Context);
    if (!self->file_) return 0;
    const zip_int64_t n = zip_fread(self->file_, Buffer, static_cast<zip_uint64_t>(Length));
    if (n < 0) return -1;
    // With a limit of 100, two parts of 60 bytes each fail in the second, at 120. Reading a part
    // again counts again.
    self->package_.unpacked_ += static_cast<uint64_t>(n);
    if (self->package_.unpacked_ > self->package_.limit_) {
        self->overLimit_ = true;
        return -1;
    }
    return static_cast<int>(n);
}

int TXmlPart::Close(void* Context) {
    auto* self = static_cast<TXmlPart*>(Context);
    if (self->file_) zip_fclose(self->file_);
    // Clearing the pointer makes a later Read report the end and prevents a second close.
    self->file_ = nullptr;
    return 0;
}

void TXmlPart::Fail(const std::string& Why) const {
    const int line = reader_ ? xmlTextReaderGetParserLineNumber(reader_) : 0;
    throw ESheetFileError(part_ + " line " + std::to_string(line) + ": " + Why);
}

bool TXmlPart::Next() {
    const int r = xmlTextReaderRead(reader_);
    // Tested first, because libxml2 sees the refused read only as a failed one and would hide the
    // real reason.
    if (overLimit_)
        throw ESheetFileError(part_ + ": the package unpacks to more than " + std::to_string(package_.limit_) +
                              " bytes; refused as a zip bomb");
    // error_ counts even when the read succeeded, so errors the parser can recover from also end
    // the reading.
    if (r < 0 || !error_.empty())
        throw ESheetFileError(part_ + " " + (error_.empty() ? std::string("malformed XML") : error_));
    if (r == 0) {
        type_ = 0;
        return false;
    }
    type_ = xmlTextReaderNodeType(reader_);
    if (type_ == XML_READER_TYPE_DOCUMENT_TYPE) Fail("a document type declaration is not allowed");
    if (type_ == XML_READER_TYPE_ENTITY_REFERENCE) Fail("entity references are not allowed");
    if (xmlTextReaderDepth(reader_) > MaxDepth) Fail("elements nested deeper than " + std::to_string(MaxDepth));
    return true;
}

bool TXmlPart::IsEmptyElement() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }
int TXmlPart::Depth() const { return xmlTextReaderDepth(reader_); }

std::string_view TXmlPart::Name() const {
    // The local name drops the prefix, so "x:row" and "row" both give "row".
    const xmlChar* n = xmlTextReaderConstLocalName(reader_);
    return n ? std::string_view(reinterpret_cast<const char*>(n)) : std::string_view();
}

std::string_view TXmlPart::Value() const {
    const xmlChar* v = xmlTextReaderConstValue(reader_);
    return v ? std::string_view(reinterpret_cast<const char*>(v)) : std::string_view();
}

std::optional<std::string> TXmlPart::Attr(std::string_view Local) {
    std::optional<std::string> found;
    if (xmlTextReaderMoveToFirstAttribute(reader_) != 1) return found;
    do {
        const xmlChar* n = xmlTextReaderConstLocalName(reader_);
        if (n && Local == reinterpret_cast<const char*>(n)) {
            // Copied, because the view from Value belongs to the reader and does not outlast its
            // moves.
            found = std::string(Value());
            break;
        }
    } while (xmlTextReaderMoveToNextAttribute(reader_) == 1);
    // Back to the element, or Depth, Name and IsEmptyElement would answer for the attribute.
    xmlTextReaderMoveToElement(reader_);
    return found;
}

std::string TXmlPart::Text() {
    std::string text;
    // An empty element has no end node, so the loop below would run on into what follows it.
    if (IsEmptyElement()) return text;
    const int depth = Depth();
    while (Next()) {
        if (IsText()) text += Value();
        else if (IsEnd() && Depth() == depth) break;
    }
    return text;
}

void TXmlPart::Skip() {
    if (IsEmptyElement()) return;
    const int depth = Depth();
    // Skipped content still goes through Next, so its checks and the byte limit apply here too.
    while (Next())
        if (IsEnd() && Depth() == depth) return;
}

}  // namespace tavo
