/*
 * Asks ICU for locale and country lists, for their names in the display language and for the order
 * of those names. The display locale is an override if one is set, else the user's QLocale, else
 * ICU's default. Setting the override raises a generation counter; the collator here and the entry
 * caches compare it with the one they were built for and rebuild when it differs.
 */
#include "Locale/TRVLocaleNames.h"

#include <QLocale>

#include <unicode/coll.h>
#include <unicode/uloc.h>

#include <memory>

namespace {

// Held in a function so that it is constructed on first use, even if that happens during static
// initialization.
QString& overriddenDisplayLocale()
{
    static QString identifier;
    return identifier;
}

int& generation()
{
    static int count = 0;
    return count;
}

using DisplayFunction = int32_t (*)(const char*, const char*, UChar*, int32_t, UErrorCode*);

// Shared by locale and country names, whose ICU functions have the same signature. An empty result
// means that there is no usable name.
QString displayName(DisplayFunction function, const QByteArray& localeIdentifier)
{
    const QByteArray display = TRVLocaleNames::displayLocale().toUtf8();
    // A name of 300 units makes ICU report an overflow, which counts as failure and gives an empty
    // string. One of exactly 256 fits without a terminator and is accepted, as the length is
    // passed on explicitly.
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = function(localeIdentifier.constData(), display.constData(), buffer, 256, &status);
    // A name from the root data only is ICU's default, not a name in the display language.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), std::min<int32_t>(length, 256));
}

} // namespace

namespace TRVLocaleNames {

QString displayLocale()
{
    if (!overriddenDisplayLocale().isEmpty())
        return overriddenDisplayLocale();
    const QLocale user;
    // The C locale names no language, so ICU's default is used instead.
    if (user.language() != QLocale::C)
        return user.name();
    return QString::fromLatin1(uloc_getDefault());
}

void setDisplayLocale(const QString& localeIdentifier)
{
    overriddenDisplayLocale() = localeIdentifier;
    // Counted even when the same identifier is set again, which costs a rebuild but never leaves a
    // cache stale.
    ++generation();
}

int displayLocaleGeneration()
{
    return generation();
}

QStringList availableLocaleIdentifiers()
{
    QStringList identifiers;
    const int32_t count = uloc_countAvailable();
    for (int32_t index = 0; index < count; ++index)
        identifiers.append(QString::fromLatin1(uloc_getAvailable(index)));
    return identifiers;
}

QStringList isoCountryCodes()
{
    QStringList codes;
    for (const char* const* code = uloc_getISOCountries(); code && *code; ++code)
        codes.append(QString::fromLatin1(*code));
    return codes;
}

QString displayNameForLocaleIdentifier(const QString& localeIdentifier)
{
    return displayName(&uloc_getDisplayName, localeIdentifier.toLatin1());
}

QString displayNameForCountryCode(const QString& countryCode)
{
    // A locale of no language and that country names only the country.
    return displayName(&uloc_getDisplayCountry, "und_" + countryCode.toLatin1());
}

QString currentLanguageCode()
{
    char language[ULOC_LANG_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLanguage(displayLocale().toLatin1().constData(), language, ULOC_LANG_CAPACITY, &status);
    return U_SUCCESS(status) ? QString::fromLatin1(language) : QString();
}

QString currentCountryCode()
{
    char country[ULOC_COUNTRY_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getCountry(displayLocale().toLatin1().constData(), country, ULOC_COUNTRY_CAPACITY, &status);
    return U_SUCCESS(status) ? QString::fromLatin1(country) : QString();
}

int compareDisplayNames(const QString& one, const QString& other)
{
    // Starts at -1, which the counter does not hold at the start, so the first call builds the
    // collator.
    static int collatorGeneration = -1;
    static std::unique_ptr<icu::Collator> collator;
    if (collatorGeneration != generation() || !collator) {
        UErrorCode status = U_ZERO_ERROR;
        // Creating a collator is costly, so it is kept for all comparisons until the display
        // locale changes.
        collator.reset(icu::Collator::createInstance(icu::Locale(displayLocale().toLatin1().constData()), status));
        if (U_FAILURE(status))
            collator.reset();
        else
            collator->setStrength(icu::Collator::SECONDARY);
        collatorGeneration = generation();
    }
    // Without a collator for the locale, Qt's case-insensitive comparison still gives an order;
    // the next call tries to create one again.
    if (!collator)
        return QString::compare(one, other, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString first(reinterpret_cast<const char16_t*>(one.utf16()), int32_t(one.size()));
    const icu::UnicodeString second(reinterpret_cast<const char16_t*>(other.utf16()), int32_t(other.size()));
    // At secondary strength "a" and "A" compare as equal, while "a" and "ä" still differ.
    return int(collator->compare(first, second, status));
}

} // namespace TRVLocaleNames
