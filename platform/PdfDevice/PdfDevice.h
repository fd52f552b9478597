#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QSizeF>
#include <QString>

#include <memory>

class QGlyphRun;
class QIODevice;
class QPainter;
class QPointF;
class CairoPaintEngine;

// A paint device that writes one page of PDF or Encapsulated PostScript through cairo, so that
// every drawing routine written for QPainter also produces vector files. One unit is one point
// (1/72 inch), the origin is the top left corner and y grows downwards, as on any QPaintDevice.
// The page is exactly the size given, fractions included; an EPS file's bounding box is the whole
// page, not just the inked part. Text stays text with its font embedded where cairo can load the
// font Qt laid it out with, and is drawn as filled outlines otherwise. QPainter::drawGlyphRun
// hands this device no glyphs, so those runs become outlines; PdfDevice::drawGlyphRun keeps a
// laid-out run as text.
//
// PDF files are PDF 1.4. Colours keep their colour space: a CMYK colour is written as device
// CMYK ("k" and "K" in PDF, setcmykcolor in PostScript), any other as RGB. A translucent CMYK
// colour stays CMYK in PDF; in EPS, which has no transparency, it is drawn as a picture in RGB
// (QColor::toRgb()), as all translucent drawing is there.
// A device belongs to the thread that uses it; devices on different threads share nothing.
//
//     PdfDevice device(QSizeF(100, 50), PdfDevice::Format::Pdf);
//     device.setCreator(QStringLiteral("Stavelo"));
//     QPainter painter(&device);
//     …
//     painter.end();
//     device.finish();
//     const QByteArray pdf = device.data();
class PdfDevice : public QPaintDevice
{
public:
    enum class Format { Pdf, Eps };

    // The longest page side: 200 inches, the largest PDF page without a user unit. Larger pages
    // and pages that are not finite are refused before cairo sees them (cairo gives up on them
    // with an assertion, or writes pages that readers reject).
    static constexpr double maximumPagePoints = 14400;
    static bool isUsablePageSize(QSizeF sizePoints);

    // Collects the document in memory; data() answers it after finish().
    PdfDevice(QSizeF sizePoints, Format format);
    // Writes the document to a file (FileAccess::writeFile), replaced only when finish() succeeds.
    PdfDevice(const QString& filePath, QSizeF sizePoints, Format format);
    // Writes the document to an open, writable device that must outlive this one.
    PdfDevice(QIODevice* output, QSizeF sizePoints, Format format);
    ~PdfDevice() override;

    PdfDevice(const PdfDevice&) = delete;
    PdfDevice& operator=(const PdfDevice&) = delete;

    QSizeF sizePoints() const;
    Format format() const;

    // Document information of a PDF file ("Creator", "Author" and "Title"); EPS files do not carry them.
    void setCreator(const QString& creator);
    void setAuthor(const QString& author);
    void setTitle(const QString& title);

    // Ends the current page and starts another of its own exact size (PDF only; no painter may be
    // active). Answers false, leaving the document unusable with errorString() set, for a page
    // size that is not usable or an EPS device.
    bool newPage(QSizeF sizePoints);

    // Ends the page and writes the document. Answers false, with errorString() set, when the
    // size was unusable, drawing failed, memory ran out while the document was finished or the
    // output could not be written. A painter that is
    // still active on the device must be ended first. Called by the destructor if need be.
    bool finish();
    bool isFinished() const;
    QString errorString() const;

    // The finished document of a device made without an output; empty before finish().
    QByteArray data() const;

    // Draws with a callback and answers the finished document, or an empty array on failure.
    template<typename Draw>
    static QByteArray render(QSizeF sizePoints, Format format, Draw&& draw, const QString& creator = {},
                             const QString& author = {});

    // Draws the glyph run as QPainter::drawGlyphRun places it (with the painter's transform, pen
    // colour, opacity and clip) and, when the painter paints on a PdfDevice, as text in the
    // document's embedded font rather than as outlines. Answers false, drawing nothing, when the
    // painter paints on another device.
    static bool drawGlyphRun(QPainter& painter, const QPointF& position, const QGlyphRun& glyphRun);

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

#include <QPainter>

template<typename Draw>
QByteArray PdfDevice::render(QSizeF sizePoints, Format format, Draw&& draw, const QString& creator,
                             const QString& author)
{
    if (!isUsablePageSize(sizePoints))
        return {};
    PdfDevice device(sizePoints, format);
    if (!creator.isEmpty())
        device.setCreator(creator);
    if (!author.isEmpty())
        device.setAuthor(author);
    {
        QPainter painter;
        if (!painter.begin(&device))
            return {};
        draw(painter);
        painter.end();
    }
    return device.finish() ? device.data() : QByteArray();
}
