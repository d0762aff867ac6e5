// Text encodings. Text in memory is UTF-8; byte formats that fix an 8-bit
// Chinese encoding use GB18030 (identical to GBK for every GBK text, and
// covering all of Unicode). Conversions go through iconv.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

// Invalid input raises EConvertError. ASCII text is passed through as it is.
std::string Utf8ToGB18030(std::string_view Utf8);
std::string GB18030ToUtf8(std::string_view Bytes);
// For text that may hold any bytes (a host writes records directly): every
// byte that is not part of a valid UTF-8 sequence becomes U+FFFD, and so does a
// character GB18030 has no code for; never raises a conversion error.
std::string Utf8ToGB18030Replacing(std::string_view Utf8);
// The same into Result, whose storage is reused (many short texts in a row).
void Utf8ToGB18030Replacing(std::string_view Utf8, std::string& Result);
// The byte length Utf8ToGB18030Replacing(Utf8) has, found without writing it.
size_t GB18030LengthReplacing(std::string_view Utf8);
// GB18030ToUtf8 into Result, whose storage is reused.
void GB18030ToUtf8(std::string_view Bytes, std::string& Result);
// True when GB18030ToUtf8(Bytes) succeeds; nothing is written.
bool IsGB18030(std::string_view Bytes);
// Invalid UTF-8 sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view Utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view Utf16);
// Reads the code point at Utf8[Index] and moves Index past it; a byte that does
// not start a valid, shortest-form sequence reads as U+FFFD and is skipped
// alone. Index must be below Utf8.size().
char32_t NextCodePoint(std::string_view Utf8, size_t& Index);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& Out, char32_t CodePoint);
// Writes the UTF-8 form of one code point into Out and returns its length (1 to 4).
int EncodeUtf8(char32_t CodePoint, char (&Out)[4]);
// Reads the code point at S[Index] and moves Index past it; an unpaired
// surrogate reads as U+FFFD. Index must be below S.size().
char32_t NextCodePoint(std::u16string_view S, size_t& Index);

}  // namespace tavo
