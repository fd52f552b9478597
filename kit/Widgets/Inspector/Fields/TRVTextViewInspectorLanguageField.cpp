/*
 * Supplies the languages for a locale pop-up. setSupportedEntries loads the supported ones, sorted
 * by display name, through setLanguageLocales, which also serves writes by key. entryObjects wraps
 * the stored locales as variants, and identifierOfEntry turns such a variant back into its locale
 * identifier.
 */
#include "Inspector/Fields/TRVTextViewInspectorLanguageField.h"

#include "Locale/TRVLocaleNames.h"

const KeyValueTable& TRVTextViewInspectorLanguageField::classKeyValueTable()
{
    using F = TRVTextViewInspectorLanguageField;
    static const KeyValueTable table =
        KeyValueTable::Builder<F>(TRVTextViewInspectorLocalePopUpField::classKeyValueTable())
            .key(QStringLiteral("languageLocales"), &F::entryObjects,
                 [](F& field, const QVariant& value) {
                     // Elements that are not language locales are dropped and the rest keep their
                     // order; a value that cannot become a list gives an empty one and so clears
                     // the entries.
                     QList<std::shared_ptr<TRVLanguageLocale>> locales;
                     for (const QVariant& element : value.toList())
                         if (auto locale = kvcObjectAs<TRVLanguageLocale>(element))
                             locales.append(locale);
                     field.setLanguageLocales(locales);
                 })
            .build();
    return table;
}

void TRVTextViewInspectorLanguageField::setLanguageLocales(const QList<std::shared_ptr<TRVLanguageLocale>>& locales)
{
    // The two notifications must enclose the assignment so that observers see the change.
    // entriesDidChange runs last, when entryObjects already returns the new list.
    willChangeValueForKey(QStringLiteral("languageLocales"));
    m_languageLocales = locales;
    didChangeValueForKey(QStringLiteral("languageLocales"));
    entriesDidChange();
}

QVariantList TRVTextViewInspectorLanguageField::entryObjects() const
{
    QVariantList objects;
    objects.reserve(m_languageLocales.size());
    for (const auto& locale : m_languageLocales)
        objects.append(kvcVariant(locale));
    return objects;
}

void TRVTextViewInspectorLanguageField::setSupportedEntries()
{
    setLanguageLocales(TRVLanguageLocale::supportedLanguageLocalesSortedByDisplayName());
}

QString TRVTextViewInspectorLanguageField::identifierOfEntry(const QVariant& entry) const
{
    const auto locale = kvcObjectAs<TRVLanguageLocale>(entry);
    // An entry that holds no language locale gives a null string.
    return locale ? locale->localeIdentifier() : QString();
}

QString TRVTextViewInspectorLanguageField::currentCode() const
{
    return TRVLocaleNames::currentLanguageCode();
}
