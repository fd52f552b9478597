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
class QTableWidget;
class STVLabel;
class TRVScrollView;
class TRVSplitViewToolbar;
class TRVSplitViewToolbarButton;

// The label-sheet pane of the preference window: the list of the store's sheets, one row each with
// its thumbnail, name, cell counts and paper name; an add and a remove button on the glass bar under
// it; editing on double-click. Adding and editing open the pane's editor sheet, whose preview follows
// the fields. Removing asks first, unless the user has suppressed that question.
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
    void willSelect() override { updateUI(); }
    void willUnselect() override {}

    // The list.
    int numberOfRowsInTableView() const;
    // A new row view filled from the sheet at the row.
    LabelsPrefTableCellView* tableViewViewForTableColumnRow(int row) const;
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
    // Whether the fields hold what a sheet may be saved with; the confirming button follows it.
    bool editorCanConfirm() const;

    TRVSplitViewToolbar* bottomToolbar() const;
    TRVScrollView* tableViewScrollView() const;
    QTableWidget* tableView() const;
    TRVSplitViewToolbarButton* addButton() const;
    TRVSplitViewToolbarButton* removeButton() const;
    QDialog* labelEditorWindow() const;

private:
    template <class Widget, QPointer<Widget> LabelsPrefPanel::*Member>
    friend struct LabelsPrefPanelOutlet;

    bool eventFilter(QObject* watched, QEvent* event) override;
    // The table is as wide as the scroll view shows and as tall as its rows, at least the visible height.
    void fitTableToScrollView();
    void connectEditor();
    QWidget* listWindow() const;
    void updateEditorConfirmButton();
    QSizeF selectedPaperSize() const;

    QPointer<TRVSplitViewToolbar> m_bottomToolbar;
    QPointer<TRVScrollView> m_tableViewScrollView;
    QPointer<QTableWidget> m_tableView;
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
    QPointer<QAbstractButton> m_labelEditorConfirmButton;
    QPointer<QAbstractButton> m_labelEditorCancelButton;
    QPointer<TRVSplitViewToolbarButton> m_addButton;
    QPointer<TRVSplitViewToolbarButton> m_removeButton;
    // The paper menu behind the editor's pop-up, whose items it mirrors.
    QPointer<QMenu> m_paperMenu;

    std::shared_ptr<STVLabel> m_editLabel;
    bool m_editorCreatMode = false;
};
