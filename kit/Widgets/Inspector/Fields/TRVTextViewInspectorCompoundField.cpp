/*
 * Keeps an ordered list of sub-fields and the link from each of them back to the compound.
 * Insertion and removal go through insertFieldAtIndex and removeFieldAtIndex, which change list
 * and link together; the destructor clears the links that remain. The lookups by identifier, view
 * or object walk the direct sub-fields in order and do not descend into nested compounds.
 */
#include "Inspector/Fields/TRVTextViewInspectorCompoundField.h"

#include "Inspector/Fields/TRVTextViewInspectorViewField.h"

#include "KeyValueCoding/PlatformException.h"

const KeyValueTable& TRVTextViewInspectorCompoundField::classKeyValueTable()
{
    static const KeyValueTable table =
        KeyValueTable::Builder<TRVTextViewInspectorCompoundField>(TRVTextViewInspectorField::classKeyValueTable())
            .build();
    return table;
}

TRVTextViewInspectorCompoundField::~TRVTextViewInspectorCompoundField()
{
    // Sub-fields are shared and can outlive the compound, for instance in a list taken from
    // allFields, so they must not go on pointing to it.
    for (const TRVTextViewInspectorFieldPtr& field : std::as_const(m_subFields))
        field->setCompoundField(nullptr);
}

// Stores the mapping only: the entity is ignored and no sub-fields are made from it.
void TRVTextViewInspectorCompoundField::initWithPropertyMappingForEntity(
    const QVariantMap& mapping, const std::shared_ptr<const EntityDescription>&)
{
    m_propertyMapping = mapping;
}

std::shared_ptr<TRVTextViewInspectorCompoundField> TRVTextViewInspectorCompoundField::fieldWithPropertyMappingForEntity(
    const QVariantMap& mapping, const std::shared_ptr<const EntityDescription>& entity)
{
    auto field = std::make_shared<TRVTextViewInspectorCompoundField>();
    field->initWithPropertyMappingForEntity(mapping, entity);
    return field;
}

// Valid indexes run from 0 to count - 1. For an empty list every index fails, and the message then
// ends in [0 .. -1].
void TRVTextViewInspectorCompoundField::checkIndex(qsizetype index, qsizetype count, const char* operation) const
{
    if (index < 0 || index >= count)
        throw PlatformException(PlatformException::rangeName,
                                QStringLiteral("*** -[%1 %2]: index %3 beyond bounds [0 .. %4]")
                                    .arg(className(), QLatin1String(operation))
                                    .arg(index)
                                    .arg(count - 1));
}

TRVTextViewInspectorFieldPtr TRVTextViewInspectorCompoundField::fieldAtIndex(qsizetype index) const
{
    checkIndex(index, m_subFields.size(), "fieldAtIndex:");
    return m_subFields.at(index);
}

qsizetype TRVTextViewInspectorCompoundField::indexOfField(const TRVTextViewInspectorField* field) const
{
    for (qsizetype index = 0; index < m_subFields.size(); ++index)
        if (m_subFields.at(index).get() == field)
            return index;
    return NotFound;
}

void TRVTextViewInspectorCompoundField::insertFieldAtIndex(const TRVTextViewInspectorFieldPtr& field, qsizetype index)
{
    // Inserting at the end is allowed.
    checkIndex(index, m_subFields.size() + 1, "insertField:atIndex:");
    // With three sub-fields the check above lets index 3 through and rejects 4. Both checks come
    // before the insertion, so a rejected call leaves the list as it was.
    if (!field)
        throw PlatformException(PlatformException::invalidArgumentName,
                                QStringLiteral("*** -[%1 insertField:atIndex:]: field cannot be nil").arg(className()));
    m_subFields.insert(index, field);
    // The compound must already be owned by a shared_ptr, otherwise shared_from_this throws;
    // sub-fields therefore cannot be added in a constructor.
    field->setCompoundField(shared_from_this());
}

void TRVTextViewInspectorCompoundField::addField(const TRVTextViewInspectorFieldPtr& field)
{
    insertFieldAtIndex(field, m_subFields.size());
}

void TRVTextViewInspectorCompoundField::removeFieldAtIndex(qsizetype index)
{
    checkIndex(index, m_subFields.size(), "removeFieldAtIndex:");
    // Taking the pointer out keeps the field alive until its link is cleared, even if the list
    // held the last reference.
    const TRVTextViewInspectorFieldPtr field = m_subFields.takeAt(index);
    field->setCompoundField(nullptr);
}

void TRVTextViewInspectorCompoundField::removeAllFields()
{
    while (!m_subFields.isEmpty())
        removeFieldAtIndex(m_subFields.size() - 1);
}

// The first match wins when several sub-fields share an identifier; nullptr when none has it.
TRVTextViewInspectorFieldPtr TRVTextViewInspectorCompoundField::fieldWithIdentifier(const QString& identifier) const
{
    for (const TRVTextViewInspectorFieldPtr& field : m_subFields)
        if (field->identifier() == identifier)
            return field;
    return nullptr;
}

TRVTextViewInspectorFieldPtr TRVTextViewInspectorCompoundField::fieldWithView(const QWidget* view) const
{
    const qsizetype index = indexOfFieldWithView(view);
    return index == NotFound ? nullptr : m_subFields.at(index);
}

qsizetype TRVTextViewInspectorCompoundField::indexOfFieldWithView(const QWidget* view) const
{
    for (qsizetype index = 0; index < m_subFields.size(); ++index) {
        const auto* viewField = dynamic_cast<const TRVTextViewInspectorViewField*>(m_subFields.at(index).get());
        // The test of view keeps a null argument from matching a view field that has no view.
        if (viewField && view && viewField->view() == view)
            return index;
    }
    return NotFound;
}

// An identifier that no sub-field has is ignored.
void TRVTextViewInspectorCompoundField::setValueOfFieldWithIdentifier(const QVariant& value, const QString& identifier)
{
    if (const TRVTextViewInspectorFieldPtr field = fieldWithIdentifier(identifier))
        field->setValue(value);
}
