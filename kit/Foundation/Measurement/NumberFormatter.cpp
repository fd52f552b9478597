/*
 * Formats numbers into text and parses text back, using ICU decimal formats made from a pattern, a
 * locale and two flags. Both directions fetch their format from the same per-thread cache, so
 * changing a setting needs no invalidation: the next call simply looks under another key. Parsing
 * then checks in turn that the whole text was used, that the value is whole if floats are not
 * allowed, and that it lies within the limits. The caller's object is written after all checks
 * have passed.
 */
#include "Measurement/NumberFormatter.h"

#include "TRVNSNumber_Extensions.h"

#include <QRegularExpression>

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/unistr.h>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace {

// The length is passed along, so the text need not be terminated and may contain null characters.
icu::UnicodeString toUnicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QLocale& locale)
{
    // ICU knows no "C" locale; en_US_POSIX has the same symbols ("." and no grouping).
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    return icu::Locale(locale.name().toLatin1().constData());
}

// Returns null when ICU rejects the locale's symbols or the pattern; callers must check for it.
std::unique_ptr<icu::DecimalFormat> makeDecimalFormat(const QString& pattern, const QLocale& locale,
                                                      bool usesGroupingSeparator, bool isLenient)
{
    UErrorCode status = U_ZERO_ERROR;
    auto symbols = std::make_unique<icu::DecimalFormatSymbols>(icuLocale(locale), status);
    if (U_FAILURE(status))
        return nullptr;
    UParseError parseError;
    // The format takes ownership of the symbols, hence release(): keeping them in the unique_ptr
    // would delete them twice.
    auto format = std::make_unique<icu::DecimalFormat>(toUnicode(pattern), symbols.release(), parseError, status);
    if (U_FAILURE(status))
        return nullptr;
    // Set after construction because the pattern determines grouping too: with false, "#,##0"
    // shows 1234 as 1234.
    format->setGroupingUsed(usesGroupingSeparator);
    format->setLenient(isLenient);
    return format;
}

// Building a format reads the locale's symbols and parses the pattern, which costs far more than
// formatting a number with it; each thread keeps the formats it has built.
const icu::DecimalFormat* decimalFormatFor(const QString& pattern, const QLocale& locale, bool usesGroupingSeparator,
                                           bool isLenient)
{
    using Key = std::tuple<QString, QString, bool, bool>;
    constexpr std::size_t maximumKept = 64;
    thread_local std::map<Key, std::unique_ptr<icu::DecimalFormat>> formats;
    // Everything that shapes the format must be part of the key. A new setting left out of it
    // would return a format built for other values.
    Key key(pattern, locale.name(), usesGroupingSeparator, isLenient);
    if (const auto found = formats.find(key); found != formats.end())
        return found->second.get();
    std::unique_ptr<icu::DecimalFormat> format = makeDecimalFormat(pattern, locale, usesGroupingSeparator, isLenient);
    if (!format)
        return nullptr;
    // At 64 formats the whole cache is emptied before the new one goes in. That destroys formats
    // handed out earlier on this thread, so use a returned pointer at once and do not store it.
    if (formats.size() >= maximumKept)
        formats.clear();
    return formats.emplace(std::move(key), std::move(format)).first->second.get();
}

} // namespace

NumberFormatter::NumberFormatter() = default;
NumberFormatter::~NumberFormatter() = default;

void NumberFormatter::setFormat(const QString& pattern)
{
    m_format = pattern;
}

void NumberFormatter::setLocalizesFormat(bool localizesFormat)
{
    m_localizesFormat = localizesFormat;
}

void NumberFormatter::setUsesGroupingSeparator(bool usesGroupingSeparator)
{
    m_usesGroupingSeparator = usesGroupingSeparator;
}

void NumberFormatter::setMinimum(const QVariant& minimum)
{
    m_minimum = minimum;
}

void NumberFormatter::setMaximum(const QVariant& maximum)
{
    m_maximum = maximum;
}

QLocale NumberFormatter::effectiveLocale() const
{
    // Read at each call, so a change of the default QLocale takes effect without setting the
    // formatter up again.
    return m_localizesFormat ? QLocale() : QLocale::c();
}

bool NumberFormatter::isNumber(const QVariant& value)
{
    return TRVNSNumberExtensions::isNumber(value, TRVNSNumberExtensions::Booleans::AreNotNumbers);
}

float NumberFormatter::floatValueOfString(const QString& text)
{
    // Takes the number at the start and ignores the rest: "12.5 mm" gives 12.5, " -.5x" gives
    // -0.5, and "1e" gives 1 because an exponent needs a digit. "mm 3" has no number at its start
    // and gives 0.
    static const QRegularExpression leadingNumber(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    if (!match.hasMatch())
        return 0.0f;
    bool ok = false;
    const double value = QLocale::c().toDouble(match.captured(1), &ok);
    return ok ? float(value) : 0.0f;
}

QString NumberFormatter::stringForObjectValue(const QVariant& object) const
{
    if (!isNumber(object))
        return {};
    const icu::DecimalFormat* decimalFormat =
        decimalFormatFor(m_format, effectiveLocale(), m_usesGroupingSeparator, m_isLenient);
    if (!decimalFormat)
        return {};
    icu::UnicodeString text;
    decimalFormat->format(object.toDouble(), text);
    return fromUnicode(text);
}

bool NumberFormatter::getObjectValueForStringErrorDescription(QVariant* object, const QString& string,
                                                              QString* errorDescription) const
{
    // The reason is optional, so a null errorDescription is allowed.
    const auto fail = [errorDescription](const QString& reason) {
        if (errorDescription)
            *errorDescription = reason;
        return false;
    };
    const icu::DecimalFormat* decimalFormat =
        decimalFormatFor(m_format, effectiveLocale(), m_usesGroupingSeparator, m_isLenient);
    if (!decimalFormat)
        return fail(QStringLiteral("Invalid number format"));
    const icu::UnicodeString text = toUnicode(m_isLenient ? string.trimmed() : string);
    icu::Formattable result;
    icu::ParsePosition position(0);
    decimalFormat->parse(text, result, position);
    // ICU stops at the first character it cannot use and reports success for what came before. For
    // "12abc" under a plain number pattern it stops at 2 while the text is 5 long, so the second
    // test is what rejects it.
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.length())
        return fail(QStringLiteral("Invalid number"));
    UErrorCode status = U_ZERO_ERROR;
    const double value = result.getDouble(status);
    if (U_FAILURE(status))
        return fail(QStringLiteral("Invalid number"));
    // 12.0 passes and 12.5 does not. Infinity equals its own floor, so it needs the separate
    // finiteness test.
    if (!m_allowsFloats && (!std::isfinite(value) || value != std::floor(value)))
        return fail(QStringLiteral("Invalid number"));
    // Whole numbers travel as qlonglong, which holds magnitudes below 2^63.
    if (!m_allowsFloats && std::abs(value) >= 9.2e18)
        return fail(QStringLiteral("Value too large"));
    // Both limits are inclusive: with a maximum of 100, 100 passes and 100.5 is refused. The value
    // is refused, not clamped.
    if (m_minimum.isValid() && value < m_minimum.toDouble())
        return fail(QStringLiteral("Value too small"));
    if (m_maximum.isValid() && value > m_maximum.toDouble())
        return fail(QStringLiteral("Value too large"));
    // A null object makes the call a pure check. The cast to qlonglong is defined because larger
    // magnitudes were turned away above.
    if (object)
        *object = m_allowsFloats ? QVariant(value) : QVariant(qlonglong(value));
    return true;
}
