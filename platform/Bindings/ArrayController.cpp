#include "Bindings/ArrayController.h"

#include "Bindings/BindingMarker.h"
#include "KeyValueCoding/KeyValueObserving.h"

#include <QtDebug>

#include <algorithm>

namespace {

// The proxy behind "selection": every key path it is asked for goes to its controller whole, so
// that "selection.font.displayName" compares the selected objects' display names.
class ArrayControllerSelection : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(ArrayControllerSelection)

    explicit ArrayControllerSelection(std::weak_ptr<ArrayController> controller)
        : m_controller(std::move(controller))
    {
    }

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

private:
    std::weak_ptr<ArrayController> m_controller;
};

} // namespace

const KeyValueTable& ArrayControllerSelection::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<ArrayControllerSelection>(KeyValueCoding::classKeyValueTable()).build();
    return table;
}

const KeyValueTable& ArrayController::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<ArrayController>(KeyValueCoding::classKeyValueTable())
        .key(QStringLiteral("content"), &ArrayController::content, &ArrayController::setContent)
        .readOnlyKey(QStringLiteral("arrangedObjects"), &ArrayController::arrangedObjects)
        .key(QStringLiteral("selectionIndexes"), &ArrayController::selectionIndexes, &ArrayController::setSelectionIndexes)
        .key(QStringLiteral("selectionIndex"), &ArrayController::selectionIndex, &ArrayController::setSelectionIndex)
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
    QList<qsizetype> selection;
    for (const qsizetype index : indexes)
        if (index >= 0 && index < m_content.size() && !selection.contains(index))
            selection.append(index);
    std::sort(selection.begin(), selection.end());
    willChangeValueForKey(selectionIndexesKey);
    m_selectionIndexes = selection;
    didChangeValueForKey(selectionIndexesKey);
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
        kept.append(selected - std::count_if(removed.cbegin(), removed.cend(), [selected](qsizetype gone) { return gone < selected; }));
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
    willChangeContent(KeyValueChangeKind::Replacement, {index});
    m_content[index] = object;
    didChangeContent(KeyValueChangeKind::Replacement, {index});
}

QVariantList ArrayController::selectedObjects() const
{
    QVariantList objects;
    for (const qsizetype index : m_selectionIndexes)
        objects.append(m_content.at(index));
    return objects;
}

QVariant ArrayController::selection() const
{
    const std::weak_ptr<ArrayController> self = std::const_pointer_cast<ArrayController>(weak_from_this().lock());
    return kvcVariant(std::make_shared<ArrayControllerSelection>(self));
}

QVariant ArrayController::selectionValueForKeyPath(const QString& keyPath) const
{
    const QVariantList objects = selectedObjects();
    if (objects.isEmpty())
        return BindingMarkers::noSelectionMarker();
    QVariant common;
    for (qsizetype index = 0; index < objects.size(); ++index) {
        QVariant value;
        try {
            value = KeyValue::valueForKeyPath(objects.at(index), keyPath);
        } catch (const PlatformException&) {
            return BindingMarkers::notApplicableMarker();
        }
        if (index == 0)
            common = value;
        else if (value != common)
            return BindingMarkers::multipleValuesMarker();
    }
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
