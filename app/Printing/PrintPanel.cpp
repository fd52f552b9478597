#include "Printing/PrintPanel.h"

#include "Barcodes/DocumentStrings.h"
#include "Printing/BarcodePrintOperation.h"
#include "Printing/PrintDocumentViewController.h"
#include "Printing/STVBarcodePrintView.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

PrintPanel::PrintPanel(std::shared_ptr<STVBarcodePrintView> printView, PrintDocumentViewController* accessory,
                       std::shared_ptr<QPrinter> printer, QWidget* parent)
    : QDialog(parent), m_printView(std::move(printView)), m_accessory(accessory), m_printer(std::move(printer)),
      m_previewPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    Q_ASSERT(m_printView && m_printer);
    setWindowTitle(documentString("PrintPanelTitle"));
    m_previewPrinter->setOutputFormat(QPrinter::PdfFormat);
    m_preview = new QPrintPreviewWidget(m_previewPrinter.get());
    m_preview->setMinimumSize(360, 420);
    m_preview->setZoomMode(QPrintPreviewWidget::FitInView);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        // The preview keeps its last pages unless something is painted: nothing to print shows
        // as one blank sheet.
        if (m_printView->pages() == 0) {
            QPainter blank(printer);
            return;
        }
        BarcodePrintOperation::printPages(*m_printView, *printer,
                                          BarcodePrintOperation::pageSequence(*printer, m_printView->pages()));
    });

    auto* side = new QVBoxLayout;
    if (m_accessory) {
        m_accessoryView = m_accessory->view();
        side->addWidget(m_accessoryView);
        m_accessoryView->show();
    }
    side->addStretch();
    // Made inside the panel, so that Print registers as the panel's default button: made outside it,
    // the panel would take the first button in its focus chain, Cancel, and Return would cancel.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_printButton = buttons->addButton(documentString("PrintPanelPrint"), QDialogButtonBox::AcceptRole);
    m_printButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_printButton, &QPushButton::clicked, this, &PrintPanel::onPrint);
    side->addWidget(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_preview, 1);
    layout->addLayout(side);

    // The accessory changes the sheet and the switches one after another: the preview is drawn
    // once, after the last of them.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(0);
    connect(m_previewTimer, &QTimer::timeout, this, &PrintPanel::updatePreview);
    connect(m_printView.get(), &STVBarcodePrintView::labelChanged, m_previewTimer, qOverload<>(&QTimer::start));
    connect(m_printView.get(), &STVBarcodePrintView::oneBorcodePerSheetChanged, m_previewTimer, qOverload<>(&QTimer::start));
    updatePreview();
}

PrintPanel::~PrintPanel()
{
    giveBackAccessoryView();
}

void PrintPanel::updatePreview()
{
    m_previewTimer->stop();
    if (m_printView->isLabelLayout())
        BarcodePrintOperation::applyPaperOfView(*m_previewPrinter, *m_printView);
    else
        m_previewPrinter->setPageLayout(m_printer->pageLayout());
    m_previewPrinter->setFullPage(true);
    m_preview->updatePreview();
    m_printButton->setEnabled(m_printView->pages() > 0);
}

void PrintPanel::onPrint()
{
    if (m_printView->pages() == 0)
        return;
    auto* dialog = new QPrintDialog(m_printer.get(), this);
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                       | QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    // Every print starts with all pages chosen, and a range of them offered from the first to the last.
    const int lastPage = int(std::min<quint64>(m_printView->pages(), INT_MAX));
    dialog->setMinMax(1, lastPage);
    dialog->setPrintRange(QAbstractPrintDialog::AllPages);
    dialog->setFromTo(1, lastPage);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, qOverload<>(&QDialog::accepted), this, &QDialog::accept);
    dialog->open();
}

void PrintPanel::done(int result)
{
    giveBackAccessoryView();
    QDialog::done(result);
}

void PrintPanel::giveBackAccessoryView()
{
    if (!m_accessoryView)
        return;
    // Without a parent it is hidden and belongs to its controller again.
    m_accessoryView->setParent(nullptr);
    m_accessoryView.clear();
}
