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
    QImage onWhite(image.size(), QImage::Format_RGB32);
    if (onWhite.isNull())
        return {};
    onWhite.fill(Qt::white);
    if (image.hasAlphaChannel()) {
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
