#pragma once

#include <QString>

// One placeholder token of a file-name pattern, by its display name ("-@NAME@"). The palettes
// carry their tokens as dictionaries with the key "displayName" instead.
class KWTPlaceholderToken
{
public:
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString& displayName) { m_displayName = displayName; }

private:
    QString m_displayName;
};
