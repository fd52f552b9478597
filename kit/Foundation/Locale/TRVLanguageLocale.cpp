/*
 * Provides the language entries of a menu, each holding an ICU locale identifier and looking up
 * its name through TRVLocaleNames on demand. The supported list passes through a cache tied to the
 * display locale's generation, after which callers can have it sorted by name. Equality and
 * sorting are shared with the country entries through templates.
 */
#include "Locale/TRVLanguageLocale.h"

#include "Locale/TRVLocaleEntries.h"
#include "Locale/TRVLocaleNames.h"

const KeyValueTable& TRVLanguageLocale::classKeyValueTable()
{
    using L = TRVLanguageLocale;
    // The identifier can be written through its key, while displayName is read-only because it is
    // derived from the identifier and the display locale.
    static const KeyValueTable table =
        KeyValueTable::Builder<L>(KeyValueCoding::classKeyValueTable())
            .key(QStringLiteral("localeIdentifier"), &L::localeIdentifier, &L::setLocaleIdentifier)
            .readOnlyKey(QStringLiteral("displayName"), &L::displayName)
            .build();
    return table;
}

TRVLanguageLocale::TRVLanguageLocale(const QString& localeIdentifier)
    : m_localeIdentifier(localeIdentifier)
{
}

QList<std::shared_ptr<TRVLanguageLocale>> TRVLanguageLocale::supportedLanguageLocales()
{
    static TRVLocaleEntries::Cache<TRVLanguageLocale> cache;
    // The builder runs when the cache's generation is out of date; otherwise the stored
    // identifiers are simply copied into new entries.
    return cache.entries([] {
        QList<std::shared_ptr<TRVLanguageLocale>> entries;
        // Identifiers that ICU cannot name in the display language are skipped, so the list can
        // change with the display locale.
        for (const QString& identifier : TRVLocaleNames::availableLocaleIdentifiers())
            if (!TRVLocaleNames::displayNameForLocaleIdentifier(identifier).isEmpty())
                entries.append(std::make_shared<TRVLanguageLocale>(identifier));
        return entries;
    });
}

QList<std::shared_ptr<TRVLanguageLocale>> TRVLanguageLocale::supportedLanguageLocalesSortedByDisplayName()
{
    return TRVLocaleEntries::sortedByDisplayName(supportedLanguageLocales());
}

QString TRVLanguageLocale::displayName() const
{
    return TRVLocaleNames::displayNameForLocaleIdentifier(m_localeIdentifier);
}

bool TRVLanguageLocale::isEqual(const QVariant& other) const
{
    return TRVLocaleEntries::isEqual(*this, other);
}

int TRVLanguageLocale::caseInsensitiveDisplayNameCompare(const TRVLanguageLocale& other) const
{
    return TRVLocaleNames::compareDisplayNames(displayName(), other.displayName());
}
