#include "Documents/MyDocument.h"

#include "Application/PreferencePanels/Preferences.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "Batch/SequenceSheet.h"
#include "Documents/DocumentModel.h"
#include "UserDefaults/UserDefaults.h"
#include "Views/STVBarcodeView.h"

#include "TestSupport.h"

#include <QButtonGroup>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// A sequence run makes, measures and names its barcodes on a worker while the document window
// keeps repainting its preview of a barcode of the same symbology with a caption: both measure
// text, read the class registry and the defaults of new barcodes. Run under ThreadSanitizer
// (-DSTV_SANITIZE=thread) this shows that the worker shares no unguarded state with the window.
TEST(SequenceWhilePainting, MakesTwoThousandBarcodesWhileThePreviewRepaints)
{
    Preferences::registerDefaults();
    for (const QString& key : {STVSequenceStartValueKey, STVSequenceEndValueKey, STVSequenceIncrementByKey,
                               STVSequenceFormatKey, STVSequenceBarcodePopupTagKey, STVSequenceCreateGroupKey})
        UserDefaults::standardUserDefaults().removeObjectForKey(key);
    DocumentModel::registerClass();
    QFont font(TestSupport::loadTestFonts());
    font.setPointSizeF(10);
    auto shown = KWTDataEntry::create<EAN13>();
    shown->setFont(font);
    shown->setContent(QStringLiteral("400638133393"));
    shown->setAddOnContent(QStringLiteral("52495"));

    MyDocument document;
    const KWTDataEntryPtr root = document.documentModel()->realDataRoot();
    root->addObject(shown);
    document.makeWindowControllers();
    document.showWindows();
    document.selectEntrys({shown});
    STVBarcodeView* preview = document.previewView();
    ASSERT_TRUE(preview);

    document.startSequenceEditor();
    SequenceSheet* sheet = document.sequenceEditorWindow();
    ASSERT_TRUE(sheet);
    // New EAN-13 barcodes with the defaults, not copies of the shown one.
    sheet->sequenceBarcodeCreateRadioButton()->button(SequenceSheet::TypeMode)->click();
    sheet->sequenceBarcodePopup()->setCurrentIndex(sheet->sequenceBarcodePopup()->findData(QStringLiteral("EAN13")));
    sheet->sequenceStartValueTextField()->setText(QStringLiteral("1"));
    sheet->sequenceEndValue()->setText(QStringLiteral("2001"));
    sheet->sequenceIcrementByTextField()->setText(QStringLiteral("1"));
    ASSERT_EQ(sheet->itemCount(), 2000);
    sheet->sequenceOkButton()->click();

    ASSERT_TRUE(QTest::qWaitFor([&] { return document.progressWindowController() != nullptr; }, 20000));
    int paintsDuringRun = 0;
    QImage image(preview->size(), QImage::Format_ARGB32_Premultiplied);
    while (document.progressWindowController()) {
        image.fill(Qt::white);
        preview->render(&image);
        ++paintsDuringRun;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_GT(paintsDuringRun, 0);
    ASSERT_EQ(root->objectCount(), 2);
    const KWTDataEntryPtr group = root->objectAtIndex(1);
    ASSERT_EQ(group->objectCount(), 2000);
    EXPECT_TRUE(group->objectAtIndex(1999)->name().endsWith(QStringLiteral("0000000020008")))
        << group->objectAtIndex(1999)->name().toStdString();
}
