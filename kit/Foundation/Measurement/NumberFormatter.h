#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

// A number formatter in the manner of the platform's: a decimal pattern of Unicode Technical
// Standard #35 ("#0.00", "#0.0°"), shown and parsed by ICU's decimal formatter. With a localized
// format the pattern's "." shows as the decimal separator of the user's locale (QLocale()); else
// as ".". Parsing is strict unless the formatter is lenient: the whole text must be written in the
// pattern, suffix included. A lenient formatter forgives white space around the number and parses
// as ICU's lenient mode does (grouping separators where the pattern has none, for one). Without
// floats, only whole numbers parse, into integers.
// Not thread-safe; formatters belong to the main thread like the fields that use them.
class NumberFormatter
{
public:
    NumberFormatter();
    virtual ~NumberFormatter();
    NumberFormatter(const NumberFormatter&) = delete;
    NumberFormatter& operator=(const NumberFormatter&) = delete;

    QString format() const { return m_format; }
    void setFormat(const QString& pattern);
    bool localizesFormat() const { return m_localizesFormat; }
    void setLocalizesFormat(bool localizesFormat);
    bool usesGroupingSeparator() const { return m_usesGroupingSeparator; }
    void setUsesGroupingSeparator(bool usesGroupingSeparator);

    bool isLenient() const { return m_isLenient; }
    void setLenient(bool isLenient) { m_isLenient = isLenient; }
    bool allowsFloats() const { return m_allowsFloats; }
    void setAllowsFloats(bool allowsFloats) { m_allowsFloats = allowsFloats; }

    // Limits for parsed values; an invalid QVariant is no limit.
    QVariant minimum() const { return m_minimum; }
    void setMinimum(const QVariant& minimum);
    QVariant maximum() const { return m_maximum; }
    void setMaximum(const QVariant& maximum);

    // The text of a number in the format; an empty string for anything that is not a number.
    virtual QString stringForObjectValue(const QVariant& object) const;
    // Parses text written in the format into a double (a qlonglong without floats). Answers false,
    // with a reason in *errorDescription, for text that is not in the format or lies outside the
    // limits.
    virtual bool getObjectValueForStringErrorDescription(QVariant* object, const QString& string,
                                                         QString* errorDescription) const;

    // Whether a QVariant holds a number (not a text, not a bool).
    static bool isNumber(const QVariant& value);
    // The platform's floatValue of a text: the number at its start in the C locale, else 0.
    static float floatValueOfString(const QString& text);
    // The locale whose symbols the format shows: QLocale() when localized, else the C locale.
    QLocale effectiveLocale() const;

private:
    QString m_format = QStringLiteral("#0.###");
    bool m_localizesFormat = false;
    bool m_usesGroupingSeparator = false;
    bool m_isLenient = false;
    bool m_allowsFloats = true;
    QVariant m_minimum;
    QVariant m_maximum;
};
