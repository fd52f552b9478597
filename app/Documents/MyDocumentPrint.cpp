#include "Documents/MyDocument.h"

#include "Alerts/SheetDidEndBlock.h"
#include "Alerts/TRVAlertSheet.h"
#include "Barcodes/DocumentStrings.h"
#include "Bundle/Bundle.h"
#include "Dispatch/Dispatch.h"
#include "Documents/DocumentWindow.h"
#include "Labels/STVLabelManager.h"
#include "Printing/BarcodePrintOperation.h"
#include "Printing/PrintDocumentViewController.h"
#include "Printing/PrintPanel.h"
#include "Printing/STVBarcodePrintView.h"

#include <QPrinter>

namespace {

// The print starts this long after the panel has gone, so the window is drawn without it first.
constexpr double printDelaySeconds = 0.1;

} // namespace

std::shared_ptr<QPrinter> MyDocument::printInfo()
{
    if (!m_printInfo)
        m_printInfo = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return m_printInfo;
}

void MyDocument::printDocument()
{
    // The print view lays the barcodes out now, at the sizes they have.
    if (!commitEditing())
        return;
    const QList<std::shared_ptr<KWTGenericBarcode>> barcodes = effectiveSelectedBarcodes();
    if (barcodes.isEmpty() || !m_window || !m_printViewController)
        return;
    auto printView = std::make_shared<STVBarcodePrintView>(QRectF(0, 0, 10, 10));
    m_printView = printView.get();
    printView->setBarcodes(barcodes);
    printView->setLabel(nullptr);
    printView->updateView();
    m_printViewController->updateForPrintOperationWithPrintView(printView);

    // As File > Export as PDF Document names its files; a print queue shows the name too.
    printInfo()->setCreator(pdfCreator);
    printInfo()->setDocName(displayName());
    auto* panel = new PrintPanel(printView, m_printViewController, printInfo(), m_window);
    QPointer<QWidget> window = m_window.data();
    TRVNSWindowExtension::beginSheetModalForWindowDidEndBlock(panel, window, [panel, printView, window](int returnCode) {
        panel->deleteLater();
        if (returnCode != QDialog::Accepted || !window)
            return;
        const std::shared_ptr<QPrinter> printer = panel->printer();
        Dispatch::runAfterDelay(printDelaySeconds, [printView, printer, window] {
            if (!window)
                return;
            BarcodePrintOperation::runWithProgressSheet(printView, printer, window, [window](bool printed) {
                if (printed || !window)
                    return;
                const QString ok = Bundle::mainBundle().localizedString(QStringLiteral("LSOK"), QStringLiteral("Localizable"));
                TRVBeginAlertSheet(documentString("PrintFailedMessage"), ok, QString(), QString(), window,
                                   QString(), 0, nullptr, documentString("PrintFailedInformation"));
            });
        });
    });
    // The pop-up may be the first to read the stored sheets: what could not be read is told here.
    STVLabelManager::sharedLabelManager().reportReadProblems(panel);
}
