/*
 * Keeps themes in a hash by key and answers lookups, with a fallback key stored outside the hash.
 * That key is resolved only at a miss, so it may be set before or after its theme is registered.
 */
#include "Themes/TRVThemeManager.h"

#include "Themes/TRVFlatDarkTheme.h"
#include "Themes/TRVGlassTheme.h"
#include "Themes/TRVGrayTheme.h"
#include "Themes/TRVHUDTheme.h"
#include "Themes/TRVLightGrayTheme.h"
#include "Themes/TRVWhiteTheme.h"

namespace {

QString& defaultThemeKey()
{
    static QString key;
    return key;
}

} // namespace

TRVThemeManager::TRVThemeManager()
{
    m_themes.reserve(10);
}

TRVThemeManager& TRVThemeManager::sharedThemeManager()
{
    // A function-local static is created once, under the compiler's lock.
    static TRVThemeManager* const shared = [] {
        // The manager is never deleted, so no destructor empties the table while the process is
        // ending.
        auto* manager = new TRVThemeManager;
        manager->registerDefaultThemes();
        return manager;
    }();
    return *shared;
}

std::shared_ptr<const TRVTheme> TRVThemeManager::themeForKey(const QString& key) const
{
    if (const auto found = m_themes.constFind(key); found != m_themes.cend())
        return found.value();
    if (defaultThemeKey().isNull())
        return nullptr;
    // The fallback is tried once; if it has no theme either, value() gives a null pointer.
    return m_themes.value(defaultThemeKey());
}

void TRVThemeManager::setThemeForKey(std::shared_ptr<const TRVTheme> theme, const QString& key)
{
    // Callers must meet this themselves where asserts are compiled out: a stored null theme would
    // count as found, and the default key would not be tried.
    Q_ASSERT(theme && !key.isNull());
    m_themes.insert(key, std::move(theme));
}

void TRVThemeManager::registerDefaultThemes()
{
    // A second call puts fresh objects under these six keys, replacing custom themes registered
    // there; other keys stay.
    setThemeForKey(std::make_shared<TRVGlassTheme>(), TRVGlassThemeKey);
    setThemeForKey(std::make_shared<TRVFlatDarkTheme>(), TRVFlatDarkThemeKey);
    setThemeForKey(std::make_shared<TRVHUDTheme>(), TRVHUDThemeKey);
    setThemeForKey(std::make_shared<TRVGrayTheme>(), TRVGrayThemeKey);
    setThemeForKey(std::make_shared<TRVLightGrayTheme>(), TRVLightGrayThemeKey);
    setThemeForKey(std::make_shared<TRVWhiteTheme>(), TRVWhiteThemeKey);
}

QString TRVThemeManager::keyOfDefaultTheme()
{
    return defaultThemeKey();
}

void TRVThemeManager::setKeyOfDefaultThemeKey(const QString& key)
{
    defaultThemeKey() = key;
}
