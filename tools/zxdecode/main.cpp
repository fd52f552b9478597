// zxdecode: reads the barcodes in image files with zxing-cpp, the decoder the tests check our
// symbols against, so a reviewer can check an exported file the same way. Reads every bitmap type
// Stavelo exports (TIFF and JPEG 2000 included); clear pixels are read as white paper.
//
//   zxdecode [--format NAME]... [--addon] [--pure] [--all] FILE...
//
// Prints one line per symbol found: the file, the format, the symbology identifier and the text.
// One symbol is looked for per image unless --all asks for every one.
// Exit status: 0 when every file held a symbol, 1 when one did not (or could not be read),
// 2 for a usage error.
#include "ImageFile.h"

#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <cstdio>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: zxdecode [--format NAME]... [--addon] [--pure] [--all] FILE...\n"
                         "  NAME: a zxing-cpp format such as EAN-13, Code128, QRCode, DataMatrix\n"
                         "  --all: every symbol of an image, not just the first found\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    // The arguments are ours alone: Qt sees only the program name, so that a file named like one
    // of its options ("-reverse") is a file.
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgumentCount = 1;
    char* qtArguments[] = {argv[0], nullptr};
    QGuiApplication application(qtArgumentCount, qtArguments);

    ZXing::DecodeHints hints;
    // zxing-cpp 1.4 gives up with an assertion when it finds one linear symbol on many lines of a
    // high-resolution image while looking for several symbols.
    hints.setMaxNumberOfSymbols(1);
    ZXing::BarcodeFormats formats;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--format")) {
            if (++i >= arguments.size())
                return usage();
            const ZXing::BarcodeFormat format = ZXing::BarcodeFormatFromString(arguments[i].toStdString());
            if (format == ZXing::BarcodeFormat::None) {
                std::fprintf(stderr, "zxdecode: unknown format %s\n", qPrintable(arguments[i]));
                return 2;
            }
            formats |= format;
        } else if (argument == QLatin1String("--addon")) {
            hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
        } else if (argument == QLatin1String("--pure")) {
            hints.setIsPure(true);
        } else if (argument == QLatin1String("--all")) {
            hints.setMaxNumberOfSymbols(0xFF);
        } else if (argument.startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            files.append(argument);
        }
    }
    if (files.isEmpty())
        return usage();
    hints.setFormats(formats);
    hints.setTryCode39ExtendedMode(true);

    int status = 0;
    for (const QString& file : files) {
        QString error;
        const QImage image = ImageFile::greyOnWhite(ImageFile::read(file, &error));
        if (image.isNull()) {
            std::fprintf(stderr, "zxdecode: cannot read %s: %s\n", qPrintable(file), qPrintable(error));
            status = 1;
            continue;
        }
        const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                    int(image.bytesPerLine()));
        const ZXing::Results results = ZXing::ReadBarcodes(view, hints);
        if (results.empty()) {
            std::printf("%s: no symbol found\n", qPrintable(file));
            status = 1;
            continue;
        }
        for (const ZXing::Result& result : results) {
            std::printf("%s: %s %s %s\n", qPrintable(file), ZXing::ToString(result.format()),
                        result.symbologyIdentifier().c_str(), result.text().c_str());
        }
    }
    return status;
}
