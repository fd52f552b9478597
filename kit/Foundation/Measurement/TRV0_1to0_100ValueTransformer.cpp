/*
 * Converts between fractions and percentages by a factor of 100 in float: 0.25 becomes 25 and 25
 * becomes 0.25. Nothing is clamped, so 1.5 becomes 150, and a value that cannot be read as a
 * number gives 0 both ways.
 */
#include "Measurement/TRV0_1to0_100ValueTransformer.h"

namespace {

// A value's floatValue: numbers and numeric texts as read, nil and anything else 0.
float floatValue(const QVariant& value)
{
    bool ok = false;
    const float number = value.toFloat(&ok);
    return ok ? number : 0.0f;
}

} // namespace

QVariant TRV0_1to0_100ValueTransformer::transformedValue(const QVariant& value) const
{
    return QVariant(floatValue(value) * 100.0f);
}

QVariant TRV0_1to0_100ValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    return QVariant(floatValue(value) / 100.0f);
}

void TRV0_1to0_100ValueTransformer::registerValueTransformer()
{
    ValueTransformer::setValueTransformerForName(std::make_shared<TRV0_1to0_100ValueTransformer>(),
                                                 QStringLiteral("TRV0_1to0_100ValueTransformer"));
}
