#pragma once

#include <QString>
#include <QStringList>

// The system's language and country lists and their names in the display language, from ICU.
// The display locale is the user's language unless a caller (a test) sets another one; setting it
// drops the cached lists of TRVLanguageLocale and TRVCountryLocale.
namespace TRVLocaleNames {

QString displayLocale();
// An empty identifier goes back to the user's language.
void setDisplayLocale(const QString& localeIdentifier);
// Counts the changes of the display locale, so that caches know when to rebuild.
int displayLocaleGeneration();

// ICU's available locale identifiers, in its order.
QStringList availableLocaleIdentifiers();
// The ISO 3166 country codes, in ICU's order.
QStringList isoCountryCodes();
// The name of a locale or of a country code in the display locale; empty when ICU knows none there
// (a name it could only give from its root data counts as none).
QString displayNameForLocaleIdentifier(const QString& localeIdentifier);
QString displayNameForCountryCode(const QString& countryCode);
// The display locale's language and country codes ("de", "DE"); empty when it has none.
QString currentLanguageCode();
QString currentCountryCode();
// Orders two names as the display language sorts, ignoring case (secondary strength).
int compareDisplayNames(const QString& one, const QString& other);

} // namespace TRVLocaleNames
