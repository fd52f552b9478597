#pragma once

#include "Inspector/Fields/TRVTextViewInspectorViewField.h"
#include "Inspector/TRVImageView.h"

// An image in an image well; the well tells the client through its target and action when the
// user picked a new picture.
class TRVTextViewInspectorImageField : public TRVTextViewInspectorViewField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorImageField)

    void initWithIdentifierPlaceholderAndLabel(const QString& identifier, const QString& placeholder,
                                               const TRVTextViewInspectorFieldLabelPtr& label) override;
    void setValue(const QVariant& value) override;
    void setTarget(QObject* target);
    void setAction(const TRVAction& action);
    // Records the flag only: the well has no editable setting.
    void setIsEditable(bool isEditable) { setEditable(isEditable); }

protected:
    QWidget* viewForField() override;
};
