/*
 * Feeds RTFReader short documents and checks the plain text, the attributes of each run and the
 * refusal of malformed input. The reader answers an optional attributed string: textOf reduces it
 * to text for the table of cases, while the attribute test reads it at fixed character positions.
 * Refused input must also leave an error message.
 */
#include "Application/About/RTFReader.h"

#include "TestSupport.h"

#include <QColor>
#include <QFont>

#include <gtest/gtest.h>

namespace {

// A refusal becomes a marker text, so that it shows up as an ordinary mismatch in the table
// instead of reading an empty optional.
QString textOf(const char* rtf)
{
    const std::optional<AttributedString> text = RTFReader::attributedStringFromRTF(QByteArray(rtf));
    return text ? text->string() : QStringLiteral("<refused>");
}

// Expected texts follow the RTF 1.9.1 specification's definitions of each control word.
TEST(RTFReader, ReadsTheTextOfTheSubset)
{
    const struct {
        const char* rtf;
        const char16_t* text;
    } cases[] = {
        {R"({\rtf1\ansi Hello\par World})", u"Hello\nWorld"},
        {R"({\rtf1{\fonttbl{\f0\fswiss Helvetica;}}{\colortbl;\red255\green0\blue0;}{\info{\title T}}Body})", u"Body"},
        {R"({\rtf1{\*\generator Writer 1.0;}{\*\unknown skipped}Kept})", u"Kept"},
        {R"({\rtf1 a\tab b\line c})", u"a\tb\nc"},
        {R"({\rtf1 \{braces\} and \\})", u"{braces} and \\"},
        {R"({\rtf1\ansicpg1252 caf\'e9 \'80 \'a9})", u"café € ©"},
        {R"({\rtf1\uc1 \u8364?\u-3913?})", u"€\uF0B7"},
        {R"({\rtf1\uc2 x\u26085??y})", u"x日y"},
        {R"({\rtf1 a\emdash b\endash c\bullet d\ldblquote e\rdblquote})", u"a—b–c•d“e”"},
        {"{\\rtf1 line\r\nends\n are not text}", u"lineends are not text"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.rtf);
        EXPECT_EQ(textOf(example.rtf), QString::fromUtf16(example.text));
    }
}

TEST(RTFReader, KeepsBoldItalicUnderlineSizeAndColourPerRun)
{
    const std::optional<AttributedString> text = RTFReader::attributedStringFromRTF(QByteArray(
        R"({\rtf1{\colortbl;\red255\green0\blue0;}\fs20 plain {\b bold}\i  italic\i0  {\ul under}\ulnone {\cf1\fs40 red}})"));
    ASSERT_TRUE(text);
    // The positions below count in this exact text: bold starts at 6, italic at 11, under at 18
    // and red at 23.
    ASSERT_EQ(text->string(), QStringLiteral("plain bold italic underred"));
    const auto fontAt = [&](qsizetype index) { return text->attributeAtIndex(NSFontAttributeName, index).value<QFont>(); };
    // \fs counts half points, so \fs20 gives 10 points and \fs40 gives 20.
    EXPECT_DOUBLE_EQ(fontAt(0).pointSizeF(), 10.0);
    EXPECT_FALSE(fontAt(0).bold());
    EXPECT_TRUE(fontAt(6).bold());
    EXPECT_FALSE(fontAt(11).bold());   // the group ended
    EXPECT_TRUE(fontAt(12).italic());
    EXPECT_FALSE(fontAt(18).italic());
    EXPECT_EQ(text->attributeAtIndex(NSUnderlineStyleAttributeName, 18).toInt(), 1);
    EXPECT_FALSE(text->attributeAtIndex(NSUnderlineStyleAttributeName, 0).isValid());
    // The colour table opens with an empty entry, number 0, which makes red number 1, the one \cf1
    // selects.
    EXPECT_EQ(text->attributeAtIndex(NSForegroundColorAttributeName, 23).value<QColor>(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(fontAt(23).pointSizeF(), 20.0);
    EXPECT_FALSE(text->attributeAtIndex(NSForegroundColorAttributeName, 0).isValid());
}

TEST(RTFReader, RefusesWhatIsNoBalancedRTFDocument)
{
    // The outer group adds one level to maximumGroupDepth nested ones. The braces balance, so it
    // is the depth that has to cause the refusal.
    const QByteArray deep = "{\\rtf1 " + QByteArray(RTFReader::maximumGroupDepth, '{') + "x" +
                            QByteArray(RTFReader::maximumGroupDepth, '}') + "}";
    for (const QByteArray& data : {QByteArray("plain text"), QByteArray("{\\rtf1 open"),
                                   QByteArray(), deep}) {
        SCOPED_TRACE(data.left(40).toStdString());
        QString error;
        EXPECT_FALSE(RTFReader::attributedStringFromRTF(data, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
