/*
 * Builds the print accessory's controls and carries their state into an STVBarcodePrintView. Each
 * print begins with updateForPrintOperationWithPrintView(), which stores the view and refills the
 * pop-up without touching the view's settings. From then on a user's change to any control runs
 * printAccessoryValueChanged(), which reads all three controls and pushes them together. Both
 * paths end by refreshing the same dependent state, the check boxes' enabling and the reason text,
 * from the pop-up's current index.
 */
#include "Printing/PrintDocumentViewController.h"

#include "Barcodes/DocumentStrings.h"
#include "Labels/STVLabelManager.h"
#include "Printing/STVBarcodePrintView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>

namespace {

// The widest a sheet's name shows in the pop-up, in average characters.
constexpr int shownSheetNameCharacters = 40;

} // namespace

PrintDocumentViewController::PrintDocumentViewController(QObject* parent)
    : TRVViewController(parent)
{
}

PrintDocumentViewController::~PrintDocumentViewController() = default;

QWidget* PrintDocumentViewController::buildView()
{
    // The controls are made without a parent; addRow() hands them to this widget, which then
    // deletes them.
    auto* view = new QWidget;
    auto* form = new QFormLayout(view);
    m_printLabelPopupButton = new QComboBox;
    m_printOneBarcodePerSheetCheckbox = new QCheckBox(documentString("PrintOneBarcodePerSheet"));
    m_adjustSizeToFitCheckbox = new QCheckBox(documentString("PrintAdjustSizeToFit"));
    m_unusableSheetReasonField = new QLabel;
    m_unusableSheetReasonField->setWordWrap(true);
    QPalette warning = m_unusableSheetReasonField->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    m_unusableSheetReasonField->setPalette(warning);
    m_unusableSheetReasonField->hide();
    form->addRow(documentString("PrintLabelSheet"), m_printLabelPopupButton);
    form->addRow(QString(), m_unusableSheetReasonField);
    form->addRow(QString(), m_printOneBarcodePerSheetCheckbox);
    form->addRow(QString(), m_adjustSizeToFitCheckbox);
    // Only the user's changes apply: filling the pop-up for a new print leaves the view alone.
    connect(m_printLabelPopupButton, &QComboBox::activated, this, &PrintDocumentViewController::printAccessoryValueChanged);
    // clicked, unlike toggled, stays silent when code calls setChecked().
    connect(m_printOneBarcodePerSheetCheckbox, &QCheckBox::clicked, this, &PrintDocumentViewController::printAccessoryValueChanged);
    connect(m_adjustSizeToFitCheckbox, &QCheckBox::clicked, this, &PrintDocumentViewController::printAccessoryValueChanged);
    return view;
}

void PrintDocumentViewController::updateForPrintOperationWithPrintView(std::shared_ptr<STVBarcodePrintView> printView)
{
    setPrintView(std::move(printView));
    QComboBox* popup = printLabelPopupButton();
    popup->clear();
    // The menu is only a source of names and data and is deleted on return, so the pop-up must
    // hold no pointer to its actions.
    const std::unique_ptr<QMenu> menu(STVLabelManager::labelMenu());
    const QFontMetrics metrics = popup->fontMetrics();
    // With an average character width of 7 pixels, names are cut at 280 pixels.
    const int nameWidth = metrics.averageCharWidth() * shownSheetNameCharacters;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator()) {
            // A separator takes an index of its own and counts in count().
            popup->insertSeparator(popup->count());
            continue;
        }
        popup->addItem(metrics.elidedText(item->text(), Qt::ElideMiddle, nameWidth), item->data());
        popup->setItemData(popup->count() - 1, item->text(), Qt::ToolTipRole);
    }
    popup->setCurrentIndex(0);
    popup->setEnabled(popup->count() != 1);
    enableCheckboxes();
    showChosenSheetProblem();
}

void PrintDocumentViewController::printAccessoryValueChanged()
{
    if (!m_printView)
        return;
    QComboBox* popup = printLabelPopupButton();
    // Index 0, or -1 for an empty pop-up, gives a null sheet. The sheet goes first because
    // setLabel() lays nothing out, while both setters below run updateView() and so already use
    // it.
    m_printView->setLabel(popup->currentIndex() > 0 ? keyedObjectCast<STVLabel>(popup->currentData()) : nullptr);
    m_printView->setOneBorcodePerSheet(m_printOneBarcodePerSheetCheckbox->isChecked());
    m_printView->setShouldAdjustSizeToFit(m_adjustSizeToFitCheckbox->isChecked());
    enableCheckboxes();
    showChosenSheetProblem();
    m_printView->updateView();
}

// Reads the pop-up rather than the print view, so it also works before any sheet has been applied.
void PrintDocumentViewController::showChosenSheetProblem()
{
    QComboBox* popup = printLabelPopupButton();
    popup->setToolTip(popup->currentData(Qt::ToolTipRole).toString());
    const std::shared_ptr<STVLabel> label =
        popup->currentIndex() > 0 ? keyedObjectCast<STVLabel>(popup->currentData()) : nullptr;
    const QString reason = label ? label->unusableReason() : QString();
    m_unusableSheetReasonField->setText(reason);
    m_unusableSheetReasonField->setVisible(!reason.isEmpty());
}

// Disabling leaves the check marks as they are, and they are still passed on; a layout without a
// sheet ignores them.
void PrintDocumentViewController::enableCheckboxes()
{
    const bool sheetChosen = printLabelPopupButton()->currentIndex() != 0;
    m_printOneBarcodePerSheetCheckbox->setEnabled(sheetChosen);
    m_adjustSizeToFitCheckbox->setEnabled(sheetChosen);
}
