/*
 * Checks the export of barcodes to one PDF document, first by calling MyDocument directly and then
 * through the document window's export command. The direct tests take the bytes that
 * pdfDocumentForBarcodes returns and examine them with poppler's tools, a barcode decoder or
 * TestSupport's page contents. The command tests share a fixture with three barcodes in a
 * document: they open the save panel, accept a path, wait for the progress sheet to come and go,
 * and then look at the alert, the folder or the written file.
 */
#include "Documents/MyDocument.h"

#include "../Documents/EntryFixtures.h"
#include "../Documents/ShownAlert.h"
#include "Alerts/TRVAlert.h"
#include "Application/PreferencePanels/DefaultBarcode.h"
#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "Barcodes/Symbologies/EAN128.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "FileAccess/FileAccess.h"
#include "PdfDevice/DeviceCmykColours.h"
#include "PdfDevice/PdfDevice.h"
#include "ProgressSheet/TRVProgressWindowController.h"
#include "SheetPresentation/TRVSheetPresentation.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

using namespace EntryFixtures;

// The documents are read back with poppler-utils and the pages decoded by zxing-cpp (zxdecode).
namespace {

// Given to each wait separately. QTest::qWaitFor returns as soon as its condition holds, so the
// full time is spent only when something expected does not come.
constexpr int pdfDocumentWaitMilliseconds = 20000;

// Returns standard output, or a text with the program's name and its standard error when it does
// not start, exits with a nonzero code or runs longer than 60 seconds. Callers need no check of
// their own: the failure text does not hold what they look for, so their comparison fails.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Value of the first line that starts with the name and a colon, or an empty string when there is
// none. "Pages" on a line "Pages:          3" gives "3".
QString field(const QString& info, const QString& name)
{
    // Multiline mode makes ^ and $ match at line ends inside the output, not just at its start and
    // end. Escaping keeps characters of the name from acting as pattern syntax.
    return QRegularExpression(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(name)),
                              QRegularExpression::MultilineOption)
        .match(info)
        .captured(1)
        .trimmed();
}

// pdfinfo pads the page number to four columns, so page 1 is looked up as "Page    1 MediaBox".
// simplified() then reduces the padding between the four numbers to single spaces, which gives
// texts like "0.00 0.00 160.00 160.00".
QString box(const QString& info, int page, const QString& kind)
{
    return field(info, QStringLiteral("Page %1 %2").arg(page, 4).arg(kind)).simplified();
}

// An EAN-13 with add-on, a Code 128 without background and a barcode with a validation error.
QList<std::shared_ptr<KWTGenericBarcode>> threeBarcodes()
{
    auto ean = KWTDataEntry::create<EAN13>();
    // Twelve digits without the check digit, which the decoded page must show as a thirteenth.
    // Weighted 1 and 3 in turn, the digits sum to 20 + 3 × 23 = 89, and 1 more reaches 90, hence
    // 4006381333931.
    ean->setContent(QStringLiteral("400638133393"));
    ean->setAddOnContent(QStringLiteral("12"));
    auto clear = code128(QStringLiteral("B"), QStringLiteral("STAVELO"));
    clear->setShouldDrawBackground(false);
    // GS1-128 content without an application identifier.
    auto invalid = KWTDataEntry::create<EAN128>();
    invalid->setContent(QStringLiteral("01234"));
    // The tests rely on this order: index 0 has the add-on, index 1 the clear background, index 2
    // the error. PDF page numbers are one higher.
    return {ean, clear, invalid};
}

} // namespace

TEST(PDFDocument, TheAuthorIsTheFirstGecosFieldOrTheLoginName)
{
    // The name ends at the first comma. An empty first field, whether the whole text is empty or
    // starts with a comma, falls back to the login name "jo".
    const struct
    {
        const char* gecos;
        const char* expected;
    } cases[] = {{"Jo Example,Room 1,,", "Jo Example"}, {"", "jo"}, {",Room 1,,", "jo"}, {"Jo Example", "Jo Example"}};
    for (const auto& entry : cases)
        EXPECT_EQ(MyDocument::fullUserNameFromGecos(QString::fromUtf8(entry.gecos), QStringLiteral("jo")),
                  QString::fromUtf8(entry.expected))
            << entry.gecos;
    // Runs against the account the test runs under, whose name is unknown here, so only its
    // presence can be checked.
    EXPECT_FALSE(MyDocument::fullUserName().isEmpty());
}

TEST(PDFDocument, HasAPagePerBarcodeInOrderEachExactlyItsBarcode)
{
    const auto barcodes = threeBarcodes();
    // Its value must stand at 3 once the three barcodes are done.
    TRVProgressDescriptor progress(QString(), QString(), 1, 3, false);
    const QByteArray pdf = MyDocument::pdfDocumentForBarcodes(barcodes, &progress);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(progress.currentValue(), 3.0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("document.pdf"));
    QFile file(path);
    // The poppler tools read the document from disk, so it has to be written in full and closed,
    // which flushes QFile's buffer, before the first of them starts.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
    file.close();

    // With a page range pdfinfo prints the boxes of each page under a "Page    n" prefix, the form
    // that box() looks for.
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), QStringLiteral("-f"), QStringLiteral("1"),
                                                         QStringLiteral("-l"), QStringLiteral("3"), path});
    EXPECT_EQ(field(info, QStringLiteral("Pages")), QStringLiteral("3"));
    EXPECT_EQ(field(info, QStringLiteral("Creator")), QStringLiteral("Stavelo"));
    EXPECT_EQ(field(info, QStringLiteral("Author")), MyDocument::fullUserName());
    // The first page has to make room for the add-on: its width equals the work area with add-on
    // and is greater than the one without.
    const QSizeF first = BarcodeRenderer::frameForBarcode(barcodes.at(0).get()).size();
    EXPECT_DOUBLE_EQ(first.width(), barcodes.at(0)->workAreaSizeWithAddOn().width());
    EXPECT_GT(first.width(), barcodes.at(0)->workAreaSize().width());
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QSizeF size = BarcodeRenderer::frameForBarcode(barcodes.at(page - 1).get()).size();
        const QString media = box(info, page, QStringLiteral("MediaBox"));
        // The page starts at the origin and is exactly as large as the barcode's frame, to the two
        // decimals pdfinfo prints. The other four boxes must match it, so no margin or crop is
        // added.
        EXPECT_EQ(media, QStringLiteral("0.00 0.00 %1 %2").arg(size.width(), 0, 'f', 2).arg(size.height(), 0, 'f', 2));
        for (const QString& kind : {QStringLiteral("CropBox"), QStringLiteral("BleedBox"), QStringLiteral("TrimBox"),
                                    QStringLiteral("ArtBox")})
            EXPECT_EQ(box(info, page, kind), media) << kind.toStdString();
    }
    // The barcode with the validation error is not skipped; it still takes up a page, of 160 by
    // 160 points.
    EXPECT_EQ(box(info, 3, QStringLiteral("MediaBox")), QStringLiteral("0.00 0.00 160.00 160.00"));

    // Page 2 leaves its background clear.
    const QString clear = folder.filePath(QStringLiteral("clear"));
    // -transp keeps unpainted areas transparent instead of filling them with white, and
    // -singlefile leaves the page number out of the name, so the result is clear.png. A failed run
    // is noticed below as an image that does not load.
    run(QStringLiteral("pdftocairo"), {QStringLiteral("-png"), QStringLiteral("-transp"), QStringLiteral("-singlefile"),
                                       QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"),
                                       path, clear});
    const QImage page2(clear + QStringLiteral(".png"));
    ASSERT_FALSE(page2.isNull());
    // Two opposite corners with alpha 0 show that no background rectangle was painted over the
    // page.
    EXPECT_EQ(qAlpha(page2.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(page2.pixel(page2.width() - 1, page2.height() - 1)), 0);

    // Pages 1 and 2 are read by a scanner.
    const QString pages = folder.filePath(QStringLiteral("page"));
    // Without -singlefile the page number is appended to the name, giving page-1.png and
    // page-2.png.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("2"),
                                     path, pages});
    const QString ean = run(QStringLiteral(ZXDECODE_PATH), {QStringLiteral("--format"), QStringLiteral("EAN13"),
                                                            QStringLiteral("--addon"), pages + QStringLiteral("-1.png")});
    EXPECT_TRUE(ean.contains(QStringLiteral("4006381333931 12"))) << ean.toStdString();
    const QString code = run(QStringLiteral(ZXDECODE_PATH), {QStringLiteral("--format"), QStringLiteral("Code128"),
                                                             pages + QStringLiteral("-2.png")});
    EXPECT_TRUE(code.contains(QStringLiteral("STAVELO"))) << code.toStdString();
}

// Barcodes with the default colours, device CMYK black on device CMYK white, keep them on every
// page: DeviceCMYK's k operator (ISO 32000-1, 8.6.8), no RGB colour operator.
TEST(PDFDocument, PagesKeepTheDefaultDeviceCmykColours)
{
    QList<std::shared_ptr<KWTGenericBarcode>> barcodes;
    for (const QString& content : {QStringLiteral("400638133393"), QStringLiteral("978316148410")}) {
        auto barcode = KWTDataEntry::create<EAN13>();
        // The colours come from the application's defaults, not from a newly created barcode.
        DefaultBarcode::setDefaultParameterToBarcode(*barcode);
        barcode->setContent(content);
        // Guards the premise of the test: were the default another colour, the operator search
        // below would say nothing about CMYK being kept.
        ASSERT_EQ(barcode->barColor(), QColor::fromCmykF(0, 0, 0, 1));
        barcodes.append(barcode);
    }
    // The progress descriptor is optional; null exports without reporting.
    const QByteArray pdf = MyDocument::pdfDocumentForBarcodes(barcodes, nullptr);
    EXPECT_TRUE(TestSupport::pdfCrossReferencesMatch(pdf));
    const QList<QByteArray> pages = TestSupport::pdfPageContents(pdf);
    ASSERT_EQ(pages.size(), 2);
    // The start or white space before the first number keeps a longer number from matching by its
    // tail, as "10 0 0 1 k" would otherwise. Lowercase k is the fill operator; the RGB pattern
    // below covers both fill (rg) and stroke (RG).
    const QRegularExpression bars(QStringLiteral(R"((?:^|\s)0 0 0 1 k\s)"));
    const QRegularExpression background(QStringLiteral(R"((?:^|\s)0 0 0 0 k\s)"));
    const QRegularExpression rgb(QStringLiteral(R"((?:^|\s)(?:rg|RG)\s)"));
    for (const QByteArray& page : pages) {
        const QString content = QString::fromLatin1(page);
        EXPECT_TRUE(content.contains(bars)) << page.toStdString();
        EXPECT_TRUE(content.contains(background));
        EXPECT_FALSE(content.contains(rgb));
    }
}

// A document with its window and the three barcodes, saved through the File menu's command.
class PDFDocumentCommandTest : public ::testing::Test
{
protected:
    // The barcodes are in the data root before the window controllers are made, so the window
    // opens on a filled document.
    void SetUp() override
    {
        DocumentModel::registerClass();
        barcodes = threeBarcodes();
        for (const auto& barcode : barcodes)
            document.documentModel()->realDataRoot()->addObject(barcode);
        document.makeWindowControllers();
        document.showWindows();
    }
    // Selects the three barcodes and triggers the export command as a menu would, with an action
    // known by its object name. Returns the save panel, a child of the document window, once it is
    // visible. The checks here do not stop the test, so the result can be null and callers have to
    // test it before use.
    QFileDialog* openPanel()
    {
        document.selectEntrys({barcodes.at(0), barcodes.at(1), barcodes.at(2)});
        QAction item;
        item.setObjectName(MyDocument::exportAsPDFDocumetAction);
        EXPECT_TRUE(document.validateMenuItem(&item));
        document.performAction(&item);
        QFileDialog* panel = document.window()->findChild<QFileDialog*>();
        EXPECT_TRUE(panel && QTest::qWaitFor([panel] { return panel->isVisible(); }, pdfDocumentWaitMilliseconds));
        EXPECT_TRUE(TRVSheetPresentation::presentationViewForWindow(document.window()));
        return panel;
    }
    // Waits for the progress sheet to appear before waiting for it to go. With the second wait
    // alone, a run that has not begun yet would pass for one that has ended.
    void waitForTheSheetToEnd()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return document.progressWindowController() != nullptr; }, pdfDocumentWaitMilliseconds));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !document.progressWindowController(); }, pdfDocumentWaitMilliseconds));
    }
    // The alert on the document window after the run; null when none comes.
    TRVAlert* shownAlert() { return shownAlertOnWindow(*document.window(), pdfDocumentWaitMilliseconds); }
    // Chooses the path in the panel and follows the run to its alert; null when none comes.
    TRVAlert* alertAfterChoosing(const QString& path)
    {
        QFileDialog* panel = openPanel();
        if (!panel)
            return nullptr;
        panel->selectFile(path);
        // QFileDialog makes done() protected, so the call goes through QDialog, where it is
        // public; being virtual, it still reaches the panel's own version. It goes past the checks
        // of QFileDialog::accept(), such as the question before an existing file is replaced.
        static_cast<QDialog*>(panel)->done(QDialog::Accepted);
        waitForTheSheetToEnd();
        return shownAlert();
    }

    MyDocument document;
    // The same objects the document holds, so a test can change a barcode here and the export will
    // use the changed one.
    QList<std::shared_ptr<KWTGenericBarcode>> barcodes;
};

TEST_F(PDFDocumentCommandTest, SavesTheSelectionAsOneDocumentUnderAProgressSheet)
{
    QTemporaryDir folder;
    QFileDialog* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    const QString path = folder.filePath(QStringLiteral("labels.pdf"));
    panel->selectFile(path);
    static_cast<QDialog*>(panel)->done(QDialog::Accepted);
    waitForTheSheetToEnd();
    EXPECT_EQ(field(run(QStringLiteral("pdfinfo"), {path}), QStringLiteral("Pages")), QStringLiteral("3"));
    // The window stays dimmed for as long as a presentation view exists, and that may outlast the
    // progress sheet, so its removal is waited for too.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !TRVSheetPresentation::presentationViewForWindow(document.window()); },
                                pdfDocumentWaitMilliseconds));
}

TEST_F(PDFDocumentCommandTest, CancelWritesNothingAndUndimsTheWindow)
{
    QTemporaryDir folder;
    QFileDialog* panel = openPanel();
    ASSERT_TRUE(panel);
    // Points the panel at the empty folder, so that a file written in spite of the cancel would
    // turn up there.
    panel->setDirectory(folder.path());
    panel->reject();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !TRVSheetPresentation::presentationViewForWindow(document.window()); },
                                pdfDocumentWaitMilliseconds));
    // An export started through the event queue would not show yet; delivering the queued events
    // first gives it the chance to.
    ASSERT_TRUE(TestSupport::deliverQueuedEvents());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_FALSE(document.progressWindowController());
}

TEST_F(PDFDocumentCommandTest, AnUnwritablePathLeavesNoFileAndSaysSo)
{
    QTemporaryDir folder;
    // The folder "gone" is never created, so the file cannot be opened. The alert gives only the
    // last part of the path, and the empty folder at the end shows that "gone" was not made on the
    // way.
    const QString chosen = folder.filePath(QStringLiteral("gone/labels.pdf"));
    TRVAlert* alert = alertAfterChoosing(chosen);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->informativeText(), QStringLiteral("labels.pdf: No such file or directory"));
    alert->buttons().first()->click();
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// A file the user protected is not replaced although the panel let the user choose it (the owner's
// write bit stands in for the permission, which root would not be refused); the alert names it.
TEST_F(PDFDocumentCommandTest, AReadOnlyFileChosenInThePanelIsNotReplaced)
{
    // Has to live until the run is over, since the check of the owner's write bit applies while
    // this object exists.
    const FileAccess::ScopedOwnerWriteBitCheck ownerWriteBit;
    QTemporaryDir folder;
    const QString chosen = folder.filePath(QStringLiteral("labels.pdf"));
    QFile existing(chosen);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    ASSERT_EQ(::chmod(QFile::encodeName(chosen).constData(), 0444), 0);
    TRVAlert* alert = alertAfterChoosing(chosen);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->informativeText(), QStringLiteral("labels.pdf: Permission denied"));
    alert->buttons().first()->click();
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "kept");
    // Hidden entries are counted as well, so a temporary file left beside the protected one would
    // be noticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(PDFDocumentCommandTest, ADocumentNamedAtTheLengthLimitIsExportedOverAgain)
{
    QTemporaryDir folder;
    const long nameMax = ::pathconf(QFile::encodeName(folder.path()).constData(), _PC_NAME_MAX);
    // The extension's four characters count towards the limit: where it is 255, 251 letters and
    // ".pdf" fill it exactly. A temporary name formed by adding to this one would be too long for
    // the file system.
    const QString path = folder.filePath(QString(nameMax - 4, u'n') + QStringLiteral(".pdf"));
    // The first round creates the file and the second has to replace it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QFileDialog* panel = openPanel();
        ASSERT_TRUE(panel);
        panel->selectFile(path);
        static_cast<QDialog*>(panel)->done(QDialog::Accepted);
        waitForTheSheetToEnd();
        // No alert is expected, so the test looks without waiting. One that did come is recorded
        // and dismissed, so that it does not stand in the way of the next round's panel.
        if (TRVAlert* alert = document.window()->findChild<TRVAlert*>(); alert && alert->isVisible()) {
            ADD_FAILURE() << alert->informativeText().toStdString();
            alert->buttons().first()->click();
        }
        EXPECT_EQ(field(run(QStringLiteral("pdfinfo"), {path}), QStringLiteral("Pages")), QStringLiteral("3"));
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return !TRVSheetPresentation::presentationViewForWindow(document.window()); },
                            pdfDocumentWaitMilliseconds));
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

// A page wider than the largest PDF page: no document at all, and the alert, no wider than its
// screen, names the file, the barcode and its page size beside the largest page.
TEST_F(PDFDocumentCommandTest, ABarcodeTooLargeForAPageGivesTheAlertAndNoDocument)
{
    // Only the middle barcode is enlarged, so one bad page among good ones must stop the whole
    // document. The size is read after the change, and the assertion makes sure it really exceeds
    // the limit.
    barcodes.at(1)->setBarWidth(200);
    const QSizeF page = BarcodeRenderer::frameForBarcode(barcodes.at(1).get()).size();
    ASSERT_GT(page.width(), PdfDevice::maximumPagePoints);
    EXPECT_TRUE(MyDocument::pdfDocumentForBarcodes(barcodes, nullptr).isEmpty());
    QLocale grouped;
    // Default options bring back the group separators that a locale may be set to omit, so the
    // sizes are grouped like the limit in the text.
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    // Sizes are rounded up: a side of 14,400.2 points reads 14,401, not 14,400, which would look
    // as if it fitted.
    const QString reason =
        QStringLiteral("the page would be %1 \u00d7 %2 pt; a PDF page side holds at most 14,400 pt")
            .arg(grouped.toString(qint64(std::ceil(page.width()))), grouped.toString(qint64(std::ceil(page.height()))));

    QTemporaryDir folder;
    TRVAlert* alert = alertAfterChoosing(folder.filePath(QStringLiteral("labels.pdf")));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("labels.pdf (barcode \u201c%1\u201d): %2").arg(barcodes.at(1)->name(), reason));
    EXPECT_LE(alert->frameGeometry().width(), alert->screen()->availableGeometry().width());
    alert->buttons().first()->click();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !TRVSheetPresentation::presentationViewForWindow(document.window()); },
                                pdfDocumentWaitMilliseconds));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

namespace {

// At namespace scope because the hook that raises it captures nothing; atomic so that the hook may
// run on another thread than the test.
std::atomic<int> pdfDocumentStreamsFailed = 0;

} // namespace

// A document whose finishing fails (one of its streams, as when memory runs out) is not written and
// the alert says so; the application goes on, and the next run writes the document.
TEST_F(PDFDocumentCommandTest, ADocumentThatCannotBeFinishedIsNotWrittenAndSaysSo)
{
    // The default colours are device CMYK, which each page's content is finished to set.
    for (const auto& barcode : barcodes)
        DefaultBarcode::setDefaultParameterToBarcode(*barcode);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("labels.pdf"));
    pdfDocumentStreamsFailed = 0;
    // Throws on the first stream finished. The count of exactly 1 checked below shows that the
    // export gives up there and does not go on to the other pages.
    DeviceCmykColours::setStreamFinishingHook([](std::size_t) {
        ++pdfDocumentStreamsFailed;
        throw std::bad_alloc();
    });
    TRVAlert* alert = alertAfterChoosing(path);
    // Removed before the first assertion that can leave the test, since a hook left behind would
    // make later exports fail too.
    DeviceCmykColours::setStreamFinishingHook(nullptr);
    EXPECT_EQ(pdfDocumentStreamsFailed, 1);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->informativeText(), QStringLiteral("labels.pdf: the file could not be made"));
    alert->buttons().first()->click();
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    // The second run needs the window free again, so the first presentation has to be gone before
    // another panel opens.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !TRVSheetPresentation::presentationViewForWindow(document.window()); },
                                pdfDocumentWaitMilliseconds));
    QFileDialog* panel = openPanel();
    ASSERT_TRUE(panel);
    panel->selectFile(path);
    static_cast<QDialog*>(panel)->done(QDialog::Accepted);
    waitForTheSheetToEnd();
    EXPECT_EQ(field(run(QStringLiteral("pdfinfo"), {path}), QStringLiteral("Pages")), QStringLiteral("3"));
}
