#include "Documents/DocumentWindow.h"

#include "Controls/STVColorWell.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "Documents/MyDocument.h"
#include "Toolbar/TRVToolbar.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>

namespace {

QString windowString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
}

} // namespace

DocumentWindow::DocumentWindow(MyDocument* document)
    : m_document(document)
{
    resize(980, 560);
    buildMenus();
    updateTitle();
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_document->updateUI();
}

void DocumentWindow::closeEvent(QCloseEvent* event)
{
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
    QMenu* file = menuBar()->addMenu(windowString("FileMenu"));
    if (controller) {
        file->addAction(windowString("FileNew"), QKeySequence::New, controller,
                        [controller] { controller->openUntitledDocumentAndDisplay(true, nullptr); });
        file->addAction(windowString("FileOpen"), QKeySequence::Open, controller, &DocumentController::openDocument);
    }
    file->addSeparator();
    file->addAction(windowString("FileClose"), QKeySequence::Close, this, [this] {
        if (m_document->canCloseDocument())
            m_document->close();
    });
    file->addAction(windowString("FileSave"), QKeySequence::Save, this, [this] { m_document->saveDocument(); });
    file->addAction(windowString("FileSaveAs"), QKeySequence::SaveAs, this, [this] { m_document->saveDocumentAs(); });
    file->addAction(windowString("FileRevert"), this, [this] {
        if (DocumentController* controller = m_document->documentController()) {
            controller->setCurrentDocument(m_document);
            controller->revertDocumentToSaved();
        }
    });
    file->addSeparator();
    addDocumentItem(file, "FileExport", MyDocument::exportAction);
    addDocumentItem(file, "FileExportAsPDFDocument", MyDocument::exportAsPDFDocumetAction);
    addDocumentItem(file, "FileSendAsEmail", MyDocument::sendAsEmailAction);
    file->addSeparator();
    addDocumentItem(file, "FilePrint", MyDocument::printDocumentAction, QKeySequence::Print);
    m_documentMenus.append(file);

    QMenu* edit = menuBar()->addMenu(windowString("EditMenu"));
    QAction* undo = edit->addAction(windowString("EditUndo"), QKeySequence::Undo, this, [this] { m_document->undoManager().undo(); });
    QAction* redo = edit->addAction(windowString("EditRedo"), QKeySequence::Redo, this, [this] { m_document->undoManager().redo(); });
    connect(edit, &QMenu::aboutToShow, this, [this, undo, redo] {
        const UndoManager& undoManager = m_document->undoManager();
        undo->setEnabled(undoManager.canUndo());
        redo->setEnabled(undoManager.canRedo());
        // The items name the step they undo or redo.
        const auto title = [](const char* key, const char* namedKey, const QString& actionName) {
            return actionName.isEmpty() ? windowString(key) : stringWithFormat(windowString(namedKey), {actionName});
        };
        undo->setText(title("EditUndo", "EditUndoNamed", undoManager.canUndo() ? undoManager.undoActionName() : QString()));
        redo->setText(title("EditRedo", "EditRedoNamed", undoManager.canRedo() ? undoManager.redoActionName() : QString()));
    });

    m_viewMenu = menuBar()->addMenu(windowString("ViewMenu"));
    QAction* toggleToolbar =
        m_viewMenu->addAction(windowString("ViewMenu"), this, &DocumentWindow::toggleToolbarShown);
    toggleToolbar->setObjectName(toggleToolbarShownAction);
    connect(m_viewMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : m_viewMenu->actions())
            item->setEnabled(validateUserInterfaceItem(item));
    });
    QAction* customize = m_viewMenu->addAction(
        Bundle::mainBundle().localizedString(QStringLiteral("CustomizeToolbar"), TRVToolbar::stringTable), this,
        [this] {
            if (TRVToolbar* toolbar = this->toolbar())
                toolbar->runCustomizationPalette();
        });
    customize->setObjectName(QStringLiteral("runToolbarCustomizationPalette:"));
    validateUserInterfaceItem(toggleToolbar);

    QMenu* entries = menuBar()->addMenu(windowString("EntryMenu"));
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
    for (QMenu* menu : std::as_const(m_documentMenus))
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { m_document->validateMenu(menu); });

    if (const MenuInstaller& installApplicationMenu = applicationMenuInstaller())
        installApplicationMenu(menuBar());
    else if (controller)
        fillNewBarcodeMenu(menuBar()->addMenu(windowString("NewBarcodeMenu")), controller);
}

QAction* DocumentWindow::addDocumentItem(QMenu* menu, const char* titleKey, const QString& action, const QKeySequence& shortcut)
{
    QAction* item = MyDocument::makeMenuItem(windowString(titleKey), action, menu);
    item->setShortcut(shortcut);
    menu->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { m_document->performAction(item); });
    return item;
}

TRVToolbar* DocumentWindow::toolbar() const
{
    return findChild<TRVToolbar*>(QString(), Qt::FindDirectChildrenOnly);
}

bool DocumentWindow::validateUserInterfaceItem(QAction* item) const
{
    if (item && item->objectName() == toggleToolbarShownAction) {
        const TRVToolbar* toolbar = this->toolbar();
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
    for (QMenu* menu : std::as_const(m_documentMenus))
        m_document->validateMenu(menu);
}

DocumentWindow::MenuInstaller& DocumentWindow::applicationMenuInstaller()
{
    static MenuInstaller installer;
    return installer;
}

void DocumentWindow::setApplicationMenuInstaller(MenuInstaller installer)
{
    applicationMenuInstaller() = std::move(installer);
}

void DocumentWindow::updateTitle()
{
    setWindowTitle(m_document->displayName() + QStringLiteral("[*]"));
}

void fillNewBarcodeMenu(QMenu* menu, DocumentController* controller)
{
    registerBarcodeClasses();
    for (const QString& className : barcodeClassNames()) {
        if (className.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(symbologyName(className));
        action->setData(className);
        QObject::connect(action, &QAction::triggered, controller, [controller, className] {
            if (auto* document = qobject_cast<MyDocument*>(controller->currentDocument()))
                document->addNewBarcode(className);
        });
    }
    const auto updateItems = [menu, controller = QPointer<DocumentController>(controller)] {
        const bool hasDocument = controller && controller->currentDocument() != nullptr;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                action->setEnabled(hasDocument);
    };
    updateItems();
    QObject::connect(controller, &DocumentController::currentDocumentChanged, menu, updateItems);
    QObject::connect(menu, &QMenu::aboutToShow, menu, updateItems);
}
