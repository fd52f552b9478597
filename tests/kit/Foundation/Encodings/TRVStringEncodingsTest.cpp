#include "Foundation/Encodings/TRVStringDecoder.h"
#include "Foundation/Encodings/TRVStringEncodings.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TRVStringEncodings;

namespace {

QByteArray fixture(const char* name)
{
    QFile file(TestSupport::dataPath(QStringLiteral("kit/encodings/") + QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The platform's numbers (NSString.h, CFStringEncodingExt.h).
constexpr StringEncoding shiftJISEntry = 0x80000A01;
constexpr StringEncoding gb18030Entry = 0x80000632;

} // namespace

TEST(TRVStringEncodings, GuessesTheEncodingOfAFileFromItsBytes)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray accented = QStringLiteral("é").toUtf8();
    QByteArray cutAtTheWindow(999'999, 'a');
    cutAtTheWindow += accented;   // the window ends between the two bytes of é
    cutAtTheWindow += QByteArray(20, 'b');
    const struct {
        const char* name;
        QString path;
        StringEncoding expected;
    } cases[] = {
        {"empty", TestSupport::writeFile(folder.path(), QStringLiteral("empty"), {}), UTF8StringEncoding},
        {"missing", folder.filePath(QStringLiteral("missing")), UTF8StringEncoding},
        {"directory", folder.path(), UTF8StringEncoding},
        {"UTF-8 mark", TestSupport::writeFile(folder.path(), QStringLiteral("bom8"), "\xEF\xBB\xBF" "a,b"), UTF8StringEncoding},
        {"UTF-16 BE mark", TestSupport::writeFile(folder.path(), QStringLiteral("bom16be"), QByteArray("\xFE\xFF\0a", 4)), UnicodeStringEncoding},
        {"UTF-16 LE mark", TestSupport::writeFile(folder.path(), QStringLiteral("bom16le"), QByteArray("\xFF\xFE" "a\0", 4)), UnicodeStringEncoding},
        {"UTF-32 BE mark", TestSupport::writeFile(folder.path(), QStringLiteral("bom32be"), QByteArray("\0\0\xFE\xFF\0\0\0a", 8)), UTF32StringEncoding},
        {"UTF-32 LE mark", TestSupport::writeFile(folder.path(), QStringLiteral("bom32le"), QByteArray("\xFF\xFE\0\0" "a\0\0\0", 8)), UTF32StringEncoding},
        {"UTF-8 cut by the window", TestSupport::writeFile(folder.path(), QStringLiteral("cut"), cutAtTheWindow), UTF8StringEncoding},
        {"Shift_JIS Japanese", TestSupport::dataPath(QStringLiteral("kit/encodings/shiftjis-japanese.txt")), shiftJISEntry},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(encodingForFile(example.path), example.expected);
    }
    const StringEncoding french = encodingForFile(TestSupport::dataPath(QStringLiteral("kit/encodings/latin1-french.txt")));
    EXPECT_TRUE(french == ISOLatin1StringEncoding || french == WindowsCP1252StringEncoding) << french;
    // Binary data gets some answer, and no crash.
    EXPECT_NE(encodingForFile(TestSupport::dataPath(QStringLiteral("kit/encodings/pixel.png"))), 0u);
}

TEST(TRVStringEncodings, LooksOnlyAtTheFirstMillionBytes)
{
    QByteArray bytes(1'000'000, 'a');
    bytes += "\xFF\xFE\xFD";   // never UTF-8, but past the window
    EXPECT_EQ(encodingForData(bytes), UTF8StringEncoding);
    bytes[999'999] = '\xFF';
    EXPECT_NE(encodingForData(bytes), UTF8StringEncoding);
}

TEST(TRVStringEncodings, AutoDetectionAnswersTheTopRankedEncoding)
{
    EXPECT_EQ(autoDetectedStringEncodingOfData(fixture("shiftjis-japanese.txt")), shiftJISEntry);
    EXPECT_EQ(autoDetectedStringEncodingOfData({}), UTF8StringEncoding);
}

TEST(TRVStringEncodings, ConvertsBetweenNumbersAndMimeNames)
{
    EXPECT_EQ(stringEncodingForMIMEEncoding(QStringLiteral("UTF-8")), UTF8StringEncoding);
    EXPECT_EQ(stringEncodingForMIMEEncoding(QStringLiteral("utf-8")), UTF8StringEncoding);
    EXPECT_EQ(stringEncodingForMIMEEncoding(QStringLiteral("ISO-8859-1")), ISOLatin1StringEncoding);
    EXPECT_EQ(stringEncodingForMIMEEncoding(QStringLiteral("latin1")), ISOLatin1StringEncoding);
    EXPECT_EQ(stringEncodingForMIMEEncoding(QStringLiteral("no-such-charset")), 0u);
    EXPECT_EQ(stringEncodingForMIMEEncoding(QString()), 0u);
    EXPECT_EQ(MIMEEncodingForStringEncoding(UTF8StringEncoding), QStringLiteral("UTF-8"));
    EXPECT_EQ(MIMEEncodingForStringEncoding(ISOLatin1StringEncoding), QStringLiteral("ISO-8859-1"));
    EXPECT_TRUE(MIMEEncodingForStringEncoding(0x12345).isNull());
    // Every row's own name leads back to it, and its converter exists.
    for (const EncodingInfo& row : table()) {
        SCOPED_TRACE(row.ianaName);
        EXPECT_EQ(stringEncodingForMIMEEncoding(QString::fromLatin1(row.ianaName)), row.stringEncoding);
        EXPECT_TRUE(TRVStringDecoder(row.stringEncoding).isValid());
    }
}

TEST(TRVStringEncodings, ListsUnicodeFirstThenScriptFamilies)
{
    const QList<StringEncoding>& available = allAvailableStringEncodings();
    ASSERT_EQ(available.size(), qsizetype(table().size()));
    EXPECT_EQ(available.first(), UnicodeStringEncoding);   // kCFStringEncodingUnicode is the smallest
    EXPECT_EQ(available.indexOf(MacOSRomanStringEncoding), 8);   // after the eight Unicode forms
    EXPECT_LT(available.indexOf(WindowsCP1252StringEncoding), available.indexOf(shiftJISEntry));
    EXPECT_LT(available.indexOf(shiftJISEntry), available.indexOf(gb18030Entry));
}

TEST(TRVStringEncodings, BuiltInListSkipsEncodingsWithoutConverter)
{
    // The C locale's 8-bit encoding is ASCII; the Mac CJK encodings have no converter.
    EXPECT_EQ(defaultCStringEncoding(), ASCIIStringEncoding);
    const QList<StringEncoding> expected = {UnicodeStringEncoding, UTF8StringEncoding, MacOSRomanStringEncoding,
                                            WindowsCP1252StringEncoding, shiftJISEntry, gb18030Entry,
                                            ASCIIStringEncoding};
    EXPECT_EQ(builtInEncodings(), expected);
}

TEST(TRVStringEncodings, EncodesStrictly)
{
    EXPECT_EQ(dataUsingEncoding(QStringLiteral("Größe"), ISOLatin1StringEncoding), QByteArray("Gr\xF6\xDF" "e"));
    EXPECT_EQ(dataUsingEncoding(QStringLiteral("€"), ISOLatin1StringEncoding), std::nullopt);
    EXPECT_EQ(dataUsingEncoding(QStringLiteral("€"), WindowsCP1252StringEncoding), QByteArray("\x80"));
    EXPECT_EQ(dataUsingEncoding(QStringLiteral("a"), 0), std::nullopt);
    EXPECT_EQ(stringWithData("Gr\xC3\xB6", UTF8StringEncoding), QStringLiteral("Grö"));
    EXPECT_EQ(stringWithData("Gr\xF6", UTF8StringEncoding), std::nullopt);
}
