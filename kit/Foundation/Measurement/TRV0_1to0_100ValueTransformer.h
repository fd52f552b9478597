#pragma once

#include "KeyValueCoding/ValueTransformer.h"

#include <QMetaType>

// Turns a fraction 0..1 into a percentage 0..100 for a control, and back; both ways in single
// precision. Bindings find it under its class name once registerValueTransformer() has run.
class TRV0_1to0_100ValueTransformer : public ValueTransformer
{
public:
    static QMetaType transformedValueClass() { return QMetaType::fromType<float>(); }
    static bool staticAllowsReverseTransformation() { return true; }

    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;
    bool allowsReverseTransformation() const override { return staticAllowsReverseTransformation(); }

    // Registers a shared instance under "TRV0_1to0_100ValueTransformer".
    static void registerValueTransformer();
};
