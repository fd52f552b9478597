#pragma once

#include "Inspector/Fields/TRVTextViewInspectorViewField.h"

// A rating of 0 to 5 stars; shown in read-only inspectors too.
class TRVTextViewInspectorRatingField : public TRVTextViewInspectorViewField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorRatingField)

    void initWithIdentifierPlaceholderAndLabel(const QString& identifier, const QString& placeholder,
                                               const TRVTextViewInspectorFieldLabelPtr& label) override;
    void setValue(const QVariant& value) override;
    void ratingChanged(QWidget* sender);
    // Sets the indicator's editable flag and the field's; "isEditable" set by key comes here.
    void setIsEditable(bool isEditable);

protected:
    QWidget* viewForField() override;
};
