#pragma once

#include <QImage>
#include <QString>

// Reads an image file of any type Stavelo exports: TIFF (RGB with or without alpha, CMYK) through
// libtiff, JPEG 2000 (JP2 file or bare codestream) through libopenjp2, and whatever Qt reads (PNG,
// JPEG, GIF). Answers Format_ARGB32 pixels, or a null image with the reason in `error`.
namespace ImageFile {

QImage read(const QString& path, QString* error);
QImage readData(const QByteArray& data, QString* error);

// The image over white as 8-bit grey, the way a scanner sees a label.
QImage greyOnWhite(const QImage& image);

} // namespace ImageFile
