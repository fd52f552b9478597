/*
 * Drives a document's print command from the menu item or printDocument() through the panel to a
 * finished PDF. The fixture builds a small entry tree and shows its window; a test then sets a
 * selection, opens the panel and accepts or rejects it. Output goes through the printer that
 * printInfo() hands out, which is switched to a PDF file before printing starts. Because the file
 * appears only after the panel is accepted, tests poll with qWaitFor, which keeps the event loop
 * running, and read the result with external PDF tools.
 */
#include "Documents/MyDocument.h"

#include "../Printing/PrintFixtures.h"
#include "Barcodes/DocumentStrings.h"
#include "EntryFixtures.h"
#include "Labels/STVLabelManager.h"
#include "Printing/PrintPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace EntryFixtures;

namespace {

// Blocks until the tool ends or QProcess's default wait of 30 seconds runs out. A tool that is not
// installed yields an empty string, not an error, so callers see it as a missing value.
QString printedFileToolOutput(const char* tool, const QStringList& arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QString::fromLatin1(tool)), arguments);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString printedPdfInfoField(const QString& path, const char* field)
{
    // MultilineOption makes ^ and $ match at each line, so "Pages:   2" gives "2". The gap is
    // matched with [ \t] and not \s, which would run over the newline after an empty field and
    // capture the next line instead.
    return QRegularExpression(QStringLiteral("^%1:[ \\t]*(.*)$").arg(QLatin1String(field)),
                              QRegularExpression::MultilineOption)
        .match(printedFileToolOutput("pdfinfo", {path}))
        .captured(1)
        .trimmed();
}

// A document with its window: root: Box (one, two), three.
class MyDocumentPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The label manager is shared by the whole process, so its sheets are moved out and an
        // empty list left behind. TearDown puts them back, which keeps sheets added by one test
        // from reaching the next.
        m_savedSheets = std::exchange(STVLabelManager::sharedLabelManager().labels(), {});
        DocumentModel::registerClass();
        box = group(QStringLiteral("Box"));
        one = code128(QStringLiteral("one"), QStringLiteral("1"));
        two = code128(QStringLiteral("two"), QStringLiteral("2"));
        three = code128(QStringLiteral("three"), QStringLiteral("3"));
        box->addObjects({one, two});
        document.documentModel()->realDataRoot()->addObjects({box, three});
        document.makeWindowControllers();
        document.window()->show();
    }
    void TearDown() override { STVLabelManager::sharedLabelManager().labels() = m_savedSheets; }

    // Null while no panel is open, since the search covers only the window's descendants.
    PrintPanel* panel() const { return document.window()->findChild<PrintPanel*>(); }
    QAction* printItem() const
    {
        QMenu* file = document.window()->findChild<QMenuBar*>()->actions().first()->menu();
        // The menu is never opened here, so the signal is sent by hand to let its handlers run
        // before the actions are read. The lookup relies on File being the first menu in the bar.
        Q_EMIT file->aboutToShow();
        const QString title = documentString("FilePrint");
        for (QAction* item : file->actions())
            if (item->text() == title)
                return item;
        return nullptr;
    }

    MyDocument document;
    std::shared_ptr<KWTDataGroupEntry> box;
    std::shared_ptr<KWTGenericBarcode> one, two, three;

private:
    QList<std::shared_ptr<STVLabel>> m_savedSheets;
};

} // namespace

TEST_F(MyDocumentPrintTest, TheFileMenusPrintItemNeedsABarcodeInTheEffectiveSelection)
{
    document.selectEntrys({});
    ASSERT_TRUE(printItem());
    EXPECT_FALSE(printItem()->isEnabled());
    // Called directly because a disabled action ignores trigger(); the document itself must also
    // refuse an empty selection.
    document.printDocument();
    EXPECT_FALSE(panel());
    EXPECT_FALSE(document.printView());

    document.selectEntrys({box});
    EXPECT_TRUE(printItem()->isEnabled());
}

TEST_F(MyDocumentPrintTest, PrintOpensThePanelOnTheWindowWithTheSelectionOnePerPage)
{
    document.selectEntrys({three, box});
    printItem()->trigger();
    PrintPanel* shown = panel();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(document.printView());
    // The group is replaced by its barcodes in place: {three, box} becomes three, one, two.
    // Without a label each gets its own page, hence 3.
    EXPECT_EQ(document.printView()->barcodesArray(), (QList<std::shared_ptr<KWTGenericBarcode>>{three, one, two}));
    EXPECT_EQ(document.printView()->label(), nullptr);
    EXPECT_EQ(document.printView()->pages(), 3u);
    EXPECT_EQ(shown->previewWidget()->pageCount(), 3);
    EXPECT_EQ(document.printViewController()->view()->window(), shown);

    shown->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel(); }));
    // The accessory stays with the document.
    ASSERT_TRUE(document.printViewController());
    // A view still parented to the panel would be deleted along with it, so it has to be detached
    // when the panel goes.
    EXPECT_EQ(document.printViewController()->view()->parentWidget(), nullptr);
}

TEST_F(MyDocumentPrintTest, AcceptingThePanelPrintsToThePrintersFileAfterwards)
{
    QTemporaryDir folder;
    const std::shared_ptr<QPrinter> printer = document.printInfo();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(folder.filePath(QStringLiteral("printed.pdf")));
    document.selectEntrys({box});
    document.printDocument();
    ASSERT_TRUE(panel());
    // What the print dialog's OK does, with the printer as the dialog left it.
    panel()->accept();
    // Gives an empty string while the file is missing or not yet readable as a PDF. Existence
    // alone would not do, as the file can be there before it is completely written.
    const auto pages = [&] {
        QProcess pdfinfo;
        pdfinfo.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), {printer->outputFileName()});
        pdfinfo.waitForFinished();
        return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(pdfinfo.readAllStandardOutput())).captured(1);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(printer->outputFileName()) && pages() == QStringLiteral("2"); }, 20000));
}

TEST_F(MyDocumentPrintTest, APrintToFileNamesTheApplicationAsCreatorAndTheDocumentAsTitle)
{
    QTemporaryDir folder;
    const std::shared_ptr<QPrinter> printer = document.printInfo();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(folder.filePath(QStringLiteral("named.pdf")));
    document.selectEntrys({three});
    document.printDocument();
    ASSERT_TRUE(panel());
    panel()->accept();
    // A page count that can be read shows the PDF is complete enough for its other fields to be
    // checked.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !printedPdfInfoField(printer->outputFileName(), "Pages").isEmpty(); }, 20000));
    EXPECT_EQ(printedPdfInfoField(printer->outputFileName(), "Creator"), QStringLiteral("Stavelo"));
    EXPECT_EQ(printedPdfInfoField(printer->outputFileName(), "Title"), document.displayName());
}

TEST_F(MyDocumentPrintTest, ThePrintDialogOffersEveryPageOfALabelJobAndOnlyTheChosenOnesArePrinted)
{
    // One barcode a sheet: five barcodes make five pages.
    STVLabelManager::sharedLabelManager().addLabels({PrintFixtures::sheet(1, 1)});
    KWTDataEntryList five;
    for (int page = 1; page <= 5; ++page)
        five.push_back(code128(QStringLiteral("page %1").arg(page), QStringLiteral("PAGE%1").arg(page)));
    document.documentModel()->realDataRoot()->addObjects(five);
    document.selectEntrys(five);
    QTemporaryDir folder;
    const std::shared_ptr<QPrinter> printer = document.printInfo();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(folder.filePath(QStringLiteral("range.pdf")));
    document.printDocument();
    ASSERT_TRUE(panel());
    QComboBox* sheets = document.printViewController()->printLabelPopupButton();
    sheets->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a user's choice, so it is
    // sent by hand.
    Q_EMIT sheets->activated(1);
    ASSERT_EQ(document.printView()->pages(), 5u);

    panel()->printButton()->click();
    // The click has to return with the dialog still open; a blocking exec() would stop the test
    // here.
    QPrintDialog* dialog = panel()->findChild<QPrintDialog*>();
    ASSERT_TRUE(dialog && QTest::qWaitFor([dialog] { return dialog->isVisible(); }));
    // These are object names inside Qt's own print dialog widgets, so a native dialog would leave
    // the pointers null.
    auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
    auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
    auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
    ASSERT_TRUE(from && to && range);
    EXPECT_EQ(from->value(), 1);
    EXPECT_EQ(to->value(), 5);
    EXPECT_EQ(to->maximum(), 5);
    EXPECT_TRUE(range->isEnabled());
    // The page numbers count only once the range option is chosen; 2 to 3 then prints 3 - 2 + 1 =
    // 2 pages.
    range->setChecked(true);
    from->setValue(2);
    to->setValue(3);
    dialog->accept();

    const QString pdf = printer->outputFileName();
    EXPECT_TRUE(QTest::qWaitFor([&] { return printedPdfInfoField(pdf, "Pages") == QStringLiteral("2"); }, 20000));
    // The captions print as text, a letter at a time.
    QString captions = printedFileToolOutput("pdftotext", {pdf, QStringLiteral("-")});
    // Stripping all whitespace joins the separated letters and drops the form feeds between pages.
    // The exact match then also shows that pages 1, 4 and 5 were left out and the order kept.
    captions.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_EQ(captions, QStringLiteral("PAGE2PAGE3"));
}

TEST_F(MyDocumentPrintTest, ReturnInTheJustOpenedPanelGoesToPrint)
{
    document.selectEntrys({three});
    document.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(document.window()));
    printItem()->trigger();
    PrintPanel* shown = panel();
    ASSERT_TRUE(shown);
    // Focus moves only once the panel's window becomes active, and focusWidget() is null in
    // between, so the key must wait.
    ASSERT_TRUE(QTest::qWaitFor(
        [shown] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == shown; }));
    // Sent to whichever widget has focus, not to the print button, so the test covers where Return
    // ends up.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QPrintDialog* dialog = shown->findChild<QPrintDialog*>();
    ASSERT_TRUE(dialog && QTest::qWaitFor([dialog] { return dialog->isVisible(); }));
    EXPECT_TRUE(shown->isVisible());
    // The dialog is a descendant of the panel, so it is closed first.
    dialog->reject();
    shown->reject();
}
