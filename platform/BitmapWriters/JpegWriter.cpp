#include "BitmapWriters/JpegWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

QByteArray JpegWriter::jpegData(const QImage& image, double dotsPerInch)
{
    if (image.isNull() || !(dotsPerInch > 0))
        return {};
    QImage onWhite;
    if (image.format() == QImage::Format_Indexed8) {
        // Only the colour table is laid over white; Qt encodes indexed rows through it.
        onWhite = image;
        QList<QRgb> table = image.colorTable();
        for (QRgb& entry : table) {
            const QRgb colour = qPremultiply(entry);
            const int white = 255 - qAlpha(colour);
            entry = qRgb(qRed(colour) + white, qGreen(colour) + white, qBlue(colour) + white);
        }
        onWhite.setColorTable(table);
    } else if (image.hasAlphaChannel()) {
        onWhite = QImage(image.size(), QImage::Format_RGB32);
        if (onWhite.isNull())
            return {};
        onWhite.fill(Qt::white);
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, image);
    } else {
        onWhite = image.convertToFormat(QImage::Format_RGB32);
    }
    // Qt writes the JFIF density in dots per inch, rounded from dots per metre; the field holds
    // 16 bits.
    const int dotsPerMeter = int(std::lround(std::min(dotsPerInch, 65535.0) / 0.0254));
    onWhite.setDotsPerMeterX(dotsPerMeter);
    onWhite.setDotsPerMeterY(dotsPerMeter);

    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(onWhite))
        return {};
    return data;
}
