#pragma once

#include "Inspector/Fields/TRVTextViewInspectorLocalePopUpField.h"

#include "Locale/TRVCountryLocale.h"

// A pop-up of every country the system can name, sorted by the names in the user's language, for
// a country: its value is an ISO country code, looked up in capitals.
class TRVTextViewInspectorCountryField : public TRVTextViewInspectorLocalePopUpField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorCountryField)

    QList<std::shared_ptr<TRVCountryLocale>> countryLocales() const { return m_countryLocales; }
    void setCountryLocales(const QList<std::shared_ptr<TRVCountryLocale>>& locales);
    void countryPopUpButtonChanged() { popUpButtonChanged(); }

protected:
    QVariantList entryObjects() const override;
    void setSupportedEntries() override;
    QString identifierOfEntry(const QVariant& entry) const override;
    QString normalizedIdentifier(const QString& identifier) const override { return identifier.toUpper(); }
    QString currentCode() const override;

private:
    QList<std::shared_ptr<TRVCountryLocale>> m_countryLocales;
};
