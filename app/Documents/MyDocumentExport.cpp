/*
 * Writes barcodes to a folder, one file each, or together as the pages of one PDF, and tells the
 * user what was not written. A file panel collects the target, a short delayed call follows it,
 * and runExportSheet then queues the work and shows a progress sheet. The queued work gets copies
 * of the list, the paths and the settings and calls static functions, so it needs no access to the
 * document. Failures gather in one list that the work fills and the closing alert reads. In the
 * folder export, rendering is spread over threads, while naming and placing follow the order of
 * the barcodes.
 */
#include "Documents/MyDocument.h"

#include "Alerts/TRVAlert.h"
#include "Barcodes/Canvas/BarcodeExport.h"
#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "Barcodes/DocumentStrings.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "BitmapWriters/GifWriter.h"
#include "Bundle/StringFormat.h"
#include "Dispatch/OperationQueue.h"
#include "Export/ExportViewController.h"
#include "FileAccess/FileAccess.h"
#include "PdfDevice/PdfDevice.h"
#include "ProgressSheet/TRVProgressWindowController.h"
#include "SheetPresentation/TRVSheetPresentation.h"
#include "TRVNSObject_Extension.h"
#include "TRVNSString_Extension.h"
#include "Views/STVBarcodeView.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLocale>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <memory>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

// Caps the text that @CONTENT@ adds to a file name; the barcode itself keeps its whole content.
constexpr qsizetype maxContentCharacters = 32;
// The files the alert after an export names with their reasons; it counts the others.
constexpr qsizetype namedExportFailures = 5;
// The longest name the alert shows whole; longer names lose their middle.
constexpr qsizetype maxExportFailureNameCharacters = 60;

// Takes the string by value, so the caller's text stays as it is. Ignoring case lets @name@ in a
// pattern work like @NAME@.
QString replacingCaseInsensitive(QString string, const QString& target, const QString& replacement)
{
    return string.replace(target, replacement, Qt::CaseInsensitive);
}

// The names in the folder now; a folder that cannot be listed counts as empty.
QStringList folderNames(const QString& folderPath)
{
    return QDir(folderPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Writes a whole file; a file left half written is removed. It is not flushed to disk: it moves
// to a name that held nothing, so a crash can lose only the new file, never an older one, and a
// flush per file would make every file of a batch wait for the disk.
bool writeStagedFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Without a buffer, a failed or short write shows in the count returned here instead of at a
    // later flush.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size()) {
        file.close();
        // Some file systems report a failed write only when the file is closed, so the error is
        // read after closing.
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    file.close();
    QFile::remove(path);
    return false;
}

// A size as the reasons give it: whole, rounded up, with the locale's group separators ("30,920").
QString exportFailureFigure(double value)
{
    // The default options include group separators, which the C locale, for one, would leave out.
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    // Rounding up keeps a size just over a limit from looking as if it fits: 100.2 against a limit
    // of 100 reads as 101.
    const double whole = std::ceil(value);
    // Converting a double beyond the range of qint64 is undefined, so huge values stay doubles
    // with three significant digits. Infinity and NaN fail the comparison too and take the same
    // path.
    return whole < 1e15 ? locale.toString(qint64(whole)) : locale.toString(value, 'g', 3);
}

// The barcode as the alert names it: its name, or its type when it has none.
QString exportFailureBarcodeName(const KWTGenericBarcode& barcode)
{
    return barcode.name().isEmpty() ? barcode.barcodeName() : barcode.name();
}

// A name short enough to read in an alert: a long one keeps its start and its end (the extension).
QString exportFailureShownName(const QString& name)
{
    if (name.size() <= maxExportFailureNameCharacters)
        return name;
    // With a limit of 60 the end gets 20 characters, the start 39 and the ellipsis one, so a
    // shortened name is exactly 60 long.
    const qsizetype endCharacters = maxExportFailureNameCharacters / 3;
    return name.left(maxExportFailureNameCharacters - endCharacters - 1) + QChar(0x2026) + name.right(endCharacters);
}

// The alert's text: the first files not written, each with its barcode and why, then how many more.
QString exportFailuresText(const MyDocument::ExportFailureList& failures)
{
    QStringList lines;
    // A failure without a file name shows its reason alone. One without a barcode name concerns a
    // whole document, so its text names just the file.
    for (qsizetype index = 0; index < std::min(failures.size(), namedExportFailures); ++index) {
        const MyDocument::ExportFailure& failure = failures.at(index);
        const QString fileName = exportFailureShownName(failure.fileName);
        if (failure.fileName.isEmpty())
            lines.append(failure.reason);
        else if (failure.barcodeName.isEmpty())
            lines.append(stringWithFormat(documentString("BarcodeExportFileNotWritten"), {fileName, failure.reason}));
        else
            lines.append(stringWithFormat(documentString("BarcodeExportBarcodeFileNotWritten"),
                                          {fileName, exportFailureShownName(failure.barcodeName), failure.reason}));
    }
    // Eight failures give five paragraphs and a line for the other 3, six give the singular line,
    // and five or fewer leave this at zero or below, which adds nothing.
    const qsizetype others = failures.size() - namedExportFailures;
    if (others == 1)
        lines.append(documentString("BarcodeExportOneMoreFileNotWritten"));
    else if (others > 1)
        lines.append(stringWithFormat(documentString("BarcodeExportMoreFilesNotWritten"), {others}));
    // A blank line between the files, so that each stands apart where its text wraps.
    return lines.join(QStringLiteral("\n\n"));
}

// Why the writers give no data for the barcode in the type at the resolution.
QString exportRefusalReason(const KWTGenericBarcode& barcode, int type, uint resolution)
{
    // The writers signal a refusal only by empty data, so the reason is worked out afterwards from
    // the barcode's frame. The first limit found broken is the one reported; when none is, the
    // general message is used.
    const QSizeF frame = BarcodeRenderer::frameForBarcode(&barcode).size();
    // Page formats are judged by their size in points and leave before the resolution is looked
    // at, which is why callers may pass 0 for them.
    if (type == BarcodeExport::PDF || type == BarcodeExport::EPS) {
        if (PdfDevice::isUsablePageSize(frame))
            return documentString("BarcodeExportFileNotMade");
        return stringWithFormat(documentString(type == BarcodeExport::PDF ? "BarcodeExportPDFPageTooLarge"
                                                                          : "BarcodeExportEPSPageTooLarge"),
                                {exportFailureFigure(frame.width()), exportFailureFigure(frame.height()),
                                 exportFailureFigure(PdfDevice::maximumPagePoints)});
    }
    // Pixel sizes mean something only for a known type and a resolution above zero, so this test
    // comes before they are computed.
    if (!BarcodeExport::typeForTag(type) || resolution == 0)
        return documentString("BarcodeExportFileNotMade");
    const QSizeF pixels = BarcodeRenderer::bitmapPixelSize(frame, double(resolution));
    // The comparison is negated so that a NaN product counts as too large as well.
    if (!(pixels.width() * pixels.height() <= double(BarcodeRenderer::maximumBitmapPixels)))
        return stringWithFormat(documentString("BarcodeExportImageTooLarge"),
                                {exportFailureFigure(pixels.width()), exportFailureFigure(pixels.height()),
                                 exportFailureFigure(double(BarcodeRenderer::maximumBitmapPixels))});
    // GIF has a limit for each side besides the one for total pixels. An image that breaks both is
    // reported for its total, because that test comes first.
    if (type == BarcodeExport::GIF && std::max(pixels.width(), pixels.height()) > GifWriter::maximumSide)
        return stringWithFormat(documentString("BarcodeExportGIFImageTooLarge"),
                                {exportFailureFigure(pixels.width()), exportFailureFigure(pixels.height()),
                                 exportFailureFigure(GifWriter::maximumSide)});
    return documentString("BarcodeExportFileNotMade");
}

} // namespace

// Shared by the folder export and pdfDocumentFailure, so both describe a refused barcode in the
// same words.
MyDocument::ExportFailure MyDocument::exportRefusal(const KWTGenericBarcode& barcode, const QString& fileName, int type,
                                                    uint resolution)
{
    return {fileName, exportFailureBarcodeName(barcode), exportRefusalReason(barcode, type, resolution)};
}

// Convenience for callers that hold the document; the static overload takes the display name
// instead, so queued work can use it without one.
QString MyDocument::execFilenamePatterWithFilenameForBarcode(const QString& pattern, const QString& fileName,
                                                             const KWTGenericBarcode& barcode) const
{
    return execFilenamePatterWithFilenameForBarcode(pattern, fileName, barcode, displayName());
}

// Joins the stem of fileName and the pattern, fills in the placeholders, makes the result fit for
// a single path component and puts the extension back. For example, "label.png" with the pattern
// "-@NAME@" and a barcode named "A/1" gives "label-A_1.png".
QString MyDocument::execFilenamePatterWithFilenameForBarcode(const QString& pattern, const QString& fileName,
                                                             const KWTGenericBarcode& barcode,
                                                             const QString& documentDisplayName)
{
    const QString content = barcode.content();
    const QString shortContent = TRVNSStringExtension::displayStringForRangeWithMaxCharacters(
        content, TRVRange{0, content.size()}, maxContentCharacters);

    QString stem = fileName;
    QString extension;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot counts only with text on both sides within the last path component: "label.pdf" splits
    // into "label" and "pdf", while ".pdf", "dir/.pdf" and "label." keep their dot in the stem.
    if (dot > 0 && dot > fileName.lastIndexOf(u'/') + 1 && dot + 1 < fileName.size()) {
        extension = fileName.mid(dot + 1);
        stem = fileName.left(dot);
    }

    QString result = stem + pattern;
    // The replacements run one after another on the same string, so their order matters: a barcode
    // name that contains @TYPE@ has it expanded by the later step.
    result = replacingCaseInsensitive(result, QStringLiteral("@NAME@"), barcode.name());
    result = replacingCaseInsensitive(result, QStringLiteral("@CONTENT@"), shortContent);
    result = replacingCaseInsensitive(result, QStringLiteral("@DOCNAME@"), documentDisplayName);
    // Takes the document extension out wherever it stands, so it must follow @DOCNAME@, whose text
    // may bring it in. The type name is inserted later and is not affected.
    result = replacingCaseInsensitive(result, u'.' + fileExtension, QString());
    result = replacingCaseInsensitive(result, QStringLiteral("@TYPE@"), barcode.barcodeName());
    // Path separators would put the file elsewhere; a NUL would end the path early.
    for (const QChar character : {QChar(u'/'), QChar(u':'), QChar(u'\\'), QChar(u'\0')})
        result.replace(character, u'_');
    // Added last, so neither the placeholders nor the character replacements change it.
    if (!extension.isEmpty())
        result += u'.' + extension;
    return result;
}

// Returns one URL per barcode in the order of the list, also for files that were not written; only
// notWritten tells these apart. The call blocks until every barcode has been handled. progress,
// notWritten and willPlaceFile may each be null, and a threadCount of zero or less means one
// thread per core.
QList<QUrl> MyDocument::writeBarcodesToFolder(const BarcodeList& barcodes, const QUrl& folderURL,
                                              const ExportSettings& settings, const QString& documentDisplayName,
                                              TRVProgressDescriptor* progress, ExportFailureList* notWritten,
                                              int threadCount,
                                              const std::function<void(const QString& path)>& willPlaceFile)
{
    QList<QUrl> urls;
    urls.reserve(barcodes.size());
    const QDir folder(folderURL.toLocalFile());
    // What runs killed before they ended left in the folder goes first.
    FileAccess::removeStaleStagingFolders(folder.path());
    // Files are rendered and written on every core, at most two per core in flight; naming stays
    // in order on this thread, because each name depends on the files written before it. The
    // folder is read once and each file written is added, so a name is unique against the folder
    // as it is then (unless another program writes into it meanwhile).
    TRVNSStringExtension::UniqueFilenames names(folderNames(folder.path()));
    // Each worker writes its file under a private hidden folder inside the target; this thread
    // then moves it to its name. Where that folder cannot be made, or a move fails, the file is
    // written here in one step instead. Neither replaces a file: one that another program made at
    // the name since the folder was read stays, and the file takes the next free name.
    const FileAccess::StagingFolder staging(folder.path());
    // What a worker hands over. Empty bytes mean the barcode was refused; bytes with an empty
    // stagedPath mean that nothing was staged and the file has to be written directly.
    struct Rendered
    {
        QByteArray bytes;
        QString stagedPath;
    };
    const int threads = threadCount > 0 ? threadCount : std::max(1, QThread::idealThreadCount());
    // Bounds the memory held by finished files that wait for their turn: with 8 threads at most 16
    // barcodes are being rendered or waiting.
    const qsizetype inFlight = qsizetype(threads) * 2;
    OperationQueue renderQueue(threads);
    // One slot per barcode, filled when its rendering starts. The loop below waits on every slot,
    // so no task still uses the references it captured when this function returns normally.
    std::vector<std::future<Rendered>> rendered(size_t(barcodes.size()));
    auto startRendering = [&](qsizetype index) {
        // A packaged_task can be moved but not copied; holding it through a shared pointer makes
        // the queued lambda copyable.
        auto task = std::make_shared<std::packaged_task<Rendered()>>([&barcodes, &settings, &staging, index] {
            Rendered result{BarcodeExport::dataForBarcode(barcodes.at(index).get(), settings.type, settings.resolution,
                                                          settings.colorSpaceName),
                            QString()};
            if (!result.bytes.isEmpty() && staging.isValid()) {
                // The index serves as the staged name because the final one is not chosen yet, and
                // it keeps the workers from writing to the same path.
                const QString path = staging.filePath(QString::number(index));
                // When staging fails the path stays empty and the bytes are kept, so the file can
                // still be written from memory.
                if (writeStagedFile(path, result.bytes))
                    result.stagedPath = path;
            }
            return result;
        });
        rendered[size_t(index)] = task->get_future();
        renderQueue.addOperation([task] { (*task)(); });
    };
    // Starts the first window; after that the loop starts one barcode for each it takes. With 4
    // threads and 20 barcodes, 0 to 7 start here, taking 0 starts 8, and taking 11 starts 19, the
    // last.
    for (qsizetype index = 0; index < std::min(inFlight, barcodes.size()); ++index)
        startRendering(index);

    for (qsizetype index = 0; index < barcodes.size(); ++index) {
        // Waits for this very barcode even if later ones are done, which keeps names and URLs in
        // list order.
        const Rendered file = rendered[size_t(index)].get();
        rendered[size_t(index)] = {};
        if (index + inFlight < barcodes.size())
            startRendering(index + inFlight);
        // Refused barcodes count as well, so the value reaches the number of barcodes in any case.
        if (progress)
            progress->setCurrentValue(double(index + 1));
        const KWTGenericBarcode& barcode = *barcodes.at(index);
        // No file name is passed, so the extension has to come with the pattern.
        const QString expandedName =
            execFilenamePatterWithFilenameForBarcode(settings.pattern, QString(), barcode, documentDisplayName);
        QString name = names.uniqueFilename(expandedName);
        // Data the writers refuse (a page or a bitmap too large, a type they do not know) gives no file.
        if (file.bytes.isEmpty()) {
            // The name is reported but not added to the names in use, so a later barcode may still
            // get it. willPlaceFile is not called for a refused barcode.
            urls.append(QUrl::fromLocalFile(folder.filePath(name)));
            if (notWritten)
                notWritten->append(exportRefusal(barcode, name, settings.type, settings.resolution));
            continue;
        }
        // Called once per file, before the first attempt, so the path can differ from the final
        // one if that name turns out to be taken.
        if (willPlaceFile)
            willPlaceFile(folder.filePath(name));
        FileAccess::NewFile placed = FileAccess::NewFile::Failed;
        QString errorMessage;
        // Repeats only while the name is taken; success and any other failure both end it.
        for (;;) {
            placed = FileAccess::placeNewFile(folder.filePath(name), file.stagedPath, file.bytes, &errorMessage);
            if (placed != FileAccess::NewFile::NameTaken)
                break;
            // The name found in the folder must be recorded first, or uniqueFilename would offer
            // it again and the loop would not move on.
            names.insert(name);
            name = names.uniqueFilename(expandedName);
        }
        // Appended only now because the loop may have changed the name.
        urls.append(QUrl::fromLocalFile(folder.filePath(name)));
        // Only a name that now holds a file is marked as used; after a failure it stays free for
        // the next barcode.
        if (placed == FileAccess::NewFile::Placed)
            names.insert(name);
        else if (notWritten)
            notWritten->append({name, exportFailureBarcodeName(barcode), errorMessage});
    }
    return urls;
}

// Null when no progress window is set, which writeBarcodesToFolder accepts. The raw pointer does
// not keep the descriptor alive, so it must not be stored beyond the export.
TRVProgressDescriptor* MyDocument::currentExportProgress() const
{
    return m_progressWindowController ? m_progressWindowController->currentProgressDescriptor().get() : nullptr;
}

// Runs the whole export before it returns, unlike beginExport, which queues it. Compare the URLs
// with notWritten before relying on a file, since failed ones are listed too.
QList<QUrl> MyDocument::exportBarcodesAsPDF(const BarcodeList& barcodes, const QUrl& folderURL, const QString& pattern,
                                            ExportFailureList* notWritten) const
{
    return writeBarcodesToFolder(barcodes, folderURL, {BarcodeExport::PDF, 0, QString(), pattern}, displayName(),
                                 currentExportProgress(), notWritten);
}

QList<QUrl> MyDocument::exportBarcodesAsEPS(const BarcodeList& barcodes, const QUrl& folderURL, const QString& pattern,
                                            ExportFailureList* notWritten) const
{
    return writeBarcodesToFolder(barcodes, folderURL, {BarcodeExport::EPS, 0, QString(), pattern}, displayName(),
                                 currentExportProgress(), notWritten);
}

// The type and the resolution are not checked here: a barcode the writers refuse for them ends up
// in notWritten, with its reason from exportRefusalReason.
QList<QUrl> MyDocument::exportBarcodesAsImage(const BarcodeList& barcodes, const QUrl& folderURL,
                                              const QString& pattern, int imageType, uint resolution,
                                              const QString& colorSpaceName, ExportFailureList* notWritten) const
{
    return writeBarcodesToFolder(barcodes, folderURL, {imageType, resolution, colorSpaceName, pattern}, displayName(),
                                 currentExportProgress(), notWritten);
}

// Only opens the panel and returns; the export itself starts from the handler of its finished
// signal.
void MyDocument::exportSelection()
{
    if (!commitEditing())
        return;
    // The selection is taken now and captured by the handler, so a change made to it later does
    // not alter what is exported.
    const BarcodeList barcodes = effectiveSelectedBarcodes();
    QWidget* documentWindow = window();
    if (barcodes.empty() || !documentWindow)
        return;

    auto* panel = new QFileDialog(documentWindow);
    // The options view is added to the panel's own layout, which a native dialog does not offer.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly, true);
    panel->setWindowTitle(documentString("SelectExportFolder"));
    panel->setLabelText(QFileDialog::Accept, documentString("ExportButtonTitle"));
    // The handler's copy of this pointer keeps the controller, and with it the view's state, alive
    // after this method returns.
    auto controller = std::make_shared<ExportViewController>();
    controller->setOpenPanel(panel);
    // The accessory sits below the panel's own controls, always disclosed.
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
        grid->addWidget(controller->view(), grid->rowCount(), 0, 1, grid->columnCount());
    else if (panel->layout())
        panel->layout()->addWidget(controller->view());
    panel->setWindowModality(Qt::WindowModal);

    // Has to be matched by cleanUpSheetPresentationForWindow: the handler calls it when the panel
    // is cancelled, and runExportSheet does after an export.
    TRVSheetPresentation::sharedSheetPresentation().prepareSheetPresentationForWindow(documentWindow);
    // Becomes null if the window is destroyed while the panel is open.
    QPointer<QWidget> guardedWindow = documentWindow;
    // With the document as context, the connection ends when the document is destroyed, so the
    // captured this is not used after that.
    connect(panel, &QDialog::finished, this, [this, panel, controller, barcodes, guardedWindow](int result) {
        // Commit a pattern still being edited.
        if (QWidget* focus = panel->focusWidget())
            focus->clearFocus();
        // An empty selection gives an empty string, which is treated like a cancel below.
        const QString folder = panel->selectedFiles().value(0);
        // Deletion waits for the event loop, so the panel and its controller can still be used in
        // the rest of this handler.
        panel->deleteLater();
        if (result != QDialog::Accepted || folder.isEmpty()) {
            TRVSheetPresentation::sharedSheetPresentation().cleanUpSheetPresentationForWindow(guardedWindow);
            return;
        }
        controller->openPanelDidClose();
        // Copied out as plain values because the panel and controller may be gone when the delayed
        // block runs. The extension becomes part of the pattern: "@NAME@" with "gif" gives
        // "@NAME@.gif".
        const ExportSettings settings{controller->exportFileType(), controller->exportResolution(),
                                      controller->exportColorSpaceName(),
                                      controller->filenameWithExtensions() + u'.' + controller->exportFileExtension()};
        const QUrl folderURL = QUrl::fromLocalFile(folder);
        // The progress sheet begins once the panel has gone.
        TRVNSObjectExtension::performBlockAfterDelay(
            this,
            [barcodes, folderURL, settings](MyDocument* document) {
                document->beginExport(barcodes, folderURL, settings);
            },
            0.1);
    });
    panel->open();
}

// The display name is read here, before the work is queued, so the work does not have to ask the
// document for it.
void MyDocument::beginExport(const BarcodeList& barcodes, const QUrl& folderURL, const ExportSettings& settings)
{
    runExportSheet(documentString("BarcodeExportTitle"), barcodes.size(),
                   [barcodes, folderURL, settings, documentName = displayName()](TRVProgressDescriptor& progress,
                                                                                 ExportFailureList& notWritten) {
                       progress.setProgressDescription(documentString("BarcodeExportWriteFiles"));
                       // The returned URLs are dropped, since the sheet reports only what failed.
                       writeBarcodesToFolder(barcodes, folderURL, settings, documentName, &progress, &notWritten);
                   });
}

// Queues work on the progress window's operation queue and shows the sheet until it is done. work
// must not touch widgets or the document. didEnd may be empty; it runs even if the document is
// gone, so it has to guard whatever it captures.
void MyDocument::runExportSheet(
    const QString& title, qsizetype count,
    std::function<void(TRVProgressDescriptor& progress, ExportFailureList& notWritten)> work,
    std::function<void()> didEnd)
{
    QPointer<QWidget> documentWindow = window();
    auto progress = TRVProgressWindowController::create();
    // Kept in the member so that currentExportProgress finds it; the completion handler resets it.
    m_progressWindowController = progress;
    // The range is 1 to count, matching the index + 1 that the writers report, and the sheet
    // offers no cancel.
    auto descriptor =
        progress->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(title, 1, double(count), 1, false);
    descriptor->setInfoText(title);
    // Shared by the work and the completion handler, so it outlives this call. It has no lock: the
    // work must be finished with it before the handler reads it.
    auto notWritten = std::make_shared<ExportFailureList>();
    progress->operationQueue().addOperation(
        [work = std::move(work), descriptor, notWritten] { work(*descriptor, *notWritten); });
    // The document may be closed while the sheet is up; the handler then skips the member but
    // still cleans up for the window.
    QPointer<MyDocument> document = this;
    progress->beginProgressSheetForWindowCompletionHandler(
        documentWindow, [document, documentWindow, notWritten, didEnd = std::move(didEnd)](bool) {
            // Runs before the cleanup and the alert, so it does not wait for the user to dismiss a
            // failure message.
            if (didEnd)
                didEnd();
            TRVSheetPresentation::sharedSheetPresentation().cleanUpSheetPresentationForWindow(documentWindow);
            if (document)
                document->m_progressWindowController.reset();
            // The alert needs a window to attach to; without one the failures are dropped
            // silently.
            if (notWritten->isEmpty() || !documentWindow)
                return;
            auto* alert = new TRVAlert(documentWindow);
            alert->setMessageText(documentString("BarcodeExportFilesNotWritten"));
            alert->setInformativeText(exportFailuresText(*notWritten));
            alert->addButtonWithTitle(documentString("BarcodeExportOK"));
            // The alert is captured by its own handler, which releases it once it has been
            // answered.
            alert->beginSheetModalForWindow(documentWindow, [alert](int) { alert->deleteLater(); });
        });
}

// Explains an empty result of pdfDocumentForBarcodes by repeating its page size check: the first
// barcode too large for a page is named.
MyDocument::ExportFailure MyDocument::pdfDocumentFailure(const BarcodeList& barcodes, const QString& fileName)
{
    for (const auto& barcode : barcodes) {
        if (!PdfDevice::isUsablePageSize(BarcodeRenderer::frameForBarcode(barcode.get()).size()))
            return exportRefusal(*barcode, fileName, BarcodeExport::PDF, 0);
    }
    // All pages fit, so no single barcode is to blame; the empty barcode name selects the alert
    // text without one.
    return {fileName, QString(), documentString("BarcodeExportFileNotMade")};
}

// The full name is the part before the first comma: "Full Name,Room 5" gives "Full Name", while
// ",Room 5" or an empty field falls back to the login name.
QString MyDocument::fullUserNameFromGecos(const QString& gecos, const QString& loginName)
{
    const QString fullName = gecos.section(u',', 0, 0).trimmed();
    return fullName.isEmpty() ? loginName : fullName;
}

QString MyDocument::fullUserName()
{
    // sysconf returns -1 when the system states no size, hence the fallback.
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(suggested > 0 ? suggested : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is not an error for getpwuid_r: it returns 0 and leaves found null,
    // so both have to be tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return qEnvironmentVariable("USER");
    // The fields of found point into the local buffer, so they are converted to QString before it
    // goes away.
    return fullUserNameFromGecos(QString::fromLocal8Bit(found->pw_gecos ? found->pw_gecos : ""),
                                 QString::fromLocal8Bit(found->pw_name));
}

// Builds the document in memory, one page per barcode. Empty data is the only sign of failure, be
// it an empty list, a page too large, a page that could not be started or painted, or a failed
// finish; a partial document is not returned.
QByteArray MyDocument::pdfDocumentForBarcodes(const BarcodeList& barcodes, TRVProgressDescriptor* progress)
{
    if (barcodes.isEmpty())
        return {};
    // Every page is checked before the first is drawn: a page too large gives no document at all.
    QList<QSizeF> pageSizes;
    for (const auto& barcode : barcodes) {
        // The sizes are kept so that the drawing loop gives each page exactly the size that was
        // checked.
        pageSizes.append(BarcodeRenderer::frameForBarcode(barcode.get()).size());
        if (!PdfDevice::isUsablePageSize(pageSizes.last()))
            return {};
    }
    BarcodeRenderer::Options options;
    options.drawForExport = true;
    options.drawEPSBasedExport = true;
    // The device starts with its first page, so newPage is called only from the second barcode on:
    // three barcodes make two calls.
    PdfDevice device(pageSizes.first(), PdfDevice::Format::Pdf);
    device.setCreator(pdfCreator);
    device.setAuthor(fullUserName());
    for (qsizetype index = 0; index < barcodes.size(); ++index) {
        if (progress)
            progress->setCurrentValue(double(index + 1));
        if (index > 0 && !device.newPage(pageSizes.at(index)))
            return {};
        // Each page gets a fresh painter, so no transform or pen carries over from the one before.
        QPainter painter;
        if (!painter.begin(&device))
            return {};
        BarcodeRenderer::draw(painter, barcodes.at(index).get(), options);
        // Painting has to end before the next newPage or finish acts on the device.
        painter.end();
    }
    // The data is complete only once finish has succeeded.
    return device.finish() ? device.data() : QByteArray();
}

// Copies the barcode shown in the preview, not the whole selection, and does nothing when the
// preview shows none.
void MyDocument::exportToPasteboard()
{
    if (!commitEditing())
        return;
    STVBarcodeView* preview = previewView();
    if (preview && preview->barcode())
        preview->copy();
}

// Takes the same steps as exportSelection, but asks for one file instead of a folder and needs no
// options view.
void MyDocument::exportAsPDFDocumet()
{
    if (!commitEditing())
        return;
    const BarcodeList barcodes = effectiveSelectedBarcodes();
    QWidget* documentWindow = window();
    if (barcodes.empty() || !documentWindow)
        return;

    auto* panel = new QFileDialog(documentWindow);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    // In this mode the dialog asks before it accepts the name of an existing file.
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilter(QStringLiteral("PDF (*.pdf)"));
    // Added when the user types no extension: "labels" becomes "labels.pdf".
    panel->setDefaultSuffix(QStringLiteral("pdf"));
    panel->setLabelText(QFileDialog::Accept, documentString("ExportButtonTitle"));
    panel->setWindowModality(Qt::WindowModal);

    TRVSheetPresentation::sharedSheetPresentation().prepareSheetPresentationForWindow(documentWindow);
    QPointer<QWidget> guardedWindow = documentWindow;
    // The barcodes and the path are passed on by value, because the panel may already be deleted
    // when the delayed block runs.
    connect(panel, &QDialog::finished, this, [this, panel, barcodes, guardedWindow](int result) {
        if (QWidget* focus = panel->focusWidget())
            focus->clearFocus();
        const QString filePath = panel->selectedFiles().value(0);
        panel->deleteLater();
        if (result != QDialog::Accepted || filePath.isEmpty()) {
            TRVSheetPresentation::sharedSheetPresentation().cleanUpSheetPresentationForWindow(guardedWindow);
            return;
        }
        TRVNSObjectExtension::performBlockAfterDelay(
            this, [barcodes, filePath](MyDocument* document) { document->beginPDFDocumentExport(barcodes, filePath); },
            0.1);
    });
    panel->open();
}

// Draws the whole document before the target file is touched, so a failure while drawing leaves an
// existing file there as it was.
void MyDocument::beginPDFDocumentExport(const BarcodeList& barcodes, const QString& filePath)
{
    runExportSheet(documentString("PDFDocExportSheetTitle"), barcodes.size(),
                   [barcodes, filePath](TRVProgressDescriptor& progress, ExportFailureList& notWritten) {
                       progress.setProgressDescription(documentString("PDFDocExportSheetCreatePDF"));
                       // Progress advances with the pages drawn; writing is a single step that
                       // changes only the description.
                       const QByteArray data = pdfDocumentForBarcodes(barcodes, &progress);
                       progress.setProgressDescription(documentString("PDFDocExportSheetWritePDF"));
                       QString errorMessage;
                       // A page too large for PDF gives no document: nothing is written and the user is told.
                       if (data.isEmpty())
                           notWritten.append(pdfDocumentFailure(barcodes, QFileInfo(filePath).fileName()));
                       else if (!FileAccess::writeFile(filePath, data, &errorMessage))
                           notWritten.append({QFileInfo(filePath).fileName(), QString(), errorMessage});
                   });
}
