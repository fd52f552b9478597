#include "Documents/MyDocument.h"

#include "Application/PreferencePanels/DefaultBarcode.h"
#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "Documents/DocumentLink.h"
#include "Documents/DocumentWindow.h"
#include "Documents/VisibleWindowFrame.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "KeyedArchiver/RectString.h"
#include "LiveLink/LinkBackData.h"
#include "PropertyList/PropertyList.h"
#include "TRVNSString_Extension.h"
#include "Views/STVBarcodeView.h"

#include <QMimeData>

namespace {

const QString documentStringsTable = QStringLiteral("DocumentStrings");

QString documentString(const QString& key)
{
    return Bundle::mainBundle().localizedString(key, documentStringsTable);
}

} // namespace

DocumentType MyDocument::documentType()
{
    return {typeName, {fileExtension}, [] { return std::make_unique<MyDocument>(); }};
}

MyDocument::MyDocument()
{
    setModel(std::make_shared<DocumentModel>());
    setFileType(typeName);
}

MyDocument::MyDocument(const KWTDataEntryList& entries)
    : MyDocument()
{
    m_model->realDataRoot()->addObjects(entries);
}

std::unique_ptr<MyDocument> MyDocument::initWithLinkBack(const std::shared_ptr<DocumentLink>& link, QString* errorMessage)
{
    Q_ASSERT(link);
    const QByteArray plist = link->pasteboard() ? link->pasteboard()->data(LinkBackData::pasteboardType) : QByteArray();
    QString reason;
    const std::optional<QVariant> linkBackData = readPropertyList(plist, &reason);
    std::optional<QByteArray> appData;
    if (linkBackData)
        appData = LinkBackData::appDataOfLinkBackData(*linkBackData, &reason);
    DocumentModel::registerClass();
    std::shared_ptr<KWTGenericBarcode> barcode;
    if (appData)
        barcode = KeyedUnarchiver::unarchivedObjectOfClass<KWTGenericBarcode>(*appData, {QStringLiteral("KWTGenericBarcode")}, &reason);
    // A main barcode only: an add-on has no meaning without the barcode it belongs to.
    if (!barcode || barcode->isAddOn()) {
        if (errorMessage)
            *errorMessage = reason;
        return nullptr;
    }

    auto document = std::make_unique<MyDocument>();
    document->m_link = link;
    link->setRepresentedObject(document.get());
    document->m_model->realDataRoot()->addObject(barcode);
    document->m_model->setObjectForKey(keyedObjectVariant(barcode), DocumentModel::selectedEntryKey);
    return document;
}

MyDocument::~MyDocument()
{
    // The window shows this document's entries: it goes first, while they all still exist.
    delete m_window.data();
    closeLinkIfNeeded();
    if (m_model)
        m_model->setBaseDocument(nullptr);
}

void MyDocument::setModel(std::shared_ptr<DocumentModel> model)
{
    if (m_model)
        m_model->setBaseDocument(nullptr);
    m_model = std::move(model);
    m_model->setBaseDocument(this);
}

QWidget* MyDocument::window() const
{
    return m_window;
}

void MyDocument::storeViewState()
{
    if (m_window)
        m_model->setObjectForKey(stringFromRect(m_window->geometry()), DocumentModel::windowFrameKey);
    const KWTDataEntryList selection = selectedEntrys();
    if (!selection.empty())
        m_model->setObjectForKey(keyedObjectVariant(selection.back()), DocumentModel::selectedEntryKey);
    else if (!m_model->containsEntry(m_model->selectedEntry().get()))
        m_model->setObjectForKey({}, DocumentModel::selectedEntryKey);   // a removed entry is not written
    m_model->setObjectForKey(QVariant(m_zoomPopupTag), DocumentModel::zoomPopupTagKey);
    m_model->setObjectForKey(QVariant(m_rulersVisible), DocumentModel::rulersVisibleKey);
}

void MyDocument::restoreViewState()
{
    const QVariant zoom = m_model->objectForKey(DocumentModel::zoomPopupTagKey);
    if (zoom.typeId() == QMetaType::LongLong || zoom.typeId() == QMetaType::Int)
        m_zoomPopupTag = qint32(qBound(qint64(1), zoom.toLongLong(), qint64(100000)));
    const QVariant rulers = m_model->objectForKey(DocumentModel::rulersVisibleKey);
    if (rulers.typeId() == QMetaType::Bool || rulers.typeId() == QMetaType::LongLong || rulers.typeId() == QMetaType::Int)
        m_rulersVisible = rulers.toBool();
    if (!m_window)
        return;
    const QVariant frame = m_model->objectForKey(DocumentModel::windowFrameKey);
    if (frame.typeId() == QMetaType::QString) {
        // A frame saved on another monitor, or damaged, must not put the window out of reach.
        if (const std::optional<QRectF> rect = rectFromString(frame.toString()))
            if (const std::optional<QRect> visible = visibleWindowFrame(*rect, availableScreenGeometries()))
                m_window->setGeometry(*visible);
    }
    if (const KWTDataEntryPtr selected = m_model->selectedEntry())
        m_window->selectEntrys({selected});
}

QByteArray MyDocument::dataOfType(const QString& typeName, QString* errorMessage)
{
    Q_UNUSED(typeName)
    storeViewState();
    return m_model->dataRepresentation(errorMessage);
}

bool MyDocument::readFromData(const QByteArray& data, const QString& typeName, QString* errorMessage)
{
    if (typeName != MyDocument::typeName) {
        if (errorMessage)
            *errorMessage = stringWithFormat(documentString(QStringLiteral("WrongDocumentType")), {typeName});
        return false;
    }
    std::shared_ptr<DocumentModel> model = DocumentModel::modelWithData(data, errorMessage);
    if (!model)
        return false;
    setModel(std::move(model));
    if (m_window) {
        m_window->setSearchString({});
        m_window->reloadOutline();
    }
    restoreViewState();
    return true;
}

bool MyDocument::checkAutosavingSafetyAfterChange(QString* errorMessage)
{
    if (fileName().isEmpty() || fileType() == typeName)
        return true;
    if (errorMessage)
        *errorMessage = stringWithFormat(documentString(QStringLiteral("WrongDocumentType")), {fileType()});
    return false;
}

bool MyDocument::saveDocument()
{
    if (!m_link)
        return Document::saveDocument();
    if (!sendBarcodeToLink())
        return false;
    updateChangeCount(ChangeType::ChangeCleared);
    return true;
}

bool MyDocument::sendBarcodeToLink()
{
    const std::shared_ptr<KWTGenericBarcode> barcode = previewBarcode();
    QMimeData* pasteboard = m_link->pasteboard();
    if (!barcode || !pasteboard)
        return false;
    // The PDF of the preview and the live-link data of its barcode, as a copy would write them.
    KWTBarcodeView offscreenView(barcode);
    KWTBarcodeView* view = m_window ? m_window->preview() : &offscreenView;
    if (!view->copyBarcodeToPasteboard(barcode, *pasteboard)) {
        qWarning("The barcode could not be sent back to the other application.");
        return false;
    }
    return m_link->sendEdit();
}

QString MyDocument::displayName() const
{
    if (!m_link)
        return Document::displayName();
    return stringWithFormat(documentString(QStringLiteral("LinkBackBarcodeTitle")),
                            {m_link->sourceName(), m_link->sourceApplicationName()});
}

void MyDocument::close()
{
    closeLinkIfNeeded();
    Document::close();
}

void MyDocument::closeLinkIfNeeded()
{
    if (!m_link)
        return;
    const std::shared_ptr<DocumentLink> link = std::move(m_link);
    m_link.reset();
    link->setRepresentedObject(nullptr);
    link->closeLink();
}

void MyDocument::makeWindowControllers()
{
    if (m_window)
        return;
    m_window = new DocumentWindow(this);
    addWindow(m_window);
    m_window->reloadOutline();
    restoreViewState();
    connect(this, &Document::fileNameChanged, m_window, &DocumentWindow::updateTitle);
}

KWTDataEntryList MyDocument::selectedEntrys() const
{
    return m_window ? m_window->selectedEntrys() : KWTDataEntryList();
}

void MyDocument::selectEntrys(const KWTDataEntryList& entries)
{
    if (m_window)
        m_window->selectEntrys(entries);
}

std::shared_ptr<KWTGenericBarcode> MyDocument::previewBarcode() const
{
    if (m_window)
        return m_window->preview()->barcode();
    return std::dynamic_pointer_cast<KWTGenericBarcode>(m_model->selectedEntry());
}

void MyDocument::setSearchString(const QString& searchString)
{
    if (m_window && m_window->searchString() != searchString) {
        m_window->setSearchString(searchString);   // comes back here through the field's signal
        return;
    }
    if (searchString.isEmpty() && !m_model->isFiltered())
        return;
    m_model->filterStringDidChanged(searchString);
}

std::shared_ptr<KWTGenericBarcode> MyDocument::addNewBarcode(const QString& className)
{
    const std::shared_ptr<KWTGenericBarcode> barcode =
        std::dynamic_pointer_cast<KWTGenericBarcode>(ClassRegistry::shared().makeObject(className));
    if (!barcode)
        return nullptr;
    resetSearchField();

    KWTDataEntryPtr parent = m_model->realDataRoot();
    const KWTDataEntryList selection = selectedEntrys();
    if (!selection.empty()) {
        const KWTDataEntryPtr& selected = selection.back();
        if (std::dynamic_pointer_cast<KWTDataGroupEntry>(selected))
            parent = selected;
        else if (KWTDataEntryPtr selectedParent = selected->parent())
            parent = selectedParent;
    }

    const std::optional<RegisteredClass> registered = ClassRegistry::shared().classNamed(className);
    const QString symbologyName = registered && !registered->displayNameKey.isEmpty()
        ? KWTGenericBarcode::engineString(registered->displayNameKey)
        : className;
    const QString name = stringWithFormat(QStringLiteral("%@: %@"), {symbologyName, documentString(QStringLiteral("NewBarcodeName"))});
    barcode->setName(TRVNSStringExtension::uniqueStringWithStringForStringArray(name, parent->subObjectNames()));
    DefaultBarcode::setDefaultParameterToBarcode(*barcode);

    undoManager().beginUndoGrouping();
    KWTDataEntryUndoables::dataEntryAddEntry(undoManager(), parent, barcode);
    undoManager().setActionName(documentString(QStringLiteral("NewBarcodeUndoName")));
    undoManager().endUndoGrouping();
    return barcode;
}

void MyDocument::documentModelDataDidChanged(DocumentModel* model)
{
    Q_UNUSED(model)
    if (m_window)
        m_window->reloadOutline();
}

void MyDocument::attributesChangedOfDataEntry(KWTDataEntry* entry)
{
    updateChangeCount(ChangeType::ChangeDone);
    if (m_window)
        m_window->reloadEntry(entry);
}

void MyDocument::dataEntryDidAddEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry)
{
    Q_UNUSED(parent)
    updateChangeCount(ChangeType::ChangeDone);
    if (m_window) {
        m_window->reloadOutline();
        m_window->selectEntrys({entry});
    }
}

void MyDocument::dataEntryDidInsertEntrysAtIndex(KWTDataEntry* parent, const KWTDataEntryList& entries, qsizetype index)
{
    Q_UNUSED(entries)
    Q_UNUSED(index)
    updateChangeCount(ChangeType::ChangeDone);
    if (m_window) {
        m_window->reloadOutline();
        m_window->expandEntry(parent);
    }
}

void MyDocument::dataEntryDidRemoveEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry)
{
    Q_UNUSED(parent)
    Q_UNUSED(entry)
    updateChangeCount(ChangeType::ChangeDone);
    if (m_window)
        m_window->reloadOutline();
}

void MyDocument::dataEntryDidRemoveEntryInRange(KWTDataEntry* parent, TRVRange range, const KWTDataEntryList& removedEntries)
{
    Q_UNUSED(parent)
    Q_UNUSED(range)
    Q_UNUSED(removedEntries)
    updateChangeCount(ChangeType::ChangeDone);
    if (m_window)
        m_window->reloadOutline();
}

void MyDocument::previewedBarcodeChanged(KWTGenericBarcode* barcode)
{
    updateChangeCount(ChangeType::ChangeDone);
    if (!m_window)
        return;
    // An add-on's change shows in the preview of its main barcode.
    KWTBarcodeView* preview = m_window->preview();
    const KWTGenericBarcode* shown = preview->barcode().get();
    if (shown && (shown == barcode || shown == barcode->parent().get()))
        preview->setNeedsUpdate();
}

void MyDocument::drawingAttributeChanged(KWTGenericBarcode* barcode)
{
    previewedBarcodeChanged(barcode);
}

void MyDocument::barcodeWorkAreaChanged(KWTGenericBarcode* barcode)
{
    previewedBarcodeChanged(barcode);
}
