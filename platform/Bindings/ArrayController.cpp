#include "Bindings/ArrayController.h"

#include "Bindings/BindingMarker.h"
#include "KeyValueCoding/KeyValueObserving.h"

#include <QtDebug>

#include <algorithm>
#include <typeinfo>

// The proxy behind "selection": every key path it is asked for goes to its controller whole, so
// that "selection.font.displayName" compares the selected objects' display names. While a path is
// observed through it, it observes the same path on each selected object and tells its own
// observers of every change there, so that values and markers follow edits inside the selection.
class ArrayControllerSelection : public KeyValueCoding, public KeyValueObserver
{
public:
    STV_KEY_VALUE_CODING(ArrayControllerSelection)

    explicit ArrayControllerSelection(std::weak_ptr<ArrayController> controller)
        : m_controller(std::move(controller))
    {
    }
    ~ArrayControllerSelection() override { unfollow(); }

    QVariant valueForKey(const QString& key) const override { return valueForKeyPath(key); }
    void setValueForKey(const QVariant& value, const QString& key) override { setValueForKeyPath(value, key); }
    QVariant valueForKeyPath(const QString& keyPath) const override
    {
        const std::shared_ptr<ArrayController> controller = m_controller.lock();
        return controller ? controller->selectionValueForKeyPath(keyPath) : BindingMarkers::noSelectionMarker();
    }
    void setValueForKeyPath(const QVariant& value, const QString& keyPath) override
    {
        if (const std::shared_ptr<ArrayController> controller = m_controller.lock())
            controller->setSelectionValueForKeyPath(value, keyPath);
    }

    // The selected objects changed: observed paths move to the new ones.
    void follow(const QVariantList& selectedObjects)
    {
        if (m_observedKeyPaths.isEmpty())
            return;
        unfollow();
        m_followed = selectedObjects;
        for (auto it = m_observedKeyPaths.cbegin(); it != m_observedKeyPaths.cend(); ++it)
            observe(it.key());
    }

    void didBeginObservingKeyPath(const QString& keyPath) override
    {
        if (m_observedKeyPaths[keyPath]++ > 0)
            return;
        if (m_observedKeyPaths.size() == 1) {
            const std::shared_ptr<ArrayController> controller = m_controller.lock();
            m_followed = controller ? controller->selectedObjects() : QVariantList();
        }
        observe(keyPath);
    }

    void didEndObservingKeyPath(const QString& keyPath) override
    {
        const auto found = m_observedKeyPaths.find(keyPath);
        if (found == m_observedKeyPaths.end() || --found.value() > 0)
            return;
        m_observedKeyPaths.erase(found);
        for (const QVariant& object : std::as_const(m_followed))
            if (KeyValueCoding* followed = kvcObject(object))
                followed->removeObserver(this, keyPath, &m_followed);
        if (m_observedKeyPaths.isEmpty())
            m_followed.clear();
    }

    void observeValueForKeyPath(const QString& keyPath, KeyValueCoding*, const KeyValueChange& change, void*) override
    {
        // The proxy's own observers follow the path's first key on it.
        const QString key = keyPath.section(u'.', 0, 0);
        if (change.isPrior)
            willChangeValueForKey(key);
        else
            didChangeValueForKey(key);
    }

private:
    void observe(const QString& keyPath)
    {
        for (const QVariant& object : std::as_const(m_followed))
            if (KeyValueCoding* followed = kvcObject(object))
                followed->addObserver(this, keyPath, KeyValueObservingOptions::Prior, &m_followed);
    }

    void unfollow()
    {
        for (const QVariant& object : std::as_const(m_followed))
            if (KeyValueCoding* followed = kvcObject(object))
                for (auto it = m_observedKeyPaths.cbegin(); it != m_observedKeyPaths.cend(); ++it)
                    followed->removeObserver(this, it.key(), &m_followed);
        m_followed.clear();
    }

    std::weak_ptr<ArrayController> m_controller;
    // The paths observed through the proxy, each with the number of observations that follow it.
    QHash<QString, int> m_observedKeyPaths;
    // The selected objects observed for those paths, held until they are no longer followed.
    QVariantList m_followed;
};

const KeyValueTable& ArrayControllerSelection::classKeyValueTable()
{
    static const KeyValueTable table =
        KeyValueTable::Builder<ArrayControllerSelection>(KeyValueCoding::classKeyValueTable()).build();
    return table;
}

ArrayController::ArrayController()
    : m_contentBinding(this)
{
}

ArrayController::~ArrayController() = default;

const KeyValueTable& ArrayController::classKeyValueTable()
{
    static const KeyValueTable table =
        KeyValueTable::Builder<ArrayController>(KeyValueCoding::classKeyValueTable())
            .key(QStringLiteral("content"), &ArrayController::content, &ArrayController::setContent)
            .readOnlyKey(QStringLiteral("arrangedObjects"), &ArrayController::arrangedObjects)
            .key(QStringLiteral("selectionIndexes"), &ArrayController::selectionIndexes,
                 &ArrayController::setSelectionIndexes)
            .key(QStringLiteral("selectionIndex"), &ArrayController::selectionIndex,
                 &ArrayController::setSelectionIndex)
            .readOnlyKey(QStringLiteral("canAdd"), &ArrayController::canAdd)
            .readOnlyKey(QStringLiteral("canRemove"), &ArrayController::canRemove)
            .readOnlyKey(QStringLiteral("selectedObjects"), &ArrayController::selectedObjects)
            .readOnlyKey(QStringLiteral("selection"), &ArrayController::selection)
            .build();
    return table;
}

namespace {

const QString selectionIndexesKey = QStringLiteral("selectionIndexes");
const QString arrangedObjectsKey = QStringLiteral("arrangedObjects");

} // namespace

bool ArrayController::automaticallyNotifiesObserversForKey(const QString& key) const
{
    return key != contentKey && key != selectionIndexesKey && key != QStringLiteral("selectionIndex");
}

QStringList ArrayController::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    static const QStringList followSelection = {QStringLiteral("selectionIndex"), QStringLiteral("selectedObjects"),
                                                QStringLiteral("selection"), QStringLiteral("canRemove")};
    if (followSelection.contains(key))
        return {selectionIndexesKey};
    return {};
}

void ArrayController::willChangeContent(KeyValueChangeKind kind, const QList<qsizetype>& indexes)
{
    willChange(kind, indexes, contentKey);
    willChange(kind, indexes, arrangedObjectsKey);
}

void ArrayController::didChangeContent(KeyValueChangeKind kind, const QList<qsizetype>& indexes)
{
    didChange(kind, indexes, arrangedObjectsKey);
    didChange(kind, indexes, contentKey);
}

void ArrayController::setContent(const QVariantList& content)
{
    willChangeContent(KeyValueChangeKind::Setting, {});
    m_content = content;
    didChangeContent(KeyValueChangeKind::Setting, {});
    QList<qsizetype> all;
    for (qsizetype index = 0; index < m_content.size(); ++index)
        all.append(index);
    setSelectionIndexes(all);
}

void ArrayController::bindContent(const QVariant& observedObject, const QString& keyPath)
{
    m_contentBinding.bind(contentKey, observedObject, keyPath);
}

void ArrayController::setSelectionIndexes(const QList<qsizetype>& indexes)
{
    // Sorted, then each index once: a select-all of a large document hands over every index.
    QList<qsizetype> selection;
    for (const qsizetype index : indexes)
        if (index >= 0 && index < m_content.size())
            selection.append(index);
    std::sort(selection.begin(), selection.end());
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    willChangeValueForKey(selectionIndexesKey);
    m_selectionIndexes = selection;
    followSelectedObjects();
    didChangeValueForKey(selectionIndexesKey);
}

void ArrayController::followSelectedObjects()
{
    if (m_selection)
        m_selection->follow(selectedObjects());
}

QVariant ArrayController::newObject() const
{
    return m_objectClass ? kvcVariant(m_objectClass()) : QVariant();
}

void ArrayController::add()
{
    if (canAdd())
        insertObjectAtArrangedObjectIndex(newObject(), m_content.size());
}

void ArrayController::insertObjectAtArrangedObjectIndex(const QVariant& object, qsizetype index)
{
    index = std::clamp<qsizetype>(index, 0, m_content.size());
    willChangeContent(KeyValueChangeKind::Insertion, {index});
    m_content.insert(index, object);
    didChangeContent(KeyValueChangeKind::Insertion, {index});
    setSelectionIndex(index);
}

void ArrayController::removeObjectsAtArrangedObjectIndexes(const QList<qsizetype>& indexes)
{
    QList<qsizetype> removed;
    for (const qsizetype index : indexes)
        if (index >= 0 && index < m_content.size() && !removed.contains(index))
            removed.append(index);
    if (removed.isEmpty())
        return;
    std::sort(removed.begin(), removed.end());
    QList<qsizetype> kept;
    for (const qsizetype selected : m_selectionIndexes) {
        if (removed.contains(selected))
            continue;
        kept.append(selected - std::count_if(removed.cbegin(), removed.cend(), [selected](qsizetype gone) {
                        return gone < selected;
                    }));
    }
    willChangeContent(KeyValueChangeKind::Removal, removed);
    for (auto it = removed.crbegin(); it != removed.crend(); ++it)
        m_content.removeAt(*it);
    didChangeContent(KeyValueChangeKind::Removal, removed);
    setSelectionIndexes(kept);
}

void ArrayController::replaceObjectAtArrangedObjectIndex(qsizetype index, const QVariant& object)
{
    if (index < 0 || index >= m_content.size())
        return;
    // A selected object replaced changes what the selection answers, with the same indexes.
    const bool selected = m_selectionIndexes.contains(index);
    const QStringList selectionKeys = {QStringLiteral("selectedObjects"), QStringLiteral("selection")};
    if (selected)
        for (const QString& key : selectionKeys)
            willChangeValueForKey(key);
    willChangeContent(KeyValueChangeKind::Replacement, {index});
    m_content[index] = object;
    if (selected)
        followSelectedObjects();
    didChangeContent(KeyValueChangeKind::Replacement, {index});
    if (selected)
        for (auto key = selectionKeys.crbegin(); key != selectionKeys.crend(); ++key)
            didChangeValueForKey(*key);
}

QVariantList ArrayController::selectedObjects() const
{
    QVariantList objects;
    // Between a removal and the selection that follows it, indexes may be past the content's end.
    for (const qsizetype index : m_selectionIndexes)
        if (index < m_content.size())
            objects.append(m_content.at(index));
    return objects;
}

QVariant ArrayController::selection() const
{
    if (!m_selection) {
        const std::weak_ptr<ArrayController> self = std::const_pointer_cast<ArrayController>(weak_from_this().lock());
        m_selection = std::make_shared<ArrayControllerSelection>(self);
    }
    return kvcVariant(m_selection);
}

QVariant ArrayController::selectionValueForKeyPath(const QString& keyPath) const
{
    // Every selected object is asked (a select-all may hold thousands), so the path is split once,
    // the rest of it is walked again only where the first key's value differs from the previous
    // object's (equal values answer the same), and the walk stops at the first differing value.
    const qsizetype dot = keyPath.indexOf(u'.');
    const QString key = dot < 0 ? keyPath : keyPath.left(dot);
    const QString rest = dot < 0 ? QString() : keyPath.mid(dot + 1);
    bool first = true;
    QVariant common;
    QVariant previousStep;
    // Objects of one class share a key table: the key's getter is looked up again only where the
    // class changes from the previous object's. "self" is the object itself, no table's key, and a
    // selection answers keys itself (the one class that answers them other than by its table).
    const bool keyIsSelf = key == QLatin1String("self");
    const KeyValueTable* lastTable = nullptr;
    const KeyValueTable::Getter* lastGetter = nullptr;
    const auto firstStep = [&](const QVariant& object, const KeyValueCoding* target) {
        if (!target || keyIsSelf || typeid(*target) == typeid(ArrayControllerSelection))
            return KeyValue::valueForKey(object, key);
        const KeyValueTable& table = target->keyValueTable();
        if (&table != lastTable) {
            lastTable = &table;
            lastGetter = table.getter(key);
        }
        return lastGetter ? (*lastGetter)(*target) : target->valueForKey(key);
    };
    // Between a removal and the selection that follows it, indexes may be past the content's end.
    for (const qsizetype index : m_selectionIndexes) {
        if (index >= m_content.size())
            continue;
        const QVariant& object = m_content.at(index);
        QVariant value;
        try {
            // A selection answers whole paths itself; only its own class is checked, a deep cast
            // per object costs more than the read.
            if (const KeyValueCoding* target = kvcObject(object);
                !rest.isEmpty() && target && typeid(*target) == typeid(ArrayControllerSelection)) {
                value = KeyValue::valueForKeyPath(object, keyPath);
            } else {
                QVariant step = firstStep(object, target);
                if (rest.isEmpty())
                    value = std::move(step);
                else if (!first && step.metaType() == previousStep.metaType() && step == previousStep)
                    value = common;
                else {
                    value = KeyValue::valueForKeyPath(step, rest);
                    previousStep = std::move(step);
                }
            }
        } catch (const PlatformException&) {
            return BindingMarkers::notApplicableMarker();
        }
        if (first) {
            common = std::move(value);
            first = false;
        } else if (value != common) {
            return BindingMarkers::multipleValuesMarker();
        }
    }
    if (first)
        return BindingMarkers::noSelectionMarker();
    return common;
}

void ArrayController::setSelectionValueForKeyPath(const QVariant& value, const QString& keyPath)
{
    for (const QVariant& object : selectedObjects()) {
        try {
            KeyValue::setValueForKeyPath(object, value, keyPath);
        } catch (const PlatformException& exception) {
            qWarning().noquote() << QStringLiteral("The selection's \"%1\" was not set on %2: %3")
                                        .arg(keyPath, KeyValue::className(object), exception.reason());
        }
    }
}
