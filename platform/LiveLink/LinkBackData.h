#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The property list that carries a linked item between a client application and its server. The
// pasteboard type and every key are read by other programs, so they never change.
namespace LinkBackData {

inline const QString pasteboardType = QStringLiteral("LinkBackData");

inline const QString bundleIdKey = QStringLiteral("bundleId");
inline const QString serverNameKey = QStringLiteral("serverName");
inline const QString versionKey = QStringLiteral("version");
inline const QString serverAppNameKey = QStringLiteral("serverAppName");
inline const QString appDataKey = QStringLiteral("appData");
inline const QString applicationURLKey = QStringLiteral("ApplicationURL");
inline const QString refreshKey = QStringLiteral("refresh");

// The Info dictionary key of the application's link URL; "ApplicationURL" is left out without it.
inline const QString applicationURLInfoKey = QStringLiteral("LinkBackApplicationURL");

// The dictionary for serverName and appData: the main bundle's identifier, the server name, version
// "A", the process name (left out when there is none), the application data, the configured link URL
// (left out when none) and the refresh rate 0.0. An empty server name is refused: empty map.
QVariantMap linkBackDataWithServerName(const QString& serverName, const QByteArray& appData);

// The application data of a property list that came from outside, or nothing with *errorMessage set
// when it is not a dictionary holding data under "appData".
std::optional<QByteArray> appDataOfLinkBackData(const QVariant& linkBackData, QString* errorMessage = nullptr);

} // namespace LinkBackData
