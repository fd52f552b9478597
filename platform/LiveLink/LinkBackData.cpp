/*
 * Builds the dictionary a server puts on the pasteboard and takes the application data out of one
 * that came in. The two agree on appDataKey; the reading side looks at no other key.
 */
#include "LiveLink/LinkBackData.h"

#include "Bundle/Bundle.h"

#include <QCoreApplication>

namespace LinkBackData {

QVariantMap linkBackDataWithServerName(const QString& serverName, const QByteArray& appData)
{
    if (serverName.isEmpty())
        return {};
    const Bundle& bundle = Bundle::mainBundle();
    QVariantMap data;
    data.insert(bundleIdKey, bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier")).toString());
    data.insert(serverNameKey, serverName);
    data.insert(versionKey, QStringLiteral("A"));
    // Without an application object there is no process name, and the key is left out.
    const QString processName = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    if (!processName.isEmpty())
        data.insert(serverAppNameKey, processName);
    // Inserted even when empty, unlike the optional name and URL.
    data.insert(appDataKey, appData);
    const QString applicationURL = bundle.objectForInfoDictionaryKey(applicationURLInfoKey).toString();
    if (!applicationURL.isEmpty())
        data.insert(applicationURLKey, applicationURL);
    data.insert(refreshKey, 0.0);
    return data;
}

std::optional<QByteArray> appDataOfLinkBackData(const QVariant& linkBackData, QString* errorMessage)
{
    const auto fail = [errorMessage](const QString& message) -> std::optional<QByteArray> {
        if (errorMessage)
            *errorMessage = message;
        return std::nullopt;
    };
    if (linkBackData.metaType() != QMetaType::fromType<QVariantMap>())
        return fail(QStringLiteral("the live-link data is not a dictionary"));
    // A missing key gives an invalid variant, so it fails the type check below with the same
    // message as data of a wrong type.
    const QVariant appData = linkBackData.toMap().value(appDataKey);
    if (appData.metaType() != QMetaType::fromType<QByteArray>())
        return fail(QStringLiteral("the live-link data holds no application data"));
    // Empty data passes here; judging the content is left to the caller.
    return appData.toByteArray();
}

} // namespace LinkBackData
