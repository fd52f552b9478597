#pragma once

#include "Themes/TRVTheme.h"

#include <QString>

#include <memory>

// What a themed cell or view holds: the key of its theme, archived as "themeKey". The theme itself
// is looked up at every drawing pass, never kept, so that a new key or registration shows at the
// next redraw.
class TRVThemedObject
{
public:
    static QString themeKeyArchiveKey() { return QStringLiteral("themeKey"); }

    QString themeKey() const { return m_themeKey; }
    void setThemeKey(const QString& key) { m_themeKey = key; }

    // The registry's theme for the key now; null when it names none (then draw as the platform does).
    std::shared_ptr<const TRVTheme> currentTheme() const;

protected:
    ~TRVThemedObject() = default;

private:
    QString m_themeKey;
};
