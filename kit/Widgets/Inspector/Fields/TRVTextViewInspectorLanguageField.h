#pragma once

#include "Inspector/Fields/TRVTextViewInspectorLocalePopUpField.h"

#include "Locale/TRVLanguageLocale.h"

// A pop-up of every language the system can name, sorted by the names in the user's language, for
// a language: its value is a locale identifier.
class TRVTextViewInspectorLanguageField : public TRVTextViewInspectorLocalePopUpField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorLanguageField)

    QList<std::shared_ptr<TRVLanguageLocale>> languageLocales() const { return m_languageLocales; }
    void setLanguageLocales(const QList<std::shared_ptr<TRVLanguageLocale>>& locales);
    void languagePopUpButtonChanged() { popUpButtonChanged(); }

protected:
    QVariantList entryObjects() const override;
    void setSupportedEntries() override;
    QString identifierOfEntry(const QVariant& entry) const override;
    QString currentCode() const override;

private:
    QList<std::shared_ptr<TRVLanguageLocale>> m_languageLocales;
};
