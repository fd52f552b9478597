#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariant>

// A folder of resources: the Info dictionary and the string tables "<Table>.strings".
// The main bundle is the resources embedded in the program (":/"); a plug-in has a bundle of its own.
// Lookups are safe from any thread.
class Bundle
{
public:
    explicit Bundle(QString resourceRoot);

    static Bundle& mainBundle();

    QString resourceRoot() const { return m_resourceRoot; }
    // The path of a resource, or an empty string when there is none.
    QString pathForResource(const QString& name, const QString& extension = {}) const;

    // The text for a key in a string table. A missing key answers the default when it is not empty,
    // else the key itself.
    QString localizedString(const QString& key, const QString& table, const QString& defaultValue = {}) const;

    QVariantMap infoDictionary() const;
    QVariant objectForInfoDictionaryKey(const QString& key) const;

private:
    const QHash<QString, QString>& table(const QString& name) const;

    QString m_resourceRoot;
    mutable QMutex m_mutex;
    mutable QHash<QString, QHash<QString, QString>> m_tables;
    mutable std::optional<QVariantMap> m_infoDictionary;
};
