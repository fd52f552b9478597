#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

class PrintDocumentViewController;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QTimer;
class STVBarcodePrintView;

// The print panel of a document: a preview of the print view's pages beside the accessory, and
// Print, which asks for the printer, copies, page range or output file in the system's print
// dialog and then accepts. The preview follows each change of the view's sheet or
// one-barcode-per-sheet switch; Print is disabled while there is no page to print.
//
// The accessory's view is lent to the panel and given back when the panel ends.
class PrintPanel : public QDialog
{
    Q_OBJECT

public:
    PrintPanel(std::shared_ptr<STVBarcodePrintView> printView, PrintDocumentViewController* accessory,
               std::shared_ptr<QPrinter> printer, QWidget* parent = nullptr);
    ~PrintPanel() override;

    QPrintPreviewWidget* previewWidget() const { return m_preview; }
    QPushButton* printButton() const { return m_printButton; }
    // The printer the print goes to, as the print dialog left it.
    std::shared_ptr<QPrinter> printer() const { return m_printer; }

    void done(int result) override;

    // Redraws the preview on the paper the print will use; refreshes the Print button.
    void updatePreview();

private:
    void onPrint();
    void giveBackAccessoryView();

    std::shared_ptr<STVBarcodePrintView> m_printView;
    QPointer<PrintDocumentViewController> m_accessory;
    QPointer<QWidget> m_accessoryView;
    std::shared_ptr<QPrinter> m_printer;
    std::unique_ptr<QPrinter> m_previewPrinter;
    QPrintPreviewWidget* m_preview = nullptr;
    QPushButton* m_printButton = nullptr;
    QTimer* m_previewTimer = nullptr;
};
