#include "KeyedArchiver/PlatformFont.h"

#include <QFontInfo>
#include <QStringList>

PlatformFont::PlatformFont(QString name, double pointSize, qint64 flags)
    : m_name(std::move(name))
    , m_pointSize(pointSize)
    , m_flags(flags)
{
}

PlatformFont PlatformFont::fromFont(const QFont& font)
{
    // PostScript-style names: the family without spaces, then the style ("DejaVuSans-Bold"). A
    // family several foundries have is named with its foundry ("Nimbus Sans [urw]"), which is no
    // part of the face's name.
    QString family = font.family();
    if (const qsizetype bracket = family.indexOf(QLatin1String(" [")); bracket > 0 && family.endsWith(u']'))
        family.truncate(bracket);
    QString name = family.remove(u' ');
    const bool isBold = font.weight() >= QFont::DemiBold;
    const bool isItalic = font.style() != QFont::StyleNormal;
    if (isBold || isItalic)
        name += u'-' + QString(isBold ? QStringLiteral("Bold") : QString()) + QString(isItalic ? QStringLiteral("Italic") : QString());
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
    return PlatformFont(name, size);
}

QFont PlatformFont::font() const
{
    // Font matching ignores spaces and case in family names, so "LucidaGrande" finds "Lucida Grande".
    const qsizetype dash = m_name.indexOf(u'-');
    const QString family = dash < 0 ? m_name : m_name.left(dash);
    const QString style = dash < 0 ? QString() : m_name.mid(dash + 1);
    QFont font(family);
    if (style.contains(QLatin1String("Bold"), Qt::CaseInsensitive))
        font.setWeight(QFont::Bold);
    if (style.contains(QLatin1String("Italic"), Qt::CaseInsensitive) || style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive))
        font.setItalic(true);
    if (m_pointSize > 0)
        font.setPointSizeF(m_pointSize);
    return font;
}

QString PlatformFont::displayName() const
{
    if (isNull())
        return {};
    // The face's full name is its family followed by its style, where the style is not the plain one.
    const QFontInfo info(font());
    const QString style = info.styleName();
    static const QStringList regularStyles{QStringLiteral("Regular"), QStringLiteral("Book"), QStringLiteral("Normal"),
                                           QStringLiteral("Roman")};
    if (style.isEmpty() || regularStyles.contains(style, Qt::CaseInsensitive))
        return info.family();
    return info.family() + u' ' + style;
}
