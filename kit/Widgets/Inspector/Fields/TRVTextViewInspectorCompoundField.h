#pragma once

#include "Inspector/Fields/TRVTextViewInspectorField.h"

#include <QVariantMap>

// A field that groups sub-fields into one entry of the inspector: they are laid out one after the
// other and inherit its visibility and label choices. Each sub-field links back to the compound
// while it belongs to it.
class TRVTextViewInspectorCompoundField : public TRVTextViewInspectorField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorCompoundField)

    // The index that finds nothing.
    static constexpr qsizetype NotFound = -1;

    ~TRVTextViewInspectorCompoundField() override;

    void initWithPropertyMappingForEntity(const QVariantMap& mapping,
                                          const std::shared_ptr<const EntityDescription>& entity);
    static std::shared_ptr<TRVTextViewInspectorCompoundField> fieldWithPropertyMappingForEntity(
        const QVariantMap& mapping, const std::shared_ptr<const EntityDescription>& entity);

    // Out-of-range indexes raise the platform's range exception.
    TRVTextViewInspectorFieldPtr fieldAtIndex(qsizetype index) const;
    // The index of that very field object, or NotFound.
    qsizetype indexOfField(const TRVTextViewInspectorField* field) const;
    void insertFieldAtIndex(const TRVTextViewInspectorFieldPtr& field, qsizetype index);
    void addField(const TRVTextViewInspectorFieldPtr& field);
    void removeFieldAtIndex(qsizetype index);
    void removeAllFields();
    QList<TRVTextViewInspectorFieldPtr> allFields() const { return m_subFields; }
    TRVTextViewInspectorFieldPtr fieldWithIdentifier(const QString& identifier) const;
    TRVTextViewInspectorFieldPtr fieldWithView(const QWidget* view) const;
    qsizetype indexOfFieldWithView(const QWidget* view) const;
    void setValueOfFieldWithIdentifier(const QVariant& value, const QString& identifier);
    void updateReplacementString() { }

    // Kept for clients; the kit does not read them.
    QStringList createReplacementFromFieldsWithIdentifiers() const
    {
        return m_createReplacementFromFieldsWithIdentifiers;
    }
    void setCreateReplacementFromFieldsWithIdentifiers(const QStringList& identifiers)
    {
        m_createReplacementFromFieldsWithIdentifiers = identifiers;
    }
    QVariantMap propertyMapping() const { return m_propertyMapping; }
    void setPropertyMapping(const QVariantMap& mapping) { m_propertyMapping = mapping; }

private:
    void checkIndex(qsizetype index, qsizetype count, const char* operation) const;

    QStringList m_createReplacementFromFieldsWithIdentifiers;
    QList<TRVTextViewInspectorFieldPtr> m_subFields;
    QVariantMap m_propertyMapping;
};
