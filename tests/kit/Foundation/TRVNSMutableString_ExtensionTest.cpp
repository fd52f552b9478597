/*
 * Checks the in-place conversion of text to HTML and XML entities and back from XML. HTML output
 * is compared with fixed rows and also read back by Qt's own HTML parser, which gives an
 * independent check of the entity names.
 */
#include "TRVNSMutableString_Extension.h"

#include "TestSupport.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace TRVNSMutableStringExtension;

namespace {

// Works on a copy because HTMLEntities changes the string it is given.
QString html(const QString& text)
{
    QString converted = text;
    HTMLEntities(converted);
    return converted;
}

} // namespace

TEST(TRVNSMutableStringExtension, EncodesHTMLText)
{
    const struct {
        const char16_t* text;
        const char* expected;
    } rows[] = {
        {u"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c'"},
        {u"line\nbreak", "line<br>break"},
        {u"\u00A0\u00E9\u00FF", "&nbsp;&eacute;&yuml;"},
        {u"\u20AC", "&#8364;"},
        {u"\U0001F600", "&#128512;"},   // one reference for the code point, no surrogate halves
        {u"\uFFFD", "\xEF\xBF\xBD"},   // U+FFF0 and above stay as they are
        {u"~\u009F", "~\xC2\x9F"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(html(QString::fromUtf16(row.text)), QString::fromUtf8(row.expected));
    }
}

TEST(TRVNSMutableStringExtension, HTMLEncodingReadsBackThroughAnHTMLParser)
{
    // Qt's HTML reader knows the HTML 4 entity names: every Latin-1 name must decode to its character.
    QString text;
    for (char16_t character = 0xA0; character <= 0xFF; ++character)
        text += QChar(character);
    // Adds the markup characters and some beyond Latin-1, the last of which takes a surrogate pair
    // in UTF-16.
    text += QString::fromUtf16(u"<>&\"\u0100\u20AC\U0001F600");
    QTextDocument document;
    document.setHtml(html(text));
    EXPECT_EQ(document.toRawText(), text);
}

TEST(TRVNSMutableStringExtension, XMLEntitiesRoundTrip)
{
    const QString text = QStringLiteral("<a href=\"x\">Tom & Jerry's</a>");
    QString encoded = text;
    XMLEntities(encoded);
    EXPECT_EQ(encoded, "&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&apos;s&lt;/a&gt;");
    XMLEntitiesToChars(encoded);
    EXPECT_EQ(encoded, text);

    // One call undoes both layers: "&amp;lt;" becomes "&lt;", which is then decoded to "<".
    QString doublyEncoded = QStringLiteral("&amp;lt;");
    XMLEntitiesToChars(doublyEncoded);
    EXPECT_EQ(doublyEncoded, "<");
}
