// Encoding conversions through iconv.
#include "platform/runtime/Encoding.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "platform/runtime/Exceptions.h"

namespace tavo {

namespace {
std::string Convert(const char* To, const char* From, std::string_view In) {
    iconv_t cd = iconv_open(To, From);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw EConvertError(std::string("No conversion from ") + From + " to " + To);
    std::string out;
    out.resize(In.size() * 4 + 16);
    char* inp = const_cast<char*>(In.data());
    size_t inLeft = In.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    int err = errno;
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) {
        (void)err;
        throw EConvertError(std::string("Text cannot be converted from ") + From + " to " + To);
    }
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

int EncodeUtf8(char32_t cp, char (&out)[4]) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

void AppendUtf8(std::string& out, char32_t cp) {
    char bytes[4];
    out.append(bytes, static_cast<size_t>(EncodeUtf8(cp, bytes)));
}

char32_t NextCodePoint(std::u16string_view s, size_t& i) {
    char32_t c = s[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
        return 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
    if (c >= 0xD800 && c <= 0xDFFF) return 0xFFFD;
    return c;
}

std::string Utf8ToGB18030(std::string_view Utf8) { return Utf8.empty() ? std::string() : Convert("GB18030", "UTF-8", Utf8); }
std::string GB18030ToUtf8(std::string_view Bytes) { return Bytes.empty() ? std::string() : Convert("UTF-8", "GB18030", Bytes); }

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 || (c >> 4) == 14 || (c >> 3) == 30) {
            n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
            char32_t v = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
            bool ok = i + n <= s.size();
            for (size_t k = 1; ok && k < n; ++k) {
                unsigned char d = static_cast<unsigned char>(s[i + k]);
                if ((d >> 6) != 2) ok = false;
                v = (v << 6) | (d & 0x3F);
            }
            static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && v >= minimum[n] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                cp = v;
            else
                n = 1;
        }
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) AppendUtf8(out, NextCodePoint(s, i));
    return out;
}

}  // namespace tavo
