/*
 * Draws symbols as black modules on white 8-bit grey images and has zxing-cpp read them back.
 * Module grids and module strings are drawn here and go through decodeImage, which fixes the
 * reader options that suit such images; images drawn by the caller go through
 * readGrayImageWithHints and keep more of the caller's options. Both routes end in readingOf,
 * which copies the result into a Reading. The readLinearSymbol overloads differ only in string
 * type and share drawAndReadLinear, and readLinear cuts the Reading down to its text.
 */
#include "Decode.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace TestDecode {

namespace {

// A failed reading carries only the error; the other fields keep their defaults, so check isValid
// before comparing them.
Reading readingOf(const ZXing::Result& result)
{
    Reading reading;
    reading.isValid = result.isValid();
    if (!reading.isValid) {
        // A result can be invalid without holding an error, when nothing was detected, so that
        // case gets a message of its own.
        reading.error = result.error() ? result.error().msg() : "no symbol found";
        return reading;
    }
    const ZXing::ByteArray& bytes = result.bytes();
    reading.bytes.assign(bytes.begin(), bytes.end());
    reading.text = result.text();
    reading.ecLevel = result.ecLevel();
    reading.symbologyIdentifier = result.symbologyIdentifier();
    reading.hasECI = result.hasECI();
    return reading;
}

// The caller's hints say what to read (formats, symbology options); the image is always drawn
// upright at full size with a clean threshold.
Reading decodeImage(const std::vector<std::uint8_t>& pixels, int width, int height, ZXing::DecodeHints hints)
{
    // The hints came by value, so these overrides never reach the caller's copy.
    hints.setTryRotate(false);
    hints.setTryDownscale(false);
    // The drawn pixels are only 0 or 255, so one fixed threshold separates them.
    hints.setBinarizer(ZXing::Binarizer::FixedThreshold);
    // The view borrows the pixels, which must outlive the read. Rows are taken as exactly width
    // bytes, without padding.
    const ZXing::ImageView image(pixels.data(), width, height, ZXing::ImageFormat::Lum);
    return readingOf(ZXing::ReadBarcode(image, hints));
}

Reading decodeImage(const std::vector<std::uint8_t>& pixels, int width, int height, ZXing::BarcodeFormat format,
                    ZXing::EanAddOnSymbol addOn = ZXing::EanAddOnSymbol::Ignore)
{
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setEanAddOnSymbol(addOn);
    return decodeImage(pixels, width, height, hints);
}


// Makes an owned narrow copy, which the caller must keep alive while a string_view points into it.
std::string toModuleString(QStringView moduleString)
{
    return moduleString.toLatin1().toStdString();
}

} // namespace

// Turns off only rotation; threshold and downscaling stay as the hints say, since this image need
// not be pure black and white.
Reading readGrayImageWithHints(const unsigned char* pixels, int width, int height, const ZXing::DecodeHints& hints,
                               int rowStride)
{
    // A stride above width skips padding, as when rows of 101 pixels are stored 104 bytes apart;
    // zero or less means the rows are packed.
    const ZXing::ImageView image(pixels, width, height, ZXing::ImageFormat::Lum, rowStride > 0 ? rowStride : width);
    ZXing::DecodeHints upright = hints;
    upright.setTryRotate(false);
    return readingOf(ZXing::ReadBarcode(image, upright));
}

Reading readGrayImage(const unsigned char* pixels, int width, int height, ZXing::BarcodeFormat format, int rowStride)
{
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    return readGrayImageWithHints(pixels, width, height, hints, rowStride);
}

Reading readMatrix(int rows, int columns, const ModuleGrid& isDark, ZXing::BarcodeFormat format,
                   int pixelsPerModule, int quietZoneModules)
{
    // The quiet zone counts on both sides: 21 columns with 4 quiet modules at 3 pixels give (21 +
    // 8) * 3 = 87 pixels.
    const int width = (columns + 2 * quietZoneModules) * pixelsPerModule;
    const int height = (rows + 2 * quietZoneModules) * pixelsPerModule;
    // Starting from white leaves the quiet zone and light modules done, so the loops paint dark
    // modules only.
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height), 255);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (!isDark(row, column))
                continue;
            // With the default sizes, row 0 covers pixel rows 12 to 14.
            const int top = (row + quietZoneModules) * pixelsPerModule;
            const int left = (column + quietZoneModules) * pixelsPerModule;
            for (int y = top; y < top + pixelsPerModule; ++y) {
                for (int x = left; x < left + pixelsPerModule; ++x)
                    pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 0;
            }
        }
    }
    return decodeImage(pixels, width, height, format);
}

// Draws every bar over the full height, so all pixel rows are identical.
static Reading drawAndReadLinear(std::string_view moduleString, const ZXing::DecodeHints& hints, int pixelsPerModule)
{
    constexpr int quietZoneModules = 10;
    constexpr int height = 50;
    // A 95-module symbol becomes 95 + 20 = 115 modules, or 230 pixels at 2 pixels per module.
    const int modules = int(moduleString.size()) + 2 * quietZoneModules;
    const int width = modules * pixelsPerModule;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height, 255);
    for (int module = 0; module < int(moduleString.size()); ++module) {
        // Any character but '1' stays white, not just '0'.
        if (moduleString[std::size_t(module)] != '1')
            continue;
        const int left = (module + quietZoneModules) * pixelsPerModule;
        for (int y = 0; y < height; ++y) {
            for (int x = left; x < left + pixelsPerModule; ++x)
                pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 0;
        }
    }
    return decodeImage(pixels, width, height, hints);
}

static Reading drawAndReadLinear(std::string_view moduleString, ZXing::BarcodeFormat format, int pixelsPerModule,
                                 ZXing::EanAddOnSymbol addOn = ZXing::EanAddOnSymbol::Ignore)
{
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setEanAddOnSymbol(addOn);
    return drawAndReadLinear(moduleString, hints, pixelsPerModule);
}

Reading readLinearSymbolWithHints(const QByteArray& moduleString, const ZXing::DecodeHints& hints, int pixelsPerModule)
{
    return drawAndReadLinear(std::string_view(moduleString.constData(), std::size_t(moduleString.size())), hints,
                             pixelsPerModule);
}

// Require makes the reader reject a main symbol whose add-on it cannot read, where the other
// overloads ignore add-ons.
Reading readLinearSymbolWithAddOn(const QByteArray& moduleString, ZXing::BarcodeFormat format, int pixelsPerModule)
{
    return drawAndReadLinear(std::string_view(moduleString.constData(), std::size_t(moduleString.size())), format,
                             pixelsPerModule, ZXing::EanAddOnSymbol::Require);
}

// The length comes from the terminating null, so the pointer must not be null.
Reading readLinearSymbol(const char* moduleString, ZXing::BarcodeFormat format, int pixelsPerModule)
{
    return drawAndReadLinear(moduleString, format, pixelsPerModule);
}

Reading readLinearSymbol(const std::string& moduleString, ZXing::BarcodeFormat format, int pixelsPerModule)
{
    return drawAndReadLinear(moduleString, format, pixelsPerModule);
}

Reading readLinearSymbol(const QByteArray& moduleString, ZXing::BarcodeFormat format, int pixelsPerModule)
{
    return drawAndReadLinear(std::string_view(moduleString.constData(), std::size_t(moduleString.size())), format,
                             pixelsPerModule);
}

Reading readLinearSymbol(QStringView moduleString, ZXing::BarcodeFormat format, int pixelsPerModule)
{
    // The temporary string lives until the end of this statement, which covers the whole read
    // through its view.
    return drawAndReadLinear(toModuleString(moduleString), format, pixelsPerModule);
}

// Drops the error text; call readLinearSymbol when a test needs the reason for a failure.
std::string readLinear(const char* moduleString, ZXing::BarcodeFormat format)
{
    const Reading reading = readLinearSymbol(moduleString, format);
    return reading.isValid ? reading.text : std::string();
}

std::string readLinear(const std::string& moduleString, ZXing::BarcodeFormat format)
{
    return readLinear(moduleString.c_str(), format);
}

std::string readLinear(const QByteArray& moduleString, ZXing::BarcodeFormat format)
{
    return readLinear(moduleString.constData(), format);
}

std::string readLinear(QStringView moduleString, ZXing::BarcodeFormat format)
{
    return readLinear(toModuleString(moduleString), format);
}

} // namespace TestDecode
