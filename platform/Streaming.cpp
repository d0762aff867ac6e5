#include "platform/Streaming.h"

namespace tavo {

// FIXME: stubs until streaming lands.
void TWriter::WriteProperty(std::string_view, std::string_view) {}
void TWriter::WriteInteger(std::string_view, int64_t) {}
void TWriter::WriteBoolean(std::string_view, bool) {}
void TWriter::WriteString(std::string_view, std::string_view) {}
void TWriter::WriteListBegin(std::string_view) {}
void TWriter::WriteListItem(int64_t) {}
void TWriter::WriteListEnd() {}
TReader::TReader(std::string_view) {}
int64_t TReader::ToInteger(const Property&) { return 0; }
bool TReader::ToBoolean(const Property&) { return false; }

}  // namespace tavo
