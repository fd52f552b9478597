// stv-render: makes or reads one barcode without a window and prints what the engine computes.
//
//   stv-render (--class NAME --content TEXT | --unarchive FILE) [--set KEY=VALUE]... [--addon TEXT]
//              [--modules] [--info] [--archive FILE] [--export TYPE FILE]... [--dpi N] [--cmyk]
//              [--png FILE] [--pdf FILE] [--eps FILE]
//
// Exit status: 0 done (invalid content included: its message is printed), 1 a file could not be
// read, refused or written, 2 a usage error (unknown option, class or key).

#include "Barcodes/Canvas/BarcodeExport.h"
#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "Barcodes/Matrix/DataMatrix.h"
#include "Barcodes/Matrix/KWTGeneric2DBarcode.h"
#include "Barcodes/Matrix/QR.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Model/ModelClasses.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "BitmapWriters/GifWriter.h"
#include "FileAccess/FileAccess.h"
#include "KeyValueCoding/PlatformException.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "KeyedArchiver/RectString.h"
#include "PdfDevice/PdfDevice.h"
#include "WorkingMemory/WorkingMemory.h"

#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int statusFileError = 1;
constexpr int statusUsageError = 2;

// Goes to standard output for --help and to standard error after a usage error. The export types
// are spelled out by hand, so a change to exportNames has to be made here and in the message in
// parse() too.
const char* const usageText =
    "usage: stv-render (--class NAME --content TEXT | --unarchive FILE) [--set KEY=VALUE]...\n"
    "                  [--addon TEXT] [--modules] [--info] [--archive FILE]\n"
    "                  [--export TYPE FILE]... [--dpi N] [--cmyk] [--png FILE] [--pdf FILE] [--eps FILE]\n"
    "  --class NAME      a new barcode of the registered class NAME\n"
    "  --content TEXT    its content\n"
    "  --unarchive FILE  the barcode of a keyed archive (the clipboard's application data)\n"
    "  --set KEY=VALUE   sets a barcode key (finite numbers, 0/1 switches, texts, {{x, y}, {w, h}} zones)\n"
    "  --addon TEXT      the add-on content (EAN-2/EAN-5) of classes that take one\n"
    "  --modules         the module string, or the module matrix as lines of 0 and 1\n"
    "  --info            caption, check characters (hex), work area in points and messages\n"
    "  --archive FILE    writes the barcode's keyed archive\n"
    "  --export TYPE FILE  writes the barcode as export does; TYPE is one of pdf, eps (pages of\n"
    "                    exactly its size) or tiff, jpeg, jp2, png, gif (bitmaps, transparent\n"
    "                    without background where the type has alpha)\n"
    "  --dpi N           the bitmaps' resolution in dots per inch (default 300)\n"
    "  --cmyk            writes TIFF bitmaps in CMYK instead of RGB with alpha\n"
    "  --png FILE        short for --export png FILE\n"
    "  --pdf FILE        short for --export pdf FILE\n"
    "  --eps FILE        short for --export eps FILE\n"
    "  --help            prints this text\n";

// The export types by the names --export takes.
struct ExportName
{
    const char* name;
    BarcodeExport::Type type;
};
// parse() looks names up exactly, case included: "png" is found, "PNG" is refused. A new type must
// also be considered in isVector(), which takes whatever it does not name for a bitmap.
constexpr ExportName exportNames[] = {
    {"pdf", BarcodeExport::PDF},   {"eps", BarcodeExport::EPS},      {"tiff", BarcodeExport::TIFF},
    {"jpeg", BarcodeExport::JPEG}, {"jp2", BarcodeExport::JPEG2000}, {"png", BarcodeExport::PNG},
    {"gif", BarcodeExport::GIF},
};

// One file to write. The short forms --png, --pdf and --eps append the same entries as --export,
// so main() needs a single loop for them.
struct Export
{
    BarcodeExport::Type type;
    QString path;
};

// The answer decides which size limit whyNotMade() applies, whether --dpi is accepted and which
// failure text main() prepares.
bool isVector(BarcodeExport::Type type)
{
    return type == BarcodeExport::PDF || type == BarcodeExport::EPS;
}

// Filled by parse() and carried out by main(). Once parse() has succeeded without --help, either
// className and content are both set or unarchivePath is, not both sources.
struct Options
{
    QString className;
    // Optional, so that an empty text counts as given: --content "" is accepted, while leaving out
    // --content is not.
    std::optional<QString> content;
    QString unarchivePath;
    // A list and not a map, because main() applies the settings in command-line order, repeated
    // keys included.
    QList<std::pair<QString, QString>> settings;
    std::optional<QString> addOnContent;
    bool printModules = false;
    bool printInfo = false;
    QString archivePath;
    QList<Export> exports;
    uint dotsPerInch = 300;
    // Tells a typed "--dpi 300" from the default of 300, so that the option can be refused when no
    // bitmap is exported.
    bool hasDotsPerInch = false;
    bool cmyk = false;
    bool printHelp = false;
};

// Created at the first call and shared, so the text of printModules(), printInfo() and main()
// leaves one buffer in the order it was written.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Hands the status back, so that main() can report and leave in one return statement.
int fail(int status, const QString& message)
{
    // Results printed so far go out first; on a terminal showing both streams they then stand
    // before the error.
    out().flush();
    err() << "stv-render: " << message << '\n';
    if (status == statusUsageError)
        err() << usageText;
    err().flush();
    return status;
}

// Parses the arguments (the program name first); answers an error text for a usage error. An
// option's value is taken as it stands, also when it looks like an option ("--content -reverse").
QString parse(const QStringList& arguments, Options& options)
{
    // One pass can use up to three arguments, as value() moves index too: "--export png a.png"
    // takes the option, the type and the file.
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& option = arguments[index];
        // Takes the next argument by advancing the loop's own index. At the end of the list it
        // answers nothing and index stays where it is.
        auto value = [&]() -> std::optional<QString> {
            if (index + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++index];
        };
        // An option whose branch below reads *argument must be in this list. For the others
        // argument stays empty, and dereferencing it would be undefined.
        static const QStringList withValue = {"--class", "--content", "--unarchive", "--set", "--addon",
                                              "--archive", "--png", "--pdf", "--eps", "--dpi", "--export"};
        std::optional<QString> argument;
        if (withValue.contains(option)) {
            argument = value();
            if (!argument)
                return QStringLiteral("%1 needs a value").arg(option);
        }
        // Leaves at once, so later arguments are not looked at and the checks of combinations at
        // the end are skipped. A mistake before --help is still reported.
        if (option == u"--help" || option == u"-h") {
            options.printHelp = true;
            return {};
        } else if (option == u"--class") {
            options.className = *argument;
        } else if (option == u"--content") {
            options.content = *argument;
        } else if (option == u"--unarchive") {
            options.unarchivePath = *argument;
        } else if (option == u"--set") {
            // The first equals sign splits the text: "a=b=c" sets a to "b=c", and "a=" sets it to
            // an empty text. Position 0 would mean an empty key and -1 no sign at all, so both are
            // refused.
            const qsizetype equals = argument->indexOf(u'=');
            if (equals <= 0)
                return QStringLiteral("--set needs KEY=VALUE, not \"%1\"").arg(*argument);
            options.settings.append({argument->left(equals), argument->mid(equals + 1)});
        } else if (option == u"--addon") {
            options.addOnContent = *argument;
        } else if (option == u"--modules") {
            options.printModules = true;
        } else if (option == u"--info") {
            options.printInfo = true;
        } else if (option == u"--archive") {
            options.archivePath = *argument;
        } else if (option == u"--export") {
            const auto name = std::find_if(std::begin(exportNames), std::end(exportNames),
                                           [&](const ExportName& entry) { return *argument == QLatin1String(entry.name); });
            if (name == std::end(exportNames))
                return QStringLiteral("unknown export type \"%1\" (pdf, eps, tiff, jpeg, jp2, png or gif)").arg(*argument);
            // argument holds the type here; the file is a second value, fetched once the type is
            // known.
            const std::optional<QString> path = value();
            if (!path)
                return QStringLiteral("--export %1 needs a file").arg(*argument);
            options.exports.append({name->type, *path});
        } else if (option == u"--png") {
            options.exports.append({BarcodeExport::PNG, *argument});
        } else if (option == u"--pdf") {
            options.exports.append({BarcodeExport::PDF, *argument});
        } else if (option == u"--eps") {
            options.exports.append({BarcodeExport::EPS, *argument});
        } else if (option == u"--dpi") {
            // Bitmaps too large for the renderer's pixel limit are refused when they are made.
            bool ok = false;
            options.dotsPerInch = argument->toUInt(&ok);
            // Negative, fractional and overflowing texts fail to parse. Zero parses well and so
            // needs its own test.
            if (!ok || options.dotsPerInch == 0)
                return QStringLiteral("--dpi needs a whole number of dots per inch from 1, not \"%1\"").arg(*argument);
            options.hasDotsPerInch = true;
        } else if (option == u"--cmyk") {
            options.cmyk = true;
        } else {
            return QStringLiteral("unknown option \"%1\"").arg(option);
        }
    }
    const bool makes = !options.className.isEmpty() || options.content.has_value();
    // Equal sides mean both sources or neither: --class with --unarchive gives true == true, no
    // options at all gives false == false. An empty class name or archive path counts as not
    // given.
    if (makes == !options.unarchivePath.isEmpty())
        return QStringLiteral("give either --class and --content or --unarchive");
    // "--content 123" alone passes the test above, since makes is true, and is stopped here for
    // want of a class.
    if (makes && (options.className.isEmpty() || !options.content))
        return QStringLiteral("--class and --content go together");
    // Without exports this is false, so --dpi is also refused when no file is to be written.
    const bool bitmap = std::any_of(options.exports.begin(), options.exports.end(),
                                    [](const Export& entry) { return !isVector(entry.type); });
    if (!bitmap && options.hasDotsPerInch)
        return QStringLiteral("--dpi goes with --png or another bitmap export");
    // Only TIFF files are written in CMYK.
    if (options.cmyk
        && (options.exports.isEmpty() || std::any_of(options.exports.begin(), options.exports.end(), [](const Export& entry) {
               // A single export of another type is enough: tiff and png together with --cmyk are
               // refused as a whole.
               return entry.type != BarcodeExport::TIFF;
           })))
        return QStringLiteral("--cmyk goes with TIFF exports only");
    // The empty text tells main() that the options are usable.
    return {};
}

// The text of a key's value converted to the type the key holds now.
std::optional<QVariant> convertedValue(const QString& text, const QVariant& current)
{
    // The present value decides how the text is read: "1" becomes true for a switch, a number for
    // a length and stays "1" for a text key.
    const int type = current.metaType().id();
    if (type == QMetaType::Bool) {
        // Outer spaces and case do not matter, so " Yes " is true, but "2" is neither true nor
        // false and is refused.
        const QString lower = text.trimmed().toLower();
        if (lower == u"1" || lower == u"yes" || lower == u"true")
            return QVariant(true);
        if (lower == u"0" || lower == u"no" || lower == u"false")
            return QVariant(false);
        return std::nullopt;
    }
    if (type == QMetaType::QString)
        return QVariant(text);
    if (type == QMetaType::QByteArray)
        return QVariant(text.toUtf8());
    if (type == QMetaType::QRectF) {
        if (const std::optional<QRectF> rect = rectFromString(text))
            return QVariant(*rect);
        return std::nullopt;
    }
    // Shared by both number branches; Qt sets it to false when the text as a whole is not a
    // number.
    bool ok = false;
    if (type == QMetaType::Double || type == QMetaType::Float) {
        // The barcode ignores lengths that are not finite, as archives hold them.
        const double number = text.toDouble(&ok);
        // Range is judged as float, not double: 1e300 parses well but has no finite float value.
        return ok && isFiniteAsFloat(number) ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong) {
        // The integer types share one signed 64-bit decimal reading; "2.5" and an empty text fail.
        const qlonglong number = text.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    // Reached for types without a rule above, an invalid QVariant included. main() reports it as a
    // usage error.
    return std::nullopt;
}

QString pointsText(double points)
{
    // Ten significant digits without trailing zeros: 93.5433070866 prints as 93.54330709, and
    // 100.0 as 100.
    return QString::number(points, 'g', 10);
}

void printModules(KWTGenericBarcode& barcode)
{
    // The cast picks out matrix symbols by their base class. They are printed here in full and
    // return before the code for linear symbols and add-ons.
    if (auto* matrix = dynamic_cast<KWTGeneric2DBarcode*>(&barcode)) {
        const ZBridge* record = matrix->zBridge();
        // Without a record there are no dimensions to walk, so nothing is printed, not even an
        // empty line.
        if (!record)
            return;
        // One line for each matrix row, starting at y = 0: a record of 3 rows and width 4 prints
        // three lines of four digits. Note that the module test takes y before x.
        for (int y = 0; y < record->rows; ++y) {
            QString row;
            for (int x = 0; x < record->width; ++x)
                row += matrix->isModuleSetWithYAndX(y, x) ? u'1' : u'0';
            out() << row << '\n';
        }
        return;
    }
    out() << QString::fromLatin1(barcode.completeEncodedBarcode()) << '\n';
    // An add-on is a symbol of its own beside the main one: its modules follow on a second line.
    if (const std::shared_ptr<KWTGenericBarcode> addOn = barcode.addOn())
        out() << QString::fromLatin1(addOn->completeEncodedBarcode()) << '\n';
}

void printInfo(KWTGenericBarcode& barcode)
{
    // An empty message still gets its line, so the same five labels appear for each barcode.
    const QString validationError = barcode.validatedErrorString();
    const QString encodingError = barcode.encodingErrorString();
    const QSizeF workArea = barcode.workAreaSizeWithAddOn();
    out() << "caption: " << barcode.caption() << '\n';
    // Two lower-case hexadecimal digits a byte: a byte of value 10 prints as "0a".
    out() << "checksum: " << QString::fromLatin1(barcode.checksum().toHex()) << '\n';
    out() << "workArea: " << pointsText(workArea.width()) << ' ' << pointsText(workArea.height()) << '\n';
    out() << "validationError: " << validationError << '\n';
    out() << "encodingError: " << encodingError << '\n';
}

// Why a file of the type cannot be made of a frame of this size, or nothing when it can.
QString whyNotMade(QSizeF frame, BarcodeExport::Type type, uint dotsPerInch)
{
    // Only the page size counts for vector files; the resolution is not looked at.
    if (isVector(type)) {
        if (PdfDevice::isUsablePageSize(frame))
            return {};
        // Fifteen digits keep a size just over a limit from looking like the limit itself: with
        // the usual six, 14400.001 would print as 14400.
        return QStringLiteral("the page would be %1 × %2 pt; a %3 page side holds at most %4 pt")
            .arg(frame.width(), 0, 'g', 15)
            .arg(frame.height(), 0, 'g', 15)
            .arg(type == BarcodeExport::EPS ? QStringLiteral("EPS") : QStringLiteral("PDF"))
            .arg(PdfDevice::maximumPagePoints);
    }
    const QSize pixels = BarcodeExport::pixelSizeForFrame(frame, dotsPerInch);
    if (!BarcodeRenderer::isUsableBitmapSize(pixels)) {
        // pixels can be empty, which would tell the user nothing, so the message then shows the
        // size computed before it became whole pixels.
        const QSizeF wanted = BarcodeRenderer::bitmapPixelSize(frame, dotsPerInch);
        return QStringLiteral("the bitmap would be %1 × %2 pixels; lower the resolution")
            .arg(pixels.isEmpty() ? wanted.width() : pixels.width(), 0, 'g', 15)
            .arg(pixels.isEmpty() ? wanted.height() : pixels.height(), 0, 'g', 15);
    }
    // A further limit for GIF alone, tested on the longer side after the general bitmap limit has
    // been met.
    if (type == BarcodeExport::GIF && std::max(pixels.width(), pixels.height()) > GifWriter::maximumSide)
        return QStringLiteral("a GIF file holds at most %1 pixels a side; lower the resolution").arg(GifWriter::maximumSide);
    return {};
}

} // namespace

int main(int argc, char* argv[])
{
    // The arguments are ours alone: Qt sees only the program name, so that a content such as
    // "-reverse" or "-platform" is not taken as one of its options.
    QStringList arguments;
    // The program name is kept as the first entry, because parse() starts reading at index 1.
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    Options options;
    // Parsing comes before any Qt application exists, so --help and usage errors end without
    // starting one.
    if (const QString error = parse(arguments, options); !error.isEmpty())
        return fail(statusUsageError, error);
    if (options.printHelp) {
        out() << usageText;
        return 0;
    }

    // Headless: no display is needed to measure text.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every exported file takes and frees its bitmap and buffers: the next one finds them in place.
    WorkingMemory::keepForReuse();
    // QGuiApplication keeps referring to the count and the array, so both are locals declared
    // before it and outlive it.
    int qtArgumentCount = 1;
    char* qtArguments[] = {argv[0], nullptr};
    // The platform is chosen during this construction, which is why QT_QPA_PLATFORM has to be set
    // earlier.
    QGuiApplication application(qtArgumentCount, qtArguments);
    // Must run before the registry is used, by makeObject() for --class and by classNames() for
    // --unarchive.
    registerBarcodeClasses();

    std::shared_ptr<KWTGenericBarcode> barcode;
    if (!options.className.isEmpty()) {
        const KeyedObject object = ClassRegistry::shared().makeObject(options.className);
        // A registered class that is not a barcode fails this cast as well and is reported like an
        // unknown name.
        barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(object);
        if (!barcode)
            return fail(statusUsageError, QStringLiteral("unknown barcode class \"%1\"").arg(options.className));
        // parse() has made sure that content is present whenever there is a class name.
        barcode->setContent(*options.content);
    } else {
        QString error;
        const std::optional<QByteArray> archive =
            FileAccess::readFile(options.unarchivePath, FileAccess::maximumDocumentBytes, &error);
        // arg() with two texts fills both places in one pass, so a "%2" inside the path is left as
        // it is.
        if (!archive)
            return fail(statusFileError, QStringLiteral("cannot read %1: %2").arg(options.unarchivePath, error));
        // The registry's names are passed as the classes to decode, and the root object has to be
        // a barcode.
        barcode = KeyedUnarchiver::unarchivedObjectOfClass<KWTGenericBarcode>(*archive,
                                                                              ClassRegistry::shared().classNames(), &error);
        if (!barcode)
            return fail(statusFileError, QStringLiteral("the archive %1 was refused: %2").arg(options.unarchivePath, error));
    }

    // Settings follow the content or the archive, so they work on a complete barcode. One bad
    // setting ends the run before anything is printed or written.
    for (const auto& [key, text] : std::as_const(options.settings)) {
        try {
            // The present value is read first because its type steers the conversion. An exception
            // from this read or from the write below is reported as an unknown key.
            const std::optional<QVariant> value = convertedValue(text, barcode->valueForKey(key));
            if (!value)
                return fail(statusUsageError, QStringLiteral("\"%1\" is not a value for %2").arg(text, key));
            barcode->setValueForKey(*value, key);
        } catch (const PlatformException& exception) {
            return fail(statusUsageError, QStringLiteral("unknown key \"%1\": %2").arg(key, exception.reason()));
        }
    }
    // An empty text still counts as given. A class without add-ons makes this a usage error and is
    // not passed over in silence.
    if (options.addOnContent) {
        if (!barcode->supportAddOn())
            return fail(statusUsageError, QStringLiteral("%1 takes no add-on").arg(barcode->className()));
        barcode->setAddOnContent(*options.addOnContent);
    }

    if (options.printModules)
        printModules(*barcode);
    if (options.printInfo)
        printInfo(*barcode);
    // Sent out before any file is written, so the printed results stand even if a later write
    // fails.
    out().flush();

    if (!options.archivePath.isEmpty()) {
        QString error;
        const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(barcode, &error);
        // An empty archive is the sign of failure here; writing it would leave a useless file.
        if (archive.isEmpty())
            return fail(statusFileError, QStringLiteral("cannot archive the barcode: %1").arg(error));
        if (!FileAccess::writeFile(options.archivePath, archive, &error))
            return fail(statusFileError, QStringLiteral("cannot write %1: %2").arg(options.archivePath, error));
    }

    // Taken once, after the settings and the add-on are in place, and used to check the size of
    // each export.
    const QSizeF frame = BarcodeRenderer::frameForBarcode(barcode.get()).size();
    // One colour space can serve the whole list, as parse() admits --cmyk only when each export is
    // a TIFF.
    const QString colorSpace = options.cmyk ? BarcodeExport::deviceCMYKColorSpaceName()
                                            : BarcodeExport::calibratedRGBColorSpaceName();
    // Files are made in command-line order. The first failure ends the run, and files already
    // written stay.
    for (const Export& entry : std::as_const(options.exports)) {
        // Asked before the data is made, so that the user gets the sizes and the limit and not
        // just a general failure.
        if (const QString refusal = whyNotMade(frame, entry.type, options.dotsPerInch); !refusal.isEmpty())
            return fail(statusFileError, refusal);
        const QByteArray data = BarcodeExport::dataForBarcode(barcode.get(), entry.type, options.dotsPerInch, colorSpace);
        // This text is what the user sees when data is empty, since writeFile() is then not
        // called. Otherwise writeFile() receives the string for its own reason.
        QString error = isVector(entry.type) ? QStringLiteral("the document could not be made")
                                             : QStringLiteral("the bitmap could not be made");
        if (data.isEmpty() || !FileAccess::writeFile(entry.path, data, &error))
            return fail(statusFileError, QStringLiteral("cannot write %1: %2").arg(entry.path, error));
    }
    return 0;
}
