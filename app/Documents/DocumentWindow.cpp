#include "Documents/DocumentWindow.h"

#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Bundle/Bundle.h"
#include "Documents/MyDocument.h"
#include "KeyedArchiver/ClassRegistry.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>

namespace {

QString documentString(const char* key)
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
    QMenu* file = menuBar()->addMenu(documentString("FileMenu"));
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
    file->addAction(documentString("FileSaveAs"), QKeySequence::SaveAs, this, [this] { m_document->saveDocumentAs(); });
    file->addAction(documentString("FileRevert"), this, [this] {
        if (DocumentController* controller = m_document->documentController()) {
            controller->setCurrentDocument(m_document);
            controller->revertDocumentToSaved();
        }
    });
    file->addSeparator();
    QAction* print = file->addAction(documentString("FilePrint"), QKeySequence::Print, this, [this] { m_document->printDocument(); });
    connect(file, &QMenu::aboutToShow, this, [this, print] { print->setEnabled(!m_document->effectiveSelectedBarcodes().isEmpty()); });

    QMenu* edit = menuBar()->addMenu(documentString("EditMenu"));
    QAction* undo = edit->addAction(documentString("EditUndo"), QKeySequence::Undo, this, [this] { m_document->undoManager().undo(); });
    QAction* redo = edit->addAction(documentString("EditRedo"), QKeySequence::Redo, this, [this] { m_document->undoManager().redo(); });
    connect(edit, &QMenu::aboutToShow, this, [this, undo, redo] {
        undo->setEnabled(m_document->undoManager().canUndo());
        redo->setEnabled(m_document->undoManager().canRedo());
    });

    if (const MenuInstaller& installApplicationMenu = applicationMenuInstaller())
        installApplicationMenu(menuBar());
    else if (controller)
        fillNewBarcodeMenu(menuBar()->addMenu(documentString("NewBarcodeMenu")), controller);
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
        const std::optional<RegisteredClass> registered = ClassRegistry::shared().classNamed(className);
        const QString title = registered && !registered->displayNameKey.isEmpty()
            ? KWTGenericBarcode::engineString(registered->displayNameKey)
            : className;
        QAction* action = menu->addAction(title);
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
