#pragma once

#include "Inspector/Fields/TRVTextViewInspectorViewField.h"

// A check box that is on while the value equals the on-value; a selection of differing values shows
// the mixed state. The user's change writes the on-value, the number 0, or none while mixed.
class TRVTextViewInspectorCheckboxField : public TRVTextViewInspectorViewField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorCheckboxField)

    void initWithIdentifierPlaceholderAndLabel(const QString& identifier, const QString& placeholder,
                                               const TRVTextViewInspectorFieldLabelPtr& label) override;
    std::shared_ptr<TRVTextViewInspectorField> copy() const override;
    void setValue(const QVariant& value) override;
    void checkboxStateChanged(QWidget* sender);
    QString notEditableReplacementString() const override;

    QVariant ONValue() const { return m_ONValue; }
    void setONValue(const QVariant& value) { m_ONValue = value; }

protected:
    QWidget* viewForField() override;

private:
    QVariant m_ONValue = true;
};
