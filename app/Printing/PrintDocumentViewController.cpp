#include "Printing/PrintDocumentViewController.h"

#include "Barcodes/DocumentStrings.h"
#include "Labels/STVLabelManager.h"
#include "Printing/STVBarcodePrintView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QMenu>

PrintDocumentViewController::PrintDocumentViewController(QObject* parent)
    : TRVViewController(parent)
{
}

PrintDocumentViewController::~PrintDocumentViewController() = default;

QWidget* PrintDocumentViewController::buildView()
{
    auto* view = new QWidget;
    auto* form = new QFormLayout(view);
    m_printLabelPopupButton = new QComboBox;
    m_printOneBarcodePerSheetCheckbox = new QCheckBox(documentString("PrintOneBarcodePerSheet"));
    m_adjustSizeToFitCheckbox = new QCheckBox(documentString("PrintAdjustSizeToFit"));
    form->addRow(documentString("PrintLabelSheet"), m_printLabelPopupButton);
    form->addRow(QString(), m_printOneBarcodePerSheetCheckbox);
    form->addRow(QString(), m_adjustSizeToFitCheckbox);
    // Only the user's changes apply: filling the pop-up for a new print leaves the view alone.
    connect(m_printLabelPopupButton, &QComboBox::activated, this, &PrintDocumentViewController::printAccessoryValueChanged);
    connect(m_printOneBarcodePerSheetCheckbox, &QCheckBox::clicked, this, &PrintDocumentViewController::printAccessoryValueChanged);
    connect(m_adjustSizeToFitCheckbox, &QCheckBox::clicked, this, &PrintDocumentViewController::printAccessoryValueChanged);
    return view;
}

void PrintDocumentViewController::updateForPrintOperationWithPrintView(std::shared_ptr<STVBarcodePrintView> printView)
{
    setPrintView(std::move(printView));
    QComboBox* popup = printLabelPopupButton();
    popup->clear();
    const std::unique_ptr<QMenu> menu(STVLabelManager::labelMenu());
    for (QAction* item : menu->actions()) {
        if (item->isSeparator())
            popup->insertSeparator(popup->count());
        else
            popup->addItem(item->text(), item->data());
    }
    popup->setCurrentIndex(0);
    popup->setEnabled(popup->count() != 1);
    enableCheckboxes();
}

void PrintDocumentViewController::printAccessoryValueChanged()
{
    if (!m_printView)
        return;
    QComboBox* popup = printLabelPopupButton();
    m_printView->setLabel(popup->currentIndex() > 0 ? keyedObjectCast<STVLabel>(popup->currentData()) : nullptr);
    m_printView->setOneBorcodePerSheet(m_printOneBarcodePerSheetCheckbox->isChecked());
    m_printView->setShouldAdjustSizeToFit(m_adjustSizeToFitCheckbox->isChecked());
    enableCheckboxes();
    m_printView->updateView();
}

void PrintDocumentViewController::enableCheckboxes()
{
    const bool sheetChosen = printLabelPopupButton()->currentIndex() != 0;
    m_printOneBarcodePerSheetCheckbox->setEnabled(sheetChosen);
    m_adjustSizeToFitCheckbox->setEnabled(sheetChosen);
}
