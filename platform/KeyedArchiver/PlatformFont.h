#pragma once

#include <QFont>
#include <QMetaType>
#include <QString>

// A font as the desktop platform archives it: its PostScript-style name ("Monaco",
// "LucidaGrande-Bold"), its size in points and the platform's font flags, all kept as read so
// that a font this machine lacks is written back under its own name. font() answers the nearest
// font this machine has.
class PlatformFont
{
public:
    // The flags the platform writes for a font chosen by name.
    static constexpr qint64 namedFontFlags = 16;

    PlatformFont() = default;
    PlatformFont(QString name, double pointSize, qint64 flags = namedFontFlags);
    static PlatformFont fromFont(const QFont& font);

    QString name() const { return m_name; }
    double pointSize() const { return m_pointSize; }
    qint64 flags() const { return m_flags; }
    bool isNull() const { return m_name.isEmpty(); }

    QFont font() const;
    // The name a user knows the face by ("DejaVu Sans Bold"): the family and style of the face
    // font() draws with, the plain style left out ("DejaVu Sans"). Empty for a null font.
    QString displayName() const;

    friend bool operator==(const PlatformFont& a, const PlatformFont& b)
    {
        return a.m_name == b.m_name && a.m_pointSize == b.m_pointSize && a.m_flags == b.m_flags;
    }
    friend bool operator!=(const PlatformFont& a, const PlatformFont& b) { return !(a == b); }

private:
    QString m_name;
    double m_pointSize = 0;
    qint64 m_flags = namedFontFlags;
};
Q_DECLARE_METATYPE(PlatformFont)
