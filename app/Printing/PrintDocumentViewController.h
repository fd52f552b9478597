#pragma once

#include "Windows/TRVViewController.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class STVBarcodePrintView;

// The accessory of a document's print panel: a pop-up of the label sheets of the store, a check
// box that fills each sheet with one barcode and one that scales each barcode to its cell. Every
// change goes to the print view at once. One per document; the check boxes keep their state from
// one print to the next, while each print starts without a sheet and with both switches off.
// Sheet names too long for the pop-up are shortened in the middle, with the whole name as tool
// tip; a sheet nothing can be printed on shows why under the pop-up and leaves no page to print.
class PrintDocumentViewController : public TRVViewController
{
    Q_OBJECT

public:
    explicit PrintDocumentViewController(QObject* parent = nullptr);
    ~PrintDocumentViewController() override;

    // Prepares the accessory for one print: keeps the view, fills the pop-up anew from the store
    // with its first item selected, enables it unless it holds no sheet, and enables the check
    // boxes only while a sheet is selected.
    void updateForPrintOperationWithPrintView(std::shared_ptr<STVBarcodePrintView> printView);
    // Applies the three controls to the print view: the selected sheet (none for the first item),
    // then both switches, then a new layout.
    void printAccessoryValueChanged();

    std::shared_ptr<STVBarcodePrintView> printView() const { return m_printView; }
    void setPrintView(std::shared_ptr<STVBarcodePrintView> printView) { m_printView = std::move(printView); }

    QComboBox* printLabelPopupButton() { view(); return m_printLabelPopupButton; }
    QCheckBox* printOneBarcodePerSheetCheckbox() { view(); return m_printOneBarcodePerSheetCheckbox; }
    QCheckBox* adjustSizeToFitCheckbox() { view(); return m_adjustSizeToFitCheckbox; }
    // Why the chosen sheet cannot be printed on; hidden while it can.
    QLabel* unusableSheetReasonField() { view(); return m_unusableSheetReasonField; }

protected:
    QWidget* buildView() override;

private:
    void enableCheckboxes();
    void showChosenSheetProblem();

    // Children of the view, which lives as long as the controller.
    QComboBox* m_printLabelPopupButton = nullptr;
    QCheckBox* m_printOneBarcodePerSheetCheckbox = nullptr;
    QCheckBox* m_adjustSizeToFitCheckbox = nullptr;
    QLabel* m_unusableSheetReasonField = nullptr;
    std::shared_ptr<STVBarcodePrintView> m_printView;
};
