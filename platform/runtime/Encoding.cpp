// Encoding conversions: UTF-8, UTF-16, and GB18030 through tables built from iconv.
#include "platform/runtime/Encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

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

// Tables of the GB18030 codes of the Basic Multilingual Plane, built once from
// iconv itself, so that converting a cell's text is a lookup per character and
// the result is iconv's to the byte. The planes above map by arithmetic (the
// standard's linear range from 0x90308130). Whatever the tables do not hold
// (invalid bytes, a code iconv decodes one way only) is handed to iconv.
struct TGB18030Tables {
    static constexpr size_t TwoByteCount = 126 * 191;  // lead 0x81-0xFE, trail 0x40-0xFE
    static constexpr size_t FourByteCount = 39420;     // 0x81308130 .. 0x8431A439
    std::vector<uint32_t> Encode = std::vector<uint32_t>(0x10000, 0);  // code point -> packed bytes, 0 = ask iconv
    std::vector<char16_t> TwoByte = std::vector<char16_t>(TwoByteCount, 0);   // 0 = ask iconv
    std::vector<char16_t> FourByte = std::vector<char16_t>(FourByteCount, 0);
};

constexpr int64_t SupplementaryLinear = 189000;  // the linear index of 0x90308130, U+10000

int64_t FourByteLinear(unsigned char B0, unsigned char B1, unsigned char B2, unsigned char B3) {
    return (B0 - 0x81) * 12600 + (B1 - 0x30) * 1260 + (B2 - 0x81) * 10 + (B3 - 0x30);
}

// The characters whose codes moved in the 2022 edition, as runs of consecutive
// characters with consecutive 2005 four-byte codes: U+FE10 .. U+FE19 (vertical
// forms) from 0x84318236, U+9FB4 .. U+9FBB from 0x82359037.
struct TMovedRun {
    unsigned char Code[4];  // the 2005 code of First
    char16_t First;
    char16_t Count;
};
constexpr TMovedRun MovedIn2022[] = {
    {{0x84, 0x31, 0x82, 0x36}, 0xFE10, 10},
    {{0x82, 0x35, 0x90, 0x37}, 0x9FB4, 8},
};

// Converts one character with cd into Out (up to 8 bytes); its length, or 0.
size_t ConvertOne(iconv_t Cd, const char* In, size_t Length, char* Out) {
    iconv(Cd, nullptr, nullptr, nullptr, nullptr);
    char* inp = const_cast<char*>(In);
    char* outp = Out;
    size_t inLeft = Length, outLeft = 8;
    if (iconv(Cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return 0;
    return 8 - outLeft;
}

TGB18030Tables BuildTables() {
    TGB18030Tables t;
    iconv_t enc = iconv_open("GB18030", "UTF-8"), dec = iconv_open("UTF-8", "GB18030");
    if (enc != reinterpret_cast<iconv_t>(-1) && dec != reinterpret_cast<iconv_t>(-1)) {
        for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            char utf8[4], code[8], back[8];
            const size_t n = static_cast<size_t>(EncodeUtf8(cp, utf8));
            const size_t len = ConvertOne(enc, utf8, n, code);
            // Kept only when iconv reads the code back as this very character.
            if ((len != 2 && len != 4) || ConvertOne(dec, code, len, back) != n || std::memcmp(back, utf8, n) != 0)
                continue;
            auto b = [&](int i) { return static_cast<unsigned char>(code[i]); };
            if (len == 2) {
                if (b(1) < 0x40) continue;
                t.Encode[cp] = uint32_t{b(0)} << 8 | b(1);
                t.TwoByte[(b(0) - 0x81) * 191 + (b(1) - 0x40)] = static_cast<char16_t>(cp);
            } else {
                const int64_t linear = FourByteLinear(b(0), b(1), b(2), b(3));
                if (linear < 0 || linear >= static_cast<int64_t>(TGB18030Tables::FourByteCount)) continue;
                t.Encode[cp] = uint32_t{b(0)} << 24 | uint32_t{b(1)} << 16 | uint32_t{b(2)} << 8 | b(3);
                t.FourByte[static_cast<size_t>(linear)] = static_cast<char16_t>(cp);
            }
        }
    }
    if (enc != reinterpret_cast<iconv_t>(-1)) iconv_close(enc);
    if (dec != reinterpret_cast<iconv_t>(-1)) iconv_close(dec);
    // Eighteen characters moved between the 2005 and the 2022 edition of the
    // standard: the 2022 edition gives them the two-byte codes 2005 had for private
    // use characters, and its tables (glibc's, for one) no longer read the four-byte
    // codes the 2005 edition gave them. Programs on the 2005 tables (Python, Java,
    // older Windows) still write those, so they are read as well; what is written
    // stays what the system's tables write. Codes the tables already hold are kept.
    for (const TMovedRun& run : MovedIn2022) {
        const int64_t first = FourByteLinear(run.Code[0], run.Code[1], run.Code[2], run.Code[3]);
        for (char16_t k = 0; k < run.Count; ++k) {
            char16_t& slot = t.FourByte[static_cast<size_t>(first + k)];
            if (slot == 0) slot = static_cast<char16_t>(run.First + k);
        }
    }
    return t;
}

const TGB18030Tables& Tables() {
    static const TGB18030Tables tables = BuildTables();
    return tables;
}

// The GB18030 code of one character that is not ASCII, packed big-endian
// (two or four bytes); 0 when the tables do not hold it.
uint32_t CodeOf(const TGB18030Tables& T, char32_t Cp) {
    if (Cp < 0x10000) return T.Encode[Cp];
    int64_t linear = SupplementaryLinear + (Cp - 0x10000);
    const uint32_t b3 = static_cast<uint32_t>(0x30 + linear % 10);
    linear /= 10;
    const uint32_t b2 = static_cast<uint32_t>(0x81 + linear % 126);
    linear /= 126;
    const uint32_t b1 = static_cast<uint32_t>(0x30 + linear % 10);
    const uint32_t b0 = static_cast<uint32_t>(0x81 + linear / 10);
    return b0 << 24 | b1 << 16 | b2 << 8 | b3;
}

// Walks Utf8 character by character, handing Emit the GB18030 bytes of each.
// A byte that is not UTF-8 raises EConvertError, or with Replace becomes
// U+FFFD; a character the tables do not hold is converted by iconv.
template <typename Emit>
void WalkEncode(std::string_view Utf8, bool Replace, Emit&& Out) {
    const TGB18030Tables& t = Tables();
    for (size_t i = 0; i < Utf8.size();) {
        const size_t start = i;
        const char32_t cp = NextCodePoint(Utf8, i);
        if (cp < 0x80) {
            const char c = static_cast<char>(cp);
            Out(std::string_view(&c, 1));
            continue;
        }
        if (cp == 0xFFFD && i - start == 1) {  // a byte that is not UTF-8
            if (!Replace) throw EConvertError("Text cannot be converted from UTF-8 to GB18030");
            Out(GB18030Replacement);
            continue;
        }
        const uint32_t code = CodeOf(t, cp);
        if (code > 0xFFFF) {
            const char bytes[4] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                                   static_cast<char>(code >> 8), static_cast<char>(code)};
            Out(std::string_view(bytes, 4));
        } else if (code != 0) {
            const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code)};
            Out(std::string_view(bytes, 2));
        } else {
            Out(ToGB18030().Run(Utf8.substr(start, i - start), Replace ? GB18030Replacement : std::string_view()));
        }
    }
}

// Appends to a string through a raw pointer (a cell's text is a few characters:
// the string's own append costs more than the conversion); the string is cut
// to what was written when the writer goes.
class TStringWriter {
public:
    TStringWriter(std::string& S, size_t Expected) : s_(S) {
        s_.resize(Expected);
        p_ = s_.data();
    }
    ~TStringWriter() { s_.resize(static_cast<size_t>(p_ - s_.data())); }
    TStringWriter(const TStringWriter&) = delete;
    TStringWriter& operator=(const TStringWriter&) = delete;

    void Put(std::string_view Bytes) {
        Reserve(Bytes.size());
        for (char c : Bytes) *p_++ = c;
    }
    void PutUtf8(char32_t Cp) {
        Reserve(4);
        char bytes[4];
        const int n = EncodeUtf8(Cp, bytes);
        for (int i = 0; i < n; ++i) *p_++ = bytes[i];
    }

private:
    void Reserve(size_t N) {
        const size_t used = static_cast<size_t>(p_ - s_.data());
        if (s_.size() - used >= N) return;
        s_.resize(std::max(s_.size() * 2, used + N + 16));
        p_ = s_.data() + used;
    }
    std::string& s_;
    char* p_;
};

void EncodeGB18030(std::string_view Utf8, bool Replace, std::string& Result) {
    // Two UTF-8 bytes give two GB18030 bytes, three give at most four.
    TStringWriter out(Result, Utf8.size() + Utf8.size() / 2 + 4);
    WalkEncode(Utf8, Replace, [&](std::string_view Bytes) { out.Put(Bytes); });
}

// The byte length of the GB18030 character that starts at S[I] (1 for a byte that starts none).
size_t GB18030CharLength(std::string_view S, size_t I) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(S[k]); };
    const unsigned char b0 = at(I);
    if (b0 < 0x81 || b0 > 0xFE || I + 1 >= S.size()) return 1;
    const unsigned char b1 = at(I + 1);
    if (b1 >= 0x30 && b1 <= 0x39) return I + 3 < S.size() ? 4 : S.size() - I;
    return 2;
}

// The character of the Len bytes at Bytes[I] (not ASCII); 0 when the tables do not hold it.
char32_t DecodeOne(const TGB18030Tables& T, std::string_view Bytes, size_t I, size_t Len) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(Bytes[k]); };
    const unsigned char b0 = at(I);
    if (Len == 2) {
        const unsigned char b1 = at(I + 1);
        if (b1 >= 0x40 && b1 <= 0xFE && b1 != 0x7F) return T.TwoByte[(b0 - 0x81) * 191 + (b1 - 0x40)];
    } else if (Len == 4) {
        const unsigned char b1 = at(I + 1), b2 = at(I + 2), b3 = at(I + 3);
        if (b2 < 0x81 || b2 > 0xFE || b3 < 0x30 || b3 > 0x39) return 0;
        const int64_t linear = FourByteLinear(b0, b1, b2, b3);
        if (linear < static_cast<int64_t>(TGB18030Tables::FourByteCount)) return T.FourByte[static_cast<size_t>(linear)];
        if (linear >= SupplementaryLinear && linear - SupplementaryLinear <= 0x10FFFF - 0x10000)
            return static_cast<char32_t>(0x10000 + (linear - SupplementaryLinear));
    }
    return 0;
}

// Walks GB18030 bytes, handing Emit each character: a code point, or 0 with the
// UTF-8 iconv made of a character the tables do not hold. Invalid bytes raise
// EConvertError (iconv decides).
template <typename Emit>
void WalkDecode(std::string_view Bytes, Emit&& Out) {
    const TGB18030Tables& t = Tables();
    for (size_t i = 0; i < Bytes.size();) {
        const unsigned char b0 = static_cast<unsigned char>(Bytes[i]);
        if (b0 < 0x80) {
            Out(b0, std::string_view());
            ++i;
            continue;
        }
        const size_t len = GB18030CharLength(Bytes, i);
        if (const char32_t cp = DecodeOne(t, Bytes, i, len))
            Out(cp, std::string_view());
        else
            Out(0, FromGB18030().Run(Bytes.substr(i, len)));
        i += len;
    }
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
    std::string out;
    EncodeGB18030(Utf8, false, out);
    return out;
}

std::string Utf8ToGB18030Replacing(std::string_view Utf8) {
    std::string out;
    Utf8ToGB18030Replacing(Utf8, out);
    return out;
}

void Utf8ToGB18030Replacing(std::string_view Utf8, std::string& Result) {
    // Every byte that is not part of a valid sequence counts once, whatever a
    // converter would make of a broken sequence.
    if (IsAscii(Utf8))
        Result.assign(Utf8);
    else
        EncodeGB18030(Utf8, true, Result);
}

size_t GB18030LengthReplacing(std::string_view Utf8) {
    if (IsAscii(Utf8)) return Utf8.size();
    size_t length = 0;
    WalkEncode(Utf8, true, [&](std::string_view Bytes) { length += Bytes.size(); });
    return length;
}

std::string GB18030ToUtf8(std::string_view Bytes) {
    std::string out;
    GB18030ToUtf8(Bytes, out);
    return out;
}

void GB18030ToUtf8(std::string_view Bytes, std::string& Result) {
    if (IsAscii(Bytes)) {
        Result.assign(Bytes);
        return;
    }
    // Two GB18030 bytes give at most three UTF-8 bytes, four give four.
    TStringWriter out(Result, Bytes.size() + Bytes.size() / 2 + 4);
    WalkDecode(Bytes, [&](char32_t Cp, std::string_view Converted) {
        if (Converted.empty())
            out.PutUtf8(Cp);
        else
            out.Put(Converted);
    });
}

bool IsGB18030(std::string_view Bytes) {
    if (IsAscii(Bytes)) return true;
    try {
        WalkDecode(Bytes, [](char32_t, std::string_view) {});
        return true;
    } catch (const EConvertError&) {
        return false;
    }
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
