/*
 * Runs the dialog that describes a numbered series and previews its items. The constructor builds
 * the widgets, fills the symbology pop-up, restores the stored values and then brings the
 * dependent widgets up to date. From then on each edit of the four series fields recomputes the
 * list, the count, the refusal text and the OK button in one pass. A change of row, symbology or
 * mode rebuilds only the preview barcode, apart from the group name and the pop-up's state. The
 * widgets themselves hold the input, and the accessors read it from them on demand.
 */
#include "Batch/SequenceSheet.h"

#include "Application/PreferencePanels/Preferences.h"
#include "Barcodes/DocumentStrings.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Bundle/StringFormat.h"
#include "Rulers/TRVLineNumberRuler.h"
#include "ScrollView/TRVScrollView.h"
#include "UserDefaults/UserDefaults.h"
#include "Views/CenterClipView.h"
#include "Views/KWTBarcodeView.h"
#include "Widgets/Views/TRVNSView_Extension.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Names are both joined and split with this text, so the two uses must stay the same.
const QString sequenceNameSeparator = QStringLiteral(": ");

// "A: B: C" gives "C"; a name without the separator comes back whole.
QString lastSequenceNameComponent(const QString& name)
{
    return name.split(sequenceNameSeparator).last();
}
} // namespace

SequenceSheet::SequenceSheet(std::shared_ptr<KWTGenericBarcode> barcodeTemplate, QWidget* parent)
    : QDialog(parent), m_template(std::move(barcodeTemplate))
{
    // The order matters: the widgets must exist before the pop-up is filled, and the pop-up must
    // be filled before the stored tag is looked up.
    buildInterface();
    fillSymbologyPopup(m_barcodePopup);

    const QString suffix = documentString("NewGroupName");
    // Without a template copy mode is disabled, so mode() stays at TypeMode.
    if (m_template) {
        m_modeGroup->button(CopyMode)->setChecked(true);
        m_infoLabel->setText(m_template->name());
    } else {
        m_modeGroup->button(TypeMode)->setChecked(true);
        m_modeGroup->button(CopyMode)->setEnabled(false);
        m_infoLabel->clear();
    }
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The fields are already connected, so each text that changes here runs
    // sequenceTextFieldChanged() with the later fields still unfilled. The last of these runs sees
    // them all.
    m_start->setText(defaults.stringForKey(STVSequenceStartValueKey));
    m_end->setText(defaults.stringForKey(STVSequenceEndValueKey));
    m_increment->setText(defaults.stringForKey(STVSequenceIncrementByKey));
    m_format->setText(defaults.stringForKey(STVSequenceFormatKey));
    // The tag is looked up in the item data because separators make row numbers differ from tags.
    // An unknown tag falls back to the first class, tag 0.
    const int tagIndex = m_barcodePopup->findData(int(defaults.integerForKey(STVSequenceBarcodePopupTagKey)),
                                                  Qt::UserRole + 1);
    m_barcodePopup->setCurrentIndex(tagIndex >= 0 ? tagIndex : m_barcodePopup->findData(0, Qt::UserRole + 1));
    m_groupButton->setChecked(defaults.boolForKey(STVSequenceCreateGroupKey));
    // Needs the mode and the pop-up settled, as the prefix is read from one or the other.
    m_groupName->setText(groupNamePrefix() + sequenceNameSeparator + suffix);
    // Checking a radio button from code sends no idClicked, so the pop-up's state is set by hand.
    m_barcodePopup->setEnabled(mode() == TypeMode);

    // The toggled signal is not sent for the initial unchecked state, so the checksum box is
    // disabled here.
    updateSequenceUI();
    // Needed when all stored texts are empty: then no textChanged was sent, and the list, count
    // and OK button would not be set up.
    sequenceTextFieldChanged();
    // The start value takes the keys first, and a typed value replaces it whole, as the label-sheet
    // editor's name does.
    m_start->setFocus(Qt::OtherFocusReason);
    m_start->selectAll();
}

// Widgets are made without a parent and pass to the sheet through its layouts. The signals are
// connected last, so no handler can meet a widget that does not exist yet.
void SequenceSheet::buildInterface()
{
    setWindowTitle(QString());
    auto* layout = new QHBoxLayout(this);
    auto* controls = new QVBoxLayout;
    layout->addLayout(controls);

    auto* form = new QFormLayout;
    m_start = new QLineEdit;
    m_end = new QLineEdit;
    m_increment = new QLineEdit;
    m_format = new QLineEdit;
    form->addRow(documentString("SequenceStartValue"), m_start);
    form->addRow(documentString("SequenceEndValue"), m_end);
    form->addRow(documentString("SequenceIncrementBy"), m_increment);
    form->addRow(documentString("SequenceFormat"), m_format);
    // Room for two lines at all times: the sheet does not grow for a wrapped reason, nor jump.
    m_refusalLabel = new QLabel;
    m_refusalLabel->setWordWrap(true);
    m_refusalLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_refusalLabel->setMinimumHeight(2 * m_refusalLabel->fontMetrics().lineSpacing());
    form->addRow(m_refusalLabel);
    controls->addLayout(form);

    // The group is no widget and no layout adopts it, so it gets the sheet as its parent. The
    // button ids are the Mode values that mode() reads back.
    m_modeGroup = new QButtonGroup(this);
    auto* typeRadio = new QRadioButton(documentString("SequenceNewBarcodes"));
    auto* copyRadio = new QRadioButton(documentString("SequenceCopySelection"));
    m_modeGroup->addButton(typeRadio, TypeMode);
    m_modeGroup->addButton(copyRadio, CopyMode);
    m_barcodePopup = new QComboBox;
    m_infoLabel = new QLabel;
    controls->addWidget(typeRadio);
    controls->addWidget(m_barcodePopup);
    controls->addWidget(copyRadio);
    controls->addWidget(m_infoLabel);

    m_groupButton = new QCheckBox(documentString("SequenceCreateGroup"));
    m_groupName = new QLineEdit;
    m_useAsName = new QCheckBox(documentString("SequenceUseAsName"));
    m_appendChecksum = new QCheckBox(documentString("SequenceAppendChecksum"));
    controls->addWidget(m_groupButton);
    controls->addWidget(m_groupName);
    controls->addWidget(m_useAsName);
    controls->addWidget(m_appendChecksum);
    m_countLabel = new QLabel;
    controls->addWidget(m_countLabel);
    controls->addStretch();

    auto* buttons = new QDialogButtonBox;
    m_okButton = buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    controls->addWidget(buttons);

    auto* listBox = new QHBoxLayout;
    // No gap, so that the ruler's numbers sit right beside their rows.
    listBox->setSpacing(0);
    auto* table = new QTableWidget(0, 1);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on round the sheet; the arrows move through the list.
    table->setTabKeyNavigation(false);
    m_ruler = new TRVLineNumberRuler(table);
    listBox->addWidget(m_ruler);
    listBox->addWidget(table);
    layout->addLayout(listBox);
    m_tableWidget = table;

    auto* preview = new QVBoxLayout;
    m_previewScrollView = new TRVScrollView;
    auto* clipView = new CenterClipView;
    m_previewScrollView->setContentView(clipView);
    m_previewView = new KWTBarcodeView;
    m_previewView->setNoBarcodeText(documentString("PleaseSelectASequence"));
    m_previewScrollView->setDocumentView(m_previewView);
    m_zoomPopup = KWTBarcodeView::makeZoomPopupButton();
    m_previewScrollView->addView(m_zoomPopup, TRVScrollView::HorizontalRight);
    m_previewScrollView->setMinimumSize(320, 200);
    preview->addWidget(m_previewScrollView);
    // Only the preview has a stretch factor, so it takes the extra width when the sheet grows.
    layout->addLayout(preview, 1);

    // One handler serves all four fields, since a change in any of them can alter the whole
    // series.
    for (QLineEdit* field : {m_start.data(), m_end.data(), m_increment.data(), m_format.data()})
        connect(field, &QLineEdit::textChanged, this, &SequenceSheet::sequenceTextFieldChanged);
    // activated and idClicked report user actions only. Code that changes the pop-up or the mode
    // must update the dependent widgets itself, as the constructor does.
    connect(m_barcodePopup, &QComboBox::activated, this, &SequenceSheet::sequenceBarcodePopupChanged);
    connect(m_modeGroup, &QButtonGroup::idClicked, this, &SequenceSheet::sequenceBarcodeCreateRadioButtonChanged);
    connect(m_useAsName, &QCheckBox::toggled, this, &SequenceSheet::updateSequenceUI);
    connect(table, &QTableWidget::itemSelectionChanged, this, &SequenceSheet::refreshPreview);
    connect(m_zoomPopup, &QComboBox::activated, this, &SequenceSheet::sequenceZoomFactorPopupChanged);
}

void SequenceSheet::fillSymbologyPopup(QComboBox* popup)
{
    // Counts classes, not rows: a class, a separator and a class have the rows 0, 1, 2 but the
    // tags 0 and 1. Tags are stored in the user defaults, so a class inserted before others shifts
    // the meaning of stored tags.
    int tag = 0;
    for (const QString& className : barcodeClassNames()) {
        // An empty name in the class list stands for a separator.
        if (className.isEmpty()) {
            popup->insertSeparator(popup->count());
            continue;
        }
        popup->addItem(symbologyName(className), className);
        popup->setItemData(popup->count() - 1, tag++, Qt::UserRole + 1);
    }
}

SequenceFields SequenceSheet::fields() const
{
    return {m_start->text(), m_end->text(), m_increment->text(), m_format->text()};
}

QString SequenceSheet::selectedClassName() const
{
    return m_barcodePopup->currentData().toString();
}

SequenceSheet::Mode SequenceSheet::mode() const
{
    // No checked button (id -1) counts as type mode.
    return m_modeGroup->checkedId() == CopyMode ? CopyMode : TypeMode;
}

const KWTGenericBarcode* SequenceSheet::effectiveTemplate() const
{
    // The pointer is borrowed: m_template keeps the ownership, so it must not outlive the sheet's
    // hold on it.
    return mode() == CopyMode ? m_template.get() : nullptr;
}

QString SequenceSheet::groupName() const
{
    if (!m_groupButton->isChecked())
        return {};
    const QString name = m_groupName->text();
    // Null means "no group", so an empty name with the box checked is turned into an empty string
    // that is not null.
    return name.isNull() ? QStringLiteral("") : name;
}

void SequenceSheet::storeValues() const
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObjectForKey(m_start->text(), STVSequenceStartValueKey);
    defaults.setObjectForKey(m_end->text(), STVSequenceEndValueKey);
    defaults.setObjectForKey(m_increment->text(), STVSequenceIncrementByKey);
    defaults.setObjectForKey(m_format->text(), STVSequenceFormatKey);
    // Stores the tag, not the row, to match the lookup in the constructor.
    defaults.setIntegerForKey(m_barcodePopup->currentData(Qt::UserRole + 1).toInt(), STVSequenceBarcodePopupTagKey);
    defaults.setBoolForKey(m_groupButton->isChecked(), STVSequenceCreateGroupKey);
}

void SequenceSheet::sequenceTextFieldChanged()
{
    const SequenceFields current = fields();
    const QStringList items = SequenceBatch::sequenceStringArray(current, true);
    // The rows must exist before items are set. The table owns its items: shrinking deletes the
    // surplus ones and setItem() deletes the one it replaces.
    m_tableWidget->setRowCount(int(items.size()));
    for (int row = 0; row < items.size(); ++row)
        m_tableWidget->setItem(row, 0, new QTableWidgetItem(items.at(row)));
    // The rows are counted again at once, so that the ruler widens for two-digit numbers.
    m_ruler->calculateLines();
    m_ruler->update();
    // Counted separately from the rows, because the list shows only the first items.
    m_itemCount = SequenceBatch::sequenceItemCount(current);
    m_countLabel->setText(stringWithFormat(documentString("WillCreate"), {m_itemCount}));
    // A series of no items or of more than the maximum cannot be confirmed; exactly the maximum
    // can.
    m_okButton->setEnabled(m_itemCount > 0 && m_itemCount <= SequenceBatch::maximumItemCount);
    m_refusalLabel->setText(refusalText(current));
    // A row can stay selected while its text changes, which sends no selection signal, so the
    // preview is refreshed directly.
    refreshPreview();
}

QString SequenceSheet::refusalText(const SequenceFields& fields)
{
    QString text;
    // The call also fills in the text that the not-a-number message quotes. There is no default
    // case, so compilers can warn when a new refusal is not handled.
    switch (SequenceBatch::sequenceRefusal(fields, &text)) {
    case SequenceBatch::Refusal::None:
        return {};
    case SequenceBatch::Refusal::NotANumber:
        return stringWithFormat(documentString("SequenceNotANumber"), {text});
    case SequenceBatch::Refusal::TooManyDigits:
        return documentString("SequenceTooManyDigits");
    case SequenceBatch::Refusal::NoProgress:
        return documentString("SequenceNoProgress");
    case SequenceBatch::Refusal::TooManyItems:
        return stringWithFormat(documentString("SequenceTooManyItems"), {SequenceBatch::maximumItemCount});
    }
    return {};
}

QString SequenceSheet::groupNamePrefix() const
{
    // The info label shows the template's name; for "A: 12" the prefix is "A".
    if (mode() == CopyMode)
        return m_infoLabel->text().split(sequenceNameSeparator).first();
    return m_barcodePopup->currentText();
}

void SequenceSheet::rewriteGroupName(const QString& prefix)
{
    // Only the last component survives: with prefix "B", "A: X: New" becomes "B: New", and a typed
    // "Shelf" becomes "B: Shelf".
    const QString name = prefix + sequenceNameSeparator + lastSequenceNameComponent(m_groupName->text());
    if (name != m_groupName->text())
        m_groupName->setText(name);
}

void SequenceSheet::sequenceBarcodePopupChanged()
{
    // The pop-up is enabled in type mode only, so its text is the right prefix here.
    if (m_groupButton->isChecked())
        rewriteGroupName(m_barcodePopup->currentText());
    refreshPreview();
}

void SequenceSheet::sequenceBarcodeCreateRadioButtonChanged()
{
    // The click is reported after the check mark has moved, so groupNamePrefix() already sees the
    // new mode.
    rewriteGroupName(groupNamePrefix());
    m_barcodePopup->setEnabled(mode() == TypeMode);
    refreshPreview();
}

void SequenceSheet::sequenceZoomFactorPopupChanged()
{
    const int tag = m_zoomPopup->currentData().toInt();
    // Items without a positive percentage, including those without data, leave the scale as it is.
    if (tag <= 0 || !m_previewScrollView->contentView())
        return;
    // The tag is a percentage, applied to both axes: 150 gives 1.5.
    TRVNSViewExtension::setScale(m_previewScrollView->contentView(), QSizeF(tag / 100.0, tag / 100.0));
}

void SequenceSheet::refreshPreview()
{
    const QList<QTableWidgetItem*> selected = m_tableWidget->selectedItems();
    if (selected.isEmpty()) {
        // No barcode makes the view fall back to its placeholder text.
        m_previewView->setBarcode(nullptr);
        return;
    }
    // Single selection leaves at most one item in the one-column table, so the first is the
    // selected one. The template is null in type mode.
    m_previewView->setBarcode(
        SequenceBatch::barcodeWithContentString(selected.first()->text(), selectedClassName(), effectiveTemplate()));
}

void SequenceSheet::updateSequenceUI()
{
    // Disabling the box keeps its check mark, so the choice is back when the name option is turned
    // on again.
    m_appendChecksum->setEnabled(m_useAsName->isChecked());
}
