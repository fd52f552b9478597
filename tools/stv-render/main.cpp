// stv-render: makes or reads one barcode without a window and prints what the engine computes.
//
//   stv-render (--class NAME --content TEXT | --unarchive FILE) [--set KEY=VALUE]... [--addon TEXT]
//              [--modules] [--info] [--archive FILE] [--png FILE [--dpi N]] [--pdf FILE] [--eps FILE]
//
// Exit status: 0 done (invalid content included: its message is printed), 1 a file could not be
// read, refused or written, 2 a usage error (unknown option, class or key).

#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "Barcodes/Matrix/DataMatrix.h"
#include "Barcodes/Matrix/KWTGeneric2DBarcode.h"
#include "Barcodes/Matrix/QR.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Model/ModelClasses.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "FileAccess/FileAccess.h"
#include "KeyValueCoding/PlatformException.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "KeyedArchiver/RectString.h"
#include "PdfDevice/PdfDevice.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

constexpr int statusFileError = 1;
constexpr int statusUsageError = 2;

const char* const usageText =
    "usage: stv-render (--class NAME --content TEXT | --unarchive FILE) [--set KEY=VALUE]...\n"
    "                  [--addon TEXT] [--modules] [--info] [--archive FILE]\n"
    "                  [--png FILE [--dpi N]] [--pdf FILE] [--eps FILE]\n"
    "  --class NAME      a new barcode of the registered class NAME\n"
    "  --content TEXT    its content\n"
    "  --unarchive FILE  the barcode of a keyed archive (the clipboard's application data)\n"
    "  --set KEY=VALUE   sets a barcode key (finite numbers, 0/1 switches, texts, {{x, y}, {w, h}} zones)\n"
    "  --addon TEXT      the add-on content (EAN-2/EAN-5) of classes that take one\n"
    "  --modules         the module string, or the module matrix as lines of 0 and 1\n"
    "  --info            caption, check characters (hex), work area in points and messages\n"
    "  --archive FILE    writes the barcode's keyed archive\n"
    "  --png FILE        draws the barcode as a PNG bitmap (transparent without background)\n"
    "  --dpi N           the bitmap's resolution in dots per inch (default 300)\n"
    "  --pdf FILE        draws the barcode as a one-page PDF of exactly its size\n"
    "  --eps FILE        draws the barcode as an EPS file of exactly its size\n"
    "  --help            prints this text\n";

struct Options
{
    QString className;
    std::optional<QString> content;
    QString unarchivePath;
    QList<std::pair<QString, QString>> settings;
    std::optional<QString> addOnContent;
    bool printModules = false;
    bool printInfo = false;
    QString archivePath;
    QString pngPath;
    double dotsPerInch = 300;
    bool hasDotsPerInch = false;
    bool printHelp = false;
    QString pdfPath;
    QString epsPath;
};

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

int fail(int status, const QString& message)
{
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
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& option = arguments[index];
        auto value = [&]() -> std::optional<QString> {
            if (index + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++index];
        };
        static const QStringList withValue = {"--class", "--content", "--unarchive", "--set", "--addon",
                                              "--archive", "--png", "--pdf", "--eps", "--dpi"};
        std::optional<QString> argument;
        if (withValue.contains(option)) {
            argument = value();
            if (!argument)
                return QStringLiteral("%1 needs a value").arg(option);
        }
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
        } else if (option == u"--png") {
            options.pngPath = *argument;
        } else if (option == u"--pdf") {
            options.pdfPath = *argument;
        } else if (option == u"--eps") {
            options.epsPath = *argument;
        } else if (option == u"--dpi") {
            bool ok = false;
            options.dotsPerInch = argument->toDouble(&ok);
            // Beyond 2400 dpi a bitmap of a large barcode runs into gigabytes.
            if (!ok || !(options.dotsPerInch >= 1 && options.dotsPerInch <= 2400))
                return QStringLiteral("--dpi needs a number from 1 to 2400, not \"%1\"").arg(*argument);
            options.hasDotsPerInch = true;
        } else {
            return QStringLiteral("unknown option \"%1\"").arg(option);
        }
    }
    const bool makes = !options.className.isEmpty() || options.content.has_value();
    if (makes == !options.unarchivePath.isEmpty())
        return QStringLiteral("give either --class and --content or --unarchive");
    if (makes && (options.className.isEmpty() || !options.content))
        return QStringLiteral("--class and --content go together");
    if (options.pngPath.isEmpty() && options.hasDotsPerInch)
        return QStringLiteral("--dpi goes with --png");
    return {};
}

// The text of a key's value converted to the type the key holds now.
std::optional<QVariant> convertedValue(const QString& text, const QVariant& current)
{
    const int type = current.metaType().id();
    if (type == QMetaType::Bool) {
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
    bool ok = false;
    if (type == QMetaType::Double || type == QMetaType::Float) {
        // The barcode ignores lengths that are not finite, as archives hold them.
        const double number = text.toDouble(&ok);
        return ok && isFiniteAsFloat(number) ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong) {
        const qlonglong number = text.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    return std::nullopt;
}

QString pointsText(double points)
{
    return QString::number(points, 'g', 10);
}

void printModules(KWTGenericBarcode& barcode)
{
    if (auto* matrix = dynamic_cast<KWTGeneric2DBarcode*>(&barcode)) {
        const ZBridge* record = matrix->zBridge();
        if (!record)
            return;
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
    const QString validationError = barcode.validatedErrorString();
    const QString encodingError = barcode.encodingErrorString();
    const QSizeF workArea = barcode.workAreaSizeWithAddOn();
    out() << "caption: " << barcode.caption() << '\n';
    out() << "checksum: " << QString::fromLatin1(barcode.checksum().toHex()) << '\n';
    out() << "workArea: " << pointsText(workArea.width()) << ' ' << pointsText(workArea.height()) << '\n';
    out() << "validationError: " << validationError << '\n';
    out() << "encodingError: " << encodingError << '\n';
}

} // namespace

int main(int argc, char* argv[])
{
    // The arguments are ours alone: Qt sees only the program name, so that a content such as
    // "-reverse" or "-platform" is not taken as one of its options.
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    Options options;
    if (const QString error = parse(arguments, options); !error.isEmpty())
        return fail(statusUsageError, error);
    if (options.printHelp) {
        out() << usageText;
        return 0;
    }

    // Headless: no display is needed to measure text.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgumentCount = 1;
    char* qtArguments[] = {argv[0], nullptr};
    QGuiApplication application(qtArgumentCount, qtArguments);
    registerBarcodeClasses();

    std::shared_ptr<KWTGenericBarcode> barcode;
    if (!options.className.isEmpty()) {
        const KeyedObject object = ClassRegistry::shared().makeObject(options.className);
        barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(object);
        if (!barcode)
            return fail(statusUsageError, QStringLiteral("unknown barcode class \"%1\"").arg(options.className));
        barcode->setContent(*options.content);
    } else {
        QString error;
        const std::optional<QByteArray> archive =
            FileAccess::readFile(options.unarchivePath, FileAccess::maximumDocumentBytes, &error);
        if (!archive)
            return fail(statusFileError, QStringLiteral("cannot read %1: %2").arg(options.unarchivePath, error));
        barcode = KeyedUnarchiver::unarchivedObjectOfClass<KWTGenericBarcode>(*archive,
                                                                              ClassRegistry::shared().classNames(), &error);
        if (!barcode)
            return fail(statusFileError, QStringLiteral("the archive %1 was refused: %2").arg(options.unarchivePath, error));
    }

    for (const auto& [key, text] : std::as_const(options.settings)) {
        try {
            const std::optional<QVariant> value = convertedValue(text, barcode->valueForKey(key));
            if (!value)
                return fail(statusUsageError, QStringLiteral("\"%1\" is not a value for %2").arg(text, key));
            barcode->setValueForKey(*value, key);
        } catch (const PlatformException& exception) {
            return fail(statusUsageError, QStringLiteral("unknown key \"%1\": %2").arg(key, exception.reason()));
        }
    }
    if (options.addOnContent) {
        if (!barcode->supportAddOn())
            return fail(statusUsageError, QStringLiteral("%1 takes no add-on").arg(barcode->className()));
        barcode->setAddOnContent(*options.addOnContent);
    }

    if (options.printModules)
        printModules(*barcode);
    if (options.printInfo)
        printInfo(*barcode);
    out().flush();

    if (!options.archivePath.isEmpty()) {
        QString error;
        const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(barcode, &error);
        if (archive.isEmpty())
            return fail(statusFileError, QStringLiteral("cannot archive the barcode: %1").arg(error));
        if (!FileAccess::writeFile(options.archivePath, archive, &error))
            return fail(statusFileError, QStringLiteral("cannot write %1: %2").arg(options.archivePath, error));
    }

    BarcodeRenderer::Options drawing;
    drawing.drawForExport = true;
    const QSizeF frame = BarcodeRenderer::frameForBarcode(barcode.get()).size();
    if (!options.pngPath.isEmpty()) {
        if (!BarcodeRenderer::bitmapSize(frame, options.dotsPerInch)) {
            const QSizeF pixels = BarcodeRenderer::bitmapPixelSize(frame, options.dotsPerInch);
            return fail(statusFileError, QStringLiteral("the bitmap would be %1 × %2 pixels; lower the resolution")
                                             .arg(pixels.width(), 0, 'g', 15)
                                             .arg(pixels.height(), 0, 'g', 15));
        }
        const QByteArray png = BarcodeRenderer::pngData(barcode.get(), options.dotsPerInch, drawing);
        QString error = QStringLiteral("the bitmap could not be made");
        if (png.isEmpty() || !FileAccess::writeFile(options.pngPath, png, &error))
            return fail(statusFileError, QStringLiteral("cannot write %1: %2").arg(options.pngPath, error));
    }
    const std::pair<const QString*, bool> vectorOutputs[] = {{&options.pdfPath, false}, {&options.epsPath, true}};
    for (const auto& [path, eps] : vectorOutputs) {
        if (path->isEmpty())
            continue;
        if (!PdfDevice::isUsablePageSize(frame)) {
            return fail(statusFileError, QStringLiteral("the page would be %1 × %2 pt; a %3 page side holds at most %4 pt")
                                             .arg(frame.width(), 0, 'g', 15)
                                             .arg(frame.height(), 0, 'g', 15)
                                             .arg(eps ? QStringLiteral("EPS") : QStringLiteral("PDF"))
                                             .arg(PdfDevice::maximumPagePoints));
        }
        const QByteArray data = eps ? BarcodeRenderer::epsData(barcode.get(), drawing)
                                    : BarcodeRenderer::pdfData(barcode.get(), drawing, QStringLiteral("stv-render"));
        QString error = QStringLiteral("the document could not be made");
        if (data.isEmpty() || !FileAccess::writeFile(*path, data, &error))
            return fail(statusFileError, QStringLiteral("cannot write %1: %2").arg(*path, error));
    }
    return 0;
}
