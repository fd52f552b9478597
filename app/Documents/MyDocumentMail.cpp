#include "Documents/MyDocument.h"

#include "Alerts/TRVAlert.h"
#include "Application/PreferencePanels/Preferences.h"
#include "Barcodes/Canvas/BarcodeExport.h"
#include "Bundle/Bundle.h"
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
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString text(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
}

constexpr const char* typeTitleKeys[] = {"ExportTypePDF",  "ExportTypeEPS", "ExportTypeTIFF", "ExportTypeJPEG",
                                         "ExportTypeJPEG2000", "ExportTypePNG", "ExportTypeGIF"};

int selectedTag(const QComboBox* popup)
{
    return popup && popup->currentIndex() >= 0 ? popup->currentData().toInt() : -1;
}

// Selects the item with the tag; a tag no item has selects nothing, or the fallback when given.
void selectTag(QComboBox* popup, int tag, int fallback = -1)
{
    const int index = popup->findData(tag);
    popup->setCurrentIndex(index >= 0 ? index : popup->findData(fallback));
}

} // namespace

std::function<void(const QStringList&)>& MyDocument::composeMail()
{
    static std::function<void(const QStringList&)> compose = [](const QStringList& files) {
        TRVComposeMail::composeMailWithAttachments(files);
    };
    return compose;
}

QStringList MyDocument::writeMailAttachments(const BarcodeList& barcodes, const ExportSettings& settings,
                                             const QString& folderPath, const QString& documentDisplayName,
                                             TRVProgressDescriptor* progress, QStringList* notWritten)
{
    const bool isDocument = settings.type == sendEmailPDFDocumentTag;
    QString extension = isDocument ? QString() : BarcodeExport::extensionForType(settings.type);
    if (extension.isEmpty())
        extension = QStringLiteral("pdf");
    const QString singleFilePath = QDir(folderPath).filePath(QStringLiteral("Stavelo.") + extension);
    auto writeSingleFile = [&](const QByteArray& data) -> QStringList {
        QString errorMessage;
        if (!data.isEmpty() && FileAccess::writeFile(singleFilePath, data, &errorMessage))
            return {singleFilePath};
        if (notWritten)
            notWritten->append(QFileInfo(singleFilePath).fileName());
        return {};
    };
    if (isDocument) {
        if (progress)
            progress->setProgressDescription(text("PDFDocExportSheetCreatePDF"));
        const QByteArray data = pdfDocumentForBarcodes(barcodes, progress);
        if (progress)
            progress->setProgressDescription(text("PDFDocExportSheetWritePDF"));
        return writeSingleFile(data);
    }
    if (barcodes.size() == 1) {
        if (progress)
            progress->setCurrentValue(1);
        return writeSingleFile(BarcodeExport::dataForBarcode(barcodes.first().get(), settings.type,
                                                             settings.resolution, settings.colorSpaceName));
    }
    QStringList failed;
    const QList<QUrl> urls = writeBarcodesToFolder(barcodes, QUrl::fromLocalFile(folderPath), settings,
                                                   documentDisplayName, progress, &failed);
    QStringList written;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        if (failed.contains(QFileInfo(path).fileName()) || !QFileInfo(path).isFile())
            continue;
        written.append(path);
    }
    if (notWritten)
        for (const QUrl& url : urls)
            if (!written.contains(url.toLocalFile()))
                notWritten->append(QFileInfo(url.toLocalFile()).fileName());
    return written;
}

void MyDocument::sendAsEmail()
{
    QWidget* documentWindow = window();
    if (effectiveSelectedBarcodes().empty() || !documentWindow)
        return;
    if (!m_sendEmailWindow) {
        auto* sheet = new QDialog(documentWindow);
        sheet->setObjectName(QStringLiteral("sendEmailWindow"));
        sheet->setWindowTitle(text("SendBarcodeAsEmailTitle"));
        auto* form = new QFormLayout(sheet);
        m_sendEmailFileTypePopup = new QComboBox(sheet);
        for (const BarcodeExport::TypeEntry& type : BarcodeExport::types())
            m_sendEmailFileTypePopup->addItem(text(typeTitleKeys[type.type]), int(type.type));
        m_sendEmailFileTypePopup->addItem(text("SendEmailTypePDFDocument"), sendEmailPDFDocumentTag);
        m_sendEmailImageResolutionPopup = new QComboBox(sheet);
        for (const int dotsPerInch : ExportViewController::resolutions())
            m_sendEmailImageResolutionPopup->addItem(stringWithFormat(text("ExportResolutionDPI"), {dotsPerInch}),
                                                     dotsPerInch);
        m_sendEmailImageColorSpacePopup = new QComboBox(sheet);
        m_sendEmailImageColorSpacePopup->addItem(text("ExportColorSpaceRGB"), 0);
        m_sendEmailImageColorSpacePopup->addItem(text("ExportColorSpaceCMYK"), 1);
        m_sendEmailFilenameExtension = new QLineEdit(sheet);
        auto* resolutionTitle = new QLabel(text("ExportResolution"), sheet);
        auto* colorTitle = new QLabel(text("ExportColorSpace"), sheet);
        m_sendEmailImageResolutionTitle = resolutionTitle;
        m_sendEmailImageColorSpaceTitle = colorTitle;
        form->addRow(text("ExportFileType"), m_sendEmailFileTypePopup);
        form->addRow(resolutionTitle, m_sendEmailImageResolutionPopup);
        form->addRow(colorTitle, m_sendEmailImageColorSpacePopup);
        form->addRow(text("SendEmailPattern"), m_sendEmailFilenameExtension);
        auto* buttons = new QDialogButtonBox(sheet);
        QPushButton* cancel = buttons->addButton(text("SendEmailCancel"), QDialogButtonBox::RejectRole);
        QPushButton* send = buttons->addButton(text("SendEmailSend"), QDialogButtonBox::AcceptRole);
        send->setDefault(true);
        send->setProperty("tag", 1);
        cancel->setProperty("tag", 0);
        form->addRow(buttons);
        for (QPushButton* button : {send, cancel})
            connect(button, &QPushButton::clicked, this,
                    [this, button] { abortSendAsEmailSheet(button->property("tag").toInt()); });
        connect(sheet, &QDialog::rejected, this, [this] {
            if (m_sendEmailWindow && m_sendEmailWindow->property("closing").toBool())
                return;
            abortSendAsEmailSheet(0);
        });
        for (QComboBox* popup : {m_sendEmailFileTypePopup.data(), m_sendEmailImageColorSpacePopup.data()})
            connect(popup, &QComboBox::activated, this, [this] { updateSendEmailUI(); });
        sheet->setWindowModality(Qt::WindowModal);
        m_sendEmailWindow = sheet;
    }
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    m_sendEmailFilenameExtension->setText(defaults.stringForKey(STVSendEmailFilenameExtension));
    selectTag(m_sendEmailFileTypePopup, int(defaults.integerForKey(STVSendEmailFileTypeTag)));
    // A stored resolution that no item has (the registered 0) selects 300 dpi, never nothing.
    selectTag(m_sendEmailImageResolutionPopup, int(defaults.integerForKey(STVSendEmailResolutionTag)),
              ExportViewController::defaultResolution);
    selectTag(m_sendEmailImageColorSpacePopup, int(defaults.integerForKey(STVSendEmailColorSpaceTag)));
    updateSendEmailUI();
    TRVSheetPresentation::sharedSheetPresentation().prepareSheetPresentationForWindow(documentWindow);
    m_sendEmailWindow->setProperty("closing", false);
    m_sendEmailWindow->open();
}

void MyDocument::updateSendEmailUI()
{
    if (!m_sendEmailFileTypePopup)
        return;
    const int type = selectedTag(m_sendEmailFileTypePopup);
    const bool isVector = type == BarcodeExport::PDF || type == BarcodeExport::EPS || type == sendEmailPDFDocumentTag;
    const bool isBitmap = type >= BarcodeExport::TIFF && type <= BarcodeExport::GIF;
    for (QWidget* control : {static_cast<QWidget*>(m_sendEmailImageResolutionPopup.data()),
                             m_sendEmailImageResolutionTitle.data(),
                             static_cast<QWidget*>(m_sendEmailImageColorSpacePopup.data()),
                             m_sendEmailImageColorSpaceTitle.data()})
        control->setVisible(!isVector);
    m_sendEmailImageResolutionPopup->setEnabled(isBitmap);
    m_sendEmailImageColorSpacePopup->setEnabled(type == BarcodeExport::TIFF);
    // Only TIFF is written in CMYK.
    if (isBitmap && type != BarcodeExport::TIFF)
        selectTag(m_sendEmailImageColorSpacePopup, 0);
}

void MyDocument::abortSendAsEmailSheet(int senderTag)
{
    QPointer<QWidget> documentWindow = window();
    if (!m_sendEmailWindow)
        return;
    if (QWidget* focus = m_sendEmailWindow->focusWidget())
        focus->clearFocus();
    m_sendEmailWindow->setProperty("closing", true);
    m_sendEmailWindow->done(senderTag == 1 ? QDialog::Accepted : QDialog::Rejected);
    if (senderTag != 1) {
        TRVSheetPresentation::sharedSheetPresentation().cleanUpSheetPresentationForWindow(documentWindow);
        return;
    }
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const int type = selectedTag(m_sendEmailFileTypePopup);
    const int resolution = selectedTag(m_sendEmailImageResolutionPopup);
    const int colorTag = selectedTag(m_sendEmailImageColorSpacePopup);
    defaults.setObjectForKey(m_sendEmailFilenameExtension->text(), STVSendEmailFilenameExtension);
    defaults.setIntegerForKey(type, STVSendEmailFileTypeTag);
    defaults.setIntegerForKey(resolution, STVSendEmailResolutionTag);
    defaults.setIntegerForKey(colorTag, STVSendEmailColorSpaceTag);

    const BarcodeList barcodes = effectiveSelectedBarcodes();
    QString extension = BarcodeExport::extensionForType(type);
    if (extension.isEmpty())
        extension = QStringLiteral("pdf");
    // Everything the work needs is read here, on the main thread.
    const ExportSettings settings{type, uint(std::max(resolution, 0)), BarcodeExport::colorSpaceNameForTag(colorTag),
                                  m_sendEmailFilenameExtension->text() + u'.' + extension};
    auto written = std::make_shared<QStringList>();
    runExportSheet(
        text("SendBarcodeAsEmailTitle"), barcodes.size(),
        [barcodes, settings, written, documentName = displayName()](TRVProgressDescriptor& progress,
                                                                     QStringList& notWritten) {
            QString errorMessage;
            const QString folder = TRVComposeMail::privateMailFolder(&errorMessage);
            if (folder.isEmpty()) {
                qWarning("%s", qUtf8Printable(errorMessage));
                notWritten.append(errorMessage);
                return;
            }
            *written = writeMailAttachments(barcodes, settings, folder, documentName, &progress, &notWritten);
        },
        // The files exist now; the mail program gets only those that were written.
        [written] {
            if (!written->isEmpty())
                composeMail()(*written);
        });
}
