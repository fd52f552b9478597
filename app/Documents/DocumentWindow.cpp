#include "Documents/DocumentWindow.h"

#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Bundle/Bundle.h"
#include "Documents/MyDocument.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "Views/STVBarcodeView.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString documentString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
}

} // namespace

DocumentWindow::DocumentWindow(MyDocument* document)
    : m_document(document)
{
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_searchField = new QLineEdit;
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setPlaceholderText(documentString("SearchFieldPlaceholder"));
    m_outline = new QTreeWidget;
    m_outline->setHeaderHidden(true);
    m_outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    leftLayout->addWidget(m_searchField);
    leftLayout->addWidget(m_outline);

    m_preview = new STVBarcodeView;
    auto* scrollArea = new QScrollArea;
    scrollArea->setWidget(m_preview);
    scrollArea->setAlignment(Qt::AlignCenter);
    scrollArea->setBackgroundRole(QPalette::Mid);

    auto* splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(scrollArea);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    resize(800, 500);

    connect(m_outline, &QTreeWidget::itemSelectionChanged, this, &DocumentWindow::onSelectionChanged);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) { m_document->setSearchString(text); });
    buildMenus();
    updateTitle();
}

DocumentWindow::~DocumentWindow()
{
    // The children go after this object; their last signals must not reach it.
    m_outline->disconnect(this);
    m_searchField->disconnect(this);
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

QString DocumentWindow::searchString() const
{
    return m_searchField->text();
}

void DocumentWindow::setSearchString(const QString& searchString)
{
    if (m_searchField->text() != searchString)
        m_searchField->setText(searchString);
}

void DocumentWindow::addRows(QTreeWidgetItem* parentItem, const KWTDataEntryPtr& parent, bool descend)
{
    for (const KWTDataEntryPtr& entry : parent->subObjects()) {
        // An add-on belongs to its main barcode's row; search results list add-ons on their own.
        if (descend && entry->isAddOn())
            continue;
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(m_outline);
        item->setText(0, entry->name());
        item->setToolTip(0, entry->descr());
        m_entryOfItem.insert(item, entry);
        m_itemOfEntry.insert(entry.get(), item);
        if (descend)
            addRows(item, entry, true);
    }
}

void DocumentWindow::reloadOutline()
{
    const KWTDataEntryList selection = selectedEntrys();
    QList<const KWTDataEntry*> expanded;
    for (auto it = m_itemOfEntry.cbegin(); it != m_itemOfEntry.cend(); ++it)
        if (it.value()->isExpanded())
            expanded.append(it.key());

    m_reloading = true;
    m_outline->clear();
    m_entryOfItem.clear();
    m_itemOfEntry.clear();
    addRows(nullptr, m_document->documentModel()->dataRoot(), !m_document->documentModel()->isFiltered());
    for (const KWTDataEntry* entry : std::as_const(expanded))
        if (QTreeWidgetItem* item = m_itemOfEntry.value(entry))
            item->setExpanded(true);
    selectEntrys(selection);
    m_reloading = false;
    onSelectionChanged();
}

void DocumentWindow::reloadEntry(const KWTDataEntry* entry)
{
    if (QTreeWidgetItem* item = m_itemOfEntry.value(entry)) {
        item->setText(0, entry->name());
        item->setToolTip(0, entry->descr());
    }
}

void DocumentWindow::expandEntry(const KWTDataEntry* entry)
{
    for (QTreeWidgetItem* item = m_itemOfEntry.value(entry); item; item = item->parent())
        item->setExpanded(true);
}

KWTDataEntryList DocumentWindow::selectedEntrys() const
{
    KWTDataEntryList entries;
    for (QTreeWidgetItemIterator it(m_outline, QTreeWidgetItemIterator::Selected); *it; ++it)
        entries.push_back(m_entryOfItem.value(*it));
    return entries;
}

void DocumentWindow::selectEntrys(const KWTDataEntryList& entries)
{
    const bool wasReloading = m_reloading;
    m_reloading = true;
    m_outline->clearSelection();
    QTreeWidgetItem* last = nullptr;
    for (const KWTDataEntryPtr& entry : entries) {
        QTreeWidgetItem* item = m_itemOfEntry.value(entry.get());
        if (!item)
            continue;
        for (QTreeWidgetItem* ancestor = item->parent(); ancestor; ancestor = ancestor->parent())
            ancestor->setExpanded(true);
        item->setSelected(true);
        last = item;
    }
    if (last) {
        m_outline->setCurrentItem(last, 0, QItemSelectionModel::NoUpdate);
        m_outline->scrollToItem(last);
    }
    m_reloading = wasReloading;
    if (!m_reloading)
        onSelectionChanged();
}

void DocumentWindow::onSelectionChanged()
{
    if (m_reloading)
        return;
    const KWTDataEntryList selection = selectedEntrys();
    m_preview->setMultiplySelection(selection.size() > 1);
    std::shared_ptr<KWTGenericBarcode> barcode;
    if (selection.size() == 1)
        barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(selection.front());
    if (barcode != m_preview->barcode())
        m_preview->setBarcode(barcode);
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
