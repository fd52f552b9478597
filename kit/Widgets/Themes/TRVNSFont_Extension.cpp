/*
 * Builds display names for fonts from what Qt reports about them.
 */
#include "Themes/TRVNSFont_Extension.h"

#include "Foundation/Encodings/TRVStringEncodings.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace TRVNSFontExtension {

QString fullDisplayName(const QFont& font)
{
    // QFontInfo describes the font actually matched, which may differ from the one requested.
    const QFontInfo info(font);
    const QString family = info.family();
    QString style;
    for (const QString& member : QFontDatabase::styles(family)) {
        if (member == info.styleName())
            style = member;
    }
    // Trimming drops the space left after the family when no style matched.
    return QStringLiteral("%1 %2").arg(family, style).trimmed();
}

QString localizedNameOfMostCompatibleStringEncoding(const QFont&)
{
    return TRVStringEncodings::localizedNameOfStringEncoding(TRVStringEncodings::UnicodeStringEncoding);
}

} // namespace TRVNSFontExtension
