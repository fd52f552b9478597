/*
 * Turns the selected barcodes into files in a private folder and hands them to the mail program as
 * attachments. sendAsEmail fills a sheet from the stored defaults and opens it;
 * abortSendAsEmailSheet closes it and, when accepted, stores the choices and starts the export.
 * The files are made by writeMailAttachments inside the work given to runExportSheet, and the
 * closure after it passes the written paths to the function held by composeMail. Both closures
 * share one path list, which the first fills and the second reads.
 */
#include "Documents/MyDocument.h"

#include "Alerts/TRVAlert.h"
#include "Application/PreferencePanels/Preferences.h"
#include "Barcodes/Canvas/BarcodeExport.h"
#include "Barcodes/DocumentStrings.h"
#include "Bundle/StringFormat.h"
#include "Dispatch/OperationQueue.h"
#include "Export/ExportViewController.h"
#include "FileAccess/FileAccess.h"
#include "ProgressSheet/TRVProgressWindowController.h"
#include "SheetPresentation/TRVSheetPresentation.h"
#include "UserDefaults/UserDefaults.h"
#include "Workspace/TRVComposeMail.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// Gives the tag stored as the current item's data, or -1 for a missing popup or one with no
// selection. Callers that need an unsigned value must deal with the -1 first.
int selectedTag(const QComboBox* popup)
{
    return popup && popup->currentIndex() >= 0 ? popup->currentData().toInt() : -1;
}

// Selects the item with the tag; a tag no item has selects nothing, or the fallback when given.
void selectTag(QComboBox* popup, int tag, int fallback = -1)
{
    // findData gives -1 when no item matches, and setCurrentIndex(-1) clears the selection. With
    // tag 0, fallback 300 and no item tagged 0, the item tagged 300 is chosen.
    const int index = popup->findData(tag);
    popup->setCurrentIndex(index >= 0 ? index : popup->findData(fallback));
}

} // namespace

// Returns a reference to one function object for the whole process, set up on the first call.
// Assigning through it changes how mail is composed for every document.
MyDocument::ComposeMail& MyDocument::composeMail()
{
    static ComposeMail compose = TRVComposeMail::composeMailWithAttachments;
    return compose;
}

// Takes one of three routes: a PDF document of the barcodes, a single file for a single barcode,
// or the folder export for any other number. Returns the paths that were written and appends the
// failures to notWritten. Both progress and notWritten may be null. It uses no document instance,
// because the work in abortSendAsEmailSheet calls it without one.
QStringList MyDocument::writeMailAttachments(const BarcodeList& barcodes, const ExportSettings& settings,
                                             const QString& folderPath, const QString& documentDisplayName,
                                             TRVProgressDescriptor* progress, ExportFailureList* notWritten)
{
    // The document type skips extensionForType and so ends up with pdf, as does a type that has no
    // extension of its own.
    const bool isDocument = settings.type == sendEmailPDFDocumentTag;
    QString extension = isDocument ? QString() : BarcodeExport::extensionForType(settings.type);
    if (extension.isEmpty())
        extension = QStringLiteral("pdf");
    const QString singleFilePath = QDir(folderPath).filePath(QStringLiteral("Stavelo.") + extension);
    const QString singleFileName = QFileInfo(singleFilePath).fileName();
    // The data, or why there is none, then the file written from it.
    auto writeSingleFile = [&](const QByteArray& data, const std::function<ExportFailure()>& noData) -> QStringList {
        // Empty data means there is nothing to write. noData is called just in this case, so the
        // reason is not worked out when the export succeeded.
        if (data.isEmpty()) {
            if (notWritten)
                notWritten->append(noData());
            return {};
        }
        QString errorMessage;
        // The name is ours: a link planted there is replaced, never written through.
        if (FileAccess::writeFile(singleFilePath, data, &errorMessage, FileAccess::Links::Replace))
            return {singleFilePath};
        if (notWritten)
            notWritten->append({singleFileName, QString(), errorMessage});
        return {};
    };
    if (isDocument) {
        if (progress)
            progress->setProgressDescription(documentString("PDFDocExportSheetCreatePDF"));
        const QByteArray data = pdfDocumentForBarcodes(barcodes, progress);
        if (progress)
            progress->setProgressDescription(documentString("PDFDocExportSheetWritePDF"));
        return writeSingleFile(data, [&] { return pdfDocumentFailure(barcodes, singleFileName); });
    }
    // One barcode gets the fixed file name; the name pattern in the settings is not used for it.
    if (barcodes.size() == 1) {
        if (progress)
            progress->setCurrentValue(1);
        const KWTGenericBarcode& barcode = *barcodes.first();
        return writeSingleFile(
            BarcodeExport::dataForBarcode(&barcode, settings.type, settings.resolution, settings.colorSpaceName),
            [&] { return exportRefusal(barcode, singleFileName, settings.type, settings.resolution); });
    }
    ExportFailureList failed;
    const QList<QUrl> urls = writeBarcodesToFolder(barcodes, QUrl::fromLocalFile(folderPath), settings,
                                                   documentDisplayName, progress, &failed);
    QStringList failedNames;
    for (const ExportFailure& failure : std::as_const(failed))
        failedNames.append(failure.fileName);
    QStringList written;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        // A returned URL counts as written when its name is not among the failures and a file is
        // there now. Say a, b and c come back, b is listed as failed and c has vanished: written
        // holds a, while notWritten gets b with its own reason and c from the loop below.
        if (failedNames.contains(QFileInfo(path).fileName()) || !QFileInfo(path).isFile())
            continue;
        written.append(path);
    }
    if (notWritten) {
        notWritten->append(failed);
        // A file gone again before it could be attached.
        for (const QUrl& url : urls) {
            const QString name = QFileInfo(url.toLocalFile()).fileName();
            // Names already in failed were appended above with their reasons; skipping them keeps
            // a file from being reported twice.
            if (!written.contains(url.toLocalFile()) && !failedNames.contains(name))
                notWritten->append({name, QString(), documentString("BarcodeExportFileNotMade")});
        }
    }
    return written;
}

// Opens the sheet and returns at once: open() does not wait, and the user's answer is handled in
// abortSendAsEmailSheet. Pending edits are committed first. Nothing is shown unless there is a
// barcode to send and the window, the sheet and its four controls are found.
void MyDocument::sendAsEmail()
{
    if (!commitEditing())
        return;
    QWidget* documentWindow = window();
    QDialog* sheet = sendEmailWindow();
    auto* typePopup = outlet<QComboBox>(QStringLiteral("sendEmailFileTypePopup"));
    auto* resolutionPopup = outlet<QComboBox>(QStringLiteral("sendEmailImageResolutionPopup"));
    auto* colorPopup = outlet<QComboBox>(QStringLiteral("sendEmailImageColorSpacePopup"));
    auto* patternField = outlet<QLineEdit>(QStringLiteral("sendEmailFilenameExtension"));
    if (effectiveSelectedBarcodes().empty() || !documentWindow || !sheet || !typePopup || !resolutionPopup
        || !colorPopup || !patternField)
        return;
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    patternField->setText(defaults.stringForKey(STVSendEmailFilenameExtension));
    selectTag(typePopup, int(defaults.integerForKey(STVSendEmailFileTypeTag)));
    // A stored resolution that no item has (the registered 0) selects 300 dpi, never nothing.
    selectTag(resolutionPopup, int(defaults.integerForKey(STVSendEmailResolutionTag)),
              ExportViewController::defaultResolution);
    selectTag(colorPopup, int(defaults.integerForKey(STVSendEmailColorSpaceTag)));
    // Reads the type selected above and may set the colour space back to tag 0, so it has to
    // follow the selectTag calls.
    updateSendEmailUI();
    TRVSheetPresentation::sharedSheetPresentation().prepareSheetPresentationForWindow(documentWindow);
    // The same sheet is opened again each time, and its last close left this true. Without the
    // reset the next close would be ignored.
    sheet->setProperty("closing", false);
    sheet->open();
}

// Fits the controls to the selected file type. Vector types hide the resolution and colour space,
// bitmap types enable the resolution, and TIFF alone enables the colour space. For a type that is
// neither vector nor bitmap the controls are visible but disabled.
void MyDocument::updateSendEmailUI()
{
    auto* typePopup = outlet<QComboBox>(QStringLiteral("sendEmailFileTypePopup"));
    auto* resolutionPopup = outlet<QComboBox>(QStringLiteral("sendEmailImageResolutionPopup"));
    auto* colorPopup = outlet<QComboBox>(QStringLiteral("sendEmailImageColorSpacePopup"));
    if (!typePopup || !resolutionPopup || !colorPopup)
        return;
    const int type = selectedTag(typePopup);
    const bool isVector = type == BarcodeExport::PDF || type == BarcodeExport::EPS || type == sendEmailPDFDocumentTag;
    // Relies on the bitmap tags lying side by side from TIFF to GIF; a bitmap tag outside that
    // range would leave the resolution disabled.
    const bool isBitmap = type >= BarcodeExport::TIFF && type <= BarcodeExport::GIF;
    for (const char* key : {"sendEmailImageResolutionPopup", "sendEmailImageResolutionTitle",
                            "sendEmailImageColorSpacePopup", "sendEmailImageColorSpaceTitle"})
        if (QWidget* control = outlet(QString::fromLatin1(key)))
            control->setVisible(!isVector);
    resolutionPopup->setEnabled(isBitmap);
    colorPopup->setEnabled(type == BarcodeExport::TIFF);
    // Only TIFF is written in CMYK.
    if (isBitmap && type != BarcodeExport::TIFF)
        selectTag(colorPopup, 0);
}

// Ends the sheet: tag 1 accepts and starts the export, any other tag cancels, undoes the sheet
// presentation and stores nothing.
void MyDocument::abortSendAsEmailSheet(int senderTag)
{
    QPointer<QWidget> documentWindow = window();
    QDialog* sheet = sendEmailWindow();
    // The flag is set before done(), so a second call made while the sheet is closing stops here
    // and cannot start a second export.
    if (!sheet || sheet->property("closing").toBool())
        return;
    // Losing the focus makes a field finish its editing before its text is read below.
    if (QWidget* focus = sheet->focusWidget())
        focus->clearFocus();
    sheet->setProperty("closing", true);
    sheet->done(senderTag == 1 ? QDialog::Accepted : QDialog::Rejected);
    if (senderTag != 1) {
        TRVSheetPresentation::sharedSheetPresentation().cleanUpSheetPresentationForWindow(documentWindow);
        return;
    }
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // done() hides the dialog but leaves its controls alive, so they can still be read. They are
    // not tested for null because sendAsEmail opens the sheet only after finding them.
    const QString pattern = outlet<QLineEdit>(QStringLiteral("sendEmailFilenameExtension"))->text();
    const int type = selectedTag(outlet<QComboBox>(QStringLiteral("sendEmailFileTypePopup")));
    // This is -1 when nothing is selected. The max() below turns that into 0, since converting -1
    // to a 32-bit uint would give 4294967295.
    const int resolution = selectedTag(outlet<QComboBox>(QStringLiteral("sendEmailImageResolutionPopup")));
    const int colorTag = selectedTag(outlet<QComboBox>(QStringLiteral("sendEmailImageColorSpacePopup")));
    defaults.setObjectForKey(pattern, STVSendEmailFilenameExtension);
    defaults.setIntegerForKey(type, STVSendEmailFileTypeTag);
    defaults.setIntegerForKey(resolution, STVSendEmailResolutionTag);
    defaults.setIntegerForKey(colorTag, STVSendEmailColorSpaceTag);

    const BarcodeList barcodes = effectiveSelectedBarcodes();
    QString extension = BarcodeExport::extensionForType(type);
    if (extension.isEmpty())
        extension = QStringLiteral("pdf");
    // Everything the work needs is read here, on the main thread.
    const ExportSettings settings{type, uint(std::max(resolution, 0)), BarcodeExport::colorSpaceNameForTag(colorTag),
                                  pattern + u'.' + extension};
    // Held by shared pointer because both closures need the same list and may run after this
    // method has returned.
    auto written = std::make_shared<QStringList>();
    runExportSheet(
        documentString("SendBarcodeAsEmailTitle"), barcodes.size(),
        [barcodes, settings, written, documentName = displayName()](TRVProgressDescriptor& progress,
                                                                    ExportFailureList& notWritten) {
            QString errorMessage;
            const QString folder = TRVComposeMail::privateMailFolder(&errorMessage);
            // An empty folder name means failure. The reason is logged and reported without a file
            // name, and the list stays empty, so no mail is composed afterwards.
            if (folder.isEmpty()) {
                qWarning("%s", qUtf8Printable(errorMessage));
                notWritten.append({QString(), QString(), errorMessage});
                return;
            }
            TRVComposeMail::removeFilesOlderThan(folder);
            *written = writeMailAttachments(barcodes, settings, folder, documentName, &progress, &notWritten);
        },
        // The files exist now; the mail program gets only those that were written.
        [written, documentWindow] {
            if (written->isEmpty())
                return;
            const QString folder = QFileInfo(written->first()).absolutePath();
            // Portal and XdgEmail need no message. Any other route shows the alert with the reason
            // and the folder, unless the window has gone in the meantime, which the QPointer
            // tells.
            composeMail()(*written, [documentWindow, folder](TRVComposeMail::Route route, const QString& reason) {
                if (route == TRVComposeMail::Route::Portal || route == TRVComposeMail::Route::XdgEmail
                    || !documentWindow)
                    return;
                // Beside the folder shown (where it could be), so that the files can be attached by hand.
                auto* alert = new TRVAlert(documentWindow);
                alert->setMessageText(documentString("SendEmailNotComposed"));
                alert->setInformativeText(
                    stringWithFormat(documentString("SendEmailNotComposedInformation"), {reason, folder}));
                alert->addButtonWithTitle(documentString("BarcodeExportOK"));
                alert->beginSheetModalForWindow(documentWindow, [alert](int) { alert->deleteLater(); });
            });
        });
}
