// Conversions between the UTF-8 text in memory and the GB18030 byte forms.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Exceptions.h"

namespace tavo {
namespace {

TEST(Encoding, ChineseTextTakesTwoBytesACharacterInGB18030AndReadsBack) {
    struct Case {
        const char* Utf8;
        size_t Bytes;
    };
    const Case cases[] = {{"宋体", 4},         {"  承前页  ", 10},   {"  过次页  ", 10},
                          {"单元格[2,3]", 11}, {"abc", 3},           {"", 0},
                          {"€", 2},            {"😀", 4}};  // outside GBK: four-byte GB18030
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Utf8);
        std::string bytes = Utf8ToGB18030(k.Utf8);
        EXPECT_EQ(bytes.size(), k.Bytes);
        EXPECT_EQ(GB18030ToUtf8(bytes), k.Utf8);
    }
    EXPECT_EQ(Utf8ToGB18030("宋体"), "\xCB\xCE\xCC\xE5");
}

TEST(Encoding, InvalidInputRaisesTheConversionError) {
    EXPECT_THROW(Utf8ToGB18030("\xFF\xFE"), EConvertError);
    EXPECT_THROW(GB18030ToUtf8("\x81"), EConvertError);
}

TEST(Encoding, ReplacingConversionTurnsEachInvalidByteIntoOneReplacementCharacter) {
    const std::string fffd = "\x84\x31\xA4\x37";  // U+FFFD in GB18030
    EXPECT_EQ(Utf8ToGB18030Replacing("abc"), "abc");
    EXPECT_EQ(Utf8ToGB18030Replacing("宋体"), "\xCB\xCE\xCC\xE5");
    EXPECT_EQ(Utf8ToGB18030Replacing("\xFF\xFE"), fffd + fffd);
    EXPECT_EQ(Utf8ToGB18030Replacing("宋\xE4\xBD"), "\xCB\xCE" + fffd + fffd) << "a sequence cut at the end";
    EXPECT_EQ(Utf8ToGB18030Replacing("\xF4\x90\x80\x80x"), fffd + fffd + fffd + fffd + "x") << "past U+10FFFF";
    EXPECT_EQ(GB18030ToUtf8(Utf8ToGB18030Replacing("a\x80")), "a\uFFFD");
}

// What iconv itself makes of In (nullopt when it refuses).
std::optional<std::string> Iconv(const char* To, const char* From, const std::string& In) {
    iconv_t cd = iconv_open(To, From);
    std::string out(In.size() * 4 + 8, '\0');
    char* inp = const_cast<char*>(In.data());
    char* outp = out.data();
    size_t inLeft = In.size(), outLeft = out.size();
    const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::optional<std::string> Decoded(const std::string& Bytes) {
    try {
        return GB18030ToUtf8(Bytes);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

TEST(Encoding, GB18030AgreesWithIconvForEveryCharacterAndCode) {
    // Every character of the Basic Multilingual Plane and a stride through the planes above.
    for (char32_t cp = 0x80; cp <= 0x10FFFF; cp += cp < 0x10000 ? 1 : 97) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        std::string utf8;
        AppendUtf8(utf8, cp);
        std::optional<std::string> ours;
        try {
            ours = Utf8ToGB18030(utf8);
        } catch (const EConvertError&) {
        }
        // A few private-use characters have no code in this iconv: both refuse them.
        ASSERT_EQ(ours, Iconv("GB18030", "UTF-8", utf8)) << std::hex << uint32_t(cp);
    }
    // Every two-byte code, and the four-byte codes of the plane's range and around it.
    for (int lead = 0x80; lead <= 0xFF; ++lead)
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            ASSERT_EQ(Decoded(code), Iconv("UTF-8", "GB18030", code)) << std::hex << lead << ' ' << trail;
        }
    for (int b0 : {0x81, 0x82, 0x84, 0x85, 0x8F, 0x90, 0xE3, 0xE4, 0xFE})
        for (int b1 = 0x30; b1 <= 0x39; ++b1)
            for (int b2 = 0x80; b2 <= 0xFF; ++b2)
                for (int b3 : {0x2F, 0x30, 0x35, 0x39, 0x3A}) {
                    const std::string code{static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
                                           static_cast<char>(b3)};
                    ASSERT_EQ(Decoded(code), Iconv("UTF-8", "GB18030", code))
                        << std::hex << b0 << ' ' << b1 << ' ' << b2 << ' ' << b3;
                }
    EXPECT_FALSE(Decoded("\xCB\xCE\xCC")) << "a character cut at the end";
}

TEST(Encoding, Utf16ConversionsReplaceBrokenSequences) {
    EXPECT_EQ(Utf8ToUtf16("a宋😀"), (std::u16string{u'a', u'宋', 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16ToUtf8(u"a宋"), "a宋");
    EXPECT_EQ(Utf8ToUtf16("\xC3"), std::u16string(1, 0xFFFD));
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, 0xD800)), "\xEF\xBF\xBD");
}

TEST(Encoding, Utf16ToUtf8PairsSurrogatesAndReplacesStrayOnes) {
    const char16_t pair[] = {0xD83D, 0xDE00};  // U+1F600
    struct Case {
        const char* name;
        std::u16string in;
        std::string out;
    } cases[] = {
        {"Pair", std::u16string(pair, 2), "\xF0\x9F\x98\x80"},
        {"HighThenLetter", std::u16string{0xD83D, u'x'}, "\xEF\xBF\xBDx"},
        {"LowAlone", std::u16string{u'x', 0xDE00}, "x\xEF\xBF\xBD"},
        {"SwappedPair", std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"TwoAndThreeBytes", u"\u00E9\u5B8B", "\xC3\xA9\xE5\xAE\x8B"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf16ToUtf8(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace tavo
