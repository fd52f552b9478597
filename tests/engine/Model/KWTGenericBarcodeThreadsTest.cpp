#include "Barcodes/Model/KWTGenericBarcode.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// One module per digit, so that the module count is the content length.
class CountingBarcode : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(CountingBarcode, KWTGenericBarcode, "CountingBarcode")

    void generateChecksum() override { m_checksum = QByteArray::number(validatedContentString().size() % 10); }
    ModuleString encodeChar(char character) const override { return character % 2 ? "1" : "0"; }
};

// Made by no other test, so that the threads below are the first to ask for its allowed characters.
class FirstUseBarcode : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(FirstUseBarcode, KWTGenericBarcode, "FirstUseBarcode")

    icu::UnicodeSet allowedCharacterSet() const override { return icu::UnicodeSet(u'A', u'F'); }
};

struct Figures
{
    QSizeF workArea;
    double captionHeight = 0;
    double infoTextHeight = 0;
    bool operator==(const Figures&) const = default;
};

// What batch creation does to each barcode: a copy of the template, new content, a recalculation
// that measures caption and info text.
Figures recalculated(const KWTGenericBarcode& templateBarcode, int number)
{
    const auto barcode = std::static_pointer_cast<KWTGenericBarcode>(templateBarcode.copy());
    barcode->setContent(QString::number(1000000 + number));
    barcode->setInfoString(QStringLiteral("Batch item %1").arg(number));
    barcode->setFontSize(8 + number % 5);
    barcode->setCalculateChecksum(number % 2 == 0);
    return {barcode->workAreaSize(), barcode->captionHeight(), barcode->infoTextHeight()};
}

} // namespace

// Labelled "threads" in CMakeLists.txt: run it in a -DSTV_SANITIZE=thread build, where any shared
// unguarded state of the measuring or the model is reported.
TEST(KWTGenericBarcodeThreads, TwoThreadsRecalculateDetachedBarcodes)
{
    constexpr int barcodesPerThread = 1000;
    QFont font(TestSupport::loadTestFonts());
    font.setPointSizeF(10);
    const auto templateBarcode = KWTDataEntry::create<CountingBarcode>();
    templateBarcode->setFont(font);

    std::vector<Figures> expected;
    for (int number = 0; number < barcodesPerThread; ++number)
        expected.push_back(recalculated(*templateBarcode, number));

    std::vector<Figures> results[2];
    auto work = [&](int thread) {
        // Each thread takes its own copy of the template, as a batch operation does.
        const auto own = std::static_pointer_cast<KWTGenericBarcode>(templateBarcode->copy());
        for (int number = 0; number < barcodesPerThread; ++number)
            results[thread].push_back(recalculated(*own, number));
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();

    for (const std::vector<Figures>& result : results) {
        ASSERT_EQ(result.size(), expected.size());
        for (size_t index = 0; index < expected.size(); ++index) {
            EXPECT_EQ(result[index], expected[index]) << "barcode " << index;
            if (result[index] != expected[index])
                break;
        }
    }
    EXPECT_GT(expected.front().captionHeight, 0);
}

TEST(KWTGenericBarcodeThreads, ThreadsMeetingANewClassValidateAlike)
{
    constexpr int barcodesPerThread = 200;
    std::vector<QString> results[4];
    auto work = [&](int thread) {
        for (int number = 0; number < barcodesPerThread; ++number) {
            const auto barcode = KWTDataEntry::create<FirstUseBarcode>();
            barcode->setContent(QStringLiteral("a1B2c3-x%1").arg(number % 7));
            results[thread].push_back(barcode->validatedContentString());
        }
    };
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back(work, thread);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<QString>& result : results) {
        ASSERT_EQ(result.size(), std::size_t(barcodesPerThread));
        for (const QString& validated : result)
            EXPECT_EQ(validated, QStringLiteral("ABC"));
    }
}
