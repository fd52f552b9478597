/*
 * Keeps a column of row fields in step with an array controller. Binding registers the field as an
 * observer of the controller's arranged objects; each later notification arrives in
 * observeValueForKeyPath, which reads the related objects afresh and rebuilds, inserts, removes or
 * replaces rows. Rows are copies of the entry template, and both bound and unbound insertions pass
 * through insertRowAtIndexWithLabel, which also tells the delegate. Without a controller, setValue
 * fills the rows directly from a list. The template, default labels and delegate should be in
 * place before binding, because the first rows are built during that call.
 */
#include "Inspector/Fields/TRVTextViewInspectorListField.h"

#include "Inspector/Fields/TRVInspectorFieldValue.h"
#include "Inspector/Fields/TRVTextViewInspectorViewField.h"

#include "Bindings/ArrayController.h"

#include <QWidget>

namespace {

const QString arrangedObjectsKey = QStringLiteral("arrangedObjects");
const QString listValueKey = QStringLiteral("value");
const QString selfKey = QStringLiteral("self");

} // namespace

void TRVTextViewInspectorListFieldDelegate::listFieldDidInsertRowAtIndex(TRVTextViewInspectorListField&,
                                                                         const TRVTextViewInspectorFieldPtr&, qsizetype)
{
}

void TRVTextViewInspectorListFieldDelegate::listFieldDidRemoveRowAtIndex(TRVTextViewInspectorListField&,
                                                                         const TRVTextViewInspectorFieldPtr&, qsizetype)
{
}

// Adds no keys of its own to the compound field's table; the static is built on the first call and
// shared from then on.
const KeyValueTable& TRVTextViewInspectorListField::classKeyValueTable()
{
    static const KeyValueTable table =
        KeyValueTable::Builder<TRVTextViewInspectorListField>(TRVTextViewInspectorCompoundField::classKeyValueTable())
            .build();
    return table;
}

TRVTextViewInspectorListField::~TRVTextViewInspectorListField()
{
    // The controller was given a plain pointer to this field, so the registration has to go before
    // the field does.
    if (m_observableObject.isValid())
        unbindController();
}

void TRVTextViewInspectorListField::bindToObjectControllerKeyModelKeyPathForValueModelKeyPathForLabel(
    const QVariant& object, const QString& controllerKey, const QString& modelKeyPathForValue,
    const QString& modelKeyPathForLabel)
{
    // Only one object is observed at a time: binding again first ends the earlier observation,
    // while its object is still known.
    if (m_observableObject.isValid())
        unbindController();
    // These members are set before addObserver because the Initial option sends a notification
    // from inside that call, and relatedObjects then reads the object and the controller key. Set
    // later, they would give the first rebuild no related objects.
    m_observableObject = object;
    m_controllerKey = controllerKey;
    m_modelKeyPathForValue = modelKeyPathForValue;
    m_modelKeyPathForLabel = modelKeyPathForLabel;
    if (const auto controller = kvcObjectAs<ArrayController>(object); controller && controller->managedObjectContext())
        setManagedObjectContext(controller->managedObjectContext());
    if (KeyValueCoding* observed = kvcObject(object))
        observed->addObserver(this, arrangedObjectsKey,
                              KeyValueObservingOptions::New | KeyValueObservingOptions::Old
                                  | KeyValueObservingOptions::Initial);
}

void TRVTextViewInspectorListField::unbindController()
{
    // The observed object is reached through m_observableObject, so the observer is removed before
    // that member is cleared. Rows already shown stay as they are.
    if (KeyValueCoding* observed = kvcObject(m_observableObject))
        observed->removeObserver(this, arrangedObjectsKey);
    m_observableObject = QVariant();
    m_controllerKey.clear();
    m_modelKeyPathForValue.clear();
    m_modelKeyPathForLabel.clear();
}

QVariantList TRVTextViewInspectorListField::relatedObjects() const
{
    if (m_controllerKey.isEmpty() || !m_observableObject.isValid())
        return {};
    // A key path that cannot be resolved raises a PlatformException; it counts as having no
    // related objects, as does a value that is not an ordered list.
    try {
        const QVariant related = KeyValue::valueForKeyPath(m_observableObject, m_controllerKey);
        return TRVInspectorFieldValue::isOrderedList(related) ? related.toList() : QVariantList();
    } catch (const PlatformException&) {
        return {};
    }
}

bool TRVTextViewInspectorListField::canAdd() const
{
    const auto controller = kvcObjectAs<ArrayController>(m_observableObject);
    return controller && controller->canAdd();
}

bool TRVTextViewInspectorListField::canRemove() const
{
    const auto controller = kvcObjectAs<ArrayController>(m_observableObject);
    return controller && controller->canRemove();
}

bool TRVTextViewInspectorListField::isEnabled() const
{
    if (!TRVTextViewInspectorCompoundField::isEnabled())
        return false;
    // With no array controller or nothing related yet, the add and remove rights do not matter and
    // the base answer stands. With two related objects and a controller that can add but not
    // remove, the result is false.
    if (!kvcObjectAs<ArrayController>(m_observableObject) || relatedObjects().isEmpty())
        return true;
    return canAdd() && canRemove();
}

void TRVTextViewInspectorListField::observeValueForKeyPath(const QString& keyPath, KeyValueCoding*,
                                                           const KeyValueChange& change, void*)
{
    // A prior notification comes before the change is made; rows follow only the one sent after
    // it, when relatedObjects gives the new list.
    if (keyPath != arrangedObjectsKey || change.isPrior)
        return;
    // Read once here and given to each row inserted below. The base class's isEnabled is called on
    // purpose: this class's override would also bring in the controller's add and remove rights.
    m_rowsEditable = isEditable();
    m_rowsEnabled = TRVTextViewInspectorCompoundField::isEnabled();
    // A row being edited lets its edit go before the rows change under it.
    for (const TRVTextViewInspectorFieldPtr& row : allRows())
        if (const auto* viewField = dynamic_cast<const TRVTextViewInspectorViewField*>(row.get()))
            if (QWidget* control = viewField->view(); control && control->hasFocus())
                control->clearFocus();
    const QVariantList related = relatedObjects();
    switch (change.kind) {
    case KeyValueChangeKind::Setting: rebuildRows(); break;
    // Indexes refer to the list after the change, so going upwards puts each row in its final
    // place. With rows A B and a new list A X B Y, indexes 1 and 3 give A X B, then A X B Y. An
    // index outside the related list yields an invalid object.
    case KeyValueChangeKind::Insertion:
        for (const qsizetype index : change.indexes)
            insertBoundRowAtIndex(index, related.value(index));
        break;
    case KeyValueChangeKind::Removal:
        // From the last index down, so that each index still names its row.
        for (auto it = change.indexes.crbegin(); it != change.indexes.crend(); ++it)
            if (*it < allRows().size())
                unbindAndRemoveRowAtIndex(*it);
        break;
    case KeyValueChangeKind::Replacement:
        // Removing and inserting at the same index leaves the other rows' positions unchanged, so
        // the order of the indexes does not matter here as it does for removal.
        for (const qsizetype index : change.indexes) {
            if (index < allRows().size())
                unbindAndRemoveRowAtIndex(index);
            insertBoundRowAtIndex(index, related.value(index));
        }
        break;
    }
}

// Makes one bound row per related object, then an empty row for each default label that none of
// them took. With default labels L1 and L2 and one related object labelled L2, the result is the
// bound row followed by an empty row for L1.
void TRVTextViewInspectorListField::rebuildRows()
{
    for (const TRVTextViewInspectorFieldPtr& row : allRows())
        row->unbind(listValueKey);
    removeAllRows();
    const QVariantList related = relatedObjects();
    // A working copy: labels are struck off it as they are used, and m_defaultLabels stays whole
    // for the next rebuild.
    QList<TRVTextViewInspectorFieldLabelPtr> unusedLabels = m_defaultLabels;
    for (const QVariant& object : related) {
        const TRVTextViewInspectorFieldPtr row = insertBoundRowAtIndex(allRows().size(), object);
        // The binding has given the row its label: that label needs no empty row of its own.
        if (const TRVTextViewInspectorFieldLabelPtr label = row->label()) {
            // A label matches if it is the same object or stands for an equal represented object.
            // Each row strikes off at most one, and the loop ends at once because `unused` refers
            // into the list just changed.
            for (qsizetype index = 0; index < unusedLabels.size(); ++index) {
                const TRVTextViewInspectorFieldLabelPtr& unused = unusedLabels.at(index);
                if (unused == label
                    || (unused->representedObject().isValid()
                        && TRVInspectorFieldValue::isEqual(unused->representedObject(), label->representedObject()))) {
                    unusedLabels.removeAt(index);
                    break;
                }
            }
        }
    }
    // With neither objects nor default labels, a single unlabelled, unbound row is shown instead
    // of an empty field.
    if (related.isEmpty() && m_defaultLabels.isEmpty()) {
        insertRowAtIndexWithLabel(0, nullptr);
        return;
    }
    for (const TRVTextViewInspectorFieldLabelPtr& label : std::as_const(unusedLabels))
        insertRowAtIndexWithLabel(allRows().size(), label);
}

TRVTextViewInspectorFieldPtr TRVTextViewInspectorListField::insertBoundRowAtIndex(qsizetype index,
                                                                                  const QVariant& relatedObject)
{
    // An index past the end is brought back to the row count, so the row is appended. The result
    // is null when there is no template.
    const TRVTextViewInspectorFieldPtr row = insertRowAtIndexWithLabel(std::min(index, allRows().size()), nullptr);
    if (row) {
        row->setEditable(m_rowsEditable);
        row->setEnabled(m_rowsEnabled);
        // Binding to the object's "self" makes the related object itself the row's value.
        row->bind(listValueKey, relatedObject, selfKey);
    }
    return row;
}

// The index must name an existing row; observeValueForKeyPath checks it against allRows before
// calling. The binding is released while the row can still be found by index.
void TRVTextViewInspectorListField::unbindAndRemoveRowAtIndex(qsizetype index)
{
    rowAtIndex(index)->unbind(listValueKey);
    removeRowAtIndex(index);
}

TRVTextViewInspectorFieldPtr TRVTextViewInspectorListField::insertRowAtIndexWithLabel(
    qsizetype index, const TRVTextViewInspectorFieldLabelPtr& label)
{
    // Without a template no row is made and the delegate hears nothing, so callers must expect
    // null.
    if (!m_entryFieldTemplate)
        return nullptr;
    const TRVTextViewInspectorFieldPtr row = m_entryFieldTemplate->copy();
    insertFieldAtIndex(row, index);
    row->setLabel(label);
    // The delegate is told once the row is in place and labelled, but for a bound row this is
    // before its flags and binding are set. The local variable hides the method's name, hence
    // `this->`.
    if (const auto delegate = std::dynamic_pointer_cast<TRVTextViewInspectorListFieldDelegate>(this->delegate()))
        delegate->listFieldDidInsertRowAtIndex(*this, row, index);
    return row;
}

TRVTextViewInspectorFieldPtr TRVTextViewInspectorListField::addRow()
{
    return insertRowAtIndexWithLabel(allRows().size(), nullptr);
}

void TRVTextViewInspectorListField::removeRowAtIndex(qsizetype index)
{
    // Holding the row here keeps it alive through the delegate call, after the field has let it
    // go.
    const TRVTextViewInspectorFieldPtr row = rowAtIndex(index);
    removeFieldAtIndex(index);
    if (const auto delegate = std::dynamic_pointer_cast<TRVTextViewInspectorListFieldDelegate>(this->delegate()))
        delegate->listFieldDidRemoveRowAtIndex(*this, row, index);
}

void TRVTextViewInspectorListField::removeRow(const TRVTextViewInspectorField* row)
{
    const qsizetype index = indexOfField(row);
    // An unknown row stops a debug build; where assertions are compiled out, the call does
    // nothing.
    Q_ASSERT(index != NotFound);
    if (index != NotFound)
        removeRowAtIndex(index);
}

void TRVTextViewInspectorListField::removeAllRows()
{
    // Works from a copy of the list, since each removal shortens the field's own; removeRow looks
    // up the current index every time.
    const QList<TRVTextViewInspectorFieldPtr> rows = allRows();
    for (const TRVTextViewInspectorFieldPtr& row : rows)
        removeRow(row.get());
}

void TRVTextViewInspectorListField::setValue(const QVariant& value)
{
    using namespace TRVInspectorFieldValue;
    // Anything but an ordered list, an invalid value included, leaves both the rows and the held
    // value untouched.
    if (!isOrderedList(value))
        return;
    QVariantList list = elements(value);
    if (list.isEmpty()) {
        removeAllRows();
        TRVTextViewInspectorCompoundField::setValue(value);
        return;
    }
    removeAllRows();
    // The first element alone decides whether this is a list of lists. For example [[a, b], [b,
    // c]] is joined to a, b, b, c and reduced to three rows for a, b and c.
    if (isOrderedList(list.constFirst())) {
        // A selection of several objects: the distinct union of their lists.
        QVariantList united;
        for (const QVariant& inner : std::as_const(list))
            united.append(elements(inner));
        list = distinctElements(united);
    }
    // Each row shows its own element.
    for (const QVariant& element : std::as_const(list))
        if (const TRVTextViewInspectorFieldPtr row = addRow())
            row->setValue(element);
    // The base class gets the value as it was passed in, not the joined list made for the rows.
    TRVTextViewInspectorCompoundField::setValue(value);
}
