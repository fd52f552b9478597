/*
 * Lists the store's label sheets, removes selected ones after a question, and builds the widgets
 * of the list and of the editor. buildLabelsPrefPanel makes the widgets and hands those the pane
 * works with to it by key, through classKeyValueTable; viewDidLoad relies on these outlets.
 * Showing the pane attaches the model, and the delegate paints a row by calling back into
 * fillTableCellViewForRow. The pane has no list of its own: model, delegate and actions read the
 * shared store, so a change there must be followed by reloadData.
 */
#include "Application/LabelsPrefPanel.h"
#include "Application/PreferencePanels/Preferences.h"

#include "Application/LabelPreviewView.h"
#include "Application/LabelsPrefTableCellView.h"
#include "Labels/STVLabelManager.h"

#include "Alerts/TRVAlertSheet.h"
#include "Alerts/TRVAppKitSuppressAlertsAndWarnings.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "Measurement/TRVAppMeasurementNumberFormatter.h"
#include "MeasurementFields/FormattedTextField.h"
#include "PageFormat/TRVPageFormat.h"
#include "Preferences/TRVInterfaceFiles.h"
#include "Preferences/TRVNamedImage.h"
#include "ScrollView/TRVClipView.h"
#include "ScrollView/TRVScrollView.h"
#include "SheetPresentation/TRVSheetPresentation.h"
#include "SplitView/TRVSplitViewToolbar.h"
#include "SplitView/TRVSplitViewToolbarButton.h"
#include "UserDefaults/UserDefaults.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Used both for the table's section size and for the delegate's size hint, so that the height
// computed in fitTableToScrollView agrees with what is painted.
constexpr int rowHeight = 71;
// The glass bar's built-in add and remove symbols.
constexpr int addImage = 1;
constexpr int removeImage = 2;
constexpr int marginDigits = 2;

// Looks in the main bundle's Localizable table, while the pane's other texts come from
// Preferences. Keys are read as Latin-1.
QString labelsPanelString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("Localizable"));
}

STVLabelManager& store()
{
    return STVLabelManager::sharedLabelManager();
}

QLineEdit* makeCountField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    // Whole numbers only; the range is checked before the sheet may be confirmed.
    field->setValidator(new QIntValidator(0, int(STVLabel::maximumCount), field));
    // An empty field and a 0 get past the validator while the user types, so its acceptance alone
    // doesn't mean the count can be saved.
    return field;
}

// The store's sheets as the list's rows: the name for showing and as the tool tip. It reads the
// store each time it is asked, so a reset is all a change needs.
class LabelsPrefListModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent) const override
    {
        // The list is flat, so a valid parent has no children. The store counts in 64 bits but Qt
        // numbers rows with int, hence the cap before the cast.
        return parent.isValid() ? 0 : int(std::min<quint64>(store().countOfLabels(), std::numeric_limits<int>::max()));
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        // A row without a sheet behind it gives an empty value instead of a name.
        const std::shared_ptr<STVLabel> label = store().objectInLabelsAtIndex(quint64(index.row()));
        return label ? QVariant(label->name()) : QVariant();
    }
    // Nothing happens between begin and end because the model holds no data. The reset makes the
    // view ask again and drops its selection, which is why reloadData notes the selected rows
    // beforehand.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
};

// Draws each row in sight with one row view, filled for the row and shortened to its width, so
// that rows cost no widgets of their own.
class LabelsPrefRowDelegate : public QStyledItemDelegate
{
public:
    // The pane is kept by reference and is called on every paint, so it must be alive whenever the
    // table paints.
    LabelsPrefRowDelegate(const LabelsPrefPanel& pane, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_pane(pane)
    {
    }

    // Paints in two layers: the style draws the item's background and selection, then the shared
    // row view draws its child widgets over it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // initStyleOption has put the sheet's name here; left in, the style would draw it
        // underneath the row view's own text.
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        // Made at the first paint and used again for every later row, hence mutable in a const
        // method. Whatever one row sets on it must be set again for the next.
        if (!m_rowView)
            m_rowView = std::make_unique<LabelsPrefTableCellView>();
        // A row whose sheet is gone keeps just its background.
        if (!m_pane.fillTableCellViewForRow(*m_rowView, index.row()))
            return;
        // Starting from the option's palette each time keeps the highlighted text colour of a
        // selected row from staying on for the next one.
        QPalette palette = option.palette;
        if (option.state & QStyle::State_Selected)
            palette.setColor(QPalette::WindowText, option.palette.color(QPalette::HighlightedText));
        m_rowView->setPalette(palette);
        m_rowView->resize(option.rect.size());
        // Comes after the resize because the available width decides how much is cut, and after
        // the filling because that puts the full texts back.
        m_rowView->elideTextsToFit();
        painter->save();
        painter->translate(option.rect.topLeft());
        // DrawChildren alone leaves out the row view's own background, which would cover the
        // selection and the alternating colours painted before.
        m_rowView->render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), rowHeight);
    }

private:
    const LabelsPrefPanel& m_pane;
    mutable std::unique_ptr<LabelsPrefTableCellView> m_rowView;
};

// The list: a table of sheet rows around which the pane lays its scroll view and glass bar.
QTableView* makeTable(QWidget* parent)
{
    auto* table = new QTableView(parent);
    table->horizontalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Several sheets can be selected, and removeLabel takes them all at once.
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A double-click is kept for opening the editor sheet and must not start editing in the cell.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    // Tab goes on to the glass bar; the arrows move between the sheets.
    table->setTabKeyNavigation(false);
    return table;
}

// Why a field's value is refused, shown beside it in red; hidden while there is none.
QLabel* makeLabelEditorReasonField(QWidget* parent)
{
    auto* reason = new QLabel(parent);
    QPalette warning = reason->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    reason->setPalette(warning);
    // Starts hidden, so a fresh editor shows no refusals and the field keeps the row to itself.
    reason->hide();
    return reason;
}

QHBoxLayout* labelEditorFieldWithReason(QWidget* field, QLabel* reason)
{
    // A reason that shows widens the editor rather than narrowing the field.
    field->setMinimumWidth(field->sizeHint().width());
    auto* row = new QHBoxLayout;
    row->addWidget(field);
    row->addWidget(reason);
    return row;
}

// Builds the editor as a window without a parent and connects nothing; the pane gets at the
// widgets solely through the keys set at the end.
QDialog* makeEditor(KeyValueCoding& owner)
{
    auto* editor = new QDialog;
    editor->setObjectName(QStringLiteral("labelEditorWindow"));
    auto* layout = new QVBoxLayout(editor);

    auto* title = new QLabel(editor);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto* body = new QHBoxLayout;
    layout->addLayout(body);
    auto* form = new QFormLayout;
    body->addLayout(form);
    auto* name = new QLineEdit(editor);
    auto* paper = new QComboBox(editor);
    auto* columns = makeCountField(editor);
    auto* rows = makeCountField(editor);
    form->addRow(Preferences::localizedString(QStringLiteral("LabelEditorName")), name);
    form->addRow(Preferences::localizedString(QStringLiteral("LabelEditorPaper")), paper);
    auto* columnsReason = makeLabelEditorReasonField(editor);
    auto* rowsReason = makeLabelEditorReasonField(editor);
    form->addRow(Preferences::localizedString(QStringLiteral("LabelEditorColumns")),
                 labelEditorFieldWithReason(columns, columnsReason));
    form->addRow(Preferences::localizedString(QStringLiteral("LabelEditorRows")),
                 labelEditorFieldWithReason(rows, rowsReason));

    auto* margins = new QGroupBox(Preferences::localizedString(QStringLiteral("LabelEditorMargins")), editor);
    auto* marginForm = new QFormLayout(margins);
    auto* top = new FormattedTextField(margins);
    auto* bottom = new FormattedTextField(margins);
    auto* left = new FormattedTextField(margins);
    auto* right = new FormattedTextField(margins);
    auto* topReason = makeLabelEditorReasonField(margins);
    auto* bottomReason = makeLabelEditorReasonField(margins);
    auto* leftReason = makeLabelEditorReasonField(margins);
    auto* rightReason = makeLabelEditorReasonField(margins);
    marginForm->addRow(Preferences::localizedString(QStringLiteral("LabelEditorTop")),
                       labelEditorFieldWithReason(top, topReason));
    marginForm->addRow(Preferences::localizedString(QStringLiteral("LabelEditorBottom")),
                       labelEditorFieldWithReason(bottom, bottomReason));
    marginForm->addRow(Preferences::localizedString(QStringLiteral("LabelEditorLeft")),
                       labelEditorFieldWithReason(left, leftReason));
    marginForm->addRow(Preferences::localizedString(QStringLiteral("LabelEditorRight")),
                       labelEditorFieldWithReason(right, rightReason));
    form->addRow(margins);
    auto* sheetReason = makeLabelEditorReasonField(editor);
    // This reason concerns the whole sheet and spans the form, so it wraps instead of widening the
    // editor.
    sheetReason->setWordWrap(true);
    form->addRow(sheetReason);

    auto* preview = new LabelPreviewView(editor);
    preview->setMinimumSize(220, 260);
    // The stretch of 1 gives extra width to the preview, while the form beside it has none.
    body->addWidget(preview, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(labelsPanelString("LSCancel"), editor);
    auto* confirm = new QPushButton(labelsPanelString("LSOK"), editor);
    // The tag property tells the two buttons apart: 0 for cancelling, confirmTag for saving.
    cancel->setProperty("tag", 0);
    confirm->setProperty("tag", LabelsPrefPanel::confirmTag);
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);

    // Each key has to be spelled as in classKeyValueTable, and the widget must be of the class
    // named there or one derived from it, because the setter casts and would otherwise store null.
    // A new outlet therefore needs an entry in both places and a member.
    const std::pair<QWidget*, const char*> outlets[] = {
        {editor, "labelEditorWindow"},
        {title, "labelEditorTitleTextField"},
        {name, "labelEditorNameTextField"},
        {paper, "labelEditorPopupButton"},
        {columns, "labelEditorColumnsTextField"},
        {rows, "labelEditorRowsTextField"},
        {top, "labelEditorBorderTopTextField"},
        {bottom, "labelEditorBorderBottomTextField"},
        {left, "labelEditorBorderLeftTextField"},
        {right, "labelEditorBorderRightTextField"},
        {preview, "labelEditorPreview"},
        {columnsReason, "labelEditorColumnsReasonField"},
        {rowsReason, "labelEditorRowsReasonField"},
        {topReason, "labelEditorBorderTopReasonField"},
        {bottomReason, "labelEditorBorderBottomReasonField"},
        {leftReason, "labelEditorBorderLeftReasonField"},
        {rightReason, "labelEditorBorderRightReasonField"},
        {sheetReason, "labelEditorSheetReasonField"},
        {confirm, "labelEditorConfirmButton"},
        {cancel, "labelEditorCancelButton"},
    };
    for (const auto& [widget, key] : outlets)
        owner.setValueForKey(TRVInterfaceFiles::outlet(widget), QString::fromLatin1(key));
    return editor;
}

// Returns the two top-level objects, the pane's view and the editor window. The widgets inside
// them belong to these through Qt's parent links.
QObjectList buildLabelsPrefPanel(KeyValueCoding& owner)
{
    auto* view = new QWidget;
    view->resize(460, 340);
    auto* layout = new QVBoxLayout(view);
    auto* list = new QWidget(view);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    auto* scrollView = new TRVScrollView(list);
    // The table inside takes the keys; the scroll view around it is no stop of its own for Tab.
    scrollView->setFocusPolicy(Qt::NoFocus);
    // Made without a parent, since the scroll view receives it as its document just below.
    auto* table = makeTable(nullptr);
    // The scroll view scrolls the whole list; the table is as tall as its rows.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setDocumentView(table);
    auto* bar = new TRVSplitViewToolbar(list);
    // The bar states its own height; fixing it leaves the rest of the column to the scroll view,
    // which alone has a stretch.
    bar->setFixedHeight(int(bar->toolbarHeight()));
    listLayout->addWidget(scrollView, 1);
    listLayout->addWidget(bar);
    layout->addWidget(list);
    owner.setValueForKey(TRVInterfaceFiles::outlet(view), QStringLiteral("paneMainView"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(scrollView), QStringLiteral("tableViewScrollView"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(table), QStringLiteral("tableView"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(bar), QStringLiteral("bottomToolbar"));
    return {view, makeEditor(owner)};
}

} // namespace

// Turns one QPointer member into a pair of plain functions for the key table. As the member is a
// template argument, each outlet gets its own pair and nothing has to be captured.
template <class Widget, QPointer<Widget> LabelsPrefPanel::*Member>
struct LabelsPrefPanelOutlet
{
    static QWidget* get(const LabelsPrefPanel& pane) { return pane.*Member; }
    static void set(LabelsPrefPanel& pane, const QVariant& value)
    {
        // A value that is no widget, or a widget of another class, clears the outlet rather than
        // leaving the old pointer in place.
        pane.*Member = qobject_cast<Widget*>(value.value<QWidget*>());
    }
};

// Maps key names to the pane's outlets, on top of the keys of the base class. The table is a
// function-local static, so it is built at the first call and shared by all panes.
const KeyValueTable& LabelsPrefPanel::classKeyValueTable()
{
    using P = LabelsPrefPanel;
// Writes one key entry from the key, the widget class and the member. The key must be a string
// literal because QStringLiteral takes nothing else.
#define STV_LABELS_OUTLET(name, Widget, member) \
    .key(QStringLiteral(name), &LabelsPrefPanelOutlet<Widget, &P::member>::get, &LabelsPrefPanelOutlet<Widget, &P::member>::set)
    static const KeyValueTable table = KeyValueTable::Builder<P>(TRVPreferencePanel::classKeyValueTable())
        STV_LABELS_OUTLET("bottomToolbar", TRVSplitViewToolbar, m_bottomToolbar)
        STV_LABELS_OUTLET("tableViewScrollView", TRVScrollView, m_tableViewScrollView)
        STV_LABELS_OUTLET("tableView", QTableView, m_tableView)
        STV_LABELS_OUTLET("labelEditorWindow", QDialog, m_labelEditorWindow)
        STV_LABELS_OUTLET("labelEditorTitleTextField", QLabel, m_labelEditorTitleTextField)
        STV_LABELS_OUTLET("labelEditorNameTextField", QLineEdit, m_labelEditorNameTextField)
        STV_LABELS_OUTLET("labelEditorPopupButton", QComboBox, m_labelEditorPopupButton)
        STV_LABELS_OUTLET("labelEditorColumnsTextField", QLineEdit, m_labelEditorColumnsTextField)
        STV_LABELS_OUTLET("labelEditorRowsTextField", QLineEdit, m_labelEditorRowsTextField)
        STV_LABELS_OUTLET("labelEditorBorderTopTextField", FormattedTextField, m_labelEditorBorderTopTextField)
        STV_LABELS_OUTLET("labelEditorBorderBottomTextField", FormattedTextField, m_labelEditorBorderBottomTextField)
        STV_LABELS_OUTLET("labelEditorBorderLeftTextField", FormattedTextField, m_labelEditorBorderLeftTextField)
        STV_LABELS_OUTLET("labelEditorBorderRightTextField", FormattedTextField, m_labelEditorBorderRightTextField)
        STV_LABELS_OUTLET("labelEditorPreview", LabelPreviewView, m_labelEditorPreview)
        STV_LABELS_OUTLET("labelEditorColumnsReasonField", QLabel, m_labelEditorColumnsReasonField)
        STV_LABELS_OUTLET("labelEditorRowsReasonField", QLabel, m_labelEditorRowsReasonField)
        STV_LABELS_OUTLET("labelEditorBorderTopReasonField", QLabel, m_labelEditorBorderTopReasonField)
        STV_LABELS_OUTLET("labelEditorBorderBottomReasonField", QLabel, m_labelEditorBorderBottomReasonField)
        STV_LABELS_OUTLET("labelEditorBorderLeftReasonField", QLabel, m_labelEditorBorderLeftReasonField)
        STV_LABELS_OUTLET("labelEditorBorderRightReasonField", QLabel, m_labelEditorBorderRightReasonField)
        STV_LABELS_OUTLET("labelEditorSheetReasonField", QLabel, m_labelEditorSheetReasonField)
        STV_LABELS_OUTLET("labelEditorConfirmButton", QAbstractButton, m_labelEditorConfirmButton)
        STV_LABELS_OUTLET("labelEditorCancelButton", QAbstractButton, m_labelEditorCancelButton)
        .build();
#undef STV_LABELS_OUTLET
    return table;
}

// Ties the interface file's name to the builder function, so that the widgets come from code when
// the interface is asked for by that name.
void LabelsPrefPanel::registerInterfaceFile()
{
    TRVInterfaceFiles::registerBuilder(interfaceFileName, buildLabelsPrefPanel);
}

// Creates no widgets: the outlets stay null until the builder has set them, so methods that can
// run earlier test them first.
LabelsPrefPanel::LabelsPrefPanel() = default;

LabelsPrefPanel::~LabelsPrefPanel()
{
    // The pane owns the menu it got in viewDidLoad. The QPointer is null if the view was never
    // loaded or the menu has already gone, and deleting null does nothing.
    delete m_paperMenu;
}

// Runs once the outlets are set and uses them without testing. It leaves the table without a
// model, which attachTableModel supplies later.
void LabelsPrefPanel::viewDidLoad()
{
    // Creates a bar button with its symbol and action. Since it also adds the button to the bar,
    // the order of the two calls below is the order of adding.
    const auto makeButton = [this](int imageNumber, void (LabelsPrefPanel::*action)()) {
        auto* button = new TRVSplitViewToolbarButton;
        button->setToolbarButtonImage(imageNumber);
        // Tab reaches them too; Space presses them.
        button->setFocusPolicy(Qt::TabFocus);
        // The glass-bar buttons act on mouse-down.
        connect(button, &QAbstractButton::pressed, this, action);
        m_bottomToolbar->addItem(button);
        return button;
    };
    m_addButton = makeButton(addImage, &LabelsPrefPanel::addLabel);
    m_removeButton = makeButton(removeImage, &LabelsPrefPanel::removeLabel);
    // The table doesn't follow the scroll view by itself; resizes seen by eventFilter on the
    // content view lead to fitTableToScrollView.
    m_tableViewScrollView->contentView()->installEventFilter(this);

    connect(m_tableView, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { handleTableViewDoubleClick(index.row()); });

    // The paper pop-up shows the formats without the user-defined entry.
    m_paperMenu = TRVPageFormat::standardPageFormatMenuWithUserDefineEntry(false);
    // Separators are copied as well, so a position in the pop-up equals the position of the action
    // in the menu. The data of each item goes along with its text.
    for (QAction* item : m_paperMenu->actions()) {
        if (item->isSeparator())
            m_labelEditorPopupButton->insertSeparator(m_labelEditorPopupButton->count());
        else
            m_labelEditorPopupButton->addItem(item->text(), item->data());
    }
    for (FormattedTextField* field : {m_labelEditorBorderTopTextField.data(), m_labelEditorBorderBottomTextField.data(),
                                      m_labelEditorBorderLeftTextField.data(), m_labelEditorBorderRightTextField.data()}) {
        // Every margin field gets a formatter of its own, set to page units and two digits after
        // the point.
        auto formatter = std::make_shared<TRVAppMeasurementNumberFormatter>();
        formatter->setAppUnitType(TRVAppUnitPage);
        formatter->setNumberOfDigitsAfterPoint(marginDigits);
        field->setFormatter(formatter);
    }
    // Comes last, so that filling the pop-up and setting the formatters cannot reach the
    // connections made here.
    connectEditor();
}

void LabelsPrefPanel::willSelect()
{
    // Must precede updateUI, which reads the selection model, and that exists only once the table
    // has a model.
    attachTableModel();
    updateUI();
    // Once the window shows the pane, so that the alert sits on it.
    QMetaObject::invokeMethod(
        this, [this] { STVLabelManager::sharedLabelManager().reportReadProblems(listWindow()); }, Qt::QueuedConnection);
}

// Can be called any number of times: willSelect and reloadData both do so, and a table that has a
// model is left as it is.
void LabelsPrefPanel::attachTableModel()
{
    if (!m_tableView || m_tableView->model())
        return;
    // Model and delegate are children of the table and are deleted with it.
    m_tableView->setModel(new LabelsPrefListModel(m_tableView));
    m_tableView->setItemDelegate(new LabelsPrefRowDelegate(*this, m_tableView));
    // setModel creates a new selection model, so this connection has to follow it and would be
    // lost if the model were replaced.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LabelsPrefPanel::tableViewSelectionDidChange);
    fitTableToScrollView();
}

QString LabelsPrefPanel::label() const
{
    return Preferences::localizedString(QStringLiteral("LabelsPrefPanelName"));
}

QString LabelsPrefPanel::toolTip() const
{
    return Preferences::localizedString(QStringLiteral("LabelsPrefToolTip"));
}

QImage LabelsPrefPanel::icon() const
{
    return TRVNamedImage::imageNamed(QStringLiteral("ToolbarLabels.pdf"));
}

QString LabelsPrefPanel::category() const
{
    return QStringLiteral("Stavelo");
}

TRVSplitViewToolbar* LabelsPrefPanel::bottomToolbar() const
{
    return m_bottomToolbar;
}

TRVScrollView* LabelsPrefPanel::tableViewScrollView() const
{
    return m_tableViewScrollView;
}

QTableView* LabelsPrefPanel::tableView() const
{
    return m_tableView;
}

TRVSplitViewToolbarButton* LabelsPrefPanel::addButton() const
{
    return m_addButton;
}

TRVSplitViewToolbarButton* LabelsPrefPanel::removeButton() const
{
    return m_removeButton;
}

QDialog* LabelsPrefPanel::labelEditorWindow() const
{
    return m_labelEditorWindow;
}

int LabelsPrefPanel::numberOfRowsInTableView() const
{
    return int(store().countOfLabels());
}

// The caller owns the returned view. If the row has no sheet, the unused view is deleted and null
// comes back.
LabelsPrefTableCellView* LabelsPrefPanel::tableViewViewForTableColumnRow(int row) const
{
    auto view = std::make_unique<LabelsPrefTableCellView>();
    return fillTableCellViewForRow(*view, row) ? view.release() : nullptr;
}

bool LabelsPrefPanel::fillTableCellViewForRow(LabelsPrefTableCellView& view, int row) const
{
    // A negative row is turned away before the cast, as -1 would become the largest 64-bit number.
    // The label is fetched before anything is written, which leaves the view untouched on failure.
    const std::shared_ptr<STVLabel> label = row < 0 ? nullptr : store().objectInLabelsAtIndex(quint64(row));
    if (!label)
        return false;
    view.textField()->setText(label->name());
    view.setImage(label->image());
    // A sheet with 3 columns and 8 rows reads "3 x 8".
    view.columnsAndRowsTextField()->setText(stringWithFormat(
        QStringLiteral("%lu x %lu"), {QVariant::fromValue(label->columns()), QVariant::fromValue(label->rows())}));
    view.papersizeTextField()->setText(TRVPageFormat::nameForFormatWithSize(label->pageFormat()));
    return true;
}

// To be called after any change to the store. It may run before the pane was ever shown, so it
// attaches the model itself; after that the selection model can be used without a test.
void LabelsPrefPanel::reloadData()
{
    if (!m_tableView)
        return;
    attachTableModel();
    QList<int> selectedRows;
    for (const QModelIndex& index : m_tableView->selectionModel()->selectedRows())
        selectedRows.append(index.row());
    // The cast holds as long as attachTableModel is what gives the table its model.
    static_cast<LabelsPrefListModel*>(m_tableView->model())->reload();
    const int count = m_tableView->model()->rowCount();
    // Selection is restored by row number, not by sheet: with rows 2 and 5 selected and 4 rows
    // left, just row 2 is selected again. A caller that shifts the rows must clear the selection
    // first, as removeLabel does.
    for (int row : std::as_const(selectedRows)) {
        if (row < count)
            m_tableView->selectionModel()->select(m_tableView->model()->index(row, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    fitTableToScrollView();
    // A model reset clears the selection without sending selectionChanged, so the remove button
    // has to be brought up to date by hand.
    updateUI();
}

void LabelsPrefPanel::fitTableToScrollView()
{
    if (!m_tableView || !m_tableViewScrollView)
        return;
    const QSize visible = m_tableViewScrollView->contentView()->size();
    const int rowCount = m_tableView->model() ? m_tableView->model()->rowCount() : 0;
    const int rowsHeight = rowCount * m_tableView->verticalHeader()->defaultSectionSize();
    // With 71 per row, 10 rows in a visible height of 300 make the table 710 high and the scroll
    // view scrolls. Two rows need just 142, so the table takes 300 and fills the view. Without a
    // model the row count is 0 and the same rule applies.
    m_tableView->resize(visible.width(), std::max(visible.height(), rowsHeight));
}

// Reacts to resizes of the content view and passes every event on to the base class, so none is
// swallowed here.
bool LabelsPrefPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (m_tableViewScrollView && watched == m_tableViewScrollView->contentView() && event->type() == QEvent::Resize)
        fitTableToScrollView();
    return TRVPreferencePanel::eventFilter(watched, event);
}

void LabelsPrefPanel::addLabel()
{
    showLabelEditorForLabel(nullptr);
}

// Asks first and removes in the callback. The callback reads the selection itself, so what counts
// is the selection at the time of the answer, not at the press of the button.
void LabelsPrefPanel::removeLabel()
{
    QWidget* window = listWindow();
    // The window is prepared for a sheet only if the question will really be shown.
    if (TRVAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(UserDefaults::standardUserDefaults(),
                                                                          removeLabelsAlertIdentifier))
        TRVSheetPresentation::sharedSheetPresentation().prepareSheetPresentationForWindow(window);
    // Pane and window may be gone by the time the answer comes, so the callback holds weak
    // pointers and tests them.
    const QPointer<LabelsPrefPanel> pane(this);
    const QPointer<QWidget> alertWindow(window);
    TRVBeginAlertSheet(Preferences::localizedString(QStringLiteral("ARemoveLabelTitle")), labelsPanelString("LSyes"), labelsPanelString("LSno"),
                       QString(), window, removeLabelsAlertIdentifier, 1,
                       [pane, alertWindow](TRVAlert*, int returnCode) {
                           // Done before the answer is looked at, so that the window is cleaned up
                           // after a refusal too, and even if the pane no longer exists.
                           if (alertWindow)
                               TRVSheetPresentation::sharedSheetPresentation().cleanUpSheetPresentationForWindow(alertWindow);
                           if (!pane || returnCode != 1 || !pane->m_tableView || !pane->m_tableView->selectionModel())
                               return;
                           QList<int> rows;
                           for (const QModelIndex& index : pane->m_tableView->selectionModel()->selectedRows())
                               rows.append(index.row());
                           // selectedRows promises no order; sorting puts the sheets in list
                           // order.
                           std::sort(rows.begin(), rows.end());
                           QList<std::shared_ptr<STVLabel>> selected;
                           // All sheets are collected before the first is removed. Removing by
                           // number would shift the rest: once row 1 is gone, the former row 2 is
                           // row 1.
                           for (int row : rows) {
                               if (std::shared_ptr<STVLabel> label = store().objectInLabelsAtIndex(quint64(row)))
                                   selected.append(label);
                           }
                           store().removeLabels(selected);
                           // Stores the shortened list right away, with no further step by the
                           // user.
                           store().storeLabels();
                           // Must come before reloadData, which would otherwise select the same
                           // row numbers again although other sheets have moved into them.
                           pane->m_tableView->clearSelection();
                           pane->reloadData();
                       },
                       Preferences::localizedString(QStringLiteral("ARemoveLabelText")));
}

// Opens the editor for the sheet in the row. A negative row means no row was hit and changes
// nothing; for any other the list is rebuilt, even if no sheet was found there.
void LabelsPrefPanel::handleTableViewDoubleClick(int clickedRow)
{
    if (clickedRow < 0)
        return;
    if (const std::shared_ptr<STVLabel> label = store().objectInLabelsAtIndex(quint64(clickedRow)))
        showLabelEditorForLabel(label);
    reloadData();
}

void LabelsPrefPanel::updateUI()
{
    // Without a model there is no selection model, which counts as nothing selected, so the button
    // is off before the list is first filled.
    if (m_removeButton && m_tableView)
        m_removeButton->setEnabled(m_tableView->selectionModel() && m_tableView->selectionModel()->hasSelection());
}

// The window on which the pane's alerts are placed; null as long as the table doesn't exist. For a
// table not yet placed in a window it is the topmost widget around it.
QWidget* LabelsPrefPanel::listWindow() const
{
    return m_tableView ? m_tableView->window() : nullptr;
}
