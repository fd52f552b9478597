#pragma once

#include "Themes/TRVTheme.h"

#include <QHash>
#include <QString>

#include <memory>

// The keys of the default themes, each its theme's class name.
inline const QString TRVGlassThemeKey = QStringLiteral("TRVGlassTheme");
inline const QString TRVFlatDarkThemeKey = QStringLiteral("TRVFlatDarkTheme");
inline const QString TRVHUDThemeKey = QStringLiteral("TRVHUDTheme");
inline const QString TRVGrayThemeKey = QStringLiteral("TRVGrayTheme");
inline const QString TRVLightGrayThemeKey = QStringLiteral("TRVLightGrayTheme");
inline const QString TRVWhiteThemeKey = QStringLiteral("TRVWhiteTheme");

// The one registry of themes by key. It is made on first use, with the six default themes
// registered, and lives until the process ends. Themed controls ask it for their theme at every
// drawing pass, so a new registration shows at the next redraw. Lookups and registrations belong
// to the main thread.
class TRVThemeManager
{
public:
    static TRVThemeManager& sharedThemeManager();

    TRVThemeManager(const TRVThemeManager&) = delete;
    TRVThemeManager& operator=(const TRVThemeManager&) = delete;

    // The theme under the key; on a miss the theme under the default key when one is set; else null.
    std::shared_ptr<const TRVTheme> themeForKey(const QString& key) const;
    // Registers the theme, replacing any earlier theme of the key.
    void setThemeForKey(std::shared_ptr<const TRVTheme> theme, const QString& key);
    void registerDefaultThemes();

    // The key tried when a key names no theme; a null string (the start) means none.
    static QString keyOfDefaultTheme();
    static void setKeyOfDefaultThemeKey(const QString& key);

private:
    TRVThemeManager();

    QHash<QString, std::shared_ptr<const TRVTheme>> m_themes;
};
