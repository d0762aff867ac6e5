// Encoding conversions through iconv.
#include "platform/runtime/Encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/runtime/Exceptions.h"

namespace tavo {

namespace {

// One iconv descriptor per direction and thread, opened on first use and reset
// before every conversion: opening one costs more than converting a cell's text.
class TConverter {
public:
    TConverter(const char* To, const char* From) : to_(To), from_(From) {}
    ~TConverter() {
        if (cd_ != Closed()) iconv_close(cd_);
    }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;

    // Converts In, raising EConvertError on input that is invalid or has no
    // counterpart. With Replacement set, such input is instead replaced: one
    // byte of it by Replacement each (the caller's input is valid UTF-8 there,
    // so a failure is a whole character without a counterpart, skipped whole).
    std::string Run(std::string_view In, std::string_view Replacement = {}) {
        if (cd_ == Closed()) {
            cd_ = iconv_open(to_, from_);
            if (cd_ == Closed()) throw EConvertError(std::string("No conversion from ") + from_ + " to " + to_);
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out(In.size() * 4 + 16, '\0');
        char* inp = const_cast<char*>(In.data());
        size_t inLeft = In.size();
        char* outp = out.data();
        size_t outLeft = out.size();
        while (iconv(cd_, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) {
            if (errno == E2BIG || Replacement.empty() || Replacement.size() > outLeft) {
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
                throw EConvertError(std::string("Text cannot be converted from ") + from_ + " to " + to_);
            }
            size_t skip = 1;
            unsigned char lead = static_cast<unsigned char>(*inp);
            if (lead >= 0xC0) skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            skip = std::min(skip, inLeft);
            inp += skip;
            inLeft -= skip;
            std::memcpy(outp, Replacement.data(), Replacement.size());
            outp += Replacement.size();
            outLeft -= Replacement.size();
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    static iconv_t Closed() { return reinterpret_cast<iconv_t>(-1); }
    const char* to_;
    const char* from_;
    iconv_t cd_ = Closed();
};

TConverter& ToGB18030() {
    thread_local TConverter c("GB18030", "UTF-8");
    return c;
}
TConverter& FromGB18030() {
    thread_local TConverter c("UTF-8", "GB18030");
    return c;
}

// ASCII is the same bytes in UTF-8 and GB18030.
bool IsAscii(std::string_view S) {
    unsigned char any = 0;
    for (unsigned char c : S) any |= c;
    return any < 0x80;
}

// The GB18030 bytes of U+FFFD.
constexpr std::string_view GB18030Replacement("\x84\x31\xA4\x37", 4);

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

char32_t NextCodePoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t v = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < n; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d >> 6) != 2) {
            ++i;
            return 0xFFFD;
        }
        v = (v << 6) | (d & 0x3F);
    }
    static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < minimum[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += n;
    return v;
}

std::string Utf8ToGB18030(std::string_view Utf8) {
    if (IsAscii(Utf8)) return std::string(Utf8);
    return ToGB18030().Run(Utf8);
}

std::string GB18030ToUtf8(std::string_view Bytes) {
    if (IsAscii(Bytes)) return std::string(Bytes);
    return FromGB18030().Run(Bytes);
}

std::string Utf8ToGB18030Replacing(std::string_view Utf8) {
    if (IsAscii(Utf8)) return std::string(Utf8);
    // Invalid UTF-8 is mended first, so that every bad byte counts once,
    // whatever the converter makes of a broken sequence.
    std::string mended;
    bool broken = false;
    for (size_t i = 0; i < Utf8.size();) {
        size_t start = i;
        char32_t cp = NextCodePoint(Utf8, i);
        bool bad = cp == 0xFFFD && i - start == 1 && static_cast<unsigned char>(Utf8[start]) >= 0x80;
        if (bad && !broken) {
            broken = true;
            mended.assign(Utf8.substr(0, start));
        }
        if (bad)
            AppendUtf8(mended, 0xFFFD);
        else if (broken)
            mended.append(Utf8.substr(start, i - start));
    }
    return ToGB18030().Run(broken ? std::string_view(mended) : Utf8, GB18030Replacement);
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = NextCodePoint(s, i);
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
