#include "Barcodes/Symbologies/Laetus.h"

#include "TRVUnitConversion.h"

#include <limits>
#include <vector>

namespace {

constexpr double quietZoneMillimeters = 5;

// The number a string of digits starts with; far too long a number saturates instead of
// overflowing, so that it stays out of range.
qint64 integerValue(const QString& digits)
{
    constexpr qint64 saturated = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (const QChar character : digits) {
        if (character < u'0' || character > u'9')
            break;
        const int digit = character.unicode() - u'0';
        if (value > (saturated - digit) / 10)
            return saturated;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

QString Laetus::barcodeName() const
{
    return engineString(QStringLiteral("CodeLaetus"));
}

QString Laetus::humanReadableAllowedCharacterSet() const
{
    return QStringLiteral("[0-9] 3 - 131070");
}

QString Laetus::validatedContentString()
{
    setValidatedErrorString(QString());
    if (validateGS1())
        return validateGS1ContentString();
    QString digits;
    for (const QChar character : contentForValidation()) {
        if (character >= u'0' && character <= u'9')
            digits += character;
    }
    const qint64 value = integerValue(digits);
    if (value >= minimumValue && value <= maximumValue)
        return digits;
    setValidatedErrorKey(QStringLiteral("LaetusContentError"));
    return {};
}

ModuleString Laetus::encodedContent()
{
    qint64 value = integerValue(contentForEncoding());
    if (value < minimumValue || value > maximumValue)
        return {};
    // The bars come out rightmost first: a narrow bar stands for 1, a wide bar for 2, each place
    // worth twice the one to its right.
    std::vector<bool> barsAreWide;
    while (value != 0) {
        const bool isWide = value % 2 == 0;
        barsAreWide.push_back(isWide);
        value = (value - (isWide ? 2 : 1)) / 2;
    }
    ModuleString modules;
    for (auto bar = barsAreWide.rbegin(); bar != barsAreWide.rend(); ++bar) {
        if (!modules.isEmpty())
            modules += "00";
        modules += *bar ? "111" : "1";
    }
    return modules;
}

QRectF Laetus::autoCalcedQuietZone() const
{
    const double side = TRVConvertFloatUnit(TRVMillimeterUnit, TRVPointUnit, quietZoneMillimeters);
    return QRectF(side, 0, side, 0);
}
