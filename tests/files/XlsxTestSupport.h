// Making small XLSX packages by hand for the reader's tests: a zip of named parts.
#pragma once

#include <zip.h>

#include <map>
#include <string>

namespace tavo::testing {

// The zip of Parts (name -> content), deflated.
inline std::string ZipOf(const std::map<std::string, std::string>& Parts) {
    zip_error_t error;
    zip_error_init(&error);
    // With no initial data, this makes an empty in-memory source that grows as the archive is
    // written into it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Closing the archive drops its reference to the source. This extra reference keeps the bytes
    // readable after that and is given back by zip_source_free below.
    zip_source_keep(buffer);
    zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : Parts) {
        // The last argument 0 leaves ownership with the caller, and libzip does not copy the data.
        // It is read only in zip_close, so the strings in Parts must live until then; looping over
        // copies would leave dangling pointers.
        zip_source_t* s = zip_source_buffer(z, content.data(), content.size(), 0);
        zip_int64_t k = zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(k), ZIP_CM_DEFLATE, 9);
    }
    // Compression and writing happen here; until this call the buffer holds no archive.
    zip_close(z);
    zip_source_open(buffer);
    // The size is found by seeking to the end, and the position must return to the start before
    // reading.
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    std::string bytes(static_cast<size_t>(size), '\0');
    zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

// A one-sheet package whose sheet XML is Sheet (inside <worksheet>), with Styles
// and shared Strings parts when given.
inline std::string Workbook(const std::string& SheetXml, const std::string& Styles = "",
                            const std::string& Strings = "", const std::string& Sheets = "") {
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    std::map<std::string, std::string> parts;
    // Sheets replaces the default sheet entry. Its r:id values must match the relationships below,
    // of which rId2 names a sheet2.xml that is not added here.
    parts["xl/workbook.xml"] = "<?xml version=\"1.0\"?><workbook " + ns + "><sheets>" +
                               (Sheets.empty() ? "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>" : Sheets) +
                               "</sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://x/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://x/styles\" Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"http://x/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    // Text that starts with an XML declaration or a "<!" construct is used as the whole part, so a
    // test can supply its own prolog or root.
    parts["xl/worksheets/sheet1.xml"] = SheetXml.starts_with("<?xml") || SheetXml.starts_with("<!")
                                            ? SheetXml
                                            : "<?xml version=\"1.0\"?><worksheet " + ns + ">" + SheetXml + "</worksheet>";
    if (!Styles.empty()) parts["xl/styles.xml"] = "<?xml version=\"1.0\"?><styleSheet " + ns + ">" + Styles + "</styleSheet>";
    if (!Strings.empty()) parts["xl/sharedStrings.xml"] = "<?xml version=\"1.0\"?><sst " + ns + ">" + Strings + "</sst>";
    return ZipOf(parts);
}

}  // namespace tavo::testing
