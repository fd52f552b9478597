#pragma once

#include "Barcodes/Model/KWTDataEntryDelegate.h"
#include "KeyValueCoding/KeyValueCoding.h"
#include "KeyedArchiver/KeyedCoding.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>

// What the undoable tree commands note of the step that put an entry where it is, and of a return
// along an entry's way back (their own types).
class KWTDataEntryPlacement;
class KWTDataEntryReturn;

// Put in the public section of every class of the entry tree (groups, barcodes, symbologies).
// archiveName is the name documents, saved defaults and messages use for the class; it is stated
// here as a literal so that renaming the C++ class changes no stored byte. The macro gives the
// archive class chain ("EAN13", "UPCEANMasterCode", "KWTGenericBarcode", "KWTDataEntry",
// "NSObject") and lets copy() make a fresh object of the same class. The class must be
// default-constructible.
#define KWT_ENTRY_CLASS(Class, Base, archiveName)                                                 \
    KWT_ABSTRACT_ENTRY_CLASS(Class, Base, archiveName)                                            \
    std::shared_ptr<KWTDataEntry> newInstance() const override { return KWTDataEntry::create<Class>(); }

// The same for a class that is never instantiated itself (it keeps its base's newInstance()).
#define KWT_ABSTRACT_ENTRY_CLASS(Class, Base, archiveName)                                        \
    QString className() const override { return QStringLiteral(archiveName); }                   \
    static QStringList staticClassChain() { return QStringList{QStringLiteral(archiveName)} + Base::staticClassChain(); } \
    QStringList classChain() const override { return staticClassChain(); }

// Put in the public section of a class that adds key-value keys of its own, and define
// Class::classKeyValueTable() in its source file, chained to the base class's table.
#define KWT_ENTRY_KEYS(Class)                                                                     \
    static const KeyValueTable& classKeyValueTable();                                             \
    const KeyValueTable& keyValueTable() const override { return Class::classKeyValueTable(); }

// A node of a document's ordered tree of entries: name, description, colour label, dates and the
// owned, ordered children. Parents and the root's delegate are not owned. Every change the user
// can see is reported to the delegate of the tree's root; a detached subtree reports to nobody.
// Create entries with create<Class>(): parent links are weak references to the parent's owner,
// and a barcode finishes its initial state through virtual operations after construction.
class KWTDataEntry : public KeyValueCoding, public KeyedCoding, public std::enable_shared_from_this<KWTDataEntry>
{
public:
    KWTDataEntry();
    ~KWTDataEntry() override;
    // A new entry of the class in its initial state.
    template <class T>
    static std::shared_ptr<T> create()
    {
        std::shared_ptr<T> entry = std::make_shared<T>();
        static_cast<KWTDataEntry&>(*entry).completeInit();
        return entry;
    }
    // A new entry of the class read from an archive: its initial state, then the archived values.
    template <class T>
    static std::shared_ptr<T> createWithCoder(KeyedUnarchiver& coder)
    {
        std::shared_ptr<T> entry = std::make_shared<T>();
        static_cast<KWTDataEntry&>(*entry).initWithCoder(coder);
        return entry;
    }
    KWTDataEntry(const KWTDataEntry&) = delete;
    KWTDataEntry& operator=(const KWTDataEntry&) = delete;

    QString className() const override { return QStringLiteral("KWTDataEntry"); }
    static QStringList staticClassChain() { return {QStringLiteral("KWTDataEntry"), QStringLiteral("NSObject")}; }
    virtual QStringList classChain() const { return staticClassChain(); }
    // A new object of the receiver's own class in its initial state.
    virtual std::shared_ptr<KWTDataEntry> newInstance() const { return create<KWTDataEntry>(); }
    KWT_ENTRY_KEYS(KWTDataEntry)

    // Archive form: the keys "subObjects", "itemName", "description", "labelColor", "cDate" and
    // "lDate"; subclasses write theirs after these. Parent and delegate links are not archived.
    QString archiveClassName() const override { return className(); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    // Replaces the state of a receiver in its initial state (made by create()) with the archived
    // one. An entry listed twice in the tree (under two parents, or twice under one) fails the
    // archive, but where RepeatedEntriesAllowed says otherwise. The children's parent links are
    // complete after setParentPointerForSubObjectTree(), once the whole tree is read.
    virtual void decodeWithCoder(KeyedUnarchiver& coder);
    // While one lives, the trees read on its thread may list an entry under more than one group or
    // the root (or more than once under one of them), as a document file written with one entry in
    // two places does; the reader then keeps it at one place with keepRepeatedEntriesAtFirstPlace().
    // An entry that a barcode lists (its add-on) and that is listed again still fails the archive,
    // and so does every repeated entry read without one (live-link data, the clipboard).
    class RepeatedEntriesAllowed
    {
    public:
        RepeatedEntriesAllowed();
        ~RepeatedEntriesAllowed();
        RepeatedEntriesAllowed(const RepeatedEntriesAllowed&) = delete;
        RepeatedEntriesAllowed& operator=(const RepeatedEntriesAllowed&) = delete;

    private:
        bool m_wasAllowed;
    };

    // Deep copy: a fresh object of the same class with copies of all children (their parent is the
    // copy), the name, description and label; fresh dates, no parent, no delegate.
    virtual std::shared_ptr<KWTDataEntry> copy() const;

    // Only a root's delegate is ever consulted.
    KWTDataEntryDelegate* delegate() const { return m_delegate; }
    void setDelegate(KWTDataEntryDelegate* delegate) { m_delegate = delegate; }

    QString name() const { return m_itemName; }
    void setName(const QString& name);
    QString descr() const { return m_description; }
    void setDescr(const QString& descr);
    qint32 labelColorType() const { return m_labelColor; }
    void setLabelColorType(qint32 labelColor);
    QDateTime creationDate() const { return m_cDate; }
    void setCreationDate(const QDateTime& date) { m_cDate = date; }
    QDateTime modificationDate() const { return m_lDate; }
    void setModificationDate(const QDateTime& date) { m_lDate = date; }
    void updateModficationDate();
    // The names of the direct children, in child order.
    QStringList subObjectNames() const;

    // YES only for a barcode that is the add-on of another barcode.
    virtual bool isAddOn() const { return false; }

    // A number that no other entry of this process has, before or after: unlike the entry's address,
    // it is never reused, so a record of it tells this entry apart without keeping it alive.
    quint64 uniqueNumber() const { return m_uniqueNumber; }

    // The step that last put the entry where it is, as the undoable tree commands note it: a move,
    // the insertion that made it, or its document's file as read or last saved with it; none where
    // the entry was made outside those commands. Neither archived nor copied.
    const std::shared_ptr<KWTDataEntryPlacement>& placement() const { return m_placement; }
    void setPlacement(std::shared_ptr<KWTDataEntryPlacement> placement)
    {
        m_placement = std::move(placement);
        m_return.reset();
    }
    // The return along its way back (an Undo's, or a discard's) that put the entry where it is, while
    // no other step has placed it since: where it took the entry from. Neither archived nor copied.
    const std::shared_ptr<const KWTDataEntryReturn>& lastReturn() const { return m_return; }
    void setPlacementByReturn(std::shared_ptr<KWTDataEntryPlacement> placement,
                              std::shared_ptr<const KWTDataEntryReturn> by)
    {
        m_placement = std::move(placement);
        m_return = std::move(by);
    }
    // The insertion that made the entry, until a document's file holds it (read or saved); none for
    // an entry that some file has held. Neither archived nor copied.
    const std::shared_ptr<KWTDataEntryPlacement>& creation() const { return m_creation; }
    void setCreation(std::shared_ptr<KWTDataEntryPlacement> creation) { m_creation = std::move(creation); }

    // Counts the changes, in any tree, to a name, a description, a barcode's content or a list of
    // children. What is read off these (a document's search index) stays valid while it stands still.
    static quint64 textRevision() { return s_textRevision.load(std::memory_order_relaxed); }

    const KWTDataEntryList& subObjects() const { return m_subObjects; }
    qsizetype objectCount() const { return qsizetype(m_subObjects.size()); }
    KWTDataEntryPtr objectAtIndex(qsizetype index) const;
    KWTDataEntryList objectsInRange(TRVRange range) const;
    // Index of that very object among the children, or -1.
    qsizetype indexOfObject(const KWTDataEntry* entry) const;

    // The structure operations below assume valid indexes: a bad index is the caller's error
    // (asserted, and ignored in release builds so that a bad undo step cannot corrupt the tree).
    void insertObjectAtIndex(const KWTDataEntryPtr& entry, qsizetype index);
    void addObject(const KWTDataEntryPtr& entry);
    void insertObjectsAtIndex(const KWTDataEntryList& entries, qsizetype index);
    // The same, taking the entries' references over from the list.
    void insertObjectsTakenAtIndex(KWTDataEntryList entries, qsizetype index);
    // Inserts the entries as one run at the index, in one pass over the children, and reports them
    // as inserting them one by one at the index, last first, would: an addition each.
    void insertObjectsAtIndexOneByOne(const KWTDataEntryList& entries, qsizetype index);
    // The same, taking the entries' references over from the list.
    void insertObjectsTakenAtIndexOneByOne(KWTDataEntryList entries, qsizetype index);
    // Puts each entry where the children will hold it once all are in (ascending places, each below
    // the count of children then), in one pass over the children, taking the references over, and
    // reports an addition of each in the order given.
    void insertObjectsTakenAtPlacesOneByOne(std::vector<std::pair<qsizetype, KWTDataEntryPtr>> placed);
    void addObjects(const KWTDataEntryList& entries);
    // Removes every occurrence of that very object; reports the removal even when it was no child.
    void removeObject(const KWTDataEntryPtr& entry);
    // Takes the children at the indexes out in one pass, reports them as removing them one by one in
    // the indexes' order would (a removal each) and answers their references in that order: the
    // caller holds them from then on. Each index names a child, none twice.
    KWTDataEntryList takeObjectsAtIndexesOneByOne(const std::vector<qsizetype>& indexes);
    void removeObjectsInRange(TRVRange range);
    // The same, answering the children's references, which the caller holds from then on.
    KWTDataEntryList takeObjectsInRange(TRVRange range);

    // The parent, or null on a root (and once the parent no longer exists). Removing a child does
    // not clear its parent link.
    KWTDataEntryPtr parent() const { return m_parentObject.lock(); }
    void setParent(const std::weak_ptr<KWTDataEntry>& parent) { m_parentObject = parent; }
    // Restores the parent links of the whole subtree below the receiver (after unarchiving).
    void setParentPointerForSubObjectTree();
    // Keeps each entry below the receiver at its first place in outline order (top to bottom, a
    // group's row before its members), takes it out of its later places and links every entry to
    // its one parent. Answers the entries that were listed more than once, each once, in that
    // order. Reports nothing to the delegate.
    KWTDataEntryList keepRepeatedEntriesAtFirstPlace();

    // Follows the parent links up; a root is its own root.
    const KWTDataEntry* rootObject() const;
    KWTDataEntry* rootObject();
    // The path from the root down to the receiver, root first.
    KWTDataEntryList objectTree();
    // YES when the node is the receiver or one of its ancestors (identity).
    bool isDescendantOfNode(const KWTDataEntry* node) const;
    bool isDescendantOfNodeInArray(const KWTDataEntryList& nodes) const;

    using KindTest = std::function<bool(const KWTDataEntry&)>;
    using Predicate = std::function<bool(const KWTDataEntry&)>;
    // The matching entries of the class below the receiver, level by level: a node's own matching
    // children first, then those of each child's subtree in child order.
    KWTDataEntryList filteredFlatObjectTreeWithPredicate(const Predicate& predicate, const KindTest& isOfClass) const;
    template <class T>
    KWTDataEntryList filteredFlatObjectTreeWithPredicate(const Predicate& predicate) const
    {
        return filteredFlatObjectTreeWithPredicate(predicate, [](const KWTDataEntry& entry) {
            if constexpr (std::is_base_of_v<T, KWTDataEntry>)
                return true;   // every entry is one
            else
                return dynamic_cast<const T*>(&entry) != nullptr;
        });
    }
    // Reduces a selection (in outline row order) so that no chosen node lies inside another.
    static KWTDataEntryList minimumNodeCoverFromNodesInArray(const KWTDataEntryList& nodes);

protected:
    // The part of initialization that needs the object's final class (virtual operations).
    virtual void completeInit() {}
    // Base: completeInit, then decodeWithCoder.
    virtual void initWithCoder(KeyedUnarchiver& coder);
    // The root's delegate when it handles the message, else null.
    KWTDataEntryDelegate* delegateFor(KWTDataEntryDelegate::Message message) const;
    // Appends without touching parents, dates or the delegate (the search results' flat list).
    void appendChildWithoutLinking(const KWTDataEntryPtr& entry) { m_subObjects.push_back(entry); }
    void removeChildrenWithoutReporting(const std::function<bool(const KWTDataEntryPtr&)>& shouldRemove);
    static void textDidChange() { s_textRevision.fetch_add(1, std::memory_order_relaxed); }

private:
    // Puts the run into the children at the index, taking the list's references over, unreported;
    // false for an index out of range.
    bool insertRun(KWTDataEntryList entries, qsizetype index);
    // What follows an insertion of the run at the index: parent links, dates, the report.
    void didInsertRun(const KWTDataEntryList& entries, qsizetype index);
    // The same for a run reported as inserted one by one at its index, last first.
    void didInsertRunOneByOne(TRVRange range, const KWTDataEntryList& reported);

    KWTDataEntryList m_subObjects;
    QString m_itemName;
    QString m_description;
    std::weak_ptr<KWTDataEntry> m_parentObject;
    qint32 m_labelColor = 0;
    QDateTime m_cDate;
    QDateTime m_lDate;
    KWTDataEntryDelegate* m_delegate = nullptr;
    std::shared_ptr<KWTDataEntryPlacement> m_placement;
    std::shared_ptr<KWTDataEntryPlacement> m_creation;
    std::shared_ptr<const KWTDataEntryReturn> m_return;
    const quint64 m_uniqueNumber = s_lastUniqueNumber.fetch_add(1, std::memory_order_relaxed) + 1;
    static inline std::atomic<quint64> s_textRevision = 0;
    static inline std::atomic<quint64> s_lastUniqueNumber = 0;
};
