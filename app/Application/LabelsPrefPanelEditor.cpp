// The label pane's editor sheet: creating and changing one label sheet with a live preview.
#include "Application/LabelPreviewView.h"
#include "Application/LabelsPrefPanel.h"
#include "Application/PreferencePanels/Preferences.h"
#include "Labels/STVLabelManager.h"

#include "Alerts/SheetDidEndBlock.h"
#include "MeasurementFields/FormattedTextField.h"
#include "PageFormat/TRVPageFormat.h"
#include "SheetPresentation/TRVSheetPresentation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace {

// The whole number a count field holds; 0 for anything else.
quint64 countValue(const QLineEdit* field)
{
    // Spaces around the number are allowed, but text that is no whole int, or is not above zero,
    // gives 0: " 12 " reads as 12, while "-3", "4.5" and an empty field read as 0.
    bool ok = false;
    const int value = field->text().trimmed().toInt(&ok);
    return ok && value > 0 ? quint64(value) : 0;
}

bool isAcceptedCount(const QLineEdit* field)
{
    // The number goes through countValue, so unreadable text is judged as 0 and the check has no
    // parse error to handle.
    const quint64 value = countValue(field);
    return value >= STVLabel::minimumCount && value <= STVLabel::maximumCount;
}

float marginValue(const FormattedTextField* field)
{
    // A field whose object value is unset reads as 0, since an invalid QVariant converts to 0.0,
    // so an emptied margin counts as no margin.
    return field->objectValue().toFloat();
}

// Written to refuse NaN as well.
bool isAcceptedLabelMargin(const FormattedTextField* field)
{
    return marginValue(field) >= 0;
}

void showLabelEditorReason(QLabel* reasonField, const QString& reason)
{
    // An empty reason hides the field, so one call both shows a refusal and withdraws it.
    reasonField->setText(reason);
    reasonField->setVisible(!reason.isEmpty());
}

} // namespace

void LabelsPrefPanel::connectEditor()
{
    // Counts are followed letter by letter, margins by their parsed object value and the paper by
    // its index. The same signals fire while showLabelEditorForLabel fills the controls.
    connect(m_labelEditorColumnsTextField, &QLineEdit::textChanged, this, &LabelsPrefPanel::controlTextDidChange);
    connect(m_labelEditorRowsTextField, &QLineEdit::textChanged, this, &LabelsPrefPanel::controlTextDidChange);
    connect(m_labelEditorPopupButton, &QComboBox::currentIndexChanged, this, &LabelsPrefPanel::editorPageFormatChanged);
    for (FormattedTextField* field : {m_labelEditorBorderTopTextField.data(), m_labelEditorBorderBottomTextField.data(),
                                      m_labelEditorBorderLeftTextField.data(), m_labelEditorBorderRightTextField.data()})
        connect(field, &FormattedTextField::objectValueChanged, this, &LabelsPrefPanel::borderTextFieldChanged);
    // Both buttons end in the same method. Each passes itself along, because dialogAbortAction
    // tells confirming from cancelling by the sender's tag property.
    for (QAbstractButton* button : {m_labelEditorConfirmButton.data(), m_labelEditorCancelButton.data()})
        connect(button, &QAbstractButton::clicked, this, [this, button] { dialogAbortAction(button); });
}

void LabelsPrefPanel::showLabelEditorForLabel(const std::shared_ptr<STVLabel>& label)
{
    // The label is held but not changed while the sheet is open; edits go to the controls and the
    // preview. That is why cancelling has nothing to undo.
    m_editLabel = label;
    m_editorCreatMode = false;
    if (!m_editLabel) {
        m_editLabel = STVLabel::label();
        m_editorCreatMode = true;
        m_editLabel->setName(Preferences::localizedString(QStringLiteral("LabelEditorNewLabel")));
    }
    m_labelEditorTitleTextField->setText(Preferences::localizedString(m_editorCreatMode ? QStringLiteral("LabelEditorCreateTitle") : QStringLiteral("LabelEditorEditTitle")));
    m_labelEditorNameTextField->setText(m_editLabel->name());
    // The name takes the keys first, and a typed name replaces it whole, as for a new barcode.
    m_labelEditorNameTextField->setFocus(Qt::OtherFocusReason);
    m_labelEditorNameTextField->selectAll();
    // A sheet turned sideways selects its table item; a size in no table orientation selects none.
    m_labelEditorPopupButton->setCurrentIndex(
        TRVPageFormat::indexOfStandardPageFormatWithSizeInMenuDirection(m_editLabel->pageFormat(), *m_paperMenu));
    m_labelEditorColumnsTextField->setText(QString::number(qint32(m_editLabel->columns())));
    m_labelEditorRowsTextField->setText(QString::number(qint32(m_editLabel->rows())));
    // The rectangle is only a carrier for four margins: x is left, y bottom, width right and
    // height top. Margins of left 10, bottom 15, right 12 and top 20 travel as QRectF(10, 15, 12,
    // 20). Each place that packs or unpacks it must keep this order.
    const QRectF border = m_editLabel->borderRect();
    m_labelEditorBorderLeftTextField->setObjectValue(float(border.x()));
    m_labelEditorBorderRightTextField->setObjectValue(float(border.width()));
    m_labelEditorBorderTopTextField->setObjectValue(float(border.height()));
    m_labelEditorBorderBottomTextField->setObjectValue(float(border.y()));

    // The preview is set directly as well, because the controls signal only when their content
    // changes. A label with the same counts as the last one, or with a paper missing from the
    // menu, would otherwise leave old values in the preview.
    m_labelEditorPreview->setPageFormat(m_editLabel->pageFormat());
    m_labelEditorPreview->setColumns(m_editLabel->columns());
    m_labelEditorPreview->setRows(m_editLabel->rows());
    m_labelEditorPreview->setBorderRect(border);
    updateEditorConfirmButton();

    QWidget* window = listWindow();
    TRVSheetPresentation::sharedSheetPresentation().prepareSheetPresentationForWindow(window);
    // The pane may be gone by the time the sheet ends, so the block holds a guarded pointer. After
    // a normal confirm or cancel m_editLabel is already null and the block does nothing.
    const QPointer<LabelsPrefPanel> pane(this);
    TRVNSWindowExtension::beginSheetModalForWindowDidEndBlock(m_labelEditorWindow, mainView() ? mainView()->window() : window,
                                                      [pane](int) {
                                                          // Closed by the window (Escape): the same as cancelling.
                                                          if (pane && pane->m_editLabel)
                                                              pane->dialogAbortAction(pane->m_labelEditorCancelButton);
                                                      });
}

void LabelsPrefPanel::controlTextDidChange()
{
    // Text that holds no count reaches the preview as 0, so LabelPreviewView has to cope with zero
    // columns or rows while the user types.
    m_labelEditorPreview->setColumns(countValue(m_labelEditorColumnsTextField));
    m_labelEditorPreview->setRows(countValue(m_labelEditorRowsTextField));
    updateEditorConfirmButton();
}

void LabelsPrefPanel::editorPageFormatChanged()
{
    // With no menu item selected the size is invalid and the preview keeps the label's own paper.
    const QSizeF paper = selectedPaperSize();
    if (paper.isValid())
        m_labelEditorPreview->setPageFormat(paper);
    updateEditorConfirmButton();
}

void LabelsPrefPanel::borderTextFieldChanged()
{
    m_labelEditorPreview->setBorderRect(QRectF(marginValue(m_labelEditorBorderLeftTextField),
                                               marginValue(m_labelEditorBorderBottomTextField),
                                               marginValue(m_labelEditorBorderRightTextField),
                                               marginValue(m_labelEditorBorderTopTextField)));
    updateEditorConfirmButton();
}

void LabelsPrefPanel::dialogAbortAction(QObject* sender)
{
    // A null m_editLabel means that no editing is under way, which makes a second call harmless.
    if (!m_editLabel)
        return;
    // Ending editing takes what is typed in a margin field, as leaving the field would, so that
    // what is checked is what is saved.
    for (FormattedTextField* field : {m_labelEditorBorderTopTextField.data(), m_labelEditorBorderBottomTextField.data(),
                                      m_labelEditorBorderLeftTextField.data(), m_labelEditorBorderRightTextField.data()})
        Q_EMIT field->editingFinished();
    // A null sender, or one without the confirming tag, counts as cancelling.
    const bool confirmed = sender && sender->property("tag").toInt() == confirmTag;
    // A refused value keeps the editor open, its reason beside the field.
    if (confirmed && !editorCanConfirm())
        return;
    TRVSheetPresentation::sharedSheetPresentation().cleanUpSheetPresentationForWindow(listWindow());
    // The label is taken out before done() runs, since the sheet's end block treats a label still
    // held as a cancelled edit and would call this method again. The check by editorCanConfirm has
    // to come earlier, as it needs m_editLabel.
    const std::shared_ptr<STVLabel> label = std::exchange(m_editLabel, nullptr);
    m_labelEditorWindow->done(confirmed ? QDialog::Accepted : QDialog::Rejected);
    if (!confirmed)
        return;

    label->setName(m_labelEditorNameTextField->text());
    // An invalid size means that no paper item is chosen, and the label then keeps the paper it
    // had.
    const QSizeF paper = selectedPaperSize();
    if (paper.isValid())
        label->setPageFormat(paper);
    label->setColumns(countValue(m_labelEditorColumnsTextField));
    label->setRows(countValue(m_labelEditorRowsTextField));
    // The icon set for the former layout is dropped, as paper, counts and margins may all differ
    // now.
    label->setImage(QIcon());
    label->setBorderRect(QRectF(marginValue(m_labelEditorBorderLeftTextField), marginValue(m_labelEditorBorderBottomTextField),
                                marginValue(m_labelEditorBorderRightTextField), marginValue(m_labelEditorBorderTopTextField)));
    // An edited label is the caller's own shared object and has been changed in place, so only a
    // newly created one is added. Storing comes after that, so that the new label is included.
    STVLabelManager& labels = STVLabelManager::sharedLabelManager();
    if (m_editorCreatMode)
        labels.addLabel(label);
    labels.storeLabels();
    reloadData();
}

bool LabelsPrefPanel::editorCanConfirm() const
{
    // The null check must stay in front, because editorSheetReason reads the label's page format
    // when no paper is chosen.
    if (!m_editLabel || !isAcceptedCount(m_labelEditorColumnsTextField) || !isAcceptedCount(m_labelEditorRowsTextField))
        return false;
    for (const FormattedTextField* field :
         {m_labelEditorBorderTopTextField.data(), m_labelEditorBorderBottomTextField.data(),
          m_labelEditorBorderLeftTextField.data(), m_labelEditorBorderRightTextField.data()})
        if (!isAcceptedLabelMargin(field))
            return false;
    return editorSheetReason().isEmpty();
}

QString LabelsPrefPanel::editorSheetReason() const
{
    // With no paper item chosen the sheet keeps its own paper.
    const QSizeF selected = selectedPaperSize();
    // m_editLabel must be set here; both callers test it first.
    const QSizeF paper = selected.isValid() ? selected : m_editLabel->pageFormat();
    const QRectF border(marginValue(m_labelEditorBorderLeftTextField), marginValue(m_labelEditorBorderBottomTextField),
                        marginValue(m_labelEditorBorderRightTextField), marginValue(m_labelEditorBorderTopTextField));
    return STVLabel::unusableReason(paper, border, countValue(m_labelEditorColumnsTextField),
                                    countValue(m_labelEditorRowsTextField));
}

void LabelsPrefPanel::updateEditorConfirmButton()
{
    const QString countReason = Preferences::localizedString(QStringLiteral("LabelEditorCountReason"));
    const QString marginReason = Preferences::localizedString(QStringLiteral("LabelEditorMarginReason"));
    // Each field is visited even after one is refused, so that each reason field is shown or
    // cleared. The flag only gathers the outcome.
    bool fieldsAccepted = true;
    for (const auto& [field, reasonField] :
         {std::pair{m_labelEditorColumnsTextField.data(), m_labelEditorColumnsReasonField.data()},
          std::pair{m_labelEditorRowsTextField.data(), m_labelEditorRowsReasonField.data()}}) {
        const bool accepted = isAcceptedCount(field);
        showLabelEditorReason(reasonField, accepted ? QString() : countReason);
        fieldsAccepted = fieldsAccepted && accepted;
    }
    for (const auto& [field, reasonField] :
         {std::pair{m_labelEditorBorderTopTextField.data(), m_labelEditorBorderTopReasonField.data()},
          std::pair{m_labelEditorBorderBottomTextField.data(), m_labelEditorBorderBottomReasonField.data()},
          std::pair{m_labelEditorBorderLeftTextField.data(), m_labelEditorBorderLeftReasonField.data()},
          std::pair{m_labelEditorBorderRightTextField.data(), m_labelEditorBorderRightReasonField.data()}}) {
        const bool accepted = isAcceptedLabelMargin(field);
        showLabelEditorReason(reasonField, accepted ? QString() : marginReason);
        fieldsAccepted = fieldsAccepted && accepted;
    }
    // The sheet as a whole is judged once each field holds what it may.
    showLabelEditorReason(m_labelEditorSheetReasonField,
                          fieldsAccepted && m_editLabel ? editorSheetReason() : QString());
    // The button follows the same test that dialogAbortAction repeats on confirming, so the two
    // cannot disagree about what is accepted.
    m_labelEditorConfirmButton->setEnabled(editorCanConfirm());
}

QSizeF LabelsPrefPanel::selectedPaperSize() const
{
    // Without a current item the data is invalid and an invalid QSizeF is returned; callers test
    // isValid() and fall back to the label's paper.
    const QVariant data = m_labelEditorPopupButton->currentData();
    return data.isValid() ? data.toSizeF() : QSizeF();
}
