/*
 * Turns lengths in points into text in the display unit and typed text back into points, leaving
 * the number formatting itself to the base class. Unit and digit count are part of the format
 * string, so each setter rebuilds it, and showing a value only converts it and delegates. Reading
 * first lets the base class parse the text, with the result taken in the display unit. Only if
 * that fails does it look for an abbreviation and scan the number leniently.
 */
#include "Measurement/TRVMeasurementNumberFormatter.h"

#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"

namespace {

// The platform scanner's scanFloat: optional white space, sign, digits with the locale's decimal
// separator, an optional exponent, read from the start of the text.
bool scanFloat(const QString& text, const QLocale& locale, float* value)
{
    // Copies the number into C notation while walking the text and lets the C locale parse the
    // copy. With a decimal comma, "  -2,5 x" becomes "-2.5"; whatever follows the number is
    // ignored.
    const QString decimalPoint = locale.decimalPoint();
    qsizetype index = 0;
    while (index < text.size() && text.at(index).isSpace())
        ++index;
    QString number;
    if (index < text.size() && (text.at(index) == u'+' || text.at(index) == u'-'))
        number += text.at(index++);
    bool hasDigits = false;
    while (index < text.size() && text.at(index).isDigit()) {
        // isDigit() accepts the decimal digits of any script, so each is rewritten as its ASCII
        // digit, which the C locale can parse.
        number += QChar(u'0' + text.at(index++).digitValue());
        hasDigits = true;
    }
    if (text.mid(index).startsWith(decimalPoint)) {
        index += decimalPoint.size();
        number += u'.';
        while (index < text.size() && text.at(index).isDigit()) {
            number += QChar(u'0' + text.at(index++).digitValue());
            hasDigits = true;
        }
    }
    // Digits on either side of the separator are enough, but a lone sign or separator is no
    // number. *value stays untouched on every failure.
    if (!hasDigits)
        return false;
    if (index < text.size() && (text.at(index) == u'e' || text.at(index) == u'E')) {
        // Reads ahead on its own index and adds the exponent only if it has digits, so "2e+" still
        // reads as 2 instead of failing as a whole.
        qsizetype exponentIndex = index + 1;
        QString exponent = QStringLiteral("e");
        if (exponentIndex < text.size() && (text.at(exponentIndex) == u'+' || text.at(exponentIndex) == u'-'))
            exponent += text.at(exponentIndex++);
        bool hasExponentDigits = false;
        while (exponentIndex < text.size() && text.at(exponentIndex).isDigit()) {
            exponent += QChar(u'0' + text.at(exponentIndex++).digitValue());
            hasExponentDigits = true;
        }
        if (hasExponentDigits)
            number += exponent;
    }
    bool ok = false;
    const double parsed = QLocale::c().toDouble(number, &ok);
    if (!ok)
        return false;
    *value = float(parsed);
    return true;
}

// Lets an abbreviation stand in front of the number, where it would stop scanFloat(): "cm 2.5"
// becomes " 2.5", and the scanner skips the blank.
QString withoutLetters(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar character : text) {
        if (!character.isLetter())
            result += character;
    }
    return result;
}

} // namespace

TRVMeasurementNumberFormatter::TRVMeasurementNumberFormatter()
{
    // Goes through the setters although the members already hold these values, because the setters
    // are what builds the format string.
    setShowType(TRVInchUnit);
    setNumberOfDigitsAfterPoint(4);
}

QString TRVMeasurementNumberFormatter::separatorString()
{
    return Bundle::mainBundle().localizedString(QStringLiteral("TRVMeasurementTextFieldSeparatorChar"),
                                                QStringLiteral("TRVMeasurementTextField"));
}

// Fills the format in two passes. The first joins digits and separator and puts a literal "%@" in
// the last place; the second replaces that with the unit's abbreviation. Two digits, a blank as
// separator and "cm" give "#0.00 %@" and then "#0.00 cm". It must run again whenever the unit or
// the digit count changes.
void TRVMeasurementNumberFormatter::setNewFormatString()
{
    const QString fraction =
        m_numberOfDigitsAfterPoint > 0 ? QStringLiteral(".") + QString(m_numberOfDigitsAfterPoint, u'0') : QString();
    setLocalizesFormat(true);
    setUsesGroupingSeparator(false);
    const QString pattern = stringWithFormat(QStringLiteral("#0%@%@%@"),
                                             {fraction, separatorString(), QStringLiteral("%@")});
    setFormat(stringWithFormat(pattern, {TRVUnitShortcutName(m_showType)}));
    setLocalizesFormat(true);
}

void TRVMeasurementNumberFormatter::setShowType(TRVUnitType showType)
{
    m_showType = showType;
    setNewFormatString();
}

void TRVMeasurementNumberFormatter::setNumberOfDigitsAfterPoint(quint32 numberOfDigitsAfterPoint)
{
    m_numberOfDigitsAfterPoint = numberOfDigitsAfterPoint;
    setNewFormatString();
}

QString TRVMeasurementNumberFormatter::stringForObjectValue(const QVariant& object) const
{
    if (!object.isValid() || object.isNull())
        return QStringLiteral("");
    float value = 0.0f;
    // Numbers and strings are both taken as points. Other types go to the base class without
    // conversion.
    if (isNumber(object))
        value = object.toFloat();
    else if (object.typeId() == QMetaType::QString)
        value = floatValueOfString(object.toString());
    else
        return NumberFormatter::stringForObjectValue(object);
    // Zero is the same length in every unit, so no conversion is needed. The original object is
    // passed on, so a string that reads as 0 reaches the base class as a string.
    if (value == 0.0f)
        return NumberFormatter::stringForObjectValue(object);
    const float converted = float(TRVConvertFloatUnit(TRVPointUnit, m_showType, value));
    return NumberFormatter::stringForObjectValue(QVariant(converted));
}

std::optional<AttributedString> TRVMeasurementNumberFormatter::attributedStringForObjectValueWithDefaultAttributes(
    const QVariant& /*object*/, const TextAttributes& /*defaultAttributes*/) const
{
    return std::nullopt;
}

bool TRVMeasurementNumberFormatter::getObjectValueForStringErrorDescription(QVariant* object, const QString& string,
                                                                            QString* errorDescription) const
{
    Q_UNUSED(errorDescription);
    // Empty text means no value, which is different from a length of 0. The caller may pass a null
    // `object` to learn only the result.
    if (string.isEmpty()) {
        if (object)
            *object = QVariant();
        return true;
    }
    QVariant parsed;
    // A number parsed here counts in the display unit: with centimetres shown, 2 is converted from
    // 2 cm to points. A result that is not a number is handed over as it is.
    if (NumberFormatter::getObjectValueForStringErrorDescription(&parsed, string, nullptr)) {
        if (object) {
            if (isNumber(parsed))
                *object = float(TRVConvertFloatUnit(m_showType, TRVPointUnit, parsed.toFloat()));
            else
                *object = parsed;
        }
        return true;
    }
    // The display unit stands unless the search for an abbreviation in the text replaces it.
    TRVUnitType unit = m_showType;
    searchForShortcutName(string, &unit);
    // If the scan finds no number, floatValueOfString() gets the text as typed, letters included,
    // and its answer is used without a further check.
    float value = 0.0f;
    if (!scanFloat(withoutLetters(string), QLocale(), &value))
        value = floatValueOfString(string);
    if (object)
        *object = float(TRVConvertFloatUnit(unit, TRVPointUnit, value));
    return true;
}
