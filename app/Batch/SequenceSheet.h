#pragma once

#include "Batch/SequenceBatch.h"

#include "Rulers/TRVLineNumberRuler.h"
#include "ScrollView/TRVScrollView.h"
#include "Views/KWTBarcodeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

class KWTGenericBarcode;
class QButtonGroup;

// The sequence sheet: start, end, increment and pattern of a numbered series, the symbology of
// new barcodes or copies of the selected one, the optional new group, the count line, the first
// items and a zoomable preview of the selected item. Shown window-modal on the document window;
// accept() means OK (the caller stores the values and starts the run).
class SequenceSheet : public QDialog
{
public:
    // Type mode makes new barcodes of the chosen symbology, copy mode copies the template.
    enum Mode { TypeMode = 0, CopyMode = 1 };

    // The template is the document's single selected barcode, or null; the sheet reads the stored
    // values of its fields.
    SequenceSheet(std::shared_ptr<KWTGenericBarcode> barcodeTemplate, QWidget* parent = nullptr);

    SequenceFields fields() const;
    // The archive name of the chosen symbology.
    QString selectedClassName() const;
    // The template in copy mode, else null.
    const KWTGenericBarcode* effectiveTemplate() const;
    // The new group's name; a null string when no group is to be made.
    QString groupName() const;
    Mode mode() const;
    qint64 itemCount() const { return m_itemCount; }
    // Writes the four texts, the symbology tag and the group switch to the user defaults.
    void storeValues() const;
    // The symbology items of a batch pop-up: the registered barcode classes by symbology name,
    // separators between their groups; each item's data is its class name and, under
    // Qt::UserRole + 1, its tag (counting the classes from 0).
    static void fillSymbologyPopup(QComboBox* popup);

    void sequenceTextFieldChanged();
    void sequenceBarcodePopupChanged();
    void sequenceBarcodeCreateRadioButtonChanged();
    void sequenceZoomFactorPopupChanged();
    // Shows the barcode of the selected row, or the placeholder.
    void refreshPreview();
    void updateSequenceUI();

    QLineEdit* sequenceStartValueTextField() const { return m_start; }
    QLineEdit* sequenceEndValue() const { return m_end; }
    QLineEdit* sequenceIcrementByTextField() const { return m_increment; }
    QLineEdit* sequenceFormatTextField() const { return m_format; }
    QComboBox* sequenceBarcodePopup() const { return m_barcodePopup; }
    QButtonGroup* sequenceBarcodeCreateRadioButton() const { return m_modeGroup; }
    QLabel* sequenceBarcodeInforLabel() const { return m_infoLabel; }
    QCheckBox* sequenceCreateGroupButton() const { return m_groupButton; }
    QLineEdit* sequenceCreateGroupNameTextField() const { return m_groupName; }
    QCheckBox* sequenceCreateUseAsNameButton() const { return m_useAsName; }
    QCheckBox* sequenceCreateAppendChecksumButton() const { return m_appendChecksum; }
    QLabel* sequenceCreateInfoLabel() const { return m_countLabel; }
    // Below the fields: why they make no series, or one too large to make; empty when they do.
    QLabel* sequenceRefusalLabel() const { return m_refusalLabel; }
    QPushButton* sequenceOkButton() const { return m_okButton; }
    QTableWidget* sequenceTableView() const { return m_tableWidget; }
    TRVLineNumberRuler* sequencePreviewRulerView() const { return m_ruler; }
    TRVScrollView* sequencePreviewScrollView() const { return m_previewScrollView; }
    QComboBox* sequenceZoomPopupButton() const { return m_zoomPopup; }
    KWTBarcodeView* previewView() const { return m_previewView; }

private:
    void buildInterface();
    QString groupNamePrefix() const;
    // "prefix: " plus the last ": "-component of the current group name, written only on a change.
    void rewriteGroupName(const QString& prefix);
    static QString refusalText(const SequenceFields& fields);

    std::shared_ptr<KWTGenericBarcode> m_template;
    qint64 m_itemCount = 0;
    QPointer<QLineEdit> m_start;
    QPointer<QLineEdit> m_end;
    QPointer<QLineEdit> m_increment;
    QPointer<QLineEdit> m_format;
    QPointer<QComboBox> m_barcodePopup;
    QButtonGroup* m_modeGroup = nullptr;
    QPointer<QLabel> m_infoLabel;
    QPointer<QCheckBox> m_groupButton;
    QPointer<QLineEdit> m_groupName;
    QPointer<QCheckBox> m_useAsName;
    QPointer<QCheckBox> m_appendChecksum;
    QPointer<QLabel> m_countLabel;
    QPointer<QLabel> m_refusalLabel;
    QPointer<QPushButton> m_okButton;
    QPointer<QTableWidget> m_tableWidget;
    QPointer<TRVLineNumberRuler> m_ruler;
    QPointer<TRVScrollView> m_previewScrollView;
    QPointer<QComboBox> m_zoomPopup;
    QPointer<KWTBarcodeView> m_previewView;
};
