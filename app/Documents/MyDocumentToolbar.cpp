/*
 * Builds the document window's toolbar and answers its questions as its delegate. One table
 * describes the items; the two identifier lists choose and order them, and
 * toolbarItemForItemIdentifier turns a table row into a button, a menu item or the search field. A
 * click comes back as an action name, which performAction passes to the document's commands, while
 * validateToolbarItem decides from the selection and the document's state whether an item is
 * enabled.
 */
#include "Documents/MyDocument.h"

#include "Bundle/Bundle.h"
#include "Documents/DocumentWindow.h"
#include "Preferences/TRVNamedImage.h"
#include "Toolbar/TRVContextMenuToolbarItem.h"
#include "Toolbar/TRVDelayedPopUpButton.h"
#include "Toolbar/TRVToolbar.h"
#include "Windows/TRVActionContextMenu.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace {

QString localizable(const QString& key)
{
    return Bundle::mainBundle().localizedString(key, QStringLiteral("Localizable"));
}

// One row of the toolbar table. The strings are keys and names, not displayed text; they are
// looked up when an item is built.
struct ItemDescription
{
    const char* identifier;
    const char* labelKey;
    // Null for the search item, which shows a view instead of an image.
    const char* imageName;
    const QString* action; // null: the item shows a menu or a view
    // When true the item gets no target, so its action is not tied to this document.
    bool toFirstResponder;
    const char* toolTipKey;
};

// Built on the first call and then shared by every document. Rows are found by identifier, so
// their order has no effect on the toolbar.
const std::vector<ItemDescription>& itemDescriptions()
{
    static const std::vector<ItemDescription> descriptions = {
        {"AddItem", "LSAddBarcode", "ToolbarAdd.pdf", nullptr, false, "LSAddBarcodeToolTip"},
        {"AddGroup", "LSAddGroup", "ToolbarAddGroup.pdf", &MyDocument::createNewGroupAction, false,
         "LSAddGroupToolTip"},
        {"SequenceEditor", "LSSequenceEditor", "ToolbarAddSequen.pdf", &MyDocument::startSequenceEditorAction, false,
         "LSSequenceEditorToolTip"},
        {"RemoveItem", "LSRemove", "ToolbarRemove.pdf", &MyDocument::removeSelectedEntryAction, false,
         "LSRemoveToolTip"},
        {"SendEmail", "LSSendeMail", "ToolbarMail.pdf", &MyDocument::sendAsEmailAction, false, "LSSendeMailToolTip"},
        {"export", "LSExport", "ToolbarExport.pdf", &MyDocument::exportAction, false, "LSExportMailToolTip"},
        {"Clipboard", "LSClipboardAction", "clipboard_add.pdf", &MyDocument::exportToPasteboardAction, false,
         "LSClipboardActionToolTip"},
        {"Action", "LSAction", "ToolbarAction.pdf", nullptr, false, "LSActionToolTip"},
        {"Print", "LSPrint", "ToolbarPrint.pdf", &MyDocument::printDocumentAction, false, "LSPrintToolTip"},
        {"Save", "LSSave", "ToolbarSave.pdf", &MyDocument::saveDocumentAction, false, "LSSaveToolTip"},
        {"SearchFilter", "LSSearchFilter", nullptr, nullptr, false, "LSSearchFilterToolTip"},
        {"FontPanel", "LSFonts", "ToolbarFontPanel.pdf", &MyDocument::orderFrontFontPanelAction, true,
         "LSFontsToolTip"},
        {"ColorPanel", "LSColors", "ToolbarColorPanel.pdf", &MyDocument::orderFrontColorPanelAction, true,
         "LSColorsToolTip"},
    };
    return descriptions;
}

// Fills the menu with fresh copies of the wrapped menu's items, validated now.
void refillMenu(QMenu* menu, const TRVActionContextMenu& source)
{
    menu->clear();
    std::unique_ptr<QMenu> fresh = source.menu();
    for (QAction* item : fresh->actions()) {
        // The fresh menu is destroyed at the end of this function and would take its children with
        // it. Giving the items and their submenus the new parent keeps them alive.
        item->setParent(menu);
        // Passing the window flags matters: setParent with a parent alone resets them, and the
        // submenu would no longer be a popup window.
        if (QMenu* submenu = item->menu())
            submenu->setParent(menu, submenu->windowFlags());
        menu->addAction(item);
    }
}

} // namespace

// Creates the toolbar, makes this document its delegate and adds it to the window, so m_window
// must exist by then.
void MyDocument::setupToolbar()
{
    auto* toolbar = new TRVToolbar(toolbarIdentifier, m_window);
    m_toolbar = toolbar;
    toolbar->setAllowsUserCustomization(true);
    toolbar->setAutosavesConfiguration(true);
    toolbar->setDelegate(this);
    m_window->addToolBar(Qt::TopToolBarArea, toolbar);
    // The toolbar is the context of the connection, so the validation stops when the toolbar is
    // destroyed.
    connect(this, &Document::changeCountChanged, toolbar, [this] { validateToolbarAfterChange(); });
}

// Apart from the two spaces, each identifier here needs a row in itemDescriptions; without one,
// toolbarItemForItemIdentifier returns null.
QStringList MyDocument::toolbarAllowedItemIdentifiers(const TRVToolbar&) const
{
    return {TRVToolbar::spaceItemIdentifier, TRVToolbar::flexibleSpaceItemIdentifier,
            QStringLiteral("AddItem"),       QStringLiteral("AddGroup"),
            QStringLiteral("RemoveItem"),    QStringLiteral("SendEmail"),
            QStringLiteral("export"),        QStringLiteral("Action"),
            QStringLiteral("Clipboard"),     QStringLiteral("SequenceEditor"),
            QStringLiteral("Print"),         QStringLiteral("Save"),
            QStringLiteral("FontPanel"),     QStringLiteral("ColorPanel")};
}

// The arrangement before any customization, in display order. Print and Save are in the allowed
// list but not here.
QStringList MyDocument::toolbarDefaultItemIdentifiers(const TRVToolbar&) const
{
    return {QStringLiteral("AddItem"),
            QStringLiteral("AddGroup"),
            QStringLiteral("SequenceEditor"),
            QStringLiteral("RemoveItem"),
            TRVToolbar::flexibleSpaceItemIdentifier,
            QStringLiteral("Action"),
            QStringLiteral("export"),
            QStringLiteral("Clipboard"),
            QStringLiteral("SendEmail"),
            TRVToolbar::flexibleSpaceItemIdentifier,
            QStringLiteral("FontPanel"),
            QStringLiteral("ColorPanel"),
            TRVToolbar::flexibleSpaceItemIdentifier,
            searchFilterItemIdentifier};
}

// Makes a new item for the identifier, or returns null when the table has no such row, as with the
// two space identifiers. The label also serves as the palette label.
TRVToolbarItem* MyDocument::toolbarItemForItemIdentifier(TRVToolbar&, const QString& itemIdentifier, bool)
{
    const auto& descriptions = itemDescriptions();
    const auto found =
        std::find_if(descriptions.begin(), descriptions.end(), [&itemIdentifier](const ItemDescription& each) {
            return itemIdentifier == QLatin1String(each.identifier);
        });
    if (found == descriptions.end())
        return nullptr;
    const QString label = localizable(QString::fromLatin1(found->labelKey));
    const QImage image = found->imageName ? TRVNamedImage::imageNamed(QString::fromLatin1(found->imageName)) : QImage();

    TRVToolbarItem* item = nullptr;
    // AddItem and Action show a menu owned by the document. Both menus must be set before these
    // items are requested, since their rows hold no action to use instead.
    TRVActionContextMenu* menuSource = itemIdentifier == QLatin1String("AddItem") ? m_barcodeContextMenu.get()
        : itemIdentifier == QLatin1String("Action")                               ? m_actionContextMenu.get()
                                                                                  : nullptr;
    if (menuSource) {
        auto* menuItem = new TRVContextMenuToolbarItem(itemIdentifier);
        menuItem->setLabel(label);
        // The item shows a copy of the document's menu, refreshed and validated each time it opens.
        auto* menu = new QMenu(menuItem->button());
        // Filled once now, so the menu has its items before it is first opened.
        refillMenu(menu, *menuSource);
        connect(menu, &QMenu::aboutToShow, menu, [this, menu, menuSource] {
            // The document's own menu is validated first and copied second, because the copies
            // take over the state its items have at that moment. The wrapped menu is handed out as
            // const, hence the cast.
            validateMenu(const_cast<QMenu*>(menuSource->wrappedMenu()));
            refillMenu(menu, *menuSource);
        });
        menuItem->setMenu(menu);
        menuItem->setImage(image);
        item = menuItem;
    } else {
        item = new TRVToolbarItem(itemIdentifier);
        item->setLabel(label);
        if (itemIdentifier == searchFilterItemIdentifier) {
            item->setView(barcodeSearchFieldOutlet());
        } else {
            item->setImage(image);
            // The pointer is followed without a test: a row that reaches this branch must name an
            // action. The rows with null are AddItem, Action and SearchFilter.
            item->setAction(*found->action);
            if (!found->toFirstResponder)
                item->setTarget(this);
        }
    }
    item->setPaletteLabel(label);
    item->setToolTip(localizable(QString::fromLatin1(found->toolTipKey)));
    return item;
}

// Tells whether an item is enabled at this moment. Identifiers without a rule of their own, such
// as Action or FontPanel, are enabled at all times.
bool MyDocument::validateToolbarItem(const TRVToolbarItem& item) const
{
    const QString identifier = item.itemIdentifier();
    // A linked document keeps the one barcode the other application waits for, and only that.
    if (identifier == QLatin1String("RemoveItem"))
        return !link() && hasSelectedEntrys();
    // The same test guards startSequenceEditor, so the button and the command agree.
    if (identifier == QLatin1String("AddItem") || identifier == QLatin1String("AddGroup")
        || identifier == QLatin1String("SequenceEditor"))
        return canAddEntries();
    if (identifier == QLatin1String("export") || identifier == QLatin1String("Print")
        || identifier == QLatin1String("SendEmail"))
        return !effectiveSelectedBarcodes(1).empty();
    // Needs exactly one barcode: the item is disabled with none and with several.
    if (identifier == QLatin1String("Clipboard"))
        return effectiveSelectedBarcodes(2).size() == 1;
    if (identifier == QLatin1String("Save"))
        return isDocumentEdited();
    return true;
}

// Saving is named apart because performAction handles it itself; other names must be among the
// document's commands. Keep the two methods in step when adding an action.
bool MyDocument::respondsToAction(const QString& action) const
{
    return action == saveDocumentAction || commands().contains(action);
}

void MyDocument::performAction(const QString& action, QObject*)
{
    if (action == saveDocumentAction) {
        saveDocument();
        return;
    }
    // The other overload takes a QAction and gets the command's name as its object name. This one
    // lives on the stack and is gone on return, so its pointer must not be kept.
    QAction item;
    item.setObjectName(action);
    performAction(&item);
}
