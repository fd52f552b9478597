// The bulk-data window as a user drives it on an X server (run under xvfb-run): a CSV file of
// 300 rows chosen in the open panel, EAN-13 with the content and the add-on column, one barcode
// per row in a new group, one undo step. A screenshot of the dialog is kept beside the test output.
#include "../Application/AppControllerFixture.h"

#include "Application/PreferencePanels/DefaultBarcode.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Batch/DocumentBulkDataWindowController.h"
#include "Decode.h"
#include "Documents/DocumentModel.h"
#include "Documents/MyDocument.h"
#include "TRVNSScreen_Extension.h"
#include "TableGrid/TRVTableGrid.h"
#include "TableGrid/TRVTableGridHeaderView.h"
#include "UndoManager/UndoManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// Upper limit for the polling waits, not a fixed delay: qWaitFor returns as soon as its condition
// holds.
constexpr int x11WaitMilliseconds = 30000;
constexpr int rowCount = 300;

using BulkDataUnderX11 = AppControllerFixture;

// Twelve digits (EAN-13 adds the check digit) and a two-digit add-on per row.
QByteArray csvOfRows()
{
    // The title line makes the file rowCount + 1 lines long, which the row counts before and after
    // the header click rely on.
    QByteArray csv = "Contents,Add-on\n";
    // Row 0 is 400638100000,10 and row 299 is 400638100299,39. 100000 + row stays six digits for
    // 300 rows, so the content keeps twelve, and the modulo keeps the add-on within 10 to 99: row
    // 90 starts again at 10.
    for (int row = 0; row < rowCount; ++row)
        csv += QByteArray("400638") + QByteArray::number(100000 + row) + ',' + QByteArray::number(10 + row % 90) + '\n';
    return csv;
}

void clickHeader(TRVTableGrid* grid, qsizetype column)
{
    TRVTableGridHeaderView* strip = grid->columnHeaderView();
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->headerRectOfColumn(column).center().toPoint());
}

TEST_F(BulkDataUnderX11, MakesOneBarcodePerRowInANewGroupAsOneUndoStep)
{
    launch(WithUntitledDocument);
    auto* document = qobject_cast<MyDocument*>(m_controller->documents().first());
    ASSERT_TRUE(document);
    QWidget* window = document->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->setGeometry(0, 0, 1260, 800);
    m_controller->setCurrentDocument(document);
    const double pixelsPerPoint =
        TRVNSScreenExtension::effectiveScreenResolutionScaleFactor(QGuiApplication::primaryScreen()).width();
    // Dividing by the scale gives a bar width of three screen pixels whatever the scale, for
    // example 1.5 points at 2 pixels per point. It must be set before the import, since the new
    // barcodes take their bar width from the defaults, and the scanner reads them from the screen
    // at the end.
    DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(QVariant(float(3.0 / pixelsPerPoint)),
                                                                  DefaultBarcode::barWidthKey, QStringLiteral("EAN13"));
    const QString csvPath = TestSupport::writeFile(m_runtime.path(), QStringLiteral("rows.csv"), csvOfRows());

    document->newBarcodesFromDataFile();
    DocumentBulkDataWindowController* controller = document->bulkDataWindowController();
    ASSERT_TRUE(controller && controller->openPanel());
    QFileDialog* panel = controller->openPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    // Typed into the file-name field, as a user would.
    auto* fileName = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(fileName);
    fileName->setText(csvPath);
    // QFileDialog::accept is protected, but the same virtual method is public in QDialog, hence
    // the cast.
    static_cast<QDialog*>(panel)->accept(); // as the Open button does
    ASSERT_TRUE(QTest::qWaitFor([controller] { return controller->window() && controller->window()->isVisible(); },
                                x11WaitMilliseconds));
    QDialog* dialog = controller->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Until the header box is clicked the title line counts as data, so 301 rows are expected here
    // and 300 after the click.
    ASSERT_EQ(controller->rowArrays().size(), rowCount + 1);

    QTest::mouseClick(controller->firstRowIsHeaderButton(), Qt::LeftButton);
    ASSERT_EQ(controller->rowArrays().size(), rowCount);
    QComboBox* popup = controller->barcodePopup();
    popup->setCurrentIndex(popup->findData(QStringLiteral("EAN13")));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself.
    Q_EMIT popup->activated(popup->currentIndex());
    clickHeader(controller->gridView(), 0);
    ASSERT_EQ(controller->contentColumnIndex(), 0);
    // With EAN-13 the first press only moves on to the add-on step, so the dialog has to stay
    // open. The next header click then picks the add-on column.
    QTest::mouseClick(controller->okButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog->isVisible());
    clickHeader(controller->gridView(), 1);
    // Gives the dialog time to repaint before it is grabbed.
    QTest::qWait(200);
    const QImage screenshot = dialog->grab().toImage();
    EXPECT_TRUE(screenshot.save(QDir::current().filePath(QStringLiteral("bulk-data-window.png"))));
    QTest::mouseClick(controller->okButton(), Qt::LeftButton);

    const KWTDataEntryPtr root = document->documentModel()->realDataRoot();
    // Both conditions matter: the group has to be in the tree and the progress window gone before
    // the entries are examined.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->objectCount() == 1 && !document->progressWindowController(); },
                                x11WaitMilliseconds));
    const KWTDataEntryPtr group = root->objectAtIndex(0);
    ASSERT_EQ(group->objectCount(), rowCount);
    const auto first = std::dynamic_pointer_cast<KWTGenericBarcode>(group->objectAtIndex(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->content(), QStringLiteral("400638100000"));
    EXPECT_EQ(first->addOnContent(), QStringLiteral("10"));

    // The previewed barcode, as the X server shows it, read by a scanner.
    document->selectEntrys({first});
    QTest::qWait(300);
    // Window 0 stands for the whole screen. Grayscale8 has one byte per pixel, but QImage pads its
    // lines to four bytes, so bytesPerLine is passed to the reader along with the width.
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_Grayscale8);
    const TestDecode::Reading reading = TestDecode::readGrayImage(
        screen.constBits(), screen.width(), screen.height(), ZXing::BarcodeFormat::EAN13, int(screen.bytesPerLine()));
    ASSERT_TRUE(reading.isValid) << reading.error;
    // The reading also carries the check digit, so just the twelve digits from the file are
    // compared.
    EXPECT_EQ(QString::fromStdString(reading.text).left(12), QStringLiteral("400638100000"));

    // One undo has to take away the group with its 300 barcodes, and one redo has to bring them
    // all back.
    document->undoManager().undo();
    EXPECT_EQ(root->objectCount(), 0);
    document->undoManager().redo();
    ASSERT_EQ(root->objectCount(), 1);
    EXPECT_EQ(root->objectAtIndex(0)->objectCount(), rowCount);
}

} // namespace
