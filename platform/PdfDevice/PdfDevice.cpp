#include "PdfDevice/PdfDevice.h"

#include "FileAccess/FileAccess.h"
#include "PdfDevice/CairoPaintEngine.h"
#include "PdfDevice/DeviceCmykColours.h"

#include <QIODevice>
#include <QPainter>
#include <QtMath>

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <utility>

namespace {

constexpr double pointsPerInch = 72.0;
constexpr double millimetresPerInch = 25.4;

// cairo stamps each document with the local time (tzset, ctime) when a surface is made and when
// a PostScript file is finished. glibc guards that with a lock that thread sanitizers cannot
// see, so the stamping is serialised here (a std::mutex, which sanitizers do see).
std::mutex& dateStampMutex()
{
    static std::mutex mutex;
    return mutex;
}

// cairo writes PDF 1.5 or later unless told otherwise, and from cairo 1.17.6 on every such file
// ends in a cross-reference stream, with most objects packed into object streams (whatever
// CAIRO_DEBUG_PDF says: that variable only leaves the streams uncompressed). The device writes
// its CMYK colours into the finished file, which it can edit only where a classic
// cross-reference table lists the objects, so it asks for PDF 1.4: transparency groups and soft
// masks are there; cairo's ActualText spans, which need 1.5, are not (captions need none).
constexpr cairo_pdf_version_t cairoPdfVersion = CAIRO_PDF_VERSION_1_4;

// What cairo writes. cairo hands its output over in pieces of a few bytes (a word of a content
// stream, the two hexadecimal digits of a font byte in PostScript), thousands a file, so each is
// copied in place behind the bytes before it, without QByteArray::append's checks every time.
struct CairoOutput
{
    QByteArray bytes; // its first `size` bytes are written
    qsizetype size = 0;

    QByteArray taken()
    {
        bytes.truncate(size);
        size = 0;
        return std::exchange(bytes, {});
    }
};

// A barcode's page with its font takes about 8 KiB in PDF and 16 KiB in EPS.
constexpr qsizetype cairoOutputFirstCapacity = 32 * 1024;

cairo_status_t appendToCairoOutput(void* closure, const unsigned char* data, unsigned int length)
{
    auto* output = static_cast<CairoOutput*>(closure);
    if (length > output->bytes.size() - output->size)
        output->bytes.resize(std::max(output->bytes.size() * 2, std::max(output->size + qsizetype(length),
                                                                                 cairoOutputFirstCapacity)));
    std::memcpy(output->bytes.data() + output->size, data, length);
    output->size += length;
    return CAIRO_STATUS_SUCCESS;
}

bool isUsableSide(double points)
{
    return points > 0 && points <= PdfDevice::maximumPagePoints;   // false for NaN
}

QString unusableSizeMessage(QSizeF size)
{
    return QStringLiteral("The page size %1 × %2 pt is not usable: a page side holds at most %3 pt.")
        .arg(size.width())
        .arg(size.height())
        .arg(PdfDevice::maximumPagePoints);
}

// cairo bounds an EPS file by the ink it drew. A barcode's page is its whole canvas, quiet
// zones included, so the bounding-box comments are set to the page (DSC 3.0, EPSF 3.0), and a
// %%HiResBoundingBox keeps a page size that is not a whole number of points.
QByteArray withPageBoundingBox(const QByteArray& eps, QSizeF sizePoints)
{
    const QByteArray whole = "0 0 " + QByteArray::number(qCeil(sizePoints.width())) + ' '
        + QByteArray::number(qCeil(sizePoints.height())) + '\n';
    const QByteArray exact = "0 0 " + DeviceCmykColours::decimal(sizePoints.width()) + ' '
        + DeviceCmykColours::decimal(sizePoints.height()) + '\n';
    // The lines before and between the comments are copied as they stand, in one piece each.
    QByteArray result;
    result.reserve(eps.size() + 64);
    qsizetype copied = 0;
    qsizetype start = 0;
    while (start < eps.size()) {
        qsizetype end = eps.indexOf('\n', start);
        end = end < 0 ? eps.size() : end + 1;
        const QByteArrayView line(eps.constData() + start, end - start);
        const bool isBoundingBox = line.startsWith("%%BoundingBox:");
        const bool isPageBoundingBox = line.startsWith("%%PageBoundingBox:");
        if (isBoundingBox || isPageBoundingBox || line.startsWith("%%HiResBoundingBox:")) {
            result.append(eps.constData() + copied, start - copied);
            if (isBoundingBox)
                result += "%%BoundingBox: " + whole + "%%HiResBoundingBox: " + exact;
            else if (isPageBoundingBox)
                result += "%%PageBoundingBox: " + whole;
            copied = end;
        }
        start = end;
    }
    result.append(eps.constData() + copied, eps.size() - copied);
    return result;
}

} // namespace

struct PdfDevice::Private
{
    QSizeF sizePoints;
    Format format = Format::Pdf;
    QString filePath;
    QIODevice* output = nullptr;
    CairoOutput buffer;  // what cairo writes
    QByteArray data;     // the finished document of an in-memory device
    cairo_surface_t* surface = nullptr;
    std::unique_ptr<DeviceCmykColours> cmykColours;
    std::unique_ptr<CairoPaintEngine> engine;
    bool isFinished = false;
    QString errorString;

    void create(QSizeF size, Format documentFormat)
    {
        sizePoints = size;
        format = documentFormat;
        if (!isUsablePageSize(size)) {
            errorString = unusableSizeMessage(size);
        } else if (format == Format::Pdf) {
            const std::lock_guard locker(dateStampMutex());
            surface = cairo_pdf_surface_create_for_stream(appendToCairoOutput, &buffer, size.width(), size.height());
            cairo_pdf_surface_restrict_to_version(surface, cairoPdfVersion);
        } else {
            const std::lock_guard locker(dateStampMutex());
            surface = cairo_ps_surface_create_for_stream(appendToCairoOutput, &buffer, size.width(), size.height());
            cairo_ps_surface_set_eps(surface, true);
            // cairo turns the page upside down about its height rounded up to whole points; the
            // drawing moves down by the difference so that it lands where the page's exact
            // (HiRes) bounding box says, as in a PDF of the same size.
            cairo_surface_set_device_offset(surface, 0, std::ceil(size.height()) - size.height());
        }
        if (surface && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
            errorString = QString::fromUtf8(cairo_status_to_string(cairo_surface_status(surface)));
        cmykColours = std::make_unique<DeviceCmykColours>(format == Format::Pdf);
        engine = std::make_unique<CairoPaintEngine>(errorString.isEmpty() ? surface : nullptr, cmykColours.get());
    }

    void setMetadata(cairo_pdf_metadata_t key, const QString& value)
    {
        if (surface && format == Format::Pdf && !isFinished)
            cairo_pdf_surface_set_metadata(surface, key, value.toUtf8().constData());
    }
};

bool PdfDevice::isUsablePageSize(QSizeF sizePoints)
{
    return isUsableSide(sizePoints.width()) && isUsableSide(sizePoints.height());
}

PdfDevice::PdfDevice(QSizeF sizePoints, Format format)
    : d(std::make_unique<Private>())
{
    d->create(sizePoints, format);
}

PdfDevice::PdfDevice(const QString& filePath, QSizeF sizePoints, Format format)
    : d(std::make_unique<Private>())
{
    d->filePath = filePath;
    d->create(sizePoints, format);
}

PdfDevice::PdfDevice(QIODevice* output, QSizeF sizePoints, Format format)
    : d(std::make_unique<Private>())
{
    d->output = output;
    d->create(sizePoints, format);
}

PdfDevice::~PdfDevice()
{
    if (!d->isFinished && !d->engine->isActive())
        finish();
    d->engine->releaseSurface();
    if (d->surface)
        cairo_surface_destroy(d->surface);
}

QSizeF PdfDevice::sizePoints() const
{
    return d->sizePoints;
}

PdfDevice::Format PdfDevice::format() const
{
    return d->format;
}

void PdfDevice::setCreator(const QString& creator)
{
    d->setMetadata(CAIRO_PDF_METADATA_CREATOR, creator);
}

void PdfDevice::setAuthor(const QString& author)
{
    d->setMetadata(CAIRO_PDF_METADATA_AUTHOR, author);
}

void PdfDevice::setTitle(const QString& title)
{
    d->setMetadata(CAIRO_PDF_METADATA_TITLE, title);
}

bool PdfDevice::newPage(QSizeF sizePoints)
{
    if (d->isFinished || !d->errorString.isEmpty())
        return false;
    if (d->engine->isActive()) {
        d->errorString = QStringLiteral("A page cannot be ended while a painter is active on it.");
        return false;
    }
    if (d->format != Format::Pdf) {
        d->errorString = QStringLiteral("An EPS file has a single page.");
        return false;
    }
    if (!isUsablePageSize(sizePoints)) {
        d->errorString = unusableSizeMessage(sizePoints);
        return false;
    }
    cairo_surface_show_page(d->surface);
    cairo_pdf_surface_set_size(d->surface, sizePoints.width(), sizePoints.height());
    d->sizePoints = sizePoints;
    return cairo_surface_status(d->surface) == CAIRO_STATUS_SUCCESS;
}

bool PdfDevice::finish()
{
    if (d->isFinished)
        return d->errorString.isEmpty();
    if (d->engine->isActive()) {
        d->errorString = QStringLiteral("The document cannot be finished while a painter is active on it.");
        return false;
    }
    d->isFinished = true;
    if (!d->errorString.isEmpty())
        return false;

    d->engine->releaseSurface();
    {
        const std::lock_guard locker(dateStampMutex());
        cairo_surface_finish(d->surface);
    }
    const cairo_status_t status = cairo_surface_status(d->surface);
    cairo_surface_destroy(d->surface);
    d->surface = nullptr;
    if (status != CAIRO_STATUS_SUCCESS) {
        d->errorString = QString::fromUtf8(cairo_status_to_string(status));
        d->buffer = {};
        return false;
    }

    QByteArray document = d->buffer.taken();
    // Memory can run out while the document is rewritten; that fails the document, not the program.
    try {
        if (d->format == Format::Pdf) {
            document = d->cmykColours->finishedPdf(document);
        } else {
            document = d->cmykColours->postScriptWithCmykColours(document);
            document = withPageBoundingBox(document, d->sizePoints);
        }
    } catch (const std::bad_alloc&) {
        d->errorString = QStringLiteral("There was not enough memory to finish the document.");
        return false;
    } catch (const std::exception& failure) {
        d->errorString =
            QStringLiteral("The document could not be finished: %1").arg(QString::fromLocal8Bit(failure.what()));
        return false;
    }

    if (d->output) {
        if (d->output->write(document) != document.size()) {
            d->errorString = d->output->errorString();
            return false;
        }
    } else if (!d->filePath.isEmpty()) {
        if (!FileAccess::writeFile(d->filePath, document, &d->errorString))
            return false;
    } else {
        d->data = std::move(document);
    }
    return true;
}

bool PdfDevice::isFinished() const
{
    return d->isFinished;
}

QString PdfDevice::errorString() const
{
    return d->errorString;
}

QByteArray PdfDevice::data() const
{
    return d->data;
}

bool PdfDevice::drawGlyphRun(QPainter& painter, const QPointF& position, const QGlyphRun& glyphRun)
{
    auto* device = dynamic_cast<PdfDevice*>(painter.device());
    if (!device || !painter.isActive() || painter.paintEngine() != device->d->engine.get())
        return false;
    device->d->engine->drawGlyphRun(position, glyphRun);
    return true;
}

QPaintEngine* PdfDevice::paintEngine() const
{
    return d->engine.get();
}

int PdfDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return qCeil(d->sizePoints.width());
    case PdmHeight:
        return qCeil(d->sizePoints.height());
    case PdmWidthMM:
        return qRound(d->sizePoints.width() * millimetresPerInch / pointsPerInch);
    case PdmHeightMM:
        return qRound(d->sizePoints.height() * millimetresPerInch / pointsPerInch);
    case PdmNumColors:
        return std::numeric_limits<int>::max();
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return int(pointsPerInch);   // one device unit is one point, so fonts are sized in points
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}
