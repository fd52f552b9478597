#pragma once

#include "Barcodes/Model/KWTDataEntry.h"
#include "Barcodes/Model/KWTDataEntryDelegate.h"
#include "Documents/DocumentSearchIndex.h"
#include "KeyedArchiver/KeyedCoding.h"

#include <QVariantMap>

#include <memory>

class DocumentModel;
class STVFilteredDataEntryRoot;

// What a document model reports to its document: every report of the tree, relayed unchanged,
// and the start or end of a search.
class DocumentModelClient : public KWTDataEntryDelegate
{
public:
    virtual void documentModelDataDidChanged(DocumentModel* model) = 0;
};

// The root object of a document file: the document's view state (attribute dictionary) and its
// entry tree. It is the delegate of the tree's root and passes every report on to its document;
// while the user searches it also holds the flat list of results, which then stands in for the
// root. A file is the keyed archive of one DocumentModel: "documentAttributes" and "dataRoot".
class DocumentModel : public KeyedCoding, public KWTDataEntryDelegate
{
public:
    // The attribute keys the document stores its view state under.
    static inline const QString windowFrameKey = QStringLiteral("WindowFrame");
    static inline const QString selectedEntryKey = QStringLiteral("SelectedEntry");
    static inline const QString zoomPopupTagKey = QStringLiteral("ZoomPopupTag");
    static inline const QString rulersVisibleKey = QStringLiteral("RulersVisible");

    // How deep groups may nest: a group inside a group, 1,000 levels, with barcodes and their
    // add-ons in the innermost one. The commands make no deeper tree, and every tree within it
    // reads back from its file.
    static constexpr int maximumGroupNesting = 1000;
    // How many groups deep the entry lies: the groups on its path below the root, itself included
    // when it is a group (0 for the root). Every entry that is no barcode counts as a group.
    static int groupNestingOf(const KWTDataEntry& entry);
    // How many levels of groups the entry holds, itself included (0 for a barcode).
    static int groupLevelsIn(const KWTDataEntry& entry);

    // An empty attribute dictionary and a new, empty root whose delegate is the model.
    DocumentModel();
    ~DocumentModel() override;
    DocumentModel(const DocumentModel&) = delete;
    DocumentModel& operator=(const DocumentModel&) = delete;

    // Registers "DocumentModel" with the class registry (and the barcode classes it holds).
    static void registerClass();
    // The model in a document file, or null with *errorMessage set: the data is no keyed archive,
    // its root is no DocumentModel, or it holds something else than entries where they belong. An
    // entry the file lists in more than one place of the tree is kept at its first place in outline
    // order (top to bottom, a group's row before its members); such entries, each once and in
    // outline order, go to *entriesListedMoreThanOnce (empty for a sound file), and the model
    // keeps no list of them.
    static std::shared_ptr<DocumentModel> modelWithData(const QByteArray& data, QString* errorMessage,
                                                        KWTDataEntryList* entriesListedMoreThanOnce = nullptr);
    // The document file of the model; empty with *errorMessage set when it cannot be archived, or
    // when its entries nest deeper than a barcode with its add-on in a group maximumGroupNesting
    // levels deep, which the reader would refuse.
    QByteArray dataRepresentation(QString* errorMessage) const;

    QString archiveClassName() const override { return QStringLiteral("DocumentModel"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    // The effective root: the search results while a search string is set, else the real root.
    KWTDataEntryPtr dataRoot() const;
    // The real root, whatever the search.
    const KWTDataEntryPtr& realDataRoot() const { return m_dataRoot; }
    // Replaces the real root; the model becomes its delegate.
    void setDataRoot(const KWTDataEntryPtr& dataRoot);
    bool isFiltered() const { return m_filteredDataRoot != nullptr; }

    DocumentModelClient* baseDocument() const { return m_baseDocument; }
    void setBaseDocument(DocumentModelClient* baseDocument) { m_baseDocument = baseDocument; }

    const QVariantMap& documentAttributes() const { return m_documentAttributes; }
    QVariant objectForKey(const QString& key) const { return m_documentAttributes.value(key); }
    // An invalid value removes the key.
    void setObjectForKey(const QVariant& object, const QString& key);
    // The entry under "SelectedEntry", or null.
    KWTDataEntryPtr selectedEntry() const;
    // Whether the entry is in the real tree now (removed entries keep their parent link).
    bool containsEntry(const KWTDataEntry* entry) const;

    // Starts a search (a flat list of the barcodes whose name, content or description contains
    // the string, ignoring case and accents, found at any depth) or, with an empty string, ends it.
    void filterStringDidChanged(const QString& filterString);

    void attributesChangedOfDataEntry(KWTDataEntry* entry) override;
    void dataEntryDidAddEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry) override;
    void dataEntryDidInsertEntrysAtIndex(KWTDataEntry* parent, const KWTDataEntryList& entries,
                                         qsizetype index) override;
    void dataEntryDidRemoveEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry) override;
    void dataEntryDidRemoveEntryInRange(KWTDataEntry* parent, TRVRange range,
                                        const KWTDataEntryList& removedEntries) override;
    void drawingAttributeChanged(KWTGenericBarcode* barcode) override;
    void barcodeWorkAreaChanged(KWTGenericBarcode* barcode) override;

private:
    QVariantMap m_documentAttributes;
    KWTDataEntryPtr m_dataRoot;
    DocumentModelClient* m_baseDocument = nullptr;
    std::shared_ptr<STVFilteredDataEntryRoot> m_filteredDataRoot;
    DocumentSearchIndex m_searchIndex;
    // Found while the file is read and handed on by modelWithData(), which empties it.
    KWTDataEntryList m_entriesListedMoreThanOnce;
};
