// The desktop entry and the document type installed with the application must name what the
// application itself registers, or file managers neither recognise nor open its documents.
#include "Bundle/Bundle.h"
#include "Documents/MyDocument.h"
#include "TestSupport.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// The folder is compiled in by the build, so the test does not depend on the directory it is
// started from.
const QString desktopFolder = QStringLiteral(STV_DESKTOP_DIR);

// A missing key gives an empty string, which then fails the comparison with the entry's value.
QString infoString(const char* key)
{
    return Bundle::mainBundle().objectForInfoDictionaryKey(QString::fromLatin1(key)).toString();
}

TEST(DesktopEntry, DeclaresTheDocumentTypeTheApplicationRegistersAndOpensItsFiles)
{
    QFile mimeInfo(desktopFolder + QStringLiteral("/org.stavelo.Stavelo.xml"));
    ASSERT_TRUE(mimeInfo.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&mimeInfo);
    QString mimeType;
    QString comment;
    QStringList globs;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // With several comments the last one counts, while the patterns are all gathered, so an
        // additional pattern fails the test.
        if (xml.name() == QStringLiteral("mime-type"))
            mimeType = xml.attributes().value(QStringLiteral("type")).toString();
        else if (xml.name() == QStringLiteral("comment"))
            comment = xml.readElementText();
        else if (xml.name() == QStringLiteral("glob"))
            globs << xml.attributes().value(QStringLiteral("pattern")).toString();
    }
    // The loop also ends at a syntax error, with whatever was read before it, so the error has to
    // be ruled out before the values are compared.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(comment, MyDocument::typeName);
    EXPECT_EQ(globs, QStringList{QStringLiteral("*.") + MyDocument::fileExtension});

    QFile desktopEntry(desktopFolder + QStringLiteral("/org.stavelo.Stavelo.desktop"));
    ASSERT_TRUE(desktopEntry.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> entry;
    for (const QString& line : QString::fromUtf8(desktopEntry.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without a key, such as a "[Desktop Entry]" heading. The split is at the
        // first equals sign, so "Exec=a=b" gives the key "Exec" and the value "a=b".
        if (equals > 0)
            entry.insert(line.left(equals), line.mid(equals + 1));
    }
    EXPECT_EQ(entry.value(QStringLiteral("Name")), infoString("CFBundleName"));
    // %F: the file manager passes the chosen documents as paths, each its own argument.
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), infoString("CFBundleExecutable") + QStringLiteral(" %F"));
    // A list in a desktop entry ends with a semicolon, even with a single type in it.
    EXPECT_EQ(entry.value(QStringLiteral("MimeType")), mimeType + QLatin1Char(';'));
}

} // namespace
