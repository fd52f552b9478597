/*
 * Builds the window of one document and routes its menu commands. Items made by addDocumentItem()
 * carry an action name and go to the document's performAction(), while the others call the
 * document, the controller or the window directly. Enabled states are mostly refreshed just before
 * a menu opens; Undo, Redo and Copy are enabled again when it closes, because a disabled action
 * would also lose its shortcut. Copy and the undo keys depend on whether a text field of this
 * window has the focus. fillNewBarcodeMenu() stands apart: its items act on the controller's
 * current document.
 */
#include "Documents/DocumentWindow.h"

#include "Barcodes/DocumentStrings.h"
#include "Controls/STVColorWell.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "Documents/MyDocument.h"
#include "Toolbar/TRVToolbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>

namespace {

// The text control of the first responder, the line edit of an editable combo box included.
QLineEdit* focusedTextField()
{
    // A combo box that is not editable has no line edit, so the result is null for it as for any
    // widget that takes no text.
    QWidget* focus = QApplication::focusWidget();
    if (auto* comboBox = qobject_cast<QComboBox*>(focus))
        return comboBox->lineEdit();
    return qobject_cast<QLineEdit*>(focus);
}

// A text field of the window takes the Undo and Redo keys for its own typing only: with nothing of
// its own to undo or redo it leaves them to the Edit menu, so that they reach the document.
class UndoKeysPastEmptyFields : public QObject
{
public:
    explicit UndoKeysPastEmptyFields(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application and sees the events of every window. Qt sends
        // ShortcutOverride before it tries shortcuts, and a widget that accepts it gets the key as
        // ordinary typing instead.
        if (event->type() != QEvent::ShortcutOverride || watched != QApplication::focusWidget())
            return false;
        const QLineEdit* field = focusedTextField();
        // Each document window installs a filter of its own, so a field in another window is left
        // to that window's filter.
        if (!field || field->window() != m_window)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->matches(QKeySequence::Undo) && !field->isUndoAvailable())
            || (key->matches(QKeySequence::Redo) && !field->isRedoAvailable())) {
            // Returning true keeps the event from the field, which would otherwise accept it. As
            // it stays ignored, Qt goes on to the shortcuts and the Edit menu's action runs.
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

DocumentWindow::DocumentWindow(MyDocument* document)
    : m_document(document)
{
    resize(980, 560);
    // The menu code already uses the document, for example to validate Revert, so m_document has
    // to be set before this call.
    buildMenus();
    updateTitle();
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // ActivationChange arrives both when the window gains and when it loses activation; only the
    // gain refreshes the document's interface.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_document->updateUI();
}

void DocumentWindow::closeEvent(QCloseEvent* event)
{
    // An ignored close event keeps the window open. The document is closed only after
    // canCloseDocument() has agreed, the same order as in the menu's Close.
    if (!m_document->canCloseDocument()) {
        event->ignore();
        return;
    }
    event->accept();
    m_document->close();
}

void DocumentWindow::buildMenus()
{
    DocumentController* controller = DocumentController::sharedDocumentController();
    QMenu* file = menuBar()->addMenu(documentString("FileMenu"));
    // Without a shared controller the menu simply starts without New and Open. Where there is one,
    // it is also the connection's context, so the items stop calling it once it is destroyed.
    if (controller) {
        file->addAction(documentString("FileNew"), QKeySequence::New, controller,
                        [controller] { controller->openUntitledDocumentAndDisplay(true, nullptr); });
        file->addAction(documentString("FileOpen"), QKeySequence::Open, controller, &DocumentController::openDocument);
    }
    file->addSeparator();
    file->addAction(documentString("FileClose"), QKeySequence::Close, this, [this] {
        if (m_document->canCloseDocument())
            m_document->close();
    });
    file->addAction(documentString("FileSave"), QKeySequence::Save, this, [this] { m_document->saveDocument(); });
    QAction* saveAs = file->addAction(documentString("FileSaveAs"), this, [this] { m_document->saveDocumentAs(); });
    // The desktop's standard key, also under platform themes whose key bindings have none for Save As.
    QList<QKeySequence> saveAsKeys = QKeySequence::keyBindings(QKeySequence::SaveAs);
    // The first shortcut in the list is the one the menu displays, hence prepend. If the platform
    // already binds Ctrl+Shift+S, the list stays as it is.
    if (const QKeySequence standard(Qt::CTRL | Qt::SHIFT | Qt::Key_S); !saveAsKeys.contains(standard))
        saveAsKeys.prepend(standard);
    saveAs->setShortcuts(saveAsKeys);
    QAction* revert = file->addAction(documentString("FileRevert"), this, [this] {
        if (DocumentController* controller = m_document->documentController()) {
            // The document of this window need not be the controller's current one, so it is made
            // current before the revert starts.
            controller->setCurrentDocument(m_document);
            controller->revertDocumentToSaved(m_document);
        }
    });
    // Only a file with changes has a saved state to go back to.
    const auto validateRevert = [this, revert] {
        revert->setEnabled(!m_document->fileName().isEmpty() && m_document->isDocumentEdited());
    };
    validateRevert();
    // The two conditions change independently: an edit or a save moves the change count, and a
    // first save gives the document its file name. Each signal therefore runs the whole check
    // again.
    connect(m_document, &Document::changeCountChanged, revert, validateRevert);
    connect(m_document, &Document::fileNameChanged, revert, validateRevert);
    file->addSeparator();
    addDocumentItem(file, "FileExport", MyDocument::exportAction);
    addDocumentItem(file, "FileExportAsPDFDocument", MyDocument::exportAsPDFDocumetAction);
    addDocumentItem(file, "FileSendAsEmail", MyDocument::sendAsEmailAction);
    file->addSeparator();
    addDocumentItem(file, "FilePrint", MyDocument::printDocumentAction, QKeySequence::Print);
    m_documentMenus.append(file);

    QMenu* edit = menuBar()->addMenu(documentString("EditMenu"));
    QAction* undo = edit->addAction(documentString("EditUndo"), QKeySequence::Undo, this, [this] { m_document->undoManager().undo(); });
    QAction* redo = edit->addAction(documentString("EditRedo"), QKeySequence::Redo, this, [this] { m_document->undoManager().redo(); });
    // Every key the platform binds to them, not only its first: where that is Ctrl+Y for Redo,
    // Ctrl+Shift+Z redoes too.
    undo->setShortcuts(QKeySequence::Undo);
    redo->setShortcuts(QKeySequence::Redo);
    edit->addSeparator();
    QAction* copy = edit->addAction(documentString("EditCopy"), QKeySequence::Copy, this, &DocumentWindow::copy);
    // The menu shows whether there is anything to copy. The shortcut stays live, so that copy()
    // answers it everywhere and no view's own copy (the outline's of a row's name) runs instead.
    connect(edit, &QMenu::aboutToShow, copy, [this, copy] { copy->setEnabled(canCopy()); });
    connect(edit, &QMenu::aboutToHide, copy, [copy] { copy->setEnabled(true); });
    // The menu shows whether there is a step to undo or redo and names it. The keys stay live and
    // ask the undo manager when they are pressed: it posts no notice of every change, and undo()
    // and redo() do nothing without a step.
    connect(edit, &QMenu::aboutToHide, this, [undo, redo] {
        undo->setEnabled(true);
        redo->setEnabled(true);
    });
    // The filter is a child of the window and is deleted with it, and Qt then drops it from the
    // application's filters.
    QApplication::instance()->installEventFilter(new UndoKeysPastEmptyFields(this));
    connect(edit, &QMenu::aboutToShow, this, [this, undo, redo] {
        const UndoManager& undoManager = m_document->undoManager();
        undo->setEnabled(undoManager.canUndo());
        redo->setEnabled(undoManager.canRedo());
        // The items name the step they undo or redo.
        const auto title = [](const char* key, const char* namedKey, const QString& actionName) {
            // An empty name selects the plain title. The callers pass an empty name when there is
            // no step, so a menu without steps goes back to the plain "EditUndo" and "EditRedo"
            // texts.
            return actionName.isEmpty() ? documentString(key) : stringWithFormat(documentString(namedKey), {actionName});
        };
        undo->setText(title("EditUndo", "EditUndoNamed", undoManager.canUndo() ? undoManager.undoActionName() : QString()));
        redo->setText(title("EditRedo", "EditRedoNamed", undoManager.canRedo() ? undoManager.redoActionName() : QString()));
    });

    m_viewMenu = menuBar()->addMenu(documentString("ViewMenu"));
    QAction* toggleToolbar =
        m_viewMenu->addAction(documentString("ViewMenu"), this, &DocumentWindow::toggleToolbarShown);
    // validateUserInterfaceItem() recognises the item by this name, so it has to be set before the
    // call further down that replaces the provisional title with the Show or Hide text.
    toggleToolbar->setObjectName(toggleToolbarShownAction);
    connect(m_viewMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : m_viewMenu->actions())
            item->setEnabled(validateUserInterfaceItem(item));
    });
    QAction* customize = m_viewMenu->addAction(
        Bundle::mainBundle().localizedString(QStringLiteral("CustomizeToolbar"), TRVToolbar::stringTable), this,
        [this] {
            // Looked up when the item is chosen, since the window may have no toolbar yet while
            // its menus are being built.
            if (TRVToolbar* toolbar = this->toolbar())
                toolbar->runCustomizationPalette();
        });
    customize->setObjectName(QStringLiteral("runToolbarCustomizationPalette:"));
    validateUserInterfaceItem(toggleToolbar);

    QMenu* entries = menuBar()->addMenu(documentString("EntryMenu"));
    addDocumentItem(entries, "EntryNewGroup", MyDocument::createNewGroupAction);
    entries->addSeparator();
    addDocumentItem(entries, "EntryRemove", MyDocument::removeSelectedEntryAction);
    addDocumentItem(entries, "EntryDuplicate", MyDocument::duplicateSelectedEntryAction);
    entries->addSeparator();
    addDocumentItem(entries, "EntrySequence", MyDocument::startSequenceEditorAction);
    addDocumentItem(entries, "EntryFromDataFile", MyDocument::newBarcodesFromDataFileAction);
    entries->addSeparator();
    addDocumentItem(entries, "EntrySetAsDefault", MyDocument::setBarcodeParameterAsDefaultAction);
    m_documentMenus.append(entries);
    // Covers the File and Entry menus, the two appended above; Edit and View have handlers of
    // their own. The document decides on the items each time one of these menus is about to open.
    for (QMenu* menu : std::as_const(m_documentMenus))
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { m_document->validateMenu(menu); });

    // An installer takes the place of the built-in New Barcode menu and receives the whole menu
    // bar. With neither an installer nor a controller, no such menu is added.
    if (const MenuInstaller& installApplicationMenu = applicationMenuInstaller())
        installApplicationMenu(menuBar());
    else if (controller)
        fillNewBarcodeMenu(menuBar()->addMenu(documentString("NewBarcodeMenu")), controller);
}

// The item belongs to the menu, and its action name travels with it, so performAction() can tell
// from the item alone what to run. An empty shortcut leaves the item without a key.
QAction* DocumentWindow::addDocumentItem(QMenu* menu, const char* titleKey, const QString& action, const QKeySequence& shortcut)
{
    QAction* item = MyDocument::makeMenuItem(documentString(titleKey), action, menu);
    item->setShortcut(shortcut);
    menu->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { m_document->performAction(item); });
    return item;
}

bool DocumentWindow::canCopy() const
{
    // Follows the same choice as copy(), so the menu's state matches what the command would do: a
    // focused field of this window counts by its selection, even while a barcode is previewed.
    if (const QLineEdit* field = focusedTextField(); field && field->window() == this)
        return field->hasSelectedText();
    return m_document->previewBarcode() != nullptr;
}

void DocumentWindow::copy()
{
    // Sent to the first responder: a text field copies its text; the outline, the preview and the
    // other views copy the previewed barcode, as the toolbar's Copy does.
    if (QLineEdit* field = focusedTextField(); field && field->window() == this) {
        field->copy();
        return;
    }
    m_document->exportToPasteboard();
}

TRVToolbar* DocumentWindow::toolbar() const
{
    // Only direct children are searched, so a toolbar nested inside another widget is not found.
    // The result is null while the window has none, which the callers check.
    return findChild<TRVToolbar*>(QString(), Qt::FindDirectChildrenOnly);
}

bool DocumentWindow::validateUserInterfaceItem(QAction* item) const
{
    if (item && item->objectName() == toggleToolbarShownAction) {
        const TRVToolbar* toolbar = this->toolbar();
        // A missing toolbar counts as hidden, so the item then offers to show it. Items with
        // another name, and null, pass through unchanged, and the result is true in every case.
        const bool shown = toolbar && toolbar->isShown();
        item->setText(Bundle::mainBundle().localizedString(shown ? QStringLiteral("DocumentWindowHideToolbarString")
                                                                 : QStringLiteral("DocumentWindowShowToolbarString"),
                                                           QStringLiteral("DocumentWindow")));
    }
    return true;
}

void DocumentWindow::toggleToolbarShown()
{
    if (TRVToolbar* toolbar = this->toolbar())
        toolbar->setShown(!toolbar->isShown());
}

bool DocumentWindow::respondsToAction(const QString& action) const
{
    // Keep this list in step with performAction(), which ignores a name it does not handle.
    return action == MyDocument::orderFrontFontPanelAction || action == MyDocument::orderFrontColorPanelAction
        || action == toggleToolbarShownAction;
}

void DocumentWindow::performAction(const QString& action, QObject*)
{
    if (action == MyDocument::orderFrontFontPanelAction)
        m_document->chooseFontButtonAction(); // the panel edits the selected barcodes' font
    else if (action == MyDocument::orderFrontColorPanelAction)
        STVColorWell::orderFrontColorPanel();
    else if (action == toggleToolbarShownAction)
        toggleToolbarShown();
}

void DocumentWindow::validateDocumentMenuItems()
{
    // Runs the check that otherwise waits for a menu to open, for callers that need current states
    // while the menus are closed.
    for (QMenu* menu : std::as_const(m_documentMenus))
        m_document->validateMenu(menu);
}

DocumentWindow::MenuInstaller& DocumentWindow::applicationMenuInstaller()
{
    // One installer shared by all windows, created on first use. Windows read it while building
    // their menus, so setting it later does not alter windows that already exist.
    static MenuInstaller installer;
    return installer;
}

void DocumentWindow::setApplicationMenuInstaller(MenuInstaller installer)
{
    applicationMenuInstaller() = std::move(installer);
}

void DocumentWindow::updateTitle()
{
    // Qt shows "[*]" as an asterisk while the window is marked modified and as nothing otherwise:
    // "Labels[*]" reads "Labels*" or "Labels".
    setWindowTitle(m_document->displayName() + QStringLiteral("[*]"));
}

void fillNewBarcodeMenu(QMenu* menu, DocumentController* controller)
{
    // The classes are registered before their names are listed. An empty name in that list marks a
    // separator between groups.
    registerBarcodeClasses();
    for (const QString& className : barcodeClassNames()) {
        if (className.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(symbologyName(className));
        action->setData(className);
        QObject::connect(action, &QAction::triggered, controller, [controller, className] {
            // The document is looked up at the moment of the click, so one menu serves whichever
            // document is current then; without a MyDocument nothing happens.
            if (auto* document = qobject_cast<MyDocument*>(controller->currentDocument()))
                document->addNewBarcode(className);
        });
    }
    // The menu may outlive the controller, and its aboutToShow would still run this; the QPointer
    // then reads null and the items are disabled.
    const auto updateItems = [menu, controller = QPointer<DocumentController>(controller)] {
        const auto* document = controller ? qobject_cast<const MyDocument*>(controller->currentDocument()) : nullptr;
        const bool canAdd = document && document->canAddEntries();
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                action->setEnabled(canAdd);
    };
    updateItems();
    QObject::connect(controller, &DocumentController::currentDocumentChanged, menu, updateItems);
    // Whether entries can be added may change while the same document stays current, so the items
    // are checked again on each opening, besides the change of document above.
    QObject::connect(menu, &QMenu::aboutToShow, menu, updateItems);
}
