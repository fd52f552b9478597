/*
 * Resolves the stored key through the shared registry on each call.
 */
#include "Themes/TRVThemedObject.h"

#include "Themes/TRVThemeManager.h"

std::shared_ptr<const TRVTheme> TRVThemedObject::currentTheme() const
{
    return TRVThemeManager::sharedThemeManager().themeForKey(m_themeKey);
}
