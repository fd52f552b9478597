#pragma once

#include "Preferences/TRVPreferencePanel.h"

#include <QPointer>

#include <memory>

class FormattedTextField;
class LabelPreviewView;
class LabelsPrefTableCellView;
class QAbstractButton;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class STVLabel;
class TRVScrollView;
class TRVSplitViewToolbar;
class TRVSplitViewToolbarButton;

// The label-sheet pane of the preference window: the list of the store's sheets, one row each with
// its thumbnail, name, cell counts and paper name; an add and a remove button on the glass bar under
// it; editing on double-click. Adding and editing open the pane's editor sheet, whose preview follows
// the fields. Removing asks first, unless the user has suppressed that question.
//
// The list is a model over the store, filled only once the pane is first shown, and draws only the
// rows in sight: a store of many thousands of sheets costs no widgets and no time at launch. Names
// too long for a row are shortened in the middle, with the whole name as the row's tool tip.
class LabelsPrefPanel : public TRVPreferencePanel
{
public:
    STV_KEY_VALUE_CODING(LabelsPrefPanel)

    static inline const QString interfaceFileName = QStringLiteral("LabelsPrefPanel");
    static inline const QString removeLabelsAlertIdentifier = QStringLiteral("SVDRemoveLabelsIdentifier");
    // The tag of the editor's confirming button.
    static constexpr int confirmTag = 1;

    // Registers the pane's interface file.
    static void registerInterfaceFile();

    LabelsPrefPanel();
    ~LabelsPrefPanel() override;

    void viewDidLoad() override;
    QString label() const override;
    QString toolTip() const;
    QImage icon() const override;
    QString category() const override;
    // Fills the list when the pane is first shown, and tells the user once about stored sheets
    // that could not be read.
    void willSelect() override;
    void willUnselect() override {}

    // The list.
    int numberOfRowsInTableView() const;
    // A new row view filled from the sheet at the row.
    LabelsPrefTableCellView* tableViewViewForTableColumnRow(int row) const;
    // Fills a row view from the sheet at the row; false (the view unchanged) for a row beyond the list.
    bool fillTableCellViewForRow(LabelsPrefTableCellView& view, int row) const;
    void tableViewSelectionDidChange() { updateUI(); }
    // Rebuilds the rows from the store; selected rows that still exist stay selected.
    void reloadData();

    // Actions.
    void addLabel();
    void removeLabel();
    void handleTableViewDoubleClick(int clickedRow);
    // Remove is enabled exactly when a row is selected.
    void updateUI();

    // The editor (LabelsPrefPanelEditor.cpp). A null sheet opens it for a new one.
    void showLabelEditorForLabel(const std::shared_ptr<STVLabel>& label);
    void controlTextDidChange();
    void editorPageFormatChanged();
    void borderTextFieldChanged();
    // Closes the editor; the confirming button (tag 1) writes the fields into the sheet and stores.
    void dialogAbortAction(QObject* sender);
    std::shared_ptr<STVLabel> editLabel() const { return m_editLabel; }
    bool editorCreatMode() const { return m_editorCreatMode; }
    // Whether the fields hold what a sheet may be saved with: counts from 1 to 999, no negative
    // margin, and a sheet that can be printed on. The confirming button follows it, and each
    // refusal shows its reason beside its field (or, for the sheet as a whole, under the fields).
    bool editorCanConfirm() const;

    TRVSplitViewToolbar* bottomToolbar() const;
    TRVScrollView* tableViewScrollView() const;
    QTableView* tableView() const;
    TRVSplitViewToolbarButton* addButton() const;
    TRVSplitViewToolbarButton* removeButton() const;
    QDialog* labelEditorWindow() const;

private:
    template <class Widget, QPointer<Widget> LabelsPrefPanel::*Member>
    friend struct LabelsPrefPanelOutlet;

    bool eventFilter(QObject* watched, QEvent* event) override;
    // The table is as wide as the scroll view shows and as tall as its rows, at least the visible height.
    void fitTableToScrollView();
    // Gives the table its model over the store, once.
    void attachTableModel();
    void connectEditor();
    QWidget* listWindow() const;
    void updateEditorConfirmButton();
    QSizeF selectedPaperSize() const;
    // Why the sheet the fields describe cannot be saved as a whole; empty when it can, or when a
    // field has a reason of its own.
    QString editorSheetReason() const;

    QPointer<TRVSplitViewToolbar> m_bottomToolbar;
    QPointer<TRVScrollView> m_tableViewScrollView;
    QPointer<QTableView> m_tableView;
    QPointer<QDialog> m_labelEditorWindow;
    QPointer<QLabel> m_labelEditorTitleTextField;
    QPointer<QLineEdit> m_labelEditorNameTextField;
    QPointer<QComboBox> m_labelEditorPopupButton;
    QPointer<QLineEdit> m_labelEditorColumnsTextField;
    QPointer<QLineEdit> m_labelEditorRowsTextField;
    QPointer<FormattedTextField> m_labelEditorBorderTopTextField;
    QPointer<FormattedTextField> m_labelEditorBorderBottomTextField;
    QPointer<FormattedTextField> m_labelEditorBorderLeftTextField;
    QPointer<FormattedTextField> m_labelEditorBorderRightTextField;
    QPointer<LabelPreviewView> m_labelEditorPreview;
    QPointer<QLabel> m_labelEditorColumnsReasonField;
    QPointer<QLabel> m_labelEditorRowsReasonField;
    QPointer<QLabel> m_labelEditorBorderTopReasonField;
    QPointer<QLabel> m_labelEditorBorderBottomReasonField;
    QPointer<QLabel> m_labelEditorBorderLeftReasonField;
    QPointer<QLabel> m_labelEditorBorderRightReasonField;
    QPointer<QLabel> m_labelEditorSheetReasonField;
    QPointer<QAbstractButton> m_labelEditorConfirmButton;
    QPointer<QAbstractButton> m_labelEditorCancelButton;
    QPointer<TRVSplitViewToolbarButton> m_addButton;
    QPointer<TRVSplitViewToolbarButton> m_removeButton;
    // The paper menu behind the editor's pop-up, whose items it mirrors.
    QPointer<QMenu> m_paperMenu;

    std::shared_ptr<STVLabel> m_editLabel;
    bool m_editorCreatMode = false;
};
