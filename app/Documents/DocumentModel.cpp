#include "Documents/DocumentModel.h"

#include "Barcodes/DocumentStrings.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Model/STVFilteredDataEntryRoot.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <QLocale>

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

const QString documentAttributesKey = QStringLiteral("documentAttributes");
const QString dataRootKey = QStringLiteral("dataRoot");

bool isNestingGroup(const KWTDataEntry& entry)
{
    return !dynamic_cast<const KWTGenericBarcode*>(&entry);
}

// How many levels of entries lie below the entry.
int entryLevelsBelow(const KWTDataEntry& entry)
{
    int levels = 0;
    for (const KWTDataEntryPtr& child : entry.subObjects())
        levels = std::max(levels, 1 + entryLevelsBelow(*child));
    return levels;
}

} // namespace

int DocumentModel::groupNestingOf(const KWTDataEntry& entry)
{
    int nesting = entry.parent() && isNestingGroup(entry) ? 1 : 0;
    for (KWTDataEntryPtr node = entry.parent(); node && node->parent(); node = node->parent())
        nesting += isNestingGroup(*node) ? 1 : 0;
    return nesting;
}

int DocumentModel::groupLevelsIn(const KWTDataEntry& entry)
{
    int below = 0;
    for (const KWTDataEntryPtr& child : entry.subObjects())
        below = std::max(below, groupLevelsIn(*child));
    return (isNestingGroup(entry) ? 1 : 0) + below;
}

DocumentModel::DocumentModel()
    : m_dataRoot(KWTDataEntry::create<KWTDataEntry>())
{
    m_dataRoot->setDelegate(this);
}

DocumentModel::~DocumentModel()
{
    if (m_dataRoot && m_dataRoot->delegate() == this)
        m_dataRoot->setDelegate(nullptr);
}

void DocumentModel::registerClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerBarcodeClasses();
        ClassRegistry::shared().registerClass({
            QStringLiteral("DocumentModel"),
            {},
            {QStringLiteral("DocumentModel"), QStringLiteral("NSObject")},
            [] { return KeyedObject(std::make_shared<DocumentModel>()); },
            &DocumentModel::initWithCoder,
        });
    });
}

std::shared_ptr<DocumentModel> DocumentModel::modelWithData(const QByteArray& data, QString* errorMessage,
                                                            KWTDataEntryList* entriesListedMoreThanOnce)
{
    registerClass();
    // Groups may nest deeper than the calling thread's stack holds; entries are made on any thread.
    std::shared_ptr<DocumentModel> model = KeyedUnarchiver::unarchivedObjectOfClass<DocumentModel>(
        data, {QStringLiteral("DocumentModel"), QStringLiteral("KWTDataEntry")}, errorMessage,
        KeyedUnarchiver::StackRoom::LargeStackWhereNeeded);
    // A report of this reading: kept, it would keep the entries alive after they are removed.
    KWTDataEntryList repeated = model ? std::exchange(model->m_entriesListedMoreThanOnce, {}) : KWTDataEntryList();
    if (entriesListedMoreThanOnce)
        *entriesListedMoreThanOnce = std::move(repeated);
    return model;
}

QByteArray DocumentModel::dataRepresentation(QString* errorMessage) const
{
    registerClass();
    // A barcode and its add-on below the innermost group are the deepest a readable file goes.
    if (entryLevelsBelow(*m_dataRoot) > maximumGroupNesting + 2) {
        if (errorMessage)
            *errorMessage = stringWithFormat(documentString("GroupsNestedTooDeepToSave"),
                                             {QLocale().toString(maximumGroupNesting)});
        return {};
    }
    // The model is written through a non-owning handle: the archive only reads it.
    const std::shared_ptr<const DocumentModel> self(std::shared_ptr<const DocumentModel>(), this);
    return KeyedArchiver::archivedDataWithRootObject(
        QVariant::fromValue(KeyedObject(std::const_pointer_cast<DocumentModel>(self))), errorMessage);
}

void DocumentModel::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeObjectForKey(QVariant(m_documentAttributes), documentAttributesKey);
    coder.encodeObjectForKey(m_dataRoot, dataRootKey);
}

KeyedObject DocumentModel::initWithCoder(KeyedUnarchiver& coder)
{
    auto model = std::make_shared<DocumentModel>();
    // Files were written with an entry in two places of the tree (an undone move between documents
    // could put it back where it had been while it stayed where it had gone). Such a file opens,
    // with the entry at its first place; repeated entries elsewhere, in live-link data or on the
    // clipboard, are still refused.
    const KWTDataEntry::RepeatedEntriesAllowed repeatedEntriesAllowed;
    // A missing key keeps the fresh value: an empty dictionary, an empty root.
    if (coder.containsValueForKey(documentAttributesKey))
        model->m_documentAttributes = coder.decodeDictionaryForKey(documentAttributesKey);
    if (coder.containsValueForKey(dataRootKey)) {
        if (KWTDataEntryPtr root = coder.decodeObjectOfClassForKey<KWTDataEntry>(dataRootKey))
            model->setDataRoot(root);
    }
    if (coder.hasFailed())
        return model;
    // The root is no member of anything, whatever else the file lists it under (a group an
    // attribute holds, read before the tree): through a parent the tree's reports and the undo
    // steps' walks would end there instead of at the root.
    model->m_dataRoot->setParent({});
    // Restores the parent links too.
    model->m_entriesListedMoreThanOnce = model->m_dataRoot->keepRepeatedEntriesAtFirstPlace();
    KWTGenericBarcode::shareEqualAppearances(*model->m_dataRoot);
    // The selected entry must be an entry of this very tree; anything else is dropped, so the
    // window never selects an object it does not show.
    if (model->m_documentAttributes.contains(selectedEntryKey)) {
        const KWTDataEntryPtr selected =
            keyedObjectCast<KWTDataEntry>(model->m_documentAttributes.value(selectedEntryKey));
        if (!model->containsEntry(selected.get()))
            model->m_documentAttributes.remove(selectedEntryKey);
    }
    return model;
}

KWTDataEntryPtr DocumentModel::dataRoot() const
{
    if (m_filteredDataRoot)
        return m_filteredDataRoot;
    return m_dataRoot;
}

void DocumentModel::setDataRoot(const KWTDataEntryPtr& dataRoot)
{
    Q_ASSERT(dataRoot);
    if (m_dataRoot == dataRoot)
        return;
    if (m_dataRoot && m_dataRoot->delegate() == this)
        m_dataRoot->setDelegate(nullptr);
    m_dataRoot = dataRoot;
    m_dataRoot->setDelegate(this);
    m_searchIndex.clear();
}

void DocumentModel::setObjectForKey(const QVariant& object, const QString& key)
{
    if (object.isValid())
        m_documentAttributes.insert(key, object);
    else
        m_documentAttributes.remove(key);
}

KWTDataEntryPtr DocumentModel::selectedEntry() const
{
    return keyedObjectCast<KWTDataEntry>(m_documentAttributes.value(selectedEntryKey));
}

bool DocumentModel::containsEntry(const KWTDataEntry* entry) const
{
    if (!entry || entry == m_dataRoot.get())
        return false;
    for (const KWTDataEntry* node = entry; node != m_dataRoot.get();) {
        const KWTDataEntryPtr parent = node->parent();
        if (!parent || parent->indexOfObject(node) < 0)
            return false;
        node = parent.get();
    }
    return true;
}

void DocumentModel::filterStringDidChanged(const QString& filterString)
{
    m_filteredDataRoot.reset();
    if (!filterString.isEmpty()) {
        m_filteredDataRoot = KWTDataEntry::create<STVFilteredDataEntryRoot>();
        m_filteredDataRoot->addFilteredObjects(
            m_searchIndex.barcodesContaining(*m_dataRoot, DocumentSearchIndex::searchForm(filterString)));
    }
    if (m_baseDocument)
        m_baseDocument->documentModelDataDidChanged(this);
}

void DocumentModel::attributesChangedOfDataEntry(KWTDataEntry* entry)
{
    if (m_baseDocument)
        m_baseDocument->attributesChangedOfDataEntry(entry);
}

void DocumentModel::dataEntryDidAddEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry)
{
    if (m_baseDocument)
        m_baseDocument->dataEntryDidAddEntry(parent, entry);
}

void DocumentModel::dataEntryDidInsertEntrysAtIndex(KWTDataEntry* parent, const KWTDataEntryList& entries,
                                                    qsizetype index)
{
    if (m_baseDocument)
        m_baseDocument->dataEntryDidInsertEntrysAtIndex(parent, entries, index);
}

void DocumentModel::dataEntryDidRemoveEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry)
{
    // A removed group takes its listed barcodes out of the results with it.
    if (m_filteredDataRoot)
        m_filteredDataRoot->removeFilteredObjectsWithin({entry});
    if (m_baseDocument)
        m_baseDocument->dataEntryDidRemoveEntry(parent, entry);
}

void DocumentModel::dataEntryDidRemoveEntryInRange(KWTDataEntry* parent, TRVRange range,
                                                   const KWTDataEntryList& removedEntries)
{
    if (m_filteredDataRoot)
        m_filteredDataRoot->removeFilteredObjectsWithin(removedEntries);
    if (m_baseDocument)
        m_baseDocument->dataEntryDidRemoveEntryInRange(parent, range, removedEntries);
}

void DocumentModel::drawingAttributeChanged(KWTGenericBarcode* barcode)
{
    if (m_baseDocument)
        m_baseDocument->drawingAttributeChanged(barcode);
}

void DocumentModel::barcodeWorkAreaChanged(KWTGenericBarcode* barcode)
{
    if (m_baseDocument)
        m_baseDocument->barcodeWorkAreaChanged(barcode);
}
