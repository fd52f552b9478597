/*
 * Drives QR and DataMatrix through the barcode interface they share, setting content and then
 * inspecting the ZBridge record it leaves behind. Some tests compare sizes and quiet zones with
 * the module count in that record, others decode its matrix with zxing-cpp and compare raw bytes.
 * The too-long tests put content one character over the limit and then exactly at it into the same
 * object, so the error and the empty symbol must both give way to a good one.
 */
#include "Barcodes/Matrix/DataMatrix.h"
#include "Barcodes/Matrix/QR.h"

#include "MatrixTestSupport.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

using ZXing::BarcodeFormat;

class WorkAreaCounter : public KWTDataEntryDelegate
{
public:
    int workAreaChanges = 0;
    void barcodeWorkAreaChanged(KWTGenericBarcode*) override { ++workAreaChanges; }
};

// Without a record it answers a default Reading, so the caller's comparison of bytes fails instead
// of a null pointer being dereferenced.
TestDecode::Reading readBarcode(const KWTGeneric2DBarcode& barcode, BarcodeFormat format)
{
    const ZBridge* record = barcode.zBridge();
    if (!record)
        return {};
    return readRecord(*record, format);
}

} // namespace

TEST(KWTGeneric2DBarcode, MeasuresSquareModulesWithFourModuleQuietZones)
{
    const auto barcode = KWTDataEntry::create<QR>();
    barcode->setBarWidth(2);
    barcode->setCalcQuietZone(true);
    barcode->setContent(QStringLiteral("Stave"));
    ASSERT_EQ(barcode->zBridge()->width, 21);
    // Four modules of width 2 make 8 on each side; the symbol is 21 × 2 = 42, and the work area 8
    // + 42 + 8 = 58.
    EXPECT_EQ(barcode->quietZone(), QRectF(8, 8, 8, 8));
    EXPECT_EQ(barcode->width(), 42);
    EXPECT_EQ(barcode->height(), 42);
    EXPECT_EQ(barcode->workAreaSize(), QSizeF(58, 58));
}

TEST(KWTGeneric2DBarcode, DerivesTheModuleSizeFromAWantedWidth)
{
    const auto barcode = KWTDataEntry::create<QR>();
    barcode->setContent(QStringLiteral("Stave"));
    // 42 over 21 modules gives 2; the width of 0 below must leave that module size alone.
    barcode->setWidth(42);
    EXPECT_EQ(barcode->barWidth(), 2);
    barcode->setWidth(0);
    EXPECT_EQ(barcode->barWidth(), 2);
}

TEST(KWTGeneric2DBarcode, HasNoInfoText)
{
    const auto barcode = KWTDataEntry::create<DataMatrix>();
    barcode->setInfoString(QStringLiteral("Batch 7"));
    EXPECT_EQ(barcode->infoString(), QString());
    EXPECT_EQ(barcode->infoTextHeight(), 0);
}

TEST(KWTGeneric2DBarcode, EncodesTheSameContentOnce)
{
    const auto barcode = KWTDataEntry::create<DataMatrix>();
    WorkAreaCounter counter;
    barcode->setDelegate(&counter);
    barcode->setContent(QStringLiteral("123456"));
    // The first encoding may notify more than once, so its count is the baseline rather than 1.
    const int changes = counter.workAreaChanges;
    EXPECT_GT(changes, 0);
    barcode->setContent(QStringLiteral("123456"));
    EXPECT_EQ(counter.workAreaChanges, changes);
    // The counter is destroyed before the barcode, which must not keep a pointer to it.
    barcode->setDelegate(nullptr);
}

TEST(DataMatrix, EncodesItsContentAsUtf8InASquareSymbol)
{
    const auto barcode = KWTDataEntry::create<DataMatrix>();
    EXPECT_TRUE(barcode->zbridgeBased());
    barcode->setContent(QStringLiteral("123456"));
    ASSERT_NE(barcode->zBridge(), nullptr);
    EXPECT_EQ(barcode->zBridge()->rows, 10);
    EXPECT_EQ(barcode->zBridge()->shapeOption, ZBridge::squareShapesOnly);
    EXPECT_EQ(readBarcode(*barcode, BarcodeFormat::DataMatrix).bytes, "123456");

    // The d is written \x64 below because a plain d would be taken as another digit of the escape
    // \xB3.
    barcode->setContent(QStringLiteral("Caf\u00e9 \u0141\u00f3d\u017a"));
    EXPECT_EQ(readBarcode(*barcode, BarcodeFormat::DataMatrix).bytes, "Caf\xC3\xA9 \xC5\x81\xC3\xB3\x64\xC5\xBA");
}

TEST(DataMatrix, ReportsDataTooLongAndRecovers)
{
    const auto barcode = KWTDataEntry::create<DataMatrix>();
    barcode->setBarWidth(1);
    // Each U+00E9 takes two bytes in UTF-8: 778 make 1556, and with three codewords of Base256
    // overhead 1559, one over the 1558 available.
    barcode->setContent(QString(778, QChar(0xE9)));
    EXPECT_EQ(barcode->encodingErrorString(), KWTGenericBarcode::engineString(QStringLiteral("EEDataToLong")));
    EXPECT_NE(barcode->encodingErrorString(), QStringLiteral("EEDataToLong"));   // the table has the key
    EXPECT_EQ(barcode->validatedErrorString(), QString());
    EXPECT_EQ(barcode->zBridge()->rows, 0);
    EXPECT_EQ(barcode->workAreaSize(), QSizeF(8, 8));   // the quiet zones only

    barcode->setContent(QString(777, QChar(0xE9)));
    EXPECT_EQ(barcode->encodingErrorString(), QString());
    EXPECT_EQ(barcode->zBridge()->rows, 144);
}

TEST(QR, EncodesItsContentAsUtf8WithoutECI)
{
    const auto barcode = KWTDataEntry::create<QR>();
    EXPECT_TRUE(barcode->zbridgeBased());
    barcode->setContent(QStringLiteral("Gr\u00fc\u00dfe"));
    const TestDecode::Reading reading = readBarcode(*barcode, BarcodeFormat::QRCode);
    EXPECT_EQ(reading.bytes, "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_FALSE(reading.hasECI);
}

TEST(QR, ReportsDataTooLong)
{
    const auto barcode = KWTDataEntry::create<QR>();
    // Lowercase letters need byte mode, where the largest QR symbol, 177 modules wide, holds 2953
    // bytes.
    barcode->setContent(QString(2954, QLatin1Char('a')));
    EXPECT_EQ(barcode->encodingErrorString(), KWTGenericBarcode::engineString(QStringLiteral("EEDataToLong")));
    EXPECT_EQ(barcode->zBridge()->width, 0);
    barcode->setContent(QString(2953, QLatin1Char('a')));
    EXPECT_EQ(barcode->encodingErrorString(), QString());
    EXPECT_EQ(barcode->zBridge()->width, 177);
}
