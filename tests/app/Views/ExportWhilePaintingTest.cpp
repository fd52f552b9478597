#include "Views/KWTBarcodeView.h"

#include "Barcodes/Canvas/BarcodeExport.h"
#include "Barcodes/Symbologies/EAN13.h"

#include "TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

// Export runs on a worker while the document window keeps painting its preview of the same
// barcode: both draw it, each with its own text layout, and neither disturbs the other. Run under
// ThreadSanitizer (-DSTV_SANITIZE=thread) this shows the two share no unguarded state.
TEST(ExportWhilePainting, ExportsEveryTypeOnAWorkerWhileThePreviewPaints)
{
    std::shared_ptr<EAN13> barcode = KWTDataEntry::create<EAN13>();
    QFont font(TestSupport::loadTestFonts());
    font.setPointSizeF(10);
    barcode->setFont(font);
    barcode->setContent(QStringLiteral("400638133393"));
    barcode->setAddOnContent(QStringLiteral("52495"));
    KWTBarcodeView preview(barcode);
    preview.show();

    std::atomic<bool> exporting = true;
    std::atomic<int> written = 0;
    std::thread worker([&] {
        const QString colorSpaces[] = {BarcodeExport::calibratedRGBColorSpaceName(),
                                       BarcodeExport::deviceCMYKColorSpaceName()};
        for (const BarcodeExport::TypeEntry& entry : BarcodeExport::types()) {
            for (const QString& colorSpace : colorSpaces) {
                if (!BarcodeExport::dataForBarcode(barcode.get(), entry.type, 150, colorSpace).isEmpty())
                    ++written;
            }
        }
        exporting = false;
    });
    int paints = 0;
    while (exporting || paints < 3) {
        QImage image(preview.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        preview.render(&image);
        ++paints;
    }
    worker.join();
    EXPECT_EQ(written, 14);
}
