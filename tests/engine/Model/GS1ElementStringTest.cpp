/*
 * Checks how GS1 element strings written with bracketed identifiers are reduced to the data a
 * symbol carries, or refused with an error key. One table of contents drives both routes: through
 * a test barcode that validates itself as GS1, and straight through GS1ElementString::reduce.
 * Further tests cover the localized message that belongs to a key and the small character helpers.
 * A content that is refused reduces to an empty string.
 */
#include "Barcodes/Model/CharacterFunctions.h"
#include "Barcodes/Model/GS1ElementString.h"
#include "Barcodes/Model/KWTGenericBarcode.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A barcode that takes printable ASCII and validates it as a GS1 element string, as GS1-128 does.
class GS1TestBarcode : public KWTGenericBarcode
{
public:
    // The range from space to tilde includes brackets and parentheses, so the character filter
    // leaves them in place for the GS1 validation to see.
    KWT_ENTRY_CLASS(GS1TestBarcode, KWTGenericBarcode, "GS1TestBarcode")
    icu::UnicodeSet allowedCharacterSet() const override { return icu::UnicodeSet(u' ', u'~'); }
    bool validateGS1() const override { return true; }
};

// A row has either a reduced string or an error key, and the other is empty. For example,
// [10]ABC[21]XYZ reduces to 10ABC[21XYZ: the brackets go, and one separator ends the
// variable-length batch.
struct ElementStringCase {
    const char* what;
    const char* content;
    const char* reduced;     // "[" stands for the FNC1 separator
    const char* errorKey;
    const char* namedAi;     // the AI a message names
};

// GS1 General Specifications: (01) GTIN is 14 digits, (00) SSCC 18, (10) batch and (21) serial
// are variable length and need a separator when another element follows.
const ElementStringCase elementStringCases[] = {
    {"parentheses read as brackets, no separator after fixed-length (01)", "(01)09501101530003(10)ABC",
     "010950110153000310ABC", "", ""},
    {"separator after variable-length (10)", "[10]ABC[21]XYZ", "10ABC[21XYZ", "", ""},
    {"no separator after the last element", "[21]XYZ", "21XYZ", "", ""},
    {"(235) is variable length: the separator ends it", "[235]ABC123[10]X1", "235ABC123[10X1", "", ""},
    {"four-digit fixed-length AI, no separator", "[3103]000123[10]A", "310300012310A", "", ""},
    {"SSCC", "[00]123456789012345675", "00123456789012345675", "", ""},
    {"data starts after the bracket even when the digits outnumber the value", "[001]09501101530003",
     "00109501101530003", "", ""},
    {"no leading bracket", "01234", "", "GS1AIStartError", ""},
    {"unbalanced", "[01]123[10", "", "GS1AIMalformed", ""},
    {"nested", "[01[02]]1", "", "GS1NestedBrackets", ""},
    {"too long", "[12345]1", "", "GS1AITooLong", ""},
    {"too short", "[1]1", "", "GS1AITooShort", ""},
    {"non-numeric", "[1A]1", "", "GS1AINonNumericChars", ""},
    {"no data", "[01]", "", "GS1NoDataForAI", ""},
    {"no data between two AIs", "[10][21]X", "", "GS1NoDataForAI", ""},
    {"wrong length", "[01]123", "", "GS1InvalidDataLength", "(01)"},
    {"two-digit prefix without AI", "[23]1", "", "GS1InvalidAI", "(23)"},
    {"the last AI in error is named", "[01]123[3100]12", "", "GS1InvalidDataLength", "(3100)"},
    {"(17) needs six digits, seven refused", "[17]1234567", "", "GS1InvalidDataLength", "(17)"},
};

} // namespace

TEST(GS1ElementString, ReducesOrNamesTheFault)
{
    for (const ElementStringCase& row : elementStringCases) {
        SCOPED_TRACE(row.what);
        // A new barcode for each row, so that no error is left over from the row before.
        auto barcode = KWTDataEntry::create<GS1TestBarcode>();
        barcode->setContent(QString::fromLatin1(row.content));
        // Validates first, then looks at the error this content left.
        const QString validated = barcode->validatedContentString();
        EXPECT_EQ(validated, QString::fromLatin1(row.reduced));
        EXPECT_EQ(barcode->validatedErrorKey(), QString::fromLatin1(row.errorKey));
        // An empty namedAi skips the check, as not every message names an identifier.
        if (*row.namedAi) {
            EXPECT_TRUE(barcode->validatedErrorString().contains(QString::fromLatin1(row.namedAi)))
                << barcode->validatedErrorString().toStdString();
        }
        // The direct call is given brackets, so the parentheses are replaced beforehand; the
        // barcode route above gets them as written.
        EXPECT_EQ(GS1ElementString::reduce(QByteArray(row.content).replace('(', '[').replace(')', ']')).errorKey,
                  QString::fromLatin1(row.errorKey));
    }
}

TEST(GS1ElementString, MessageIsLocalizedTextOfTheEngineTable)
{
    auto barcode = KWTDataEntry::create<GS1TestBarcode>();
    // Three digits where (01) needs fourteen.
    barcode->setContent(QStringLiteral("[01]123"));
    barcode->validatedContentString();
    const QString text = barcode->validatedErrorString();
    // If the table had no text for the key, the key itself would be shown.
    EXPECT_NE(text, QStringLiteral("GS1InvalidDataLength"));   // the table has the key
    // The place for the identifier must have been filled in.
    EXPECT_FALSE(text.contains(QStringLiteral("%s")));
    // A valid content clears the message.
    barcode->setContent(QStringLiteral("[10]1"));
    // The message belongs to the latest validation, so the new content is validated before the
    // message is read again.
    barcode->validatedContentString();
    EXPECT_TRUE(barcode->validatedErrorString().isEmpty());
}

TEST(CharacterFunctions, AnswerTheDocumentedValues)
{
    using namespace CharacterFunctions;
    EXPECT_EQ(ctoi('7'), 7);
    EXPECT_EQ(ctoi('A'), 10);
    EXPECT_EQ(itoc(9), '9');
    EXPECT_EQ(itoc(10), 'A');
    EXPECT_EQ(posn("ABC", 'C'), 2);
    EXPECT_EQ(posn("ABC", 'A'), 0);
    EXPECT_EQ(posn("ABC", 'Z'), 0);   // absent answers like index 0
    EXPECT_TRUE(istwodigits("A12", 1));
    // Index 2 is the last character, so there is no second digit to look at.
    EXPECT_FALSE(istwodigits("A12", 2));
    EXPECT_FALSE(istwodigits("1A2", 0));
    QByteArray text;
    // The same text is used for three calls, which shows that itostr replaces what was there. An
    // identifier below 10 is padded to two digits.
    itostr(text, 1);
    EXPECT_EQ(text, "(01)");
    itostr(text, 235);
    EXPECT_EQ(text, "(235)");
    itostr(text, 8003);
    EXPECT_EQ(text, "(8003)");
    QByteArray joined("AB");
    // Unlike itostr, concat keeps the text and adds to its end.
    concat(joined, "CD");
    EXPECT_EQ(joined, "ABCD");
}
