/*
 * Checks what a document window puts on the clipboard when a barcode is copied, through the export
 * command, the keyboard and the Edit menu. The fixture shows a document holding a barcode and a
 * group, and seeds the clipboard with a known text, so that a copy that did nothing can be told
 * from one that worked. Tests select an entry, copy, and then read the clipboard's formats back,
 * taking the PDF apart for its page size and colour operators.
 */
#include "Documents/MyDocument.h"

#include "Outline/TRVOutlineView.h"
#include "Bundle/Bundle.h"
#include "../Documents/EntryFixtures.h"
#include "../Views/CopiedBarcode.h"
#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "TestSupport.h"

#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QLineEdit>
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace EntryFixtures;

// The Clipboard command of a document window: the previewed barcode, or nothing.
class ClipboardCopyTest : public ::testing::Test
{
protected:
    // The barcode and the group are made with the fixture, so they exist before being added here.
    // The clipboard text is set last, after the window is up.
    void SetUp() override
    {
        DocumentModel::registerClass();
        document.documentModel()->realDataRoot()->addObject(barcode);
        document.documentModel()->realDataRoot()->addObject(folder);
        document.makeWindowControllers();
        document.showWindows();
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // Performs the command even when validation disables it, so that a test can see that the
    // command itself also leaves the clipboard alone. The result is what validation said, not
    // whether anything was copied.
    bool copy()
    {
        QAction item;
        // The item names its command by its object name; it needs no title or menu.
        item.setObjectName(MyDocument::exportToPasteboardAction);
        const bool isEnabled = document.validateMenuItem(&item);
        document.performAction(&item);
        return isEnabled;
    }

    MyDocument document;
    std::shared_ptr<KWTGenericBarcode> barcode = CopiedBarcode::makeBarcode();
    std::shared_ptr<KWTDataGroupEntry> folder = group(QStringLiteral("Group"));
};

TEST_F(ClipboardCopyTest, CopiesTheSelectedBarcodeAsAPdfOfItsSizeWithItsLiveLinkData)
{
    document.selectEntrys({barcode});
    EXPECT_TRUE(copy());
    const QMimeData* pasteboard = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(pasteboard);
    const QByteArray pdf = pasteboard->data(QStringLiteral("application/pdf"));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    QTemporaryDir temporary;
    const QString path = temporary.filePath(QStringLiteral("copy.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
    // Closing flushes the file, so that the other process reads the whole PDF.
    file.close();
    QProcess pdfinfo;
    // Needs the pdfinfo tool on the path; if it cannot be started, waitForFinished returns false
    // and the test stops here.
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(pdfinfo.waitForFinished(60000));
    // The expected size comes from the renderer's own frame, taken one to one as PDF points.
    const QSizeF size = BarcodeRenderer::frameForBarcode(barcode.get()).size();
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QRegularExpression(
        QStringLiteral("Page size:\\s+%1 x %2 pts").arg(size.width()).arg(size.height()))))
        << info.toStdString();
    CopiedBarcode::expectLinkBackDataOf(pasteboard->data(QStringLiteral("LinkBackData")), *barcode);
}

// A new barcode's default colours, device CMYK black on device CMYK white, reach the clipboard's
// PDF as DeviceCMYK (the k operator, ISO 32000-1, 8.6.8), without an RGB colour operator.
TEST_F(ClipboardCopyTest, CopiesTheDefaultColoursAsDeviceCmyk)
{
    const std::shared_ptr<KWTGenericBarcode> added = document.addNewBarcode(QStringLiteral("EAN13"));
    ASSERT_TRUE(added);
    // Twelve digits are an EAN-13 number without its check digit.
    added->setContent(QStringLiteral("400638133393"));
    // Guards the premise: with any other default bar colour the operators looked for below would
    // mean nothing.
    ASSERT_EQ(added->barColor(), QColor::fromCmykF(0, 0, 0, 1));
    document.selectEntrys({added});
    EXPECT_TRUE(copy());
    const QList<QByteArray> pages =
        TestSupport::pdfPageContents(QApplication::clipboard()->mimeData()->data(QStringLiteral("application/pdf")));
    ASSERT_EQ(pages.size(), 1);
    const QString content = QString::fromLatin1(pages.first());
    // The four operands are cyan, magenta, yellow and black. Requiring the start or white space
    // before them keeps a longer number such as 10 from matching by its last digit.
    EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral(R"((?:^|\s)0 0 0 1 k\s)"))))
        << pages.first().toStdString();
    EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral(R"((?:^|\s)0 0 0 0 k\s)"))));
    // Covers the RGB operators for both fill and stroke, as whole words only, so that the same
    // letters inside a longer name do not count.
    EXPECT_FALSE(content.contains(QRegularExpression(QStringLiteral(R"((?:^|\s)(?:rg|RG)\s)"))));
}

TEST_F(ClipboardCopyTest, LeavesTheClipboardAloneWithoutOneBarcodeInThePreview)
{
    // A group is selected instead of a barcode. The command must be disabled, and performing it
    // anyway must leave the seeded text in place.
    document.selectEntrys({folder});
    EXPECT_FALSE(copy());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/pdf")));
}

// Edit > Copy goes to the first responder: the outline copies the selected barcode as the toolbar's
// Copy does (never the row's name as text), a text field copies its selected text.
TEST_F(ClipboardCopyTest, EditCopyCopiesTheBarcodeFromTheOutlineAndTextFromAField)
{
    document.selectEntrys({barcode});
    QWidget* window = document.window();
    window->activateWindow();
    // Focus and key shortcuts depend on the window being active, which the window system grants
    // only after a while.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QString copyTitle = Bundle::mainBundle().localizedString(QStringLiteral("EditCopy"), QStringLiteral("DocumentStrings"));
    QAction* copyItem = nullptr;
    // Finds the item by its localized title, as a user would, anywhere below the window.
    for (QAction* item : window->findChildren<QAction*>())
        if (item->text() == copyTitle)
            copyItem = item;
    ASSERT_TRUE(copyItem);
    EXPECT_EQ(copyItem->shortcut(), QKeySequence(QKeySequence::Copy));

    TRVOutlineView* outline = document.barcodeOutlineView();
    outline->setFocus();
    QTest::keyClick(outline, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* pasteboard = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(pasteboard);
    EXPECT_TRUE(pasteboard->data(QStringLiteral("application/pdf")).startsWith("%PDF"));
    EXPECT_FALSE(pasteboard->data(QStringLiteral("image/png")).isEmpty());
    CopiedBarcode::expectLinkBackDataOf(pasteboard->data(QStringLiteral("LinkBackData")), *barcode);
    // An item view's usual copy puts the row's text on the clipboard; here that would be the
    // barcode's name.
    EXPECT_NE(QApplication::clipboard()->text(), barcode->name());

    auto* nameField = document.outlet<QLineEdit>(QStringLiteral("nameTextField"));
    nameField->setFocus();
    // A line edit copies only its selection, so without this there would be nothing to copy.
    nameField->selectAll();
    QTest::keyClick(nameField, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), barcode->name());

    // The menu item itself, chosen with the outline first responder.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The field still has the focus from the step before, and the item acts on whichever view has
    // it, so the outline must take it back first.
    outline->setFocus();
    copyItem->trigger();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/pdf")));
}

