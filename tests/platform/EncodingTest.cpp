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

TEST(Encoding, CodesOfBothEditionsAreReadForTheCharactersThatMovedIn2022) {
    // The 2005 four-byte codes (what Python, Java and older Windows write) and the
    // 2022 two-byte codes of the same characters.
    struct Case {
        const char* Code2005;
        const char* Code2022;
        const char* Utf8;
    };
    const Case cases[] = {
        {"\x82\x35\x90\x37", "\xFE\x59", "\u9FB4"}, {"\x82\x35\x90\x38", "\xFE\x61", "\u9FB5"},
        {"\x82\x35\x91\x34", "\xFE\xA0", "\u9FBB"}, {"\x84\x31\x82\x36", "\xA6\xD9", "\uFE10"},
        {"\x84\x31\x82\x37", "\xA6\xDB", "\uFE11"}, {"\x84\x31\x83\x35", "\xA6\xF3", "\uFE19"},
    };
    // What this system's tables make of the 2022 codes: a system on the 2005 tables
    // reads them as private use characters, and the 2005 codes are its own anyway.
    const bool tables2022 = GB18030ToUtf8("\xFE\x59") == "\u9FB4";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Utf8);
        EXPECT_TRUE(IsGB18030(k.Code2005));
        EXPECT_EQ(GB18030ToUtf8(k.Code2005), k.Utf8);
        EXPECT_EQ(GB18030ToUtf8(std::string("a") + k.Code2005 + "b"), std::string("a") + k.Utf8 + "b");
        if (tables2022) {
            EXPECT_EQ(GB18030ToUtf8(k.Code2022), k.Utf8);
            EXPECT_EQ(Utf8ToGB18030(k.Utf8), k.Code2022) << "written as the system's tables write it";
        }
        EXPECT_EQ(GB18030ToUtf8(Utf8ToGB18030(k.Utf8)), k.Utf8);
    }
    // The codes around a moved run keep their meaning.
    EXPECT_EQ(GB18030ToUtf8("\x82\x35\x90\x36"), "\u9FB3");
    EXPECT_EQ(GB18030ToUtf8("\x82\x35\x91\x35"), "\u9FBC");
    EXPECT_EQ(GB18030ToUtf8("\x84\x31\x83\x36"), "\uFE1A");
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

// The character of a 2005 four-byte code of a character that moved in the 2022
// edition, when this iconv reads the code as nothing: those are read anyway.
std::optional<std::string> Moved2005(const std::string& Code) {
    auto byte = [&](int i) { return static_cast<unsigned char>(Code[i]); };
    if (Code.size() != 4 || byte(1) < 0x30 || byte(1) > 0x39 || byte(2) < 0x81 || byte(2) > 0xFE || byte(3) < 0x30 ||
        byte(3) > 0x39 || Iconv("UTF-8", "GB18030", Code))
        return std::nullopt;
    const auto linear = [](const std::string& c) {
        auto b = [&](int i) { return static_cast<unsigned char>(c[i]); };
        return (b(0) - 0x81) * 12600 + (b(1) - 0x30) * 1260 + (b(2) - 0x81) * 10 + (b(3) - 0x30);
    };
    struct TRun {
        const char* First;
        char32_t Cp;
        int Count;
    };
    for (const TRun& run : {TRun{"\x84\x31\x82\x36", 0xFE10, 10}, TRun{"\x82\x35\x90\x37", 0x9FB4, 8}}) {
        const int k = linear(Code) - linear(run.First);
        if (k < 0 || k >= run.Count) continue;
        std::string utf8;
        AppendUtf8(utf8, run.Cp + static_cast<char32_t>(k));
        return utf8;
    }
    return std::nullopt;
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
                    const std::optional<std::string> moved = Moved2005(code);
                    ASSERT_EQ(Decoded(code), moved ? moved : Iconv("UTF-8", "GB18030", code))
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
