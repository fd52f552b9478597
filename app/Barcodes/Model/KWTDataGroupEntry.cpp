#include "Barcodes/Model/KWTDataGroupEntry.h"

#include "Barcodes/Model/BarcodeKeys.h"

#include <QColor>
#include <QFontDatabase>

QVariant KWTDataGroupEntry::valueForUndefinedKey(const QString& key) const
{
    static const QStringList colorKeys = {BarcodeKeys::barColor, BarcodeKeys::backgroundColor};
    static const QStringList lengthKeys = {
        BarcodeKeys::fontOffset, BarcodeKeys::barWidth, BarcodeKeys::height,
        BarcodeKeys::fontSize, BarcodeKeys::width, BarcodeKeys::quietZoneTop,
        BarcodeKeys::quietZoneBottom, BarcodeKeys::quietZoneRight, BarcodeKeys::quietZoneLeft,
    };
    if (colorKeys.contains(key))
        return QColor::fromRgbF(0, 0, 0, 1);
    if (lengthKeys.contains(key))
        return 0.0;
    if (key == BarcodeKeys::font)
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    return false;
}
