#include "Bindings/ArrayController.h"

#include "Bindings/BindingMarker.h"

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
        .readOnlyKey(QStringLiteral("selectedObjects"), &ArrayController::selectedObjects)
        .readOnlyKey(QStringLiteral("selection"), &ArrayController::selection)
        .build();
    return table;
}

void ArrayController::setContent(const QVariantList& content)
{
    m_content = content;
    m_selectionIndexes.clear();
    for (qsizetype index = 0; index < m_content.size(); ++index)
        m_selectionIndexes.append(index);
}

void ArrayController::setSelectionIndexes(const QList<qsizetype>& indexes)
{
    m_selectionIndexes.clear();
    for (const qsizetype index : indexes)
        if (index >= 0 && index < m_content.size() && !m_selectionIndexes.contains(index))
            m_selectionIndexes.append(index);
    std::sort(m_selectionIndexes.begin(), m_selectionIndexes.end());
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
