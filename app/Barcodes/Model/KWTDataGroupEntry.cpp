#include "Barcodes/Model/KWTDataGroupEntry.h"

#include <QColor>
#include <QFontDatabase>

QVariant KWTDataGroupEntry::valueForUndefinedKey(const QString& key) const
{
    static const QStringList colorKeys = {QStringLiteral("barColor"), QStringLiteral("backgroundColor")};
    static const QStringList lengthKeys = {
        QStringLiteral("fontOffset"), QStringLiteral("barWidth"), QStringLiteral("height"),
        QStringLiteral("fontSize"), QStringLiteral("width"), QStringLiteral("quietZoneTop"),
        QStringLiteral("quietZoneBottom"), QStringLiteral("quietZoneRight"), QStringLiteral("quietZoneLeft"),
    };
    if (colorKeys.contains(key))
        return QColor::fromRgbF(0, 0, 0, 1);
    if (lengthKeys.contains(key))
        return 0.0;
    if (key == QLatin1String("font"))
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    return false;
}
