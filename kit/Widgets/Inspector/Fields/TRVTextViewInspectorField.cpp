/*
 * Holds what inspector fields have in common: the value and its validity with their bindings, the
 * label with its pop-up and placeholder, and the rules for visibility. A value goes through
 * setValue to storeValue, which notifies observers; valueState then sorts it into none, one,
 * several or no selection. The label and its represented object are kept in step by setLabel and
 * setSelectedRepresentedObjectOfLabel, which call each other until both agree. A user's choice
 * from the menu or the pop-up enters at labelSelectionDidChange, which updates that pair, writes
 * the object through the binding and then tells the delegate. Label list and visibility also
 * depend on the enclosing compound.
 */
#include "Inspector/Fields/TRVTextViewInspectorField.h"

#include "Inspector/Fields/TRVInspectorFieldValue.h"
#include "Inspector/Fields/TRVPopUpButton.h"
#include "Inspector/Fields/TRVTextViewInspectorTextField.h"

#include "Bindings/BindingMarker.h"
#include "TRVNSManagedObjectModel_Extensions.h"
#include "TRVNSObject_Extension.h"

#include <QCollator>
#include <QMenu>

#include <algorithm>

namespace {

const QString valueKey = QStringLiteral("value");
const QString isValidKey = QStringLiteral("isValid");
const QString selectedRepresentedObjectOfLabelKey = QStringLiteral("selectedRepresentedObjectOfLabel");

} // namespace

// Does nothing, so a delegate that has no interest in label changes need not override it.
void TRVTextViewInspectorFieldDelegate::inspectorFieldDidChangeLabelSelection(TRVTextViewInspectorField&,
                                                                              const TRVTextViewInspectorFieldLabelPtr&)
{
}

const KeyValueTable& TRVTextViewInspectorField::classKeyValueTable()
{
    using F = TRVTextViewInspectorField;
    static const KeyValueTable table =
        KeyValueTable::Builder<F>(KeyValueCoding::classKeyValueTable())
            .key(valueKey, &F::value, &F::setValue)
            .key(isValidKey, &F::isValid, &F::setValid)
            .key(QStringLiteral("isEditable"), &F::isEditable, &F::setEditable)
            .key(QStringLiteral("isEnabled"), &F::isEnabled, &F::setEnabled)
            .key(QStringLiteral("isHidden"), &F::isHidden, &F::setHidden)
            .key(QStringLiteral("isLabelHidden"), &F::isLabelHidden, &F::setLabelHidden)
            .key(QStringLiteral("identifier"), &F::identifier, &F::setIdentifier)
            .key(QStringLiteral("placeholder"), &F::placeholder, &F::setPlaceholder)
            .key(QStringLiteral("notEditableReplacementString"), &F::notEditableReplacementString,
                 &F::setNotEditableReplacementString)
            .key(selectedRepresentedObjectOfLabelKey, &F::selectedRepresentedObjectOfLabel,
                 &F::setSelectedRepresentedObjectOfLabel)
            .build();
    return table;
}

TRVTextViewInspectorField::TRVTextViewInspectorField() = default;

TRVTextViewInspectorField::~TRVTextViewInspectorField()
{
    // In a destructor these calls reach this class's unbind, not an override in a subclass, which
    // is already destroyed by now.
    unbind(valueKey);
    unbind(isValidKey);
    delete m_labelSelectionPopup;
}

void TRVTextViewInspectorField::initWithIdentifierPlaceholderAndLabel(const QString& identifier,
                                                                      const QString& placeholder,
                                                                      const TRVTextViewInspectorFieldLabelPtr& label)
{
    // Set directly, because setLabel returns at once when the label is null and the field has none
    // yet, and then does not touch the placeholder.
    m_placeholder = placeholder;
    // Must be set before setLabel, which falls back to it when the label brings no placeholder of
    // its own.
    m_defaultPlaceholder = placeholder;
    m_identifier = identifier;
    setLabel(label);
    m_lineFragmentRect = QRectF();
}

void TRVTextViewInspectorField::initWithIdentifierAndLabel(const QString& identifier,
                                                           const TRVTextViewInspectorFieldLabelPtr& label)
{
    initWithIdentifierPlaceholderAndLabel(identifier, QString(), label);
}

// The property name becomes the identifier. Without a name, an entity or its model, the field
// still gets initialised, with no label and an empty placeholder.
void TRVTextViewInspectorField::initWithPropertyNameOfEntity(const QString& propertyName,
                                                             const std::shared_ptr<const EntityDescription>& entity)
{
    TRVTextViewInspectorFieldLabelPtr label;
    QString placeholder;
    const std::shared_ptr<const ManagedObjectModel> model = entity ? entity->managedObjectModel() : nullptr;
    if (!propertyName.isEmpty() && model) {
        label = TRVTextViewInspectorFieldLabel::fieldLabelWithString(
            TRVNSManagedObjectModelExtensions::localizedLabelForPropertyNameOfEntity(*model, propertyName, *entity));
        placeholder = TRVNSManagedObjectModelExtensions::localizedPlaceholderForPropertyNameOfEntity(
            *model, propertyName, *entity);
    }
    initWithIdentifierPlaceholderAndLabel(propertyName, placeholder, label);
    setEntity(entity);
}

std::shared_ptr<TRVTextViewInspectorField> TRVTextViewInspectorField::copy() const
{
    std::shared_ptr<TRVTextViewInspectorField> copy = newInstance();
    // Runs the initialiser of the copy's own class, so a subclass's defaults come first and the
    // settings assigned below can replace them. The value, the bindings and the link to a compound
    // are not carried over.
    copy->initWithIdentifierPlaceholderAndLabel(m_identifier, m_placeholder, m_label ? m_label->copy() : nullptr);
    // The list is copied but its label objects are shared by both fields.
    copy->m_labelArray = m_labelArray;
    copy->setSelectedRepresentedObjectOfLabel(copy->m_label ? copy->m_label->representedObject() : QVariant());
    copy->m_isSeparator = m_isSeparator;
    copy->m_isHidden = m_isHidden;
    copy->m_isLabelHidden = m_isLabelHidden;
    copy->m_isValid = m_isValid;
    copy->m_shouldAppendNewline = m_shouldAppendNewline;
    copy->m_suppressFieldIfNotEditable = m_suppressFieldIfNotEditable;
    copy->m_minimumHeight = m_minimumHeight;
    copy->m_suppressMinimumHeight = m_suppressMinimumHeight;
    copy->m_conditionallySetsHidden = m_conditionallySetsHidden;
    copy->setEditable(m_isEditable);
    copy->setEnabled(m_isEnabled);
    copy->setEntity(m_entity);
    copy->setPlaceholder(m_placeholder);
    copy->setDelegate(m_delegate.lock());
    return copy;
}

const ExposedBindings& TRVTextViewInspectorField::classExposedBindings()
{
    static const ExposedBindings exposed(TRVBindable::classExposedBindings(), {valueKey, isValidKey});
    return exposed;
}

void TRVTextViewInspectorField::bind(const QString& binding, const QVariant& observedObject, const QString& keyPath,
                                     const TRVBindingInfo& options)
{
    m_bindings.bind(binding, observedObject, keyPath, options);
}

void TRVTextViewInspectorField::unbind(const QString& binding)
{
    m_bindings.unbind(binding);
}

std::optional<TRVBindingInfo> TRVTextViewInspectorField::infoForBinding(const QString& binding) const
{
    return m_bindings.infoForBinding(binding);
}

// Reduces the stored value to one of four states. An empty collection is NoSelection, a single
// null element NoValue, a single other element OneValue. A value outside a collection is judged by
// its marker, if it is one, or by whether it is null.
TRVTextViewInspectorField::ValueState TRVTextViewInspectorField::valueState() const
{
    using namespace TRVInspectorFieldValue;
    if (isOrderedList(m_value) || isUnorderedSet(m_value)) {
        const QVariantList values = elements(m_value);
        if (values.isEmpty())
            return NoSelection;
        // The elements are counted here without a test of whether they differ. A text field that
        // supports multiple values treats them all as one value.
        if (values.size() > 1) {
            const auto* textField = dynamic_cast<const TRVTextViewInspectorTextField*>(this);
            return textField && textField->supportMultipleValues() ? OneValue : MultipleValues;
        }
        return isNullMarker(values.constFirst()) ? NoValue : OneValue;
    }
    if (BindingMarkers::isMarker(m_value)) {
        // A controller's selection answers markers in place of the lists a selection delivers.
        switch (BindingMarkers::kindOf(m_value)) {
        case BindingMarker::MultipleValues: return MultipleValues;
        case BindingMarker::NoSelection: return NoSelection;
        default: return NoValue;
        }
    }
    return isNullMarker(m_value) ? NoValue : OneValue;
}

// The field's own labels win; an empty list passes the question up through the enclosing
// compounds, and a field outside a compound ends it with an empty list.
QList<TRVTextViewInspectorFieldLabelPtr> TRVTextViewInspectorField::effectiveLabelArray() const
{
    if (!m_labelArray.isEmpty())
        return m_labelArray;
    if (const auto compound = compoundField())
        return compound->effectiveLabelArray();
    return {};
}

// Walks up the chain of compounds starting with the field itself, so a field counts as a sub-field
// of itself. A null argument gives false.
bool TRVTextViewInspectorField::isSubFieldOf(const TRVTextViewInspectorField* field) const
{
    for (const TRVTextViewInspectorField* current = this; current;) {
        if (current == field)
            return true;
        const auto compound = current->compoundField();
        current = compound.get();
    }
    return false;
}

bool TRVTextViewInspectorField::shouldBeVisibleWithEditableState(bool isEditable) const
{
    // A hidden compound hides its sub-fields whatever their own settings are, as each level asks
    // the one above it.
    if (const auto compound = compoundField(); compound && !compound->shouldBeVisibleWithEditableState(isEditable))
        return false;
    if (m_suppressFieldIfNotEditable && !isEditable)
        return false;
    if (m_isHidden)
        return false;
    // Only NoValue hides the field here; an empty selection or multiple values leave it visible.
    if (m_conditionallySetsHidden && valueState() == NoValue)
        return false;
    return true;
}

void TRVTextViewInspectorField::hasBecomeVisibleInInspector(
    const std::shared_ptr<TRVTextViewInspectorFieldHost>& inspector)
{
    m_textViewInspector = inspector;
}

// A menu needs at least two labels to choose from and an editable field. labelMenu tests only the
// number of labels.
bool TRVTextViewInspectorField::shouldDisplayLabelMenu() const
{
    return effectiveLabelArray().size() > 1 && isEditable();
}

std::unique_ptr<QMenu> TRVTextViewInspectorField::labelMenu()
{
    if (effectiveLabelArray().size() > 1)
        return createLabelMenu();
    return nullptr;
}

std::unique_ptr<QMenu> TRVTextViewInspectorField::createLabelMenu()
{
    QList<TRVTextViewInspectorFieldLabelPtr> labels = effectiveLabelArray();
    // Sorted as the user's language sorts, ignoring case: "apple" among the "A"s.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sorts a copy, so the field's own label order stays; labels that compare as equal keep their
    // order from the list.
    std::stable_sort(labels.begin(), labels.end(), [&collator](const auto& one, const auto& other) {
        return collator.compare(one->label(), other->label()) < 0;
    });
    auto menu = std::make_unique<QMenu>(QString());
    // The actions hold the field weakly, so a menu that outlives it does nothing when chosen,
    // while each action keeps its own label alive.
    const std::weak_ptr<TRVTextViewInspectorField> weakField = weak_from_this();
    for (const TRVTextViewInspectorFieldLabelPtr& label : labels) {
        QAction* item = menu->addAction(label->label());
        item->setData(kvcVariant(label));
        QObject::connect(item, &QAction::triggered, item, [weakField, label] {
            if (const auto field = weakField.lock())
                field->labelSelectionDidChange(label);
        });
    }
    return menu;
}

// Creates the pop-up on the first call and returns the same one afterwards. With fewer than two
// labels there is no menu to take entries from and the pop-up stays empty.
TRVPopUpButton* TRVTextViewInspectorField::labelSelectionPopup()
{
    if (m_labelSelectionPopup)
        return m_labelSelectionPopup;
    auto* popUp = new TRVPopUpButton;
    popUp->setGeometry(0, 0, 80, 14);
    const std::shared_ptr<PopUpButtonCell> cell = popUp->popUpButtonCell();
    cell->setArrowPosition(PopUpButtonCell::ArrowAtBottom);
    cell->setPreferredEdge(PopUpButtonCell::MinXEdge);
    cell->setBezelStyle(ButtonCell::SmallSquareBezelStyle);
    cell->setBordered(false);
    cell->setAlignment(Qt::AlignRight);
    cell->setControlSize(Cell::SmallControlSize);
    // The menu is taken once; a later change of the label list does not rebuild it.
    if (const std::unique_ptr<QMenu> menu = labelMenu()) {
        for (QAction* item : menu->actions())
            cell->addItemWithTitle(item->text(), item->data());
    }
    const std::weak_ptr<TRVTextViewInspectorField> weakField = weak_from_this();
    QObject::connect(popUp, &Control::actionSent, popUp, [weakField, popUp] {
        const auto field = weakField.lock();
        const PopUpButtonCell::MenuItem* item = popUp->popUpButtonCell()->selectedItem();
        if (field && item)
            field->labelSelectionDidChange(kvcObjectAs<TRVTextViewInspectorFieldLabel>(item->representedObject));
    });
    m_labelSelectionPopup = popUp;
    return popUp;
}

// A null label is accepted and clears the current one. Choosing the label already in force ends
// here, without a write or a call to the delegate.
void TRVTextViewInspectorField::labelSelectionDidChange(const TRVTextViewInspectorFieldLabelPtr& chosenLabel)
{
    if (chosenLabel == m_label)
        return;
    setLabel(chosenLabel);
    // Reads m_label and not the chosen label, since setLabel may have settled on another one or on
    // none.
    setSelectedRepresentedObjectOfLabel(m_label ? m_label->representedObject() : QVariant());
    TRVNSObjectExtension::propagateValueForBinding(*this, m_selectedRepresentedObjectOfLabel,
                                                   selectedRepresentedObjectOfLabelKey);
    // The delegate is told last, when field and bound object already have the new choice.
    if (const auto delegate = m_delegate.lock())
        delegate->inspectorFieldDidChangeLabelSelection(*this, m_label);
}

TRVTextViewInspectorFieldLabelPtr TRVTextViewInspectorField::labelWithRepresentedObject(const QVariant& object) const
{
    for (const TRVTextViewInspectorFieldLabelPtr& label : effectiveLabelArray()) {
        const QVariant represented = label->representedObject();
        // Labels without a represented object are skipped, so an invalid object on such a label
        // cannot count as a match.
        if (represented.isValid() && TRVInspectorFieldValue::isEqual(represented, object))
            return label;
    }
    return nullptr;
}

// Makes the label current together with its represented object and placeholder. A label with a
// valid object stays only if the effective label list holds it: an equal object there brings in
// the list's own label, and no match leaves the field without a label.
void TRVTextViewInspectorField::setLabel(const TRVTextViewInspectorFieldLabelPtr& label)
{
    if (label == m_label)
        return;
    if (m_label) {
        m_label.reset();
        // Clearing the old object first matters when the new label has an equal one: otherwise the
        // setter would see no change and skip looking up the label and selecting it in the pop-up.
        setSelectedRepresentedObjectOfLabel(QVariant());
    }
    if (label) {
        // Assigned before the object is applied, so that the nested setLabel call meets the same
        // label and returns, which ends the recursion.
        m_label = label;
        setSelectedRepresentedObjectOfLabel(label->representedObject());
    }
    // The label now in force: applying its object may have replaced it.
    if (m_label && !m_label->labelDependentPlaceholder().isEmpty())
        setPlaceholder(m_label->labelDependentPlaceholder());
    else
        setPlaceholder(m_defaultPlaceholder);
}

void TRVTextViewInspectorField::setSelectedRepresentedObjectOfLabel(const QVariant& object)
{
    if (object == m_selectedRepresentedObjectOfLabel)
        return;
    m_selectedRepresentedObjectOfLabel = object;
    // An invalid object only clears the stored one; the label stays as it is.
    if (!object.isValid())
        return;
    setLabel(labelWithRepresentedObject(object));
    // The first valid object creates the pop-up and so fixes its entries, which is why the label
    // list has to be in place before that.
    TRVPopUpButton* popUp = labelSelectionPopup();
    // Looked up by the stored object, not the argument, because setLabel clears the stored one
    // when no label matches.
    if (const TRVTextViewInspectorFieldLabelPtr label =
            labelWithRepresentedObject(m_selectedRepresentedObjectOfLabel)) {
        const std::shared_ptr<PopUpButtonCell> cell = popUp->popUpButtonCell();
        // Entries are matched by the identity of the label object, not by title, so two labels
        // with the same text are told apart.
        for (int index = 0; index < cell->numberOfItems(); ++index)
            if (kvcObject(cell->itemAtIndex(index).representedObject) == label.get())
                cell->selectItemAtIndex(index);
        popUp->update();
    }
}

// Observers hear only of real changes; setting the same validity again is silent.
void TRVTextViewInspectorField::setValid(bool isValid)
{
    if (isValid == m_isValid)
        return;
    willChangeValueForKey(isValidKey);
    m_isValid = isValid;
    didChangeValueForKey(isValidKey);
}

void TRVTextViewInspectorField::setValue(const QVariant& value)
{
    storeValue(value);
}

// Notifies on every call, even for an equal value. Calling it directly bypasses the setValue
// overrides that refresh a control, such as the check box's.
void TRVTextViewInspectorField::storeValue(const QVariant& value)
{
    willChangeValueForKey(valueKey);
    m_value = value;
    didChangeValueForKey(valueKey);
}

// value and isValid send their own notifications in storeValue and setValid; automatic ones on top
// would announce one change twice.
bool TRVTextViewInspectorField::automaticallyNotifiesObserversForKey(const QString& key) const
{
    return key != valueKey && key != isValidKey;
}
