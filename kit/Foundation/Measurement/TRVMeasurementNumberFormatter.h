#pragma once

#include "AttributedString/AttributedString.h"
#include "Measurement/NumberFormatter.h"
#include "TRVUnitConversion.h"

#include <optional>

// Shows a length held in points as a number in a display unit followed by the unit's
// abbreviation ("1.00 cm"), and reads typed text, with or without an abbreviation, back into
// points. Typed text never fails: what holds no readable number is 0.
class TRVMeasurementNumberFormatter : public NumberFormatter
{
public:
    // Inches with four fraction digits.
    TRVMeasurementNumberFormatter();

    void setNewFormatString();
    // Answers a null string for nil (an invalid QVariant), else the value converted from points.
    QString stringForObjectValue(const QVariant& object) const override;
    // None, for this class and the slot-bound one alike: fields show the plain text.
    virtual std::optional<AttributedString> attributedStringForObjectValueWithDefaultAttributes(
        const QVariant& object, const TextAttributes& defaultAttributes) const;
    // "" gives nil; any other text gives a float in points and true. errorDescription is never set.
    bool getObjectValueForStringErrorDescription(QVariant* object, const QString& string,
                                                 QString* errorDescription) const override;

    TRVUnitType showType() const { return m_showType; }
    void setShowType(TRVUnitType showType);
    quint32 numberOfDigitsAfterPoint() const { return m_numberOfDigitsAfterPoint; }
    void setNumberOfDigitsAfterPoint(quint32 numberOfDigitsAfterPoint);

    // The text between a number and its unit, from the "TRVMeasurementTextField" string table.
    static QString separatorString();

private:
    TRVUnitType m_showType = TRVInchUnit;
    quint32 m_numberOfDigitsAfterPoint = 4;
};
