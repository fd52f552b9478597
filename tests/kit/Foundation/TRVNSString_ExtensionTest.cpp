/*
 * Exercises the string helpers: making names unique, shortening and cleaning texts, decoding data,
 * converting ISBNs, splitting personal names, checking addresses, escaping, and classifying files
 * by uniform type. Many checks are tables of input and expected output, with a trace that names
 * the failing row. The three name tables are shared: single-threaded tests report their rows one
 * by one, and mismatchesInNameTables() runs them all again from several threads. Helpers that can
 * fail answer an empty optional, which the tests keep apart from an empty string.
 */
#include "TRVNSString_Extension.h"

#include "TestSupport.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace TRVNSStringExtension;

namespace {

// One row: the wanted name, the names already in use and the name that must come out.
struct NameCase {
    const char* name;
    QStringList taken;
    const char* expected;
};

// The copy word is "copy" in the bundled table.
const NameCase uniqueNames[] = {
    {"Barcode", {"Barcode"}, "Barcode 1"},
    {"Name 7", {"Name 8"}, "Name 7"},   // free names stay as they are, digits and all
    {"Name 2", {"Name 2", "Name 3"}, "Name 4"},
    {"Name", {"Name", "Name 1", "Name 2", "Name 3", "Name 4", "Name 5"}, "Name 6"},
    {"ABC001", {"ABC001"}, "ABC 2"},
    {"Item007", {"Item007"}, "Item 8"},
    {"123", {"123"}, "1 24"},
    {"Tab\t 9", {"Tab\t 9"}, "Tab 10"},
    {"Lot 000", {"Lot 000"}, "Lot 1"},
    {"Batch 999999999999999999999999999999999999999999999", {"Batch 999999999999999999999999999999999999999999999"},
     "Batch 1000000000000000000000000000000000000000000000"},
    {"X123456789012345678901234567890123456789012345", {"X123456789012345678901234567890123456789012345",
      "X 123456789012345678901234567890123456789012346"}, "X 123456789012345678901234567890123456789012347"},
};

// The wanted name is trimmed first. A name that already ends in the copy word, with or without a
// number, is counted on instead of getting the word twice: "Label copy 3" skips the taken 4 and
// becomes 5.
const NameCase copyNames[] = {
    {"Label", {}, "Label copy"},
    {"  Label\t", {"Label copy"}, "Label copy 1"},
    {"Label copy", {"Label copy"}, "Label copy 1"},
    {"Label copy 3", {"Label copy 3", "Label copy 4"}, "Label copy 5"},
};

// Two files clash when their names without extension are equal, so "Tag.pdf" blocks "Tag.png". The
// result keeps its own extension, and case matters: "tag.pdf" does not block "Tag.pdf".
const NameCase fileNames[] = {
    {"Tag.png", {}, "Tag.png"},
    {"Tag.png", {"Tag.pdf"}, "Tag copy.png"},
    {"Tag.png", {"Tag.pdf", "Tag copy.eps"}, "Tag copy 1.png"},
    {"Tag.pdf", {"tag.pdf"}, "Tag.pdf"},
    {"Tag", {"Tag.eps"}, "Tag copy"},
};

// Counts the wrong rows instead of asserting, so that threads can add up their results and leave
// the one assertion to the caller.
int mismatchesInNameTables()
{
    int mismatches = 0;
    for (const NameCase& row : uniqueNames)
        mismatches += uniqueStringWithStringForStringArray(row.name, row.taken) != row.expected;
    for (const NameCase& row : copyNames)
        mismatches += uniqueCopyStringWithStringForStringArray(row.name, row.taken) != row.expected;
    for (const NameCase& row : fileNames)
        mismatches += uniqueFilenameWithStringForFilenameArray(row.name, row.taken) != row.expected;
    return mismatches;
}

} // namespace

// A clash raises the trailing number until the name is free, and puts one space before it. Leading
// zeros are lost: "ABC001" becomes "ABC 2". The first character is never taken as part of the
// number, so "123" splits into "1" and 23 and gives "1 24". The rows with 45 digits need more than
// 64-bit arithmetic.
TEST(TRVNSStringExtension, MakesNamesUnique)
{
    for (const NameCase& row : uniqueNames) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(uniqueStringWithStringForStringArray(row.name, row.taken), row.expected);
    }
}

TEST(TRVNSStringExtension, NamesDuplicatesWithTheCopyWord)
{
    for (const NameCase& row : copyNames) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(uniqueCopyStringWithStringForStringArray(row.name, row.taken), row.expected);
    }
}

TEST(TRVNSStringExtension, MakesFileNamesUniqueByTheirBase)
{
    for (const NameCase& row : fileNames) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(uniqueFilenameWithStringForFilenameArray(row.name, row.taken), row.expected);
    }
}

TEST(TRVNSStringExtension, NamesAreUniqueWhenManyThreadsAskAtOnce)
{
    // Collects the counts of 8 threads with 50 rounds each, 400 passes over the tables.
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        threads.emplace_back([&mismatches] {
            for (int round = 0; round < 50; ++round) {
                mismatches += mismatchesInNameTables();
                mismatches += stringByAppendingEllipsis(QStringLiteral("a")) != QStringLiteral("a\u2026");
            }
        });
    }
    // The threads must be joined before the total is read, and a std::thread destroyed while still
    // joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

TEST(TRVNSStringExtension, ShowsAWindowOfLongTextsWithEllipses)
{
    // Its length is 10 + 2 + 10 + 1 + 9 = 32, exactly the limit used below. It is therefore
    // returned unchanged, line breaks included, while one more character triggers shortening.
    const QString exactly32 = QStringLiteral("0123456789\r\n0123456789\n012345678");
    const QString longer = exactly32 + u'X';
    const QString fox = QStringLiteral("The quick brown fox jumps");
    // Shortening folds a line break, also "\r\n", into one space. For {10, 5} the range is
    // "brown"; the limit of 11 leaves 6 more characters, 3 on each side, which gives "ck brown
    // fo". The ellipses come on top of the limit. A location of TRVNotFound returns the text in
    // full, even above the limit.
    struct Window {
        QString text;
        TRVRange range;
        qsizetype maxCharacters;
        QString expected;
    } windows[] = {
        {exactly32, {0, 32}, 32, exactly32},
        {longer, {0, 33}, 32, QStringLiteral("0123456789 0123456789 012345678\u2026")},
        {fox, {10, 5}, 11, QStringLiteral("\u2026ck brown fo\u2026")},
        {fox, {TRVNotFound, 0}, 11, fox},
        {fox, {20, 10}, 11, QStringLiteral("")},   // a range beyond the text
        {fox, {30, 0}, 11, QStringLiteral("")},
    };
    for (const Window& row : windows) {
        SCOPED_TRACE(row.expected.toStdString());
        EXPECT_EQ(displayStringForRangeWithMaxCharacters(row.text, row.range, row.maxCharacters), row.expected);
    }
}

TEST(TRVNSStringExtension, RemovesAndReplacesCharacters)
{
    // ICU calls do nothing when they are handed a failed status, so it must start out as
    // U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    // Nd is the Unicode category of decimal digits in any script, not just ASCII.
    const icu::UnicodeSet digits(icu::UnicodeString(u"[:Nd:]"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    // The last digit is a surrogate pair in UTF-16, so both halves must go together or a broken
    // character would remain.
    const QString text = QStringLiteral("a1b\u0662c\U0001D7D9");   // ASCII, Arabic-Indic and mathematical digits
    EXPECT_EQ(stringByRemovingCharactersInSet(text, digits), "abc");
    EXPECT_EQ(stringByRemovingCharactersInSetOptions(text, digits, BackwardsSearch), "abc");
    EXPECT_EQ(stringByRemovingCharacter(QStringLiteral("a-b-c"), u'-'), "abc");
    EXPECT_EQ(stringByReplacNotFilenameConformCharacters(QStringLiteral("a/b:c\\d")), "a-b-c-d");
    // The range {2, 3} covers "b-c", so the first hyphen is left alone.
    EXPECT_EQ(stringByReplaceOccurrencesOfStringWithStringOptionsRange("a-b-c", "-", "+", 0, {2, 3}), "a-b+c");
    EXPECT_EQ(stringByReplaceOccurrencesOfStringWithStringOptionsRange("aAa", "a", "x", CaseInsensitiveSearch, {0, 3}), "xxx");
    // Overlapping matches depend on the direction: forward takes the first two letters and gives
    // "ba", backward takes the last two and gives "ab".
    EXPECT_EQ(stringByReplaceOccurrencesOfStringWithStringOptionsRange("aaa", "aa", "b", 0, {0, 3}), "ba");
    EXPECT_EQ(stringByReplaceOccurrencesOfStringWithStringOptionsRange("aaa", "aa", "b", BackwardsSearch, {0, 3}), "ab");
}

TEST(TRVNSStringExtension, BuildsSpecialCharacterStrings)
{
    // A code point above U+FFFF needs two UTF-16 units; the next one fits into a single unit.
    EXPECT_EQ(stringWithCharacter(0x1F600), QString::fromUtf16(u"\xD83D\xDE00"));
    EXPECT_EQ(stringWithCharacter(0x00E9), QString::fromUtf16(u"\u00E9"));
    EXPECT_EQ(horizontalEllipsisString(), QString::fromUtf16(u"\u2026"));
    EXPECT_EQ(emdashString() + endashString(), QString::fromUtf16(u"\u2014\u2013"));
    EXPECT_EQ(leftPointingDoubleAngleQuotationMarkString() + rightPointingDoubleAngleQuotationMarkString(),
              QString::fromUtf16(u"\u00AB\u00BB"));
    // The rating is capped at five stars, and zero shows a hyphen instead of an empty text.
    EXPECT_EQ(stringForRating(9), QString::fromUtf16(u"\u272D\u272D\u272D\u272D\u272D"));
    EXPECT_EQ(stringForRating(2), QString::fromUtf16(u"\u272D\u272D"));
    EXPECT_EQ(stringForRating(0), "-");
    // Command, option, control and shift flags of the platform's key events, in menu order.
    EXPECT_EQ(stringForKeyEquivalentAndModifierMask("S", 0x100000 | 0x20000), QString::fromUtf16(u"\u2318\u21E7S"));
    // The order of the symbols is fixed and does not follow the order of the flags. The key itself
    // keeps its case.
    EXPECT_EQ(stringForKeyEquivalentAndModifierMask("q", 0x20000 | 0x40000 | 0x80000 | 0x100000),
              commandKeyIndicatorString() + alternateKeyIndicatorString() + "^" + shiftKeyIndicatorString() + "q");
}

TEST(TRVNSStringExtension, DecodesDataOnlyWhenItIsValid)
{
    EXPECT_EQ(stringWithDataEncoding("caf\xC3\xA9", "UTF-8"), QString::fromUtf16(u"caf\u00E9"));
    EXPECT_EQ(stringWithDataEncoding("\x80", "windows-1252"), QString::fromUtf16(u"\u20AC"));
    // 0xC3 opens a two-byte sequence, but "(" cannot continue it. The next input stops in the
    // middle of a three-byte sequence.
    EXPECT_EQ(stringWithDataEncoding("\xC3(", "UTF-8"), std::nullopt);
    EXPECT_EQ(stringWithDataEncoding("\xE2\x82", "UTF-8"), std::nullopt);
    EXPECT_EQ(stringWithDataEncoding("abc", "no-such-charset"), std::nullopt);
    // Empty data is valid and gives an empty string that is present, unlike the missing result of
    // a failed decoding.
    const std::optional<QString> empty = stringWithDataEncoding(QByteArray(), "UTF-8");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(TRVNSStringExtension, RepeatsAndJoinsStrings)
{
    EXPECT_EQ(stringWithStringRepeatTimes("ab", 3), "ababab");
    // A count of zero or below gives an empty string.
    EXPECT_EQ(stringWithStringRepeatTimes("ab", 0), "");
    EXPECT_EQ(stringWithStringRepeatTimes("ab", -2), "");
    EXPECT_EQ(stringWithStrings({"a", "b", "c"}), "abc");
    EXPECT_EQ(stringByAppendingEllipsis("Wait"), QString::fromUtf16(u"Wait\u2026"));
}

TEST(TRVNSStringExtension, ConvertsISBNsAndAnswersEmptyForShortInput)
{
    // ISBN 0-306-40615-2 and 0-8044-2957-X with their ISBN-13 forms (ISO 2108 examples).
    const struct {
        const char* isbn10;
        const char* isbn13;
    } pairs[] = {{"0306406152", "9780306406157"}, {"080442957X", "9780804429573"}};
    for (const auto& pair : pairs) {
        EXPECT_EQ(convertISBN10ToISBN13(pair.isbn10), pair.isbn13);
        EXPECT_EQ(convertISBN13ToISBN10(pair.isbn13), pair.isbn10);
    }
    // One digit short, here and in the next line, answers an empty string.
    EXPECT_EQ(convertISBN10ToISBN13("030640615"), "");
    EXPECT_EQ(convertISBN13ToISBN10("978030640615"), "");
    EXPECT_EQ(convertISBN13ToISBN10(""), "");
}

TEST(TRVNSStringExtension, SplitsFirstAndLastNames)
{
    // The expected lists hold the first name, then the last. A comma or semicolon means that the
    // last name was written first. Otherwise the last word is the last name, together with a "von"
    // before it in either case. A single word counts as a last name.
    const struct {
        const char* name;
        QStringList expected;
    } names[] = {
        {"Smith, John", {"John", "Smith"}},
        {"Doe; Jane", {"Jane", "Doe"}},
        {"Ludwig von Mises", {"Ludwig", "von Mises"}},
        {"Ludwig VON Mises", {"Ludwig", "VON Mises"}},
        {"John Ronald Tolkien", {"John Ronald", "Tolkien"}},
        {"Cher", {"", "Cher"}},
        {"", {"", ""}},
    };
    for (const auto& row : names) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(firstAndLastNameOfNameString(row.name), row.expected);
    }
}

TEST(TRVNSStringExtension, ValidatesAndCompletesAddresses)
{
    EXPECT_TRUE(validateEMailAddress("a@b.c"));
    // The rejected addresses lack, in turn, a part before the at sign, an ending after the dot, a
    // dot after the at sign, the at sign itself, and a dot altogether.
    EXPECT_FALSE(validateEMailAddress("@b.c"));
    EXPECT_FALSE(validateEMailAddress("a@b."));
    EXPECT_FALSE(validateEMailAddress(".a@b"));
    EXPECT_FALSE(validateEMailAddress("ab.c"));
    EXPECT_FALSE(validateEMailAddress("a@bc"));
    EXPECT_TRUE(validateURL("example.com"));
    // A dot is required, but not as the first or last character.
    EXPECT_FALSE(validateURL(".com"));
    EXPECT_FALSE(validateURL("com."));
    EXPECT_FALSE(validateURL("localhost"));
    // The scheme is added only when the text does not bring its own.
    EXPECT_EQ(completedURLStringForString("example.com"), "http://example.com");
    EXPECT_EQ(completedURLStringForString("ftp://example.com"), "ftp://example.com");
}

TEST(TRVNSStringExtension, PercentEncodesAndDecodes)
{
    // Just the reserved characters listed below are escaped; a space, a percent sign and an
    // accented letter pass through.
    EXPECT_EQ(percentEncodedRfc3986String("a b&c"), "a b%26c");
    EXPECT_EQ(percentEncodedRfc3986String(";/?:@&=+$,[]#!'()*"),
              "%3B%2F%3F%3A%40%26%3D%2B%24%2C%5B%5D%23%21%27%28%29%2A");
    EXPECT_EQ(percentEncodedRfc3986String(QString::fromUtf16(u"100% \u00E9")), QString::fromUtf16(u"100% \u00E9"));
    EXPECT_EQ(decodeAllPercentEscapes("caf%C3%A9%20au%20lait"), QString::fromUtf16(u"caf\u00E9 au lait"));
    // Decoding fails as a whole for an escape without hex digits, for bytes that are not complete
    // UTF-8, and for a percent sign with nothing after it.
    EXPECT_EQ(decodeAllPercentEscapes("%zz"), std::nullopt);
    EXPECT_EQ(decodeAllPercentEscapes("caf%C3"), std::nullopt);
    EXPECT_EQ(decodeAllPercentEscapes("100%"), std::nullopt);
    // The existing %20 is kept and does not become %2520, and the characters that structure the
    // URL stay. A stray percent sign, as in the next line, gives no result.
    EXPECT_EQ(convertToURLConformString(QString::fromUtf16(u"a b%20\u00E4?x=1#top")), "a%20b%20%C3%A4?x=1#top");
    EXPECT_EQ(convertToURLConformString("50%"), std::nullopt);
}

TEST(TRVNSStringExtension, ConvertsEntitiesThroughTheMutableString)
{
    EXPECT_EQ(stringByConvertCharactersToHTML(QString::fromUtf16(u"<\u00E9\n")), "&lt;&eacute;<br>");
    EXPECT_EQ(stringByConvertCharactersToXML("'a'"), "&apos;a&apos;");
    // Both layers are undone in one call, as with the in-place function.
    EXPECT_EQ(stringByConvertXMLToChars("&amp;lt;"), "<");
}

TEST(TRVNSStringExtension, MakesUUIDsAndTimeStamps)
{
    // The letters must be upper case.
    const QRegularExpression uuidForm(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QString first = UUID();
    EXPECT_TRUE(uuidForm.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, UUID());
    const QString stamp = timeStampForFileOperation();
    // The value changes with the moment of the call, so the form alone is checked: fourteen
    // digits, a sign with four digits, then three more.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{14}[+-][0-9]{4}[0-9]{3}$")).match(stamp).hasMatch())
        << stamp.toStdString();
}

TEST(TRVNSStringExtension, TellsUniformTypesOfFilesAndTheirConformance)
{
    // Removes the folder and its contents when it goes out of scope.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString image = folder.filePath(QStringLiteral("picture.bin"));   // found by content, not name
    QImage pixels(2, 2, QImage::Format_RGB32);
    pixels.fill(Qt::white);
    // The format is named explicitly because the file name does not end in one that says PNG.
    ASSERT_TRUE(pixels.save(image, "PNG"));
    EXPECT_EQ(universalTypeForFile(image), "public.png");
    EXPECT_EQ(universalTypeForFile(folder.path()), "public.folder");
    // A path with no file behind it answers a null string.
    EXPECT_TRUE(universalTypeForFile(folder.filePath(QStringLiteral("missing"))).isNull());

    // Conformance of the system-declared types (Apple, "System-Declared Uniform Type Identifiers").
    EXPECT_TRUE(UTIConformsTo("public.png", "public.image"));
    EXPECT_TRUE(UTIConformsTo("public.png", "public.data"));
    EXPECT_TRUE(UTIConformsTo("com.adobe.pdf", "public.content"));
    // Type identifiers are compared without regard to case.
    EXPECT_TRUE(UTIConformsTo("Public.PNG", "public.png"));
    // Conformance runs from the special type to the general one, not back.
    EXPECT_FALSE(UTIConformsTo("public.image", "public.png"));
    EXPECT_FALSE(UTIConformsTo("public.folder", "public.data"));
    // One conforming type in the list is enough: HTML is text but not an image.
    EXPECT_TRUE(UTIConformsToUTIOf("public.html", {"public.image", "public.text"}));
    EXPECT_FALSE(UTIConformsToUTIOf("public.html", {"public.image", "com.adobe.pdf"}));
}
