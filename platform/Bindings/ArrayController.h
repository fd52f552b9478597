#pragma once

#include "Bindings/Binding.h"
#include "Bindings/ManagedObjectContext.h"
#include "KeyValueCoding/KeyValueCoding.h"

#include <QList>
#include <QVariantList>

#include <functional>
#include <memory>

class ArrayControllerSelection;

// A controller of a list of objects (kvcVariant) and of which of them are selected. Its key
// "selection" answers a proxy through which bound controls read and write the selected objects:
// "selection.<key path>" reads the value all selected objects share, or a marker (BindingMarker)
// when they disagree, when nothing is selected or when one of them does not have the key; a value
// set through it goes into every selected object that has the key and skips the others. Observers
// of "selection.<key path>" hear of changes of the selection and of the path inside each selected
// object alike.
// Hold it in a std::shared_ptr: the proxy refers back to it.
//
// Every change is observable: "content" and "arrangedObjects" notify insertions, removals and
// replacements with their indexes and new content as a setting; "selectionIndexes" notifies, and
// with it "selectionIndex", "selectedObjects", "selection" and "canRemove". The arranged objects are
// the content in its order.
class ArrayController : public KeyValueCoding, public std::enable_shared_from_this<ArrayController>
{
public:
    STV_KEY_VALUE_CODING(ArrayController)

    ArrayController();
    ~ArrayController() override;

    QVariantList content() const { return m_content; }
    // The new content is selected entirely.
    void setContent(const QVariantList& content);
    // The content follows a key path of another object until unbindContent.
    void bindContent(const QVariant& observedObject, const QString& keyPath);
    void unbindContent() { m_contentBinding.unbind(contentKey); }
    QVariantList arrangedObjects() const { return m_content; }

    // Indexes into the content, ascending; out-of-range ones are dropped.
    QList<qsizetype> selectionIndexes() const { return m_selectionIndexes; }
    void setSelectionIndexes(const QList<qsizetype>& indexes);
    // The first selected index; -1 without a selection.
    qsizetype selectionIndex() const { return m_selectionIndexes.isEmpty() ? -1 : m_selectionIndexes.first(); }
    void setSelectionIndex(qsizetype index) { setSelectionIndexes({index}); }
    QVariantList selectedObjects() const;

    // What add creates; without one the controller cannot add.
    using ObjectClass = std::function<std::shared_ptr<KeyValueCoding>()>;
    void setObjectClass(ObjectClass objectClass) { m_objectClass = std::move(objectClass); }
    QVariant newObject() const;
    bool canAdd() const { return bool(m_objectClass); }
    bool canRemove() const { return !m_selectionIndexes.isEmpty(); }
    // Adds a new object at the end and selects it.
    void add();
    // Inserts at an arranged index (clamped into range) and selects the inserted object.
    void insertObjectAtArrangedObjectIndex(const QVariant& object, qsizetype index);
    void removeObjectAtArrangedObjectIndex(qsizetype index) { removeObjectsAtArrangedObjectIndexes({index}); }
    // Out-of-range indexes are ignored; the removed objects leave the selection.
    void removeObjectsAtArrangedObjectIndexes(const QList<qsizetype>& indexes);
    void replaceObjectAtArrangedObjectIndex(qsizetype index, const QVariant& object);

    ManagedObjectContextHandle managedObjectContext() const { return m_managedObjectContext; }
    void setManagedObjectContext(ManagedObjectContextHandle context) { m_managedObjectContext = std::move(context); }

    bool automaticallyNotifiesObserversForKey(const QString& key) const override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;

    // The selection proxy (kvcVariant), for key paths that start with "selection".
    QVariant selection() const;
    QVariant selectionValueForKeyPath(const QString& keyPath) const;
    // Problems of single objects (a key they lack, a nil they refuse) are logged, never thrown.
    void setSelectionValueForKeyPath(const QVariant& value, const QString& keyPath);

    static inline const QString contentKey = QStringLiteral("content");

private:
    void willChangeContent(KeyValueChangeKind kind, const QList<qsizetype>& indexes);
    void followSelectedObjects();
    void didChangeContent(KeyValueChangeKind kind, const QList<qsizetype>& indexes);

    QVariantList m_content;
    QList<qsizetype> m_selectionIndexes;
    ObjectClass m_objectClass;
    ManagedObjectContextHandle m_managedObjectContext;
    Binding m_contentBinding;
    // Made on first use, then kept, so that observations through it stay attached.
    mutable std::shared_ptr<ArrayControllerSelection> m_selection;
};
