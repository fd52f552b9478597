#pragma once

#include "Inspector/Fields/TRVTextViewInspectorViewField.h"
#include "Inspector/TRVImageView.h"

// A small borderless image button beside the value; its image, target and action are the client's.
class TRVTextViewInspectorSmallButtonField : public TRVTextViewInspectorViewField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorSmallButtonField)

    void initWithIdentifierPlaceholderAndLabel(const QString& identifier, const QString& placeholder,
                                               const TRVTextViewInspectorFieldLabelPtr& label) override;
    void setImage(const QImage& image);
    void setTarget(QObject* target);
    void setAction(const TRVAction& action);

protected:
    QWidget* viewForField() override;

private:
    QPointer<QObject> m_target;
    TRVAction m_action;
};
