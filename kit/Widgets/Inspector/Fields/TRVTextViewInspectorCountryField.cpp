/*
 * Supplies the country entries of a locale pop-up: the list itself, the code of each entry and the
 * current country's code. The supported countries and a list set through key-value coding both
 * pass through setCountryLocales, which tells observers and then the pop-up class that the entries
 * have changed.
 */
#include "Inspector/Fields/TRVTextViewInspectorCountryField.h"

#include "Locale/TRVLocaleNames.h"

const KeyValueTable& TRVTextViewInspectorCountryField::classKeyValueTable()
{
    using F = TRVTextViewInspectorCountryField;
    static const KeyValueTable table =
        KeyValueTable::Builder<F>(TRVTextViewInspectorLocalePopUpField::classKeyValueTable())
            .key(QStringLiteral("countryLocales"), &F::entryObjects,
                 [](F& field, const QVariant& value) {
                     // Elements that are not country locales are dropped, and a value that cannot
                     // be read as a list gives an empty one.
                     QList<std::shared_ptr<TRVCountryLocale>> locales;
                     for (const QVariant& element : value.toList())
                         if (auto locale = kvcObjectAs<TRVCountryLocale>(element))
                             locales.append(locale);
                     field.setCountryLocales(locales);
                 })
            .build();
    return table;
}

void TRVTextViewInspectorCountryField::setCountryLocales(const QList<std::shared_ptr<TRVCountryLocale>>& locales)
{
    willChangeValueForKey(QStringLiteral("countryLocales"));
    m_countryLocales = locales;
    didChangeValueForKey(QStringLiteral("countryLocales"));
    // Called once the new list is stored, so that entryObjects already answers the new entries.
    entriesDidChange();
}

QVariantList TRVTextViewInspectorCountryField::entryObjects() const
{
    QVariantList objects;
    objects.reserve(m_countryLocales.size());
    for (const auto& locale : m_countryLocales)
        objects.append(kvcVariant(locale));
    return objects;
}

void TRVTextViewInspectorCountryField::setSupportedEntries()
{
    setCountryLocales(TRVCountryLocale::supportedCountryLocalesSortedByDisplayName());
}

QString TRVTextViewInspectorCountryField::identifierOfEntry(const QVariant& entry) const
{
    const auto locale = kvcObjectAs<TRVCountryLocale>(entry);
    // An entry that is no country locale gives an empty identifier.
    return locale ? locale->localeIdentifier() : QString();
}

QString TRVTextViewInspectorCountryField::currentCode() const
{
    return TRVLocaleNames::currentCountryCode();
}
