#pragma once

#include "Inspector/Fields/TRVTextViewInspectorTokenListField.h"
#include "KeyValueCoding/KeyValueCoding.h"

#include <QImage>
#include <QVariant>

namespace Gallery {

// One sample object; its "value" is what a field is bound to, its "kind" the label a list row chose.
class Sample : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(Sample)
    QVariant value() const { return m_value; }
    void setValue(const QVariant& value) { m_value = value; }
    QVariant kind() const { return m_kind; }
    void setKind(const QVariant& kind) { m_kind = kind; }

private:
    QVariant m_value;
    QVariant m_kind;
};

// Keeps one sample object per token: the row's own while its text is unchanged, else a new one of
// the row's kind.
class SampleTokenListField : public TRVTextViewInspectorTokenListField
{
public:
    TRV_INSPECTOR_FIELD(SampleTokenListField)

    QVariant objectToInsertWithProposedObjectFieldAtIndexLabel(const QVariant& proposed,
                                                               const TRVTextViewInspectorFieldPtr& row, qsizetype,
                                                               const TRVTextViewInspectorFieldLabelPtr& label) override;
};

// The small round "i" of the sample button fields.
QImage infoIcon();

} // namespace Gallery
