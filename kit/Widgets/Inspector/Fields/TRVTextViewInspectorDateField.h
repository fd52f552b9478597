#pragma once

#include "Inspector/Fields/TRVTextViewInspectorViewField.h"

// A date in a date picker in text-field style; any other value clears the picker.
class TRVTextViewInspectorDateField : public TRVTextViewInspectorViewField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorDateField)

    void initWithIdentifierPlaceholderAndLabel(const QString& identifier, const QString& placeholder,
                                               const TRVTextViewInspectorFieldLabelPtr& label) override;
    void setValue(const QVariant& value) override;
    void dateChanged(QWidget* sender);

protected:
    QWidget* viewForField() override;
};
