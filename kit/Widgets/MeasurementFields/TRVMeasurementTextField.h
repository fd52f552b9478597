#pragma once

#include "MeasurementFields/FormattedTextField.h"

// The base of the measurement text fields. Its name is also the string table holding the text
// between a number and its unit ("TRVMeasurementTextField").
class TRVMeasurementTextField : public FormattedTextField
{
    Q_OBJECT

public:
    using FormattedTextField::FormattedTextField;
};
