// The readable text form of component streams: writer, parser and filers.
#include <gtest/gtest.h>

#include "platform/Streaming.h"

namespace tavo {
namespace {

TEST(Streaming, TheWriterPutsOnePropertyOnALineAndListsInParentheses) {
    TWriter w;
    w.WriteInteger("ColCount", 8);
    w.WriteBoolean("Ctl3D", false);
    w.WriteString("Font.Name", "宋体");
    w.WriteProperty("Options", "[goEditing]");
    w.WriteListBegin("ColWidths");
    w.WriteListItem(80);
    // Inside an open list the name is dropped and the integer becomes the next item, which is why
    // -120 appears alone below 80 and the word "ignored" nowhere.
    w.WriteInteger("ignored inside a list", -120);
    w.WriteListEnd();
    w.WriteListBegin("Empty");
    // With no item written, the closing parenthesis stays on the line of the opening one, giving
    // "()".
    w.WriteListEnd();
    EXPECT_EQ(w.Text(),
              "ColCount = 8\n"
              "Ctl3D = False\n"
              "Font.Name = '宋体'\n"
              "Options = [goEditing]\n"
              "ColWidths = (\n"
              "  80\n"
              "  -120)\n"
              "Empty = ()\n");
}

TEST(Streaming, StringsQuoteTheirQuotesAndSpellControlCharacters) {
    struct Case {
        const char* Value;
        const char* Written;
    };
    // Quoted runs and # codes follow one another without a separator, so "a\r\nb" becomes
    // 'a'#13#10'b'. 127 is spelled as a code too. A lone quote gives four: the outer pair around
    // one doubled quote.
    const Case cases[] = {
        {"", "''"},
        {"it's", "'it''s'"},
        {"a\r\nb", "'a'#13#10'b'"},
        {"\t", "#9"},
        {"x\x7F", "'x'#127"},
        {"'", "''''"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Written);
        EXPECT_EQ(TWriter::QuoteString(k.Value), k.Written);
        // The expected text is also parsed back, so writer and reader are held to the same
        // spelling: a change to one side alone fails here.
        TReader r(std::string("S = ") + k.Written);
        ASSERT_EQ(r.Properties().size(), 1u);
        EXPECT_EQ(TReader::ToString(r.Properties()[0]), k.Value);
    }
}

TEST(Streaming, TheReaderTakesEveryKindOfValue) {
    TReader r(
        "\n"
        "  ColCount = 8  \n"
        "Delta=-3\n"
        "Mask = $FF\n"
        "Ctl3D = false\n"
        "CellDataStyle = dsNumber\n"
        "Options = [goFixedVertLine, goEditing]\n"
        "None = []\n"
        "Font.Name = 'Tahoma'#32'Bold'\n"
        "ColWidths = (\n"
        "  80\n"
        "  -1\n"
        "  120)\n"
        "Tail = ( 1 2 )\r\n");
    const auto& p = r.Properties();
    ASSERT_EQ(p.size(), 10u);
    EXPECT_EQ(p[0].Name, "ColCount");
    EXPECT_EQ(p[0].Line, 2);
    EXPECT_EQ(TReader::ToInteger(p[0]), 8);
    EXPECT_EQ(TReader::ToInteger(p[1]), -3);
    EXPECT_EQ(TReader::ToInteger(p[2]), 255);
    EXPECT_FALSE(TReader::ToBoolean(p[3]));
    EXPECT_EQ(TReader::ToIdent(p[4]), "dsNumber");
    EXPECT_EQ(p[5].Kind, TReader::vkSet);
    EXPECT_EQ(p[5].SetItems, (std::vector<std::string>{"goFixedVertLine", "goEditing"}));
    // A set keeps its source text in Value beside the split names in SetItems.
    EXPECT_EQ(p[5].Value, "[goFixedVertLine, goEditing]");
    EXPECT_TRUE(p[6].SetItems.empty());
    EXPECT_EQ(p[7].Name, "Font.Name");
    // Adjacent pieces join into one string; #32 is the space between the two words.
    EXPECT_EQ(TReader::ToString(p[7]), "Tahoma Bold");
    EXPECT_TRUE(p[8].IsList);
    EXPECT_EQ(p[8].Items, (std::vector<int64_t>{80, -1, 120}));
    EXPECT_EQ(p[8].Line, 10);
    EXPECT_EQ(p[9].Items, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(p[9].Line, 14);
}

TEST(Streaming, MalformedTextIsAReadErrorNamingTheLine) {
    struct Case {
        const char* Text;
        const char* Line;
    };
    const Case cases[] = {
        {"ColCount 5", "Line 1:"},
        {"A = 1\nColCount =", "Line 2:"},
        {"= 5", "Line 1:"},
        {"A = 1 2", "Line 1:"},
        {"A = 12abc", "Line 1:"},
        {"A = 'open", "Line 1:"},
        {"A = 'a\nb'", "Line 1:"},
        {"A = (1\n2", "Line 2:"},
        {"A = (1 x)", "Line 1:"},
        {"A = [a b]", "Line 1:"},
        {"A = [a,]", "Line 1:"},
        {"A = #", "Line 1:"},
        {"A = #1114112", "Line 1:"},
        {"A. = 1", "Line 1:"},
        {"A = 99999999999999999999", "Line 1:"},
        {"A = @", "Line 1:"},
        {"\n\nA = 1 B = 2", "Line 3:"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Text);
        try {
            TReader r(k.Text);
            // Parsing happens in the constructor, so getting past it means the malformed text was
            // accepted.
            ADD_FAILURE() << "no exception";
        } catch (const EReadError& e) {
            // rfind with position 0 can match at the start only, which makes this a prefix test;
            // the rest of the message is free to change.
            EXPECT_EQ(e.Message().rfind(k.Line, 0), 0u) << e.Message();
        }
    }
}

TEST(Streaming, ValuesOfTheWrongKindAreReadErrors) {
    // The text itself is well formed and parses without error; a kind is checked when a To
    // function asks for the value. Big and Min are the two ends of int64_t, and the magnitude of
    // Min is one more than INT64_MAX can hold.
    TReader r("I = 5\nB = True\nS = 'x'\nN = name\nL = (1)\nBig = $7FFFFFFFFFFFFFFF\nMin = -9223372036854775808");
    const auto& p = r.Properties();
    EXPECT_THROW(TReader::ToBoolean(p[0]), EReadError);
    EXPECT_THROW(TReader::ToInteger(p[1]), EReadError);
    EXPECT_THROW(TReader::ToIdent(p[2]), EReadError);
    EXPECT_THROW(TReader::ToString(p[3]), EReadError);
    EXPECT_THROW(TReader::ToInteger(p[4]), EReadError);
    EXPECT_EQ(TReader::ToInteger(p[5]), INT64_MAX);
    EXPECT_EQ(TReader::ToInteger(p[6]), INT64_MIN);
    EXPECT_TRUE(TReader::ToBoolean(p[1]));
}

TEST(Streaming, FilersHandDefinedPropertiesToTheirProcedures) {
    TWriter w;
    TWritingFiler writing(w);
    // The final false says there is nothing to store, so not even the name may reach the text,
    // although the procedure would write an empty list.
    writing.DefineProperty("Skipped", nullptr, [](TWriter& W) { W.WriteListBegin(); W.WriteListEnd(); }, false);
    writing.DefineProperty("Widths", nullptr, [](TWriter& W) {
        W.WriteListBegin();  // takes the defined name
        W.WriteListItem(7);
        // no WriteListEnd: the filer closes the list
    }, true);
    EXPECT_EQ(w.Text(), "Widths = (\n  7)\n");

    TReadingFiler reading;
    std::vector<int64_t> got;
    // The reading filer keeps the procedure for a later lookup by name; got stays empty until the
    // procedure is called with a parsed property below.
    reading.DefineProperty("Widths", [&](const TReader::Property& P) { got = P.Items; }, nullptr, true);
    ASSERT_NE(reading.Find("widths"), nullptr) << "names compare without letter case";
    EXPECT_EQ(reading.Find("Heights"), nullptr);
    TReader r(w.Text());
    (*reading.Find(r.Properties()[0].Name))(r.Properties()[0]);
    EXPECT_EQ(got, (std::vector<int64_t>{7}));
}

}  // namespace
}  // namespace tavo
