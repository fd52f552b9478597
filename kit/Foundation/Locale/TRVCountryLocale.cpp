/*
 * Provides the country entries of a menu: each entry holds a country code and asks TRVLocaleNames
 * for its name when needed. The supported list is built from ICU's codes through a cache that
 * follows the display locale, and sorting and equality come from the templates in
 * TRVLocaleEntries.
 */
#include "Locale/TRVCountryLocale.h"

#include "Locale/TRVLocaleEntries.h"
#include "Locale/TRVLocaleNames.h"

const KeyValueTable& TRVCountryLocale::classKeyValueTable()
{
    using L = TRVCountryLocale;
    // Starts from the base class's table so that inherited keys stay reachable, and is built once,
    // on first use.
    static const KeyValueTable table =
        KeyValueTable::Builder<L>(KeyValueCoding::classKeyValueTable())
            .key(QStringLiteral("localeIdentifier"), &L::localeIdentifier, &L::setLocalIdentifier)
            .readOnlyKey(QStringLiteral("displayName"), &L::displayName)
            .build();
    return table;
}

TRVCountryLocale::TRVCountryLocale(const QString& localeIdentifier)
    : m_localeIdentifier(localeIdentifier)
{
}

QList<std::shared_ptr<TRVCountryLocale>> TRVCountryLocale::supportedCountryLocales()
{
    // Must be static, or the list would be built anew on every call.
    static TRVLocaleEntries::Cache<TRVCountryLocale> cache;
    return cache.entries([] {
        QList<std::shared_ptr<TRVCountryLocale>> entries;
        // A code whose name is empty or just white space is left out, so no blank rows appear.
        for (const QString& code : TRVLocaleNames::isoCountryCodes())
            if (!TRVLocaleNames::displayNameForCountryCode(code).trimmed().isEmpty())
                entries.append(std::make_shared<TRVCountryLocale>(code));
        return entries;
    });
}

QList<std::shared_ptr<TRVCountryLocale>> TRVCountryLocale::supportedCountryLocalesSortedByDisplayName()
{
    // Sorting reorders a list of fresh copies, so the cached order is unaffected.
    return TRVLocaleEntries::sortedByDisplayName(supportedCountryLocales());
}

QString TRVCountryLocale::displayName() const
{
    return TRVLocaleNames::displayNameForCountryCode(m_localeIdentifier);
}

bool TRVCountryLocale::isEqual(const QVariant& other) const
{
    return TRVLocaleEntries::isEqual(*this, other);
}

int TRVCountryLocale::caseInsensitiveDisplayNameCompare(const TRVCountryLocale& other) const
{
    return TRVLocaleNames::compareDisplayNames(displayName(), other.displayName());
}
