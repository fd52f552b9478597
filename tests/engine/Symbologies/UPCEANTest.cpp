/*
 * Checks the EAN and UPC family: EAN-13, EAN-8, EAN Velocity, UPC-A, UPC-E, the two add-ons, and
 * the ISBN, ISSN and ISMN forms of EAN-13. Expected bars are built here from the three number
 * sets, independently of the model, and compared with its modules; the same modules then go to
 * zxing-cpp, which must read the number back. Add-ons are scanned beside their parent, with the
 * gap taken from the model's own positions. Other cases cover caption parts, guard bar lengths,
 * delegate messages and validation errors.
 */
#include "Barcodes/Symbologies/EAN13.h"
#include "Barcodes/Symbologies/EAN8.h"
#include "Barcodes/Symbologies/EANAddOn.h"
#include "Barcodes/Symbologies/ISBN13.h"
#include "Barcodes/Symbologies/UPC.h"

#include "../Model/RecordingDelegate.h"
#include "Decode.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using ZXing::BarcodeFormat;

// The three number sets as GS1 General Specifications figure 5.1.3.1-1 lists them.
const char* const setL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                              "0110001", "0101111", "0111011", "0110111", "0001011"};
// Each pattern is the setR pattern of the same digit read backwards: 0 is 0100111 here and 1110010
// there.
const char* const setG[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                              "0111001", "0000101", "0010001", "0001001", "0010111"};
// Each pattern is the setL pattern of the same digit with bars and spaces swapped.
const char* const setR[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                              "1001110", "1010000", "1000100", "1001000", "1110100"};
// EAN-13 left-half sets by the leading digit (GS1 General Specifications 5.1.3.1).
const char* const leadingDigitSets[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                          "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// Any set letter other than 'G' or 'R' selects set L. The digit must be '0' to '9', because it
// indexes the tables directly.
QByteArray digitModules(char set, char digit)
{
    const int value = digit - '0';
    return set == 'G' ? setG[value] : set == 'R' ? setR[value] : setL[value];
}

// The EAN-13 symbol of a 13-digit number; a UPC-A number is the EAN-13 number with a leading 0.
QByteArray ean13Modules(const QByteArray& number)
{
    // The first digit gets no bars of its own; it selects the sets of the next six. A leading 4
    // draws them as LGLLGG. The whole is 3 + 42 + 5 + 42 + 3 = 95 modules.
    QByteArray modules = "101";
    for (int index = 1; index <= 6; ++index)
        modules += digitModules(leadingDigitSets[number[0] - '0'][index - 1], number[index]);
    modules += "01010";
    for (int index = 7; index <= 12; ++index)
        modules += digitModules('R', number[index]);
    return modules + "101";
}

QByteArray ean8Modules(const QByteArray& number)
{
    // All eight digits are drawn, the left four always in set L, which gives 3 + 28 + 5 + 28 + 3 =
    // 67 modules.
    QByteArray modules = "101";
    for (int index = 0; index < 4; ++index)
        modules += digitModules('L', number[index]);
    modules += "01010";
    for (int index = 4; index < 8; ++index)
        modules += digitModules('R', number[index]);
    return modules + "101";
}

template <class T>
std::shared_ptr<T> barcode(const char* content)
{
    std::shared_ptr<T> result = KWTDataEntry::create<T>();
    result->setContent(QString::fromLatin1(content));
    return result;
}

} // namespace

TEST(EAN13, EncodesEveryLeadingDigitAndScans)
{
    // One number per leading digit; the check digit is proved by the scanner, which rejects a
    // wrong one, and by the published example 400638133393 -> 1.
    for (char leading = '0'; leading <= '9'; ++leading) {
        const QByteArray content = QByteArray(1, leading) + "00638133393";
        SCOPED_TRACE(content.constData());
        const auto ean = barcode<EAN13>(content.constData());
        // The expected bars are built from the model's own check digit, so comparing modules
        // cannot expose a wrong one; the reading that follows does.
        const QByteArray number = content + ean->checksum();
        ASSERT_EQ(number.size(), 13);
        EXPECT_EQ(ean->caption(), QString::fromLatin1(number));
        const ModuleString modules = ean->completeEncodedBarcode();
        EXPECT_EQ(modules, ean13Modules(number));
        EXPECT_EQ(readLinear(modules, BarcodeFormat::EAN13), number.toStdString());
    }
    const auto ean = barcode<EAN13>("400638133393");
    EXPECT_EQ(ean->checksum(), QByteArray("1"));
    // The caption comes in three parts: the leading digit, then six digits for each half of the
    // symbol.
    EXPECT_EQ(ean->captionStringWithIndex(0), u"4");
    EXPECT_EQ(ean->captionStringWithIndex(1), u"006381");
    EXPECT_EQ(ean->captionStringWithIndex(2), u"333931");
}

TEST(EAN13, GuardBarsReachLowerThanDataBars)
{
    const auto ean = barcode<EAN13>("400638133393");
    QFont font;
    font.setPointSizeF(10);
    ean->setFont(font);
    // The index counts modules: 0 to 2 are the start guard, 45 to 49 the centre and 92 to 94 the
    // end. A smaller position reaches lower.
    const double guard = ean->bottomPositionForBarIndex(0);
    const double data = ean->bottomPositionForBarIndex(4);
    EXPECT_GT(data, guard);
    // Index 3 belongs to the first digit but counts with the guard. That changes nothing visible,
    // as every pattern of sets L and G begins with a space.
    for (const qint64 index : {1, 3, 45, 49, 92, 94})
        EXPECT_DOUBLE_EQ(ean->bottomPositionForBarIndex(index), guard) << index;
    for (const qint64 index : {44, 50, 91})
        EXPECT_DOUBLE_EQ(ean->bottomPositionForBarIndex(index), data) << index;
    EXPECT_DOUBLE_EQ(ean->maxBottomPositionForBarIndex(), data);

    const auto upc = barcode<UPC_A>("03600029145");
    upc->setFont(font);
    // In UPC-A the first and last digits reach as low as the guards: the first covers modules 3 to
    // 9, the last starts at 85, and module 10 is back at the normal height.
    EXPECT_DOUBLE_EQ(upc->bottomPositionForBarIndex(9), upc->bottomPositionForBarIndex(0));
    EXPECT_GT(upc->bottomPositionForBarIndex(10), upc->bottomPositionForBarIndex(0));
    EXPECT_DOUBLE_EQ(upc->bottomPositionForBarIndex(85), upc->bottomPositionForBarIndex(0));
}

TEST(UPCA, EncodesAndSplitsTheCaption)
{
    const auto upc = barcode<UPC_A>("03600029145");
    EXPECT_EQ(upc->checksum(), QByteArray("2"));
    EXPECT_EQ(upc->caption(), u"036000291452");
    const QStringList strings = {upc->captionStringWithIndex(0), upc->captionStringWithIndex(1),
                                 upc->captionStringWithIndex(2), upc->captionStringWithIndex(3)};
    // The outer digits are separate parts, leaving five digits for each half.
    EXPECT_EQ(strings, QStringList({"0", "36000", "29145", "2"}));
    const ModuleString modules = upc->completeEncodedBarcode();
    // The added leading 0 selects LLLLLL for the left half.
    EXPECT_EQ(modules, ean13Modules("0036000291452"));
    EXPECT_EQ(readLinear(modules, BarcodeFormat::UPCA), "036000291452");
}

namespace {

// The EAN-13 number 4006381333931 with an add-on, drawn as a scanner sees it: the parent's bars,
// the gap the model leaves, the add-on's bars.
QByteArray withAddOn(EAN13& parent)
{
    // The parent must already have an add-on, as the pointer is used unchecked.
    const std::shared_ptr<KWTGenericBarcode> addOn = parent.addOn();
    const ModuleString parentModules = parent.completeEncodedBarcode();
    const double module = parent.barWidth();
    const double parentRight = parent.firstBarPosition() + double(parentModules.size()) * module;
    // The add-on reports its first bar relative to itself, so its offset beside the parent has to
    // be added before the two edges can be compared.
    const double addOnLeft = parent.xPositionForAddOn() + addOn->firstBarPosition();
    // Positions are floating-point lengths; dividing by the bar width gives modules, and rounding
    // absorbs the small error.
    const int gap = int(std::lround((addOnLeft - parentRight) / module));
    // GS1 General Specifications 5.2.3.4: 7 to 12 modules after an EAN-13.
    EXPECT_GE(gap, 7);
    EXPECT_LE(gap, 12);
    return parentModules + QByteArray(gap, '0') + addOn->completeEncodedBarcode();
}

} // namespace

TEST(EANAddOn, EveryEAN2ValueScansBesideItsEAN13)
{
    const auto ean = barcode<EAN13>("400638133393");
    for (int value = 0; value < 100; ++value) {
        // Pads to two digits, so 7 becomes "07"; 7 mod 4 = 3 then selects GG.
        const QString digits = QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
        SCOPED_TRACE(digits.toStdString());
        ean->setAddOnContent(digits);
        ASSERT_EQ(ean->addOn()->className(), u"EAN2");
        // The value mod 4 selects LL, LG, GL, GG (GS1 General Specifications 5.2.2.6).
        const char* const sets[4] = {"LL", "LG", "GL", "GG"};
        const QByteArray ascii = digits.toLatin1();
        // An add-on starts with 1011, separates digits with 01 and has no closing guard: 4 + 7 + 2
        // + 7 = 20 modules.
        const QByteArray expected = QByteArray("1011") + digitModules(sets[value % 4][0], ascii[0]) + "01"
                                    + digitModules(sets[value % 4][1], ascii[1]);
        EXPECT_EQ(ean->addOn()->completeEncodedBarcode(), expected);
        const TestDecode::Reading reading =
            TestDecode::readLinearSymbolWithAddOn(withAddOn(*ean), BarcodeFormat::EAN13);
        // The reader returns the main number and the add-on in one text, divided by a space.
        EXPECT_EQ(reading.text, "4006381333931 " + ascii.toStdString()) << reading.error;
    }
}

TEST(EANAddOn, EAN5EncodesItsCheckValueAndScans)
{
    // 52495: check value 1, sets G L G L L (GS1 General Specifications 5.2.2.6).
    const auto five = barcode<EAN5>("52495");
    // The check value weighs the digits 3 and 9 in turn: 3 * (5 + 4 + 5) + 9 * (2 + 9) = 141,
    // whose last digit is 1.
    EXPECT_EQ(five->completeEncodedBarcode(),
              QByteArray("1011") + setG[5] + "01" + setL[2] + "01" + setG[4] + "01" + setL[9] + "01" + setL[5]);
    // The check value shows only in the choice of sets, so there is no check digit to report or
    // print.
    EXPECT_EQ(five->checksum(), QByteArray());
    EXPECT_EQ(five->verticalCaptionPosition(), 0);
    EXPECT_EQ(barcode<EAN5>("123")->caption(), u"12300");

    const auto ean = barcode<EAN13>("400638133393");
    for (const char* digits : {"52495", "12345", "90000"}) {
        SCOPED_TRACE(digits);
        ean->setAddOnContent(QString::fromLatin1(digits));
        const TestDecode::Reading reading =
            TestDecode::readLinearSymbolWithAddOn(withAddOn(*ean), BarcodeFormat::EAN13);
        EXPECT_EQ(reading.text, std::string("4006381333931 ") + digits) << reading.error;
    }
}

TEST(EANAddOn, AddOnContentCreatesReplacesAndRemovesTheAddOn)
{
    const auto ean = barcode<EAN13>("400638133393");
    RecordingDelegate delegate;
    ean->setDelegate(&delegate);

    ean->setAddOnContent(QStringLiteral("12"));
    ASSERT_TRUE(ean->addOn());
    EXPECT_EQ(ean->addOn()->className(), u"EAN2");
    EXPECT_EQ(ean->addOn()->caption(), u"12");
    // Either message counts as the arrival of the add-on, so the test does not depend on which one
    // the model sends.
    EXPECT_GE(delegate.count("add") + delegate.count("insert"), 1) << delegate.messages.join('\n').toStdString();

    // Earlier messages are discarded so that the counts below concern the next change alone.
    delegate.clear();
    ean->setAddOnContent(QStringLiteral("12345"));
    ASSERT_TRUE(ean->addOn());
    EXPECT_EQ(ean->addOn()->className(), u"EAN5");
    EXPECT_EQ(ean->addOn()->caption(), u"12345");
    EXPECT_GE(delegate.count("remove"), 1);
    EXPECT_GE(delegate.count("add") + delegate.count("insert"), 1);

    // Three digits keep the EAN-5, which pads them.
    const std::shared_ptr<KWTGenericBarcode> five = ean->addOn();
    // Holding the old pointer lets the test prove that the object is kept and given new content,
    // not replaced by an equal one.
    ean->setAddOnContent(QStringLiteral("123"));
    EXPECT_EQ(ean->addOn(), five);
    EXPECT_EQ(five->caption(), u"12300");

    delegate.clear();
    // Empty content takes the add-on away, and the delegate must hear of the removal and of the
    // changed work area.
    ean->setAddOnContent(QString());
    EXPECT_FALSE(ean->addOn());
    EXPECT_GE(delegate.count("remove"), 1);
    EXPECT_GE(delegate.count("work area"), 1);
    // The delegate is declared after the barcode and so destroyed before it; detaching it leaves
    // no pointer to a dead object.
    ean->setDelegate(nullptr);
}

TEST(EAN8, EncodesTheWorkedExamplesAndScans)
{
    struct Case {
        const char* what;
        std::shared_ptr<KWTGenericBarcode> ean;
        const char* number;
    };
    // For 1234567 the sum is 3 * (1 + 3 + 5 + 7) + 2 + 4 + 6 = 60, hence 0; for 1230000 it is 3 *
    // (1 + 3) + 2 = 14, hence 6.
    const Case cases[] = {
        {"EAN-8 1234567 -> check digit 0", barcode<EAN8>("1234567"), "12345670"},
        {"EAN-8 pads 123 to 1230000", barcode<EAN8>("123"), "12300006"},
        {"EAN Velocity 123456 is the EAN-8 number 0123456, check digit 5", barcode<EANVelocity>("123456"),
         "01234565"},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.what);
        EXPECT_EQ(example.ean->caption(), QString::fromLatin1(example.number));
        EXPECT_EQ(example.ean->captionStringWithIndex(0), QString::fromLatin1(example.number).left(4));
        EXPECT_EQ(example.ean->captionStringWithIndex(1), QString::fromLatin1(example.number).mid(4));
        const ModuleString modules = example.ean->completeEncodedBarcode();
        EXPECT_EQ(modules, ean8Modules(example.number));
        EXPECT_EQ(readLinear(modules, BarcodeFormat::EAN8), example.number);
    }
}

TEST(UPCE, EncodesBothNumberSystemsAndScans)
{
    // UPC-E sets by check digit for number system 0 (GS1 General Specifications 5.2.2.4.2,
    // E = even parity = set G, O = odd = set L); number system 1 takes the complement.
    struct Case {
        // The number system digit and six data digits; the check digit is left to the model, and
        // number is the full result.
        const char* content;
        const char* number;
        // Null where no pattern is written out; those rows rely on the length and the scanner.
        const char* sets;
    };
    // The last data digit decides how the number expands to UPC-A, and the rows end in 6, 1, 3 and
    // 4 to reach different rules. 0654321 ends in 1 and becomes 06510000432: 3 * 11 + 10 = 43,
    // check digit 7.
    const Case cases[] = {
        {"0123456", "01234565", "GLLGGL"},   // expands to 01234500006, check digit 5
        {"1123456", "11234562", "LLGGLG"},   // expands to 11234500006, check digit 2
        {"0654321", "06543217", nullptr},
        {"1000003", "10000037", nullptr},
        {"0123454", "01234543", nullptr},
        {"1123451", "11234511", nullptr},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.content);
        const auto upce = barcode<UPC_E>(example.content);
        EXPECT_TRUE(upce->validatedErrorString().isEmpty());
        EXPECT_EQ(upce->caption(), QString::fromLatin1(example.number));
        const ModuleString modules = upce->completeEncodedBarcode();
        // Start 3, six digits of 7 and the end pattern 010101 make 3 + 42 + 6 = 51.
        ASSERT_EQ(modules.size(), 51);
        if (example.sets) {
            QByteArray expected = "101";
            // Starts at 1 because the number system digit has no bars; it and the check digit are
            // expressed through the choice of sets alone.
            for (int index = 1; index <= 6; ++index)
                expected += digitModules(example.sets[index - 1], example.content[index]);
            EXPECT_EQ(modules, expected + "010101");
        }
        EXPECT_EQ(readLinear(modules, BarcodeFormat::UPCE), example.number);
    }
    const auto upce = barcode<UPC_E>("0123456");
    EXPECT_EQ(upce->captionStringWithIndex(0), u"0");
    EXPECT_EQ(upce->captionStringWithIndex(1), u"123456");
    EXPECT_EQ(upce->captionStringWithIndex(2), u"5");
}

TEST(UPCE, OtherNumberSystemsAreAValidationError)
{
    for (const char* content : {"2123456", "9999999"}) {
        SCOPED_TRACE(content);
        const auto upce = barcode<UPC_E>(content);
        EXPECT_EQ(upce->validatedErrorKey(), u"UPCENumberSystemError");
        EXPECT_FALSE(upce->validatedErrorString().isEmpty());
        // The message must differ from the key, which shows that the key was turned into a text
        // for the user.
        EXPECT_NE(upce->validatedErrorString(), u"UPCENumberSystemError");
    }
    const auto upce = barcode<UPC_E>("2123456");
    // Valid content on the same object must clear the earlier error.
    upce->setContent(QStringLiteral("1123456"));
    EXPECT_TRUE(upce->validatedErrorString().isEmpty());
}

TEST(ISBNISSNISMN, EncodeAsEAN13WithTheirHeadlines)
{
    struct Case {
        const char* what;
        std::shared_ptr<EAN13> barcode;
        const char* number;
        const char* headline;
    };
    // An ISSN row holds seven digits and a two-digit suffix; the bars add 977 in front and an EAN
    // check digit behind. The ISSN's own check character appears in the headline alone.
    const Case cases[] = {
        {"typed hyphens, 13th digit cut", barcode<ISBN13>("978-3-16-148410-0"), "9783161484100",
         "ISBN 978-3-16-148410-0"},
        {"no hyphen before the check digit", barcode<ISBN13>("978-3-16-148410"), "9783161484100",
         "ISBN 978-3-16-1484100"},
        {"default hyphenation", barcode<ISBN13>("978316148410"), "9783161484100", "ISBN 978-3-16148-410-0"},
        {"leading hyphen is not drawn", barcode<ISBN13>("-978316148410"), "9783161484100", "ISBN 9783161484100"},
        {"ISSN 0317-8471", barcode<ISSN>("031784700"), "9770317847001", "ISSN 0317-8471"},
        {"ISSN with check character X", barcode<ISSN>("105012400"), "9771050124008", "ISSN 1050-124X"},
        {"ISMN", barcode<ISMN>("23067118"), "9790230671187", "ISMN: M 230-671187"},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.what);
        EXPECT_EQ(example.barcode->caption(), QString::fromLatin1(example.number));
        EXPECT_TRUE(example.barcode->drawHeadline());
        EXPECT_EQ(example.barcode->headline(), QString::fromLatin1(example.headline));
        EXPECT_EQ(readLinear(example.barcode->completeEncodedBarcode(), BarcodeFormat::EAN13), example.number);
    }
    // Weights 8 down to 2 give 21 + 6 + 35 + 32 + 12 + 14 = 120; 120 mod 11 = 10 and 11 - 10 = 1.
    // For 1050124 the sum is 56, the remainder 1, and the resulting 10 is written 'X'.
    EXPECT_EQ(ISSN::ISSNChecksumCharacterForString(QStringLiteral("0317847")), u'1');
    // An empty string yields '0' instead of failing.
    EXPECT_EQ(ISSN::ISSNChecksumCharacterForString(QString()), u'0');
}
