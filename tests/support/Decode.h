#pragma once

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>

#include <functional>
#include <string>

#include <QByteArray>
#include <QStringView>

// zxing-cpp as the test oracle: a symbol is drawn into an 8-bit image with a quiet zone, a few
// pixels per module, and read back the way a scanner would read it.
namespace TestDecode {

struct Reading
{
    bool isValid = false;
    std::string bytes;                  // the data as sent, without character-set conversion
    std::string text;                   // the data as text (UTF-8)
    std::string ecLevel;                // QR: "L", "M", "Q" or "H"
    std::string symbologyIdentifier;    // "]d2" for GS1 Data Matrix, …
    bool hasECI = false;
    std::string error;                  // what zxing-cpp reports when it fails
};

// A module grid: isDark(row, column), row 0 at the top, column 0 at the left.
using ModuleGrid = std::function<bool(int row, int column)>;

Reading readMatrix(int rows, int columns, const ModuleGrid& isDark, ZXing::BarcodeFormat format,
                   int pixelsPerModule = 3, int quietZoneModules = 4);

// An 8-bit grey image (0 black, 255 white) as a scanner sees it, e.g. a rendered barcode;
// rowStride is the number of bytes from one row to the next (0: width).
Reading readGrayImage(const unsigned char* pixels, int width, int height, ZXing::BarcodeFormat format,
                      int rowStride = 0);
// The same with the caller's reader options (add-on required, Code 39 extended mode, …).
Reading readGrayImageWithHints(const unsigned char* pixels, int width, int height, const ZXing::DecodeHints& hints,
                               int rowStride = 0);

// A linear symbol from its module string ('1' a bar module, '0' a space module), drawn 50 pixels
// tall with a 10-module quiet zone on either side.
Reading readLinearSymbol(const char* moduleString, ZXing::BarcodeFormat format, int pixelsPerModule = 2);
Reading readLinearSymbol(const std::string& moduleString, ZXing::BarcodeFormat format, int pixelsPerModule = 2);
Reading readLinearSymbol(const QByteArray& moduleString, ZXing::BarcodeFormat format, int pixelsPerModule = 2);
Reading readLinearSymbol(QStringView moduleString, ZXing::BarcodeFormat format, int pixelsPerModule = 2);
// An EAN/UPC symbol followed by its EAN-2/EAN-5 add-on (the modules of both and the gap between
// them), read only when the add-on is read too; the text is the main number, a space, the add-on.
Reading readLinearSymbolWithAddOn(const QByteArray& moduleString, ZXing::BarcodeFormat format, int pixelsPerModule = 2);
// The same with the caller's reader options (formats, Code 39 extended mode, Codabar start/stop …).
Reading readLinearSymbolWithHints(const QByteArray& moduleString, const ZXing::DecodeHints& hints, int pixelsPerModule = 2);

// The text a scanner reads from a linear symbol, or "" when it reads nothing.
std::string readLinear(const char* moduleString, ZXing::BarcodeFormat format);
std::string readLinear(const std::string& moduleString, ZXing::BarcodeFormat format);
std::string readLinear(const QByteArray& moduleString, ZXing::BarcodeFormat format);
std::string readLinear(QStringView moduleString, ZXing::BarcodeFormat format);

} // namespace TestDecode

using TestDecode::readLinear;
using TestDecode::readMatrix;
