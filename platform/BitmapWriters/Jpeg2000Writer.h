#pragma once

#include <QByteArray>

class QImage;

// Writes bitmaps as JPEG 2000 files (ISO/IEC 15444-1, JP2 format) through libopenjp2: four
// 8-bit components red, green, blue and alpha (straight, named by a channel-definition box),
// sRGB, compressed lossy with the 9/7 wavelet to a fixed quality. openjpeg's own JP2 writer
// records no resolution, so the file's boxes are ours around openjpeg's codestream, with the
// resolution in a display-resolution box.
// The bitmap is encoded in tiles of about 512 pixels a side, each converted from the bitmap as
// it comes, so that beyond the bitmap (any format, an 8-bit indexed one as it is) the memory
// held is that of one tile and of the file.
// Reentrant: every call has its own codec and buffers.
class Jpeg2000Writer
{
public:
    // The fixed quality as openjpeg measures it: peak signal-to-noise ratio in decibels. 40 dB
    // keeps about what a JPEG of quality 80 keeps; bar edges stay sharp enough for any scanner.
    static constexpr float qualityDecibels = 40.0f;

    // Empty for a null bitmap or when the encoder fails.
    static QByteArray jp2Data(const QImage& image, double dotsPerInch);
};
