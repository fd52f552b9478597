#pragma once

#include "Inspector/Fields/TRVTextViewInspectorViewField.h"

// A colour in a colour well; a selection of differing colours shows the clear colour.
class TRVTextViewInspectorColorField : public TRVTextViewInspectorViewField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorColorField)

    void setValue(const QVariant& value) override;
    void colorWellChanged(QWidget* sender);

protected:
    QWidget* viewForField() override;
};
