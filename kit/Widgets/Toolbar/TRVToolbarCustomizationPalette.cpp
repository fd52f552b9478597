/*
 * Shows a toolbar's configuration in two lists and a few controls, and turns each edit into a call
 * on the toolbar. The dialog keeps no copy of the configuration: reload reads everything back from
 * the toolbar, in the constructor and again on each configurationChanged signal. Rows of the
 * current list stand in the toolbar's own order, so a row number doubles as a toolbar index. The
 * toolbar is held by a guarded pointer, so once it is destroyed the edits do nothing.
 */
#include "Toolbar/TRVToolbarCustomizationPalette.h"

#include "Bundle/Bundle.h"
#include "Toolbar/TRVToolbar.h"
#include "Toolbar/TRVToolbarDelegate.h"
#include "Toolbar/TRVToolbarItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QString paletteString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), TRVToolbar::stringTable);
}

// Rows carry their identifier under this role, because the visible label is localised and cannot
// name the item to the toolbar.
constexpr int identifierRole = Qt::UserRole;

} // namespace

TRVToolbarCustomizationPalette::TRVToolbarCustomizationPalette(TRVToolbar* toolbar, QWidget* parent)
    : QDialog(parent)
    , m_toolbar(toolbar)
{
    setObjectName(QStringLiteral("TRVToolbarCustomizationPalette"));
    setWindowTitle(paletteString("CustomizeToolbarTitle"));
    m_currentItems = new QListWidget;
    m_currentItems->setObjectName(QStringLiteral("currentItems"));
    m_availableItems = new QListWidget;
    m_availableItems->setObjectName(QStringLiteral("availableItems"));
    // The lists are still empty here and report no row change, so updateButtons, which uses the
    // buttons unchecked, does not run before they exist.
    for (QListWidget* list : {m_currentItems, m_availableItems}) {
        list->setIconSize(QSize(24, 24));
        list->setMinimumWidth(200);
        connect(list, &QListWidget::currentRowChanged, this, &TRVToolbarCustomizationPalette::updateButtons);
    }
    connect(m_availableItems, &QListWidget::itemDoubleClicked, this, &TRVToolbarCustomizationPalette::addSelectedItem);

    // The key serves twice, as the string to look up and as the object name. Auto-default is
    // turned off because push buttons in a dialog have it on, and Return would then press an
    // editing button.
    const auto button = [this](const char* key, auto slot) {
        auto* button = new QPushButton(paletteString(key));
        button->setObjectName(QString::fromLatin1(key));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        return button;
    };
    m_addButton = button("CustomizeAdd", &TRVToolbarCustomizationPalette::addSelectedItem);
    m_removeButton = button("CustomizeRemove", &TRVToolbarCustomizationPalette::removeSelectedItem);
    m_upButton = button("CustomizeMoveUp", [this] { moveSelectedItem(-1); });
    m_downButton = button("CustomizeMoveDown", [this] { moveSelectedItem(1); });
    QPushButton* defaults = button("CustomizeUseDefaultSet", &TRVToolbarCustomizationPalette::useDefaultSet);

    m_displayMode = new QComboBox;
    m_displayMode->setObjectName(QStringLiteral("displayMode"));
    // Each entry carries its mode as data, so the handler and reload work by value and the order
    // of the entries is free.
    m_displayMode->addItem(paletteString("CustomizeIconAndText"), int(TRVToolbar::DisplayModeIconAndLabel));
    m_displayMode->addItem(paletteString("CustomizeIconOnly"), int(TRVToolbar::DisplayModeIconOnly));
    m_displayMode->addItem(paletteString("CustomizeTextOnly"), int(TRVToolbar::DisplayModeLabelOnly));
    m_smallSize = new QCheckBox(paletteString("CustomizeUseSmallSize"));
    m_smallSize->setObjectName(QStringLiteral("smallSize"));
    // The signals activated and clicked come from the user alone, not from setCurrentIndex or
    // setChecked. That lets reload set both controls without writing back to the toolbar.
    connect(m_displayMode, &QComboBox::activated, this, [this] {
        if (m_toolbar)
            m_toolbar->setDisplayMode(TRVToolbar::DisplayMode(m_displayMode->currentData().toInt()));
    });
    connect(m_smallSize, &QCheckBox::clicked, this, [this](bool small) {
        if (m_toolbar)
            m_toolbar->setSizeMode(small ? TRVToolbar::SizeModeSmall : TRVToolbar::SizeModeRegular);
    });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(paletteString("CustomizeCurrentItems")), 0, 0);
    grid->addWidget(new QLabel(paletteString("CustomizeAvailableItems")), 0, 2);
    grid->addWidget(m_currentItems, 1, 0);
    auto* middle = new QVBoxLayout;
    for (QPushButton* each : {m_addButton, m_removeButton, m_upButton, m_downButton})
        middle->addWidget(each);
    middle->addStretch();
    middle->addWidget(defaults);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_availableItems, 1, 2);
    auto* modes = new QHBoxLayout;
    modes->addWidget(new QLabel(paletteString("CustomizeShow")));
    modes->addWidget(m_displayMode);
    modes->addSpacing(12);
    modes->addWidget(m_smallSize);
    modes->addStretch();
    auto* buttons = new QDialogButtonBox;
    QPushButton* done = buttons->addButton(paletteString("CustomizeDone"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("CustomizeDone"));
    // Accepting just closes the dialog, as the edits have already gone to the toolbar; there is
    // nothing to commit or undo.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The widgets made above without a parent become children of the dialog when their layouts are
    // added to this one, and are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(modes);
    layout->addWidget(buttons);

    connect(toolbar, &TRVToolbar::configurationChanged, this, &TRVToolbarCustomizationPalette::reload);
    // This has to come last, since reload touches both lists, the mode controls and the buttons.
    reload();
}

void TRVToolbarCustomizationPalette::describe(const QString& identifier, QString* label, QIcon* icon) const
{
    // The dialog names the standard items itself and leaves their icon as passed in. For other
    // identifiers without a delegate the label stays untouched too.
    if (identifier == TRVToolbar::spaceItemIdentifier) {
        *label = paletteString("CustomizeSpace");
    } else if (identifier == TRVToolbar::flexibleSpaceItemIdentifier) {
        *label = paletteString("CustomizeFlexibleSpace");
    } else if (identifier == TRVToolbar::separatorItemIdentifier) {
        *label = paletteString("CustomizeSeparator");
    } else if (m_toolbar && m_toolbar->delegate()) {
        // The false tells the delegate that the item will not enter the toolbar. The caller owns
        // it, so the pointer deletes it at the end of the block; an unknown identifier gives null
        // and is shown by its raw name.
        const std::unique_ptr<TRVToolbarItem> item(
            m_toolbar->delegate()->toolbarItemForItemIdentifier(*m_toolbar, identifier, false));
        *label = item ? item->paletteLabel() : identifier;
        if (item && !item->image().isNull())
            *icon = QIcon(QPixmap::fromImage(item->image()));
    }
}

QStringList TRVToolbarCustomizationPalette::availableItemIdentifiers() const
{
    if (!m_toolbar || !m_toolbar->delegate())
        return {};
    const QStringList shown = m_toolbar->itemIdentifiers();
    QStringList available;
    // The delegate's order is kept. With open, space and save allowed, and open and space shown,
    // the result is space and save.
    for (const QString& identifier : m_toolbar->delegate()->toolbarAllowedItemIdentifiers(*m_toolbar))
        if (TRVToolbar::isStandardItemIdentifier(identifier) || !shown.contains(identifier))
            available.append(identifier);
    return available;
}

void TRVToolbarCustomizationPalette::reload()
{
    if (!m_toolbar)
        return;
    // Clearing a list loses its current row, so both row numbers are noted first and restored
    // after filling.
    const int currentRow = m_currentItems->currentRow();
    const int availableRow = m_availableItems->currentRow();
    const auto fill = [this](QListWidget* list, const QStringList& identifiers, int fixedCount) {
        list->clear();
        for (int index = 0; index < identifiers.size(); ++index) {
            QString label;
            QIcon icon;
            describe(identifiers[index], &label, &icon);
            // Constructing the row with the list appends it and gives the list ownership. The next
            // clear deletes it, so no row pointer may be kept across a reload.
            auto* row = new QListWidgetItem(icon, label, list);
            row->setData(identifierRole, identifiers[index]);
            if (index < fixedCount)
                row->setFlags(Qt::ItemIsEnabled); // fixed: neither removed nor moved
        }
    };
    // With two fixed items, rows 0 and 1 are enabled but not selectable. Such a row can still
    // become the current one, which is why updateButtons checks the row again.
    fill(m_currentItems, m_toolbar->itemIdentifiers(), m_toolbar->firstMoveableItemIndex());
    fill(m_availableItems, availableItemIdentifiers(), 0);
    // The minimum keeps the row inside a list that shrank: row 4 of five becomes row 3 of four,
    // and an empty list gives -1, no row.
    m_currentItems->setCurrentRow(std::min(currentRow, m_currentItems->count() - 1));
    m_availableItems->setCurrentRow(std::min(availableRow, m_availableItems->count() - 1));
    // The box has no entry for the default mode; it is shown as icon and label, as findData would
    // otherwise give -1 and leave the box blank.
    const int mode = m_toolbar->displayMode() == TRVToolbar::DisplayModeDefault
        ? int(TRVToolbar::DisplayModeIconAndLabel)
        : int(m_toolbar->displayMode());
    m_displayMode->setCurrentIndex(m_displayMode->findData(mode));
    m_smallSize->setChecked(m_toolbar->sizeMode() == TRVToolbar::SizeModeSmall);
    // Called explicitly because on the first fill no row becomes current, so no signal comes and
    // the buttons would stay enabled.
    updateButtons();
}

void TRVToolbarCustomizationPalette::updateButtons()
{
    const int fixed = m_toolbar ? m_toolbar->firstMoveableItemIndex() : 0;
    const int row = m_currentItems->currentRow();
    // With one fixed item among four, row 0 allows nothing, row 1 can go or move down, row 2 can
    // do everything and row 3 cannot move down. No current row, -1, disables all three buttons.
    const bool moveable = row >= fixed && row >= 0;
    m_removeButton->setEnabled(moveable);
    m_upButton->setEnabled(moveable && row > fixed);
    m_downButton->setEnabled(moveable && row + 1 < m_currentItems->count());
    m_addButton->setEnabled(m_availableItems->currentRow() >= 0);
}

void TRVToolbarCustomizationPalette::addSelectedItem()
{
    const QListWidgetItem* chosen = m_availableItems->currentItem();
    if (!m_toolbar || !chosen)
        return;
    // After the selected item, else at the end.
    const int row = m_currentItems->currentRow();
    const int index = row >= 0 ? row + 1 : int(m_toolbar->itemIdentifiers().size());
    // The identifier is copied out before the call. A reload set off by the insertion deletes the
    // chosen row, so it must not be used afterwards.
    m_toolbar->insertItemWithItemIdentifierAtIndex(chosen->data(identifierRole).toString(), index);
    // Selecting the new row makes the next addition follow this one. With row 0 current and two
    // fixed items the index is 1, and the selection goes to row 2, the first moveable one.
    m_currentItems->setCurrentRow(std::max(index, m_toolbar->firstMoveableItemIndex()));
}

void TRVToolbarCustomizationPalette::removeSelectedItem()
{
    // As reload restores the row number and not the item, the item that followed the removed one
    // becomes current, or the new last one.
    if (m_toolbar)
        m_toolbar->removeItemAtIndex(m_currentItems->currentRow());
}

void TRVToolbarCustomizationPalette::moveSelectedItem(int offset)
{
    const int row = m_currentItems->currentRow();
    if (!m_toolbar || row < 0)
        return;
    m_toolbar->moveItem(row, row + offset);
    // The selection follows the item so that it can be moved again. The clamp holds it inside the
    // list: row 3 of four with offset 1 stays 3.
    m_currentItems->setCurrentRow(std::clamp(row + offset, 0, m_currentItems->count() - 1));
}

void TRVToolbarCustomizationPalette::useDefaultSet()
{
    if (m_toolbar)
        m_toolbar->useDefaultSet();
}
