#pragma once

#include "KeyValueCoding/KeyValueCoding.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// One entry of the country menu, a country: an ISO 3166 country code ("CH"), named in the user's language. The
// supported list is built once per display locale and shared; callers get copies.
class TRVCountryLocale : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(TRVCountryLocale)

    explicit TRVCountryLocale(const QString& localeIdentifier = {});

    static QList<std::shared_ptr<TRVCountryLocale>> supportedCountryLocales();
    static QList<std::shared_ptr<TRVCountryLocale>> supportedCountryLocalesSortedByDisplayName();

    // The name in the display language, looked up anew on every call.
    QString displayName() const;
    QString localeIdentifier() const { return m_localeIdentifier; }
    void setLocalIdentifier(const QString& localeIdentifier) { m_localeIdentifier = localeIdentifier; }
    QByteArray UTF8String() const { return m_localeIdentifier.toUtf8(); }
    QString description() const override { return displayName(); }
    // Equal to an entry of this very class with the same identifier, and to a string of that text.
    bool isEqual(const QVariant& other) const;
    // By display name, as the display language sorts, ignoring case.
    int caseInsensitiveDisplayNameCompare(const TRVCountryLocale& other) const;

private:
    QString m_localeIdentifier;
};
