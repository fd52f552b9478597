#pragma once

#include "KeyValueCoding/KeyValueCoding.h"

#include <memory>

// A label in front of a field's value: its text, what it stands for (a kind of address, say) and
// the placeholder the field shows while this label is chosen.
class TRVTextViewInspectorFieldLabel : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(TRVTextViewInspectorFieldLabel)

    TRVTextViewInspectorFieldLabel() = default;
    TRVTextViewInspectorFieldLabel(const QString& string, const QVariant& representedObject);

    static std::shared_ptr<TRVTextViewInspectorFieldLabel> fieldLabelWithString(const QString& string);
    static std::shared_ptr<TRVTextViewInspectorFieldLabel> fieldLabelWithStringRepresentedObject(
        const QString& string, const QVariant& representedObject);

    QString label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }
    QString labelDependentPlaceholder() const { return m_labelDependentPlaceholder; }
    void setLabelDependentPlaceholder(const QString& placeholder) { m_labelDependentPlaceholder = placeholder; }

    // A new label with the same text, represented object and placeholder.
    std::shared_ptr<TRVTextViewInspectorFieldLabel> copy() const;

    QString description() const override { return m_label; }

private:
    QString m_label;
    QVariant m_representedObject;
    QString m_labelDependentPlaceholder;
};

using TRVTextViewInspectorFieldLabelPtr = std::shared_ptr<TRVTextViewInspectorFieldLabel>;
