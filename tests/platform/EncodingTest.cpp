// Conversions between the UTF-8 text in memory and the GB18030 byte forms.
#include <gtest/gtest.h>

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
