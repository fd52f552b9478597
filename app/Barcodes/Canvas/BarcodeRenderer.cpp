#include "Barcodes/Canvas/BarcodeRenderer.h"

#include "Barcodes/Canvas/PixelCoverage.h"
#include "Barcodes/Canvas/PngWriter.h"

#include "Barcodes/DocumentStrings.h"
#include "Barcodes/Matrix/KWTGeneric2DBarcode.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Model/TRVLayoutManager.h"
#include "PdfDevice/PdfDevice.h"
#include "Text/TRVBezierLayoutManager.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>
#include <QThreadStorage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Everything one drawing call needs: the painter, the caller's transform (points, y down) and the
// frame height that turns the model's y-up positions into the painter's.
struct Canvas
{
    QPainter& painter;
    QTransform base;
    double height = 0;
    const BarcodeRenderer::Options* options = nullptr;

    double yDown(double yUp) const { return height - yUp; }
    RasterBands::Settings rasterBands() const { return options ? options->rasterBands : RasterBands::Settings(); }
    // The transform for y-up geometry.
    QTransform flipped() const { return QTransform(1, 0, 0, -1, 0, height) * base; }
};

QPointF rectCenter(const QRectF& rect)
{
    return QPointF(rect.x() + rect.width() * 0.5, rect.y() + rect.height() * 0.5);
}

// The font that draws at its point size as many points on this device (Qt scales point sizes by
// the device's logical resolution; our coordinates are already points).
QFont fontForDevice(const QFont& font, const QPaintDevice* device)
{
    QFont result(font);
    const int dpi = device ? device->logicalDpiY() : 72;
    if (font.pointSizeF() > 0 && dpi > 0 && dpi != 72)
        result.setPointSizeF(font.pointSizeF() * 72.0 / dpi);
    return result;
}

// The line's glyph runs when each character shows as one glyph of its own, in the order of the
// text, so that each glyph can move with its character; empty otherwise. The glyphs the layout
// chose must be the very ones the font maps the characters to: ligatures, decomposed or
// reordered characters do not qualify, nor do combining marks, right-to-left text and
// decorations (a line under spread letters would join them).
QList<QGlyphRun> glyphRunsOfSingleCharacters(const QString& text, const QTextLine& line)
{
    for (const QChar character : text) {
        if (character.isSurrogate() || character.isMark())
            return {};
        switch (character.direction()) {
        case QChar::DirL:
        case QChar::DirEN:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirCS:
        case QChar::DirWS:
        case QChar::DirON: break;
        default: return {};
        }
    }
    const QList<QGlyphRun> runs = line.glyphRuns();
    qsizetype character = 0;
    for (const QGlyphRun& run : runs) {
        if (run.underline() || run.overline() || run.strikeOut())
            return {};
        const QList<quint32> glyphs = run.glyphIndexes();
        if (glyphs.size() > text.size() - character
            || run.rawFont().glyphIndexesForString(text.mid(character, glyphs.size())) != glyphs)
            return {};
        character += glyphs.size();
    }
    if (character != text.size())
        return {};
    return runs;
}

// A caption's glyph runs as laid out for a device and where the layout put the baseline.
struct DeviceGlyphRuns
{
    QList<QGlyphRun> runs;
    double layoutBaseline = 0;
};

// The same captions are laid out in the same fonts for every file of an export, and shaping
// costs more than drawing the glyphs: the runs of single characters are kept, per thread (a
// font's engine must not be used by two threads at once), emptied past a bound so that ever new
// texts cannot make them grow without limit. Qt's thread storage, not thread_local: its entries
// are freed with the thread's other Qt data, newest first, so the runs let go of their font
// engines while the font system they come from is still there.
class BarcodeRendererGlyphRunCache
{
public:
    static BarcodeRendererGlyphRunCache& forThisThread()
    {
        static QThreadStorage<BarcodeRendererGlyphRunCache> caches;
        return caches.localData();
    }

    const DeviceGlyphRuns* find(const QString& text, const QFont& font, const QPaintDevice* device) const
    {
        const auto found = m_runs.constFind(keyFor(text, font, device));
        return found == m_runs.constEnd() ? nullptr : &found.value();
    }

    void keep(const QString& text, const QFont& font, const QPaintDevice* device, DeviceGlyphRuns runs)
    {
        if (m_runs.size() >= maximumKept)
            m_runs.clear();
        m_runs.insert(keyFor(text, font, device), std::move(runs));
    }

private:
    static constexpr qsizetype maximumKept = 256;

    struct Key
    {
        QString text;
        QFont font;
        int dpiX = 0;
        int dpiY = 0;
        friend bool operator==(const Key& a, const Key& b)
        {
            return a.text == b.text && a.font == b.font && a.dpiX == b.dpiX && a.dpiY == b.dpiY;
        }
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.font, key.dpiX, key.dpiY);
        }
    };

    static Key keyFor(const QString& text, const QFont& font, const QPaintDevice* device)
    {
        return Key{text, font, device ? device->logicalDpiX() : 0, device ? device->logicalDpiY() : 0};
    }

    QHash<Key, DeviceGlyphRuns> m_runs;
};

// One line of text, its baseline at (x, baseline) in y-up coordinates. A width of 0 means none.
// Justified text that fits is spread letter by letter over the width (never more than one average
// character width between letters) and centred; text that does not fit overhangs its area
// centred, or is shrunk about its centre when down-scaling is allowed.
void drawText(Canvas& canvas, const QString& text, QPointF position, double width, bool justify, const QFont& font,
              const QColor& color, bool allowDownScale, bool convertToVector)
{
    if (text.isEmpty())
        return;
    QPainter& painter = canvas.painter;
    painter.save();
    painter.setTransform(canvas.base);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    // Outlines and measurements at 72 dpi, the same figures the geometry was computed with.
    // Outlines only where text becomes shapes: placing and making them costs more than drawing
    // the text.
    TRVBezierLayoutManager outlines;
    QList<QPainterPath> glyphPaths;
    if (convertToVector) {
        outlines.setText(text, font);
        glyphPaths = outlines.glyphPathsForContainer();
    }
    const QSizeF used = convertToVector ? outlines.usedSize() : TRVBezierLayoutManager::usedSizeForText(text, font);
    const double ascender = TRVLayoutManager::baselineOffsetForFont(font);

    // Text drawn as text: laid out for the device, positions per character from that layout.
    const QFont deviceFont = fontForDevice(font, painter.device());
    BarcodeRendererGlyphRunCache& kept = BarcodeRendererGlyphRunCache::forThisThread();
    const DeviceGlyphRuns* keptRuns = convertToVector ? nullptr : kept.find(text, deviceFont, painter.device());
    QTextLayout layout(text, deviceFont, painter.device());
    QTextLine line;
    if (!keptRuns) {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(1e7);
        layout.endLayout();
    }
    // Simple text is drawn as the layout's glyphs, one run at a time; Qt would lay out each piece
    // drawn as text anew.
    QList<QGlyphRun> glyphRuns;
    // The layout's baseline; glyphs above or below it keep their offsets.
    double layoutBaseline = 0.0;
    if (keptRuns) {
        glyphRuns = keptRuns->runs;
        layoutBaseline = keptRuns->layoutBaseline;
    } else {
        if (!convertToVector && line.isValid())
            glyphRuns = glyphRunsOfSingleCharacters(text, line);
        layoutBaseline = line.isValid() ? line.y() + line.ascent() : 0.0;
        // Only runs are kept: text drawn piece by piece needs the layout's cursor positions.
        if (!glyphRuns.isEmpty())
            kept.keep(text, deviceFont, painter.device(), DeviceGlyphRuns{glyphRuns, layoutBaseline});
    }
    auto drawGlyphRuns = [&](double spacing) {
        qsizetype character = 0;
        for (QGlyphRun run : glyphRuns) {
            QList<QPointF> positions = run.positions();
            for (QPointF& glyphPosition : positions) {
                glyphPosition = QPointF(glyphPosition.x() + spacing * double(character++),
                                        ascender + (glyphPosition.y() - layoutBaseline));
            }
            run.setPositions(positions);
            if (canvas.options && canvas.options->glyphRunRecorder)
                canvas.options->glyphRunRecorder(run, text.mid(character - positions.size(), positions.size()),
                                                 deviceFont, painter.worldTransform(), painter.pen());
            else if (!PdfDevice::drawGlyphRun(painter, QPointF(0, 0), run))
                RasterBands::drawGlyphRun(painter, run, canvas.rasterBands());
        }
    };

    const qsizetype n = text.size();
    const double usedWidth = used.width();
    const double usedHeight = used.height();
    double x = position.x();
    // Top of the line in y-down coordinates.
    const double top = canvas.yDown(position.y()) - ascender;

    painter.setPen(color);
    painter.setFont(deviceFont);

    auto drawPiece = [&](qsizetype from, qsizetype length, double shift) {
        if (convertToVector) {
            QPainterPath path;
            const TRVRange glyphs = outlines.glyphRangeForCharacterRange(TRVRange{from, length});
            for (qsizetype g = glyphs.location; g < glyphs.end() && g < glyphPaths.size(); ++g)
                path.addPath(glyphPaths[g]);
            path.setFillRule(Qt::WindingFill);
            painter.fillPath(path.translated(shift, 0), color);
        } else {
            const double characterX = line.isValid() ? line.cursorToX(int(from)) : 0.0;
            painter.drawText(QPointF(characterX + shift, ascender), text.mid(from, length));
        }
    };

    if (width != 0 && n >= 2) {
        const double average = usedWidth / double(n);
        double spacing = std::min((width - usedWidth) / double(n - 1), average);
        if (!justify || usedWidth > width)
            spacing = 0;
        x += (width - (usedWidth + spacing * double(n - 1))) / 2;
        if (usedWidth > width && allowDownScale) {
            const QPointF center = rectCenter(QRectF(x, top, usedWidth, usedHeight));
            painter.translate(center);
            painter.scale(width / usedWidth, width / usedWidth);
            painter.translate(-center);
        }
        painter.translate(x, top);
        if (!glyphRuns.isEmpty()) {
            drawGlyphRuns(spacing);
        } else {
            for (qsizetype i = 0; i < n; ++i) {
                // A surrogate pair is one character.
                const qsizetype length = (text[i].isHighSurrogate() && i + 1 < n) ? 2 : 1;
                drawPiece(i, length, spacing * double(i));
                i += length - 1;
            }
        }
    } else {
        if (width != 0 && width > usedWidth) {
            x += (width - usedWidth) / 2;
        } else if (width != 0 && usedWidth > width && allowDownScale) {
            const QPointF center = rectCenter(QRectF(x, top, usedWidth, usedHeight));
            painter.translate(center);
            painter.scale(width / usedWidth, width / usedWidth);
            painter.translate(-center);
        }
        painter.translate(x, top);
        if (convertToVector) {
            QPainterPath path;
            for (const QPainterPath& glyph : glyphPaths)
                path.addPath(glyph);
            path.setFillRule(Qt::WindingFill);
            painter.fillPath(path, color);
        } else if (!glyphRuns.isEmpty()) {
            drawGlyphRuns(0);
        } else {
            painter.drawText(QPointF(0, ascender), text);
        }
    }
    painter.restore();
}

void drawLinear(Canvas& canvas, KWTGenericBarcode& barcode, QPointF offset)
{
    QPainter& painter = canvas.painter;
    const std::shared_ptr<KWTGenericBarcode> parent = barcode.addOnParent();
    const double verticalBase = parent ? parent->infoTextHeight() : barcode.infoTextHeight();

    const ModuleString modules = barcode.completeEncodedBarcode();
    std::vector<QRectF> bars;
    qint64 x = 0;
    qint64 run = 0;
    auto closeRun = [&](qint64 lastIndex) {
        const double bottom = barcode.bottomPositionForBarIndex(lastIndex);
        const double top = barcode.topPositionForBarIndex(lastIndex);
        bars.emplace_back(double(x), bottom + verticalBase, double(run), top - bottom);
    };
    const qint64 count = qint64(modules.size());
    for (qint64 index = 0; index < count; ++index) {
        if (modules[index] == '1') {
            ++run;
            if (index == count - 1)
                closeRun(index);
        } else {
            if (run > 0)
                closeRun(index - 1);
            x += run + 1;
            run = 0;
        }
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QTransform transform;
    transform.translate(barcode.firstBarPosition() + offset.x(), offset.y());
    transform.scale(barcode.barWidth(), 1);
    painter.setTransform(transform * canvas.flipped());
    const QPaintEngine* engine = painter.paintEngine();
    // With modules a device pixel wide or more, no pixel holds the edges of two bars, so bars
    // filled one by one blend exactly like one path of them.
    const QTransform device = painter.combinedTransform();
    const bool barsApart = device.type() <= QTransform::TxScale && std::abs(device.m11()) >= 1.0;
    if (engine && engine->type() == QPaintEngine::Raster && barsApart && painter.device()->devicePixelRatio() == 1) {
        // Bitmaps: each bar as its whole pixels and its edge pixels at their coverage, many
        // times faster than the raster engine's general outline rasterizer.
        for (QRectF& bar : bars)
            bar = device.mapRect(bar);
        PixelCoverage::fillRects(painter, bars, barcode.barColor());
    } else {
        // Vector devices get the bars as one path, one fill in the file; bitmaps the same picture
        // band by band.
        RasterBands::fillRects(painter, bars, barcode.barColor(), canvas.rasterBands());
    }
    painter.restore();

    const QColor color = barcode.barColor();
    const bool vector = barcode.convertTextToVector();
    const QFont font = barcode.font();
    const double captionBaseline = barcode.captionBaselinePosition() + verticalBase;
    if (barcode.drawCaption()) {
        if (barcode.showsLeftLightMarginIndicator())
            drawText(canvas, barcode.leftLightMarginIndicator(),
                     QPointF(barcode.xPositionForLeftLightMarginIndicator() + offset.x(), captionBaseline),
                     barcode.areaWidthForLeftLightMarginIndicator(), true, font, color, false, vector);
        for (qint64 index = 0; index < barcode.numberOfCaptionStrings(); ++index)
            drawText(canvas, barcode.captionStringWithIndex(index),
                     QPointF(barcode.xPositionForCaptionStringWithIndex(index) + offset.x(), captionBaseline),
                     barcode.areaWidthForCaptionStringWithIndex(index), true, font, color, false, vector);
        if (barcode.showsRightLightMarginIndicator())
            drawText(canvas, barcode.rightLightMarginIndicator(),
                     QPointF(barcode.xPositionForRightLightMarginIndicator() + offset.x(), captionBaseline),
                     barcode.areaWidthForRightLightMarginIndicator(), true, font, color, false, vector);
        if (barcode.drawHeadline())
            drawText(canvas, barcode.headline(),
                     QPointF(barcode.firstBarPosition() + offset.x(), barcode.headlineBaselinePosition()),
                     barcode.width(), false, barcode.headlineFont(), color, true, vector);
    }
    if (barcode.drawInfoText() && !barcode.isAddOn()) {
        double width = barcode.width();
        if (const std::shared_ptr<KWTGenericBarcode> addOn = barcode.addOn())
            width =
                barcode.xPositionForAddOn() + addOn->firstBarPosition() + addOn->width() - barcode.firstBarPosition();
        drawText(canvas, barcode.infoString(),
                 QPointF(barcode.firstBarPosition() + offset.x(), barcode.infoTextBaselinePosition()), width, false,
                 barcode.headlineFont(), color, true, vector);
    }
}

void drawMatrix(Canvas& canvas, KWTGeneric2DBarcode& barcode, QPointF offset)
{
    const ZBridge* record = barcode.zBridge();
    if (!record || record->rows <= 0 || record->width <= 0)
        return;
    // Every row of both encoders is one module tall: rows are square modules.
    QPainterPath modules;
    const int rows = record->rows;
    for (int row = 0; row < rows; ++row) {
        // Matrix row 0 is the top of the symbol: in y-up coordinates it stands highest.
        const double y = double(rows - 1 - row);
        int x = 0;
        while (x < record->width) {
            const bool dark = barcode.isModuleSetWithYAndX(row, x);
            int end = x + 1;
            while (end < record->width && barcode.isModuleSetWithYAndX(row, end) == dark)
                ++end;
            if (dark)
                modules.addRect(QRectF(x, y, end - x, 1));
            x = end;
        }
    }
    QPainter& painter = canvas.painter;
    painter.save();
    // Crisp module edges: neighbouring modules must not leave hairline gaps.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QTransform transform;
    transform.translate(offset.x(), offset.y() + barcode.infoTextHeight());
    transform.scale(barcode.barWidth(), barcode.barWidth());
    painter.setTransform(transform * canvas.flipped());
    modules.setFillRule(Qt::WindingFill);
    painter.fillPath(modules, barcode.barColor());
    painter.restore();
}

void drawMessagePanel(QPainter& painter, const QRectF& bounds, const QString& text, const QColor& color)
{
    painter.save();
    painter.fillRect(bounds, Qt::white);
    const QRectF textRect = bounds.adjusted(10, 10, -10, -10);
    QFont font;
    font.setPointSizeF(14);
    painter.setFont(fontForDevice(font, painter.device()));
    painter.setPen(color);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
    painter.drawText(textRect, flags, text);
    painter.restore();
}

QBrush checkerboard()
{
    QImage tile(10, 10, QImage::Format_RGB32);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    // Light grey at the lower left and upper right.
    painter.fillRect(QRectF(0, 5, 5, 5), Qt::lightGray);
    painter.fillRect(QRectF(5, 0, 5, 5), Qt::lightGray);
    painter.end();
    return QBrush(tile);
}

// A barcode whose every mark is one ink (bars, modules and texts all take the bar colour) on a
// plain background, or on nothing in export mode. Its bitmap is a picture of the ink's coverage,
// one byte a pixel, in 256 shades.
struct Ink
{
    QColor color;
    QRgb background = 0; // premultiplied; 0 is transparent
};

std::optional<Ink> singleInk(const KWTGenericBarcode* barcode, const BarcodeRenderer::Options& options)
{
    if (!barcode || !BarcodeRenderer::messageForBarcode(barcode).isEmpty())
        return std::nullopt;
    QRgb background = 0;
    if (barcode->shouldDrawBackground())
        background = qPremultiply(barcode->backgroundColor().rgba());
    else if (!options.drawForExport)
        return std::nullopt; // the checkerboard
    const QColor color = barcode->barColor();
    if (const std::shared_ptr<KWTGenericBarcode> addOn = barcode->addOn(); addOn && addOn->barColor() != color)
        return std::nullopt;
    return Ink{color, background};
}

// Shade n is the ink at alpha n over the background, premultiplied: what a pixel holds when the
// marks drawn on it add up to that alpha.
std::array<QRgb, 256> inkShades(const Ink& ink)
{
    const QRgb opaque = ink.color.rgb();
    std::array<QRgb, 256> shades{};
    for (int alpha = 0; alpha < 256; ++alpha) {
        const QRgb inkAtAlpha = qPremultiply(qRgba(qRed(opaque), qGreen(opaque), qBlue(opaque), alpha));
        shades[size_t(alpha)] = PixelCoverage::sourceOver(inkAtAlpha, ink.background);
    }
    return shades;
}

// The coverage bitmap in its shades.
QImage shaded(const QImage& coverage, const std::array<QRgb, 256>& shades)
{
    QImage image(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    for (int y = 0; y < image.height(); ++y) {
        const uchar* alphas = coverage.constScanLine(y);
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            pixels[x] = shades[alphas[x]];
    }
    image.setDotsPerMeterX(coverage.dotsPerMeterX());
    image.setDotsPerMeterY(coverage.dotsPerMeterY());
    return image;
}

// The barcode's own background; without one, the checkerboard on screen, and in export mode
// nothing: cleared, or left as it is for EPS-based export.
void drawBackground(QPainter& painter, const KWTGenericBarcode& barcode, const QRectF& bounds,
                    const BarcodeRenderer::Options& options)
{
    if (barcode.shouldDrawBackground()) {
        painter.fillRect(bounds, barcode.backgroundColor());
    } else if (!options.drawForExport) {
        painter.fillRect(bounds, checkerboard());
    } else if (!options.drawEPSBasedExport) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(bounds, Qt::transparent);
        painter.restore();
    }
}

} // namespace

QString BarcodeRenderer::messageForBarcode(const KWTGenericBarcode* barcode)
{
    if (!barcode)
        return {};
    if (!barcode->validatedErrorString().isEmpty())
        return barcode->validatedErrorString();
    // A 2D content too long for its symbology leaves an empty matrix: say why instead of drawing
    // a blank code.
    if (dynamic_cast<const KWTGeneric2DBarcode*>(barcode) && !barcode->encodingErrorString().isEmpty())
        return barcode->encodingErrorString();
    return {};
}

QRectF BarcodeRenderer::frameForBarcode(const KWTGenericBarcode* barcode)
{
    if (!barcode || !messageForBarcode(barcode).isEmpty())
        return defaultFrame();
    return QRectF(QPointF(0, 0), barcode->workAreaSizeWithAddOn());
}

void BarcodeRenderer::draw(QPainter& painter, const KWTGenericBarcode* barcode, const Options& options)
{
    drawFrame(painter, barcode, options, false);
}

void BarcodeRenderer::drawFrame(QPainter& painter, const KWTGenericBarcode* constBarcode, const Options& options,
                                bool backgroundLaid)
{
    const QRectF bounds = frameForBarcode(constBarcode);
    // Drawing asks the barcode for its module string, which validates anew: the model's drawing
    // queries are not const.
    auto* barcode = const_cast<KWTGenericBarcode*>(constBarcode);

    const QString message = messageForBarcode(barcode);
    if (!barcode || !message.isEmpty()) {
        QString text = message;
        QColor color = messageColor();
        if (text.isEmpty()) {
            color = Qt::gray;
            text = options.multipleSelection ? documentString("MultiplySelection") : options.noBarcodeText;
        }
        drawMessagePanel(painter, bounds, text, color);
        return;
    }

    painter.save();
    if (!backgroundLaid)
        drawBackground(painter, *barcode, bounds, options);

    Canvas canvas{painter, painter.transform(), bounds.height(), &options};
    if (auto* matrix = dynamic_cast<KWTGeneric2DBarcode*>(barcode)) {
        const QRectF zone = matrix->quietZone();
        drawMatrix(canvas, *matrix, QPointF(zone.x(), zone.y()));
    } else {
        drawLinear(canvas, *barcode, QPointF(0, 0));
        if (const std::shared_ptr<KWTGenericBarcode> addOn = barcode->addOn())
            drawLinear(canvas, *addOn, QPointF(barcode->xPositionForAddOn(), 0));
    }
    painter.restore();
}

QSizeF BarcodeRenderer::bitmapPixelSize(QSizeF points, double dotsPerInch)
{
    const double scale = dotsPerInch / 72.0;
    return QSizeF(std::ceil(points.width() * scale), std::ceil(points.height() * scale));
}

std::optional<QSize> BarcodeRenderer::bitmapSize(QSizeF points, double dotsPerInch)
{
    const QSizeF pixels = bitmapPixelSize(points, dotsPerInch);
    // Written so that NaN fails too. Each side is bounded on its own as well (a side of an empty
    // frame may be 0), so that it fits an int.
    const double limit = double(maximumBitmapPixels);
    if (!(pixels.width() >= 0 && pixels.height() >= 0 && pixels.width() <= limit && pixels.height() <= limit
          && pixels.width() * pixels.height() <= limit))
        return std::nullopt;
    return QSize(int(pixels.width()), int(pixels.height()));
}

BarcodeRenderer::Bitmap BarcodeRenderer::bitmapAtResolution(const KWTGenericBarcode* barcode, double dotsPerInch)
{
    const double scale = dotsPerInch / 72.0;
    const std::optional<QSize> size = bitmapSize(frameForBarcode(barcode).size(), dotsPerInch);
    return Bitmap{size.value_or(QSize()), QSizeF(scale, scale), dotsPerInch};
}

QImage BarcodeRenderer::paintedBitmap(const KWTGenericBarcode* barcode, const Bitmap& bitmap, const Options& options,
                                      QImage::Format format, uint firstPixel, bool backgroundLaid)
{
    // Every bitmap of a barcode is allocated here, and checked against the limit first.
    if (!isUsableBitmapSize(bitmap.pixels) || !(bitmap.dotsPerInch > 0))
        return {};
    QImage image(bitmap.pixels, format);
    if (image.isNull())
        return {};
    image.fill(firstPixel);
    // Paint at 72 dpi logical so that point sizes of fonts are points; the painter scales.
    const int dotsPerMeter72 = int(std::lround(72.0 / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter72);
    image.setDotsPerMeterY(dotsPerMeter72);
    {
        QPainter painter(&image);
        painter.scale(bitmap.pixelsPerPoint.width(), bitmap.pixelsPerPoint.height());
        drawFrame(painter, barcode, options, backgroundLaid);
    }
    // Beyond what an int holds of dots per metre no file records a resolution anyway.
    const int dotsPerMeter = int(std::lround(std::min(bitmap.dotsPerInch / 0.0254, 2e9)));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

QImage BarcodeRenderer::image(const KWTGenericBarcode* barcode, double dotsPerInch, const Options& options)
{
    return image(barcode, bitmapAtResolution(barcode, dotsPerInch), options);
}

QImage BarcodeRenderer::image(const KWTGenericBarcode* barcode, const Bitmap& bitmap, const Options& options)
{
    if (const std::optional<Ink> ink = singleInk(barcode, options)) {
        const QImage coverage = paintedBitmap(barcode, bitmap, options, QImage::Format_Alpha8, 0, true);
        return coverage.isNull() ? QImage() : shaded(coverage, inkShades(*ink));
    }
    // A background laid by the bitmap's first fill takes one pass over the pixels.
    const bool background = barcode && messageForBarcode(barcode).isEmpty() && barcode->shouldDrawBackground();
    const uint firstPixel = background ? qPremultiply(barcode->backgroundColor().rgba()) : 0;
    return paintedBitmap(barcode, bitmap, options, QImage::Format_ARGB32_Premultiplied, firstPixel, background);
}

QImage BarcodeRenderer::indexedImage(const KWTGenericBarcode* barcode, const Bitmap& bitmap, const Options& options)
{
    const std::optional<Ink> ink = singleInk(barcode, options);
    if (!ink)
        return {};
    // The coverage bytes are the palette indexes of the shades: no colour is looked at. The
    // indexed image reads the coverage's pixels and keeps them alive.
    const QImage coverage = paintedBitmap(barcode, bitmap, options, QImage::Format_Alpha8, 0, true);
    if (coverage.isNull())
        return {};
    auto* pixels = new QImage(coverage);
    QImage indexed(
        pixels->constBits(), pixels->width(), pixels->height(), pixels->bytesPerLine(), QImage::Format_Indexed8,
        [](void* kept) { delete static_cast<QImage*>(kept); }, pixels);
    indexed.setColorTable(PngWriter::straightColours(inkShades(*ink)));
    indexed.setDotsPerMeterX(coverage.dotsPerMeterX());
    indexed.setDotsPerMeterY(coverage.dotsPerMeterY());
    return indexed;
}

QByteArray BarcodeRenderer::pngData(const KWTGenericBarcode* barcode, double dotsPerInch, const Options& options)
{
    return pngData(barcode, bitmapAtResolution(barcode, dotsPerInch), options);
}

QByteArray BarcodeRenderer::pngData(const KWTGenericBarcode* barcode, const Bitmap& bitmap, const Options& options)
{
    const QImage indexed = indexedImage(barcode, bitmap, options);
    return PngWriter::pngData(indexed.isNull() ? image(barcode, bitmap, options) : indexed);
}

std::array<uchar, 4> BarcodeRenderer::cmykFromRgb(QRgb rgb)
{
    const int red = qRed(rgb);
    const int green = qGreen(rgb);
    const int blue = qBlue(rgb);
    const int black = 255 - std::max({red, green, blue});
    if (black == 255)
        return {0, 0, 0, 255};
    const int rest = 255 - black;
    auto ink = [&](int component) { return uchar(((255 - component - black) * 255 + rest / 2) / rest); };
    return {ink(red), ink(green), ink(blue), uchar(black)};
}

CmykBitmap BarcodeRenderer::cmykImage(const KWTGenericBarcode* barcode, const Bitmap& bitmap, const Options& options)
{
    using Inks = std::array<uchar, 4>;
    // A colour's own inks where it is given in CMYK, its RGB converted otherwise.
    auto inksOfColor = [](const QColor& color) -> Inks {
        if (color.spec() == QColor::Cmyk)
            return {uchar(color.cyan()), uchar(color.magenta()), uchar(color.yellow()), uchar(color.black())};
        return cmykFromRgb(color.rgb());
    };
    // Inks `to` laid over `from` at a share of 0 to 255 × 255: whole cover is exactly `to`.
    auto mixed = [](const Inks& from, const Inks& to, int share) {
        Inks result{};
        for (size_t ink = 0; ink < 4; ++ink) {
            const int change = (int(to[ink]) - int(from[ink])) * share;
            result[ink] = uchar(from[ink] + (change >= 0 ? (change + 32512) / 65025 : -((32512 - change) / 65025)));
        }
        return result;
    };
    const Inks paper{0, 0, 0, 0};

    CmykBitmap result;
    if (const std::optional<Ink> ink = singleInk(barcode, options)) {
        const QImage coverage = paintedBitmap(barcode, bitmap, options, QImage::Format_Alpha8, 0, true);
        if (coverage.isNull())
            return {};
        Inks base = paper;
        if (barcode->shouldDrawBackground()) {
            const QColor background = barcode->backgroundColor();
            base = mixed(paper, inksOfColor(background), background.alpha() * 255);
        }
        const Inks full = inksOfColor(ink->color);
        std::array<Inks, 256> shades{};
        for (int share = 0; share < 256; ++share)
            shades[size_t(share)] = mixed(base, full, share * ink->color.alpha());
        result = CmykBitmap{
            coverage.width(), coverage.height(),
            QByteArray(qsizetype(coverage.width()) * coverage.height() * CmykBitmap::bytesPerPixel, Qt::Uninitialized)};
        for (int y = 0; y < result.height; ++y) {
            const uchar* shares = coverage.constScanLine(y);
            uchar* inks = result.scanLine(y);
            for (int x = 0; x < result.width; ++x)
                std::memcpy(inks + x * 4, shades[shares[x]].data(), 4);
        }
        return result;
    }

    const QImage pixels = image(barcode, bitmap, options);
    if (pixels.isNull())
        return {};
    // The opaque colours the barcode is drawn in keep their own inks.
    std::vector<std::pair<QRgb, Inks>> ownColours;
    if (barcode && messageForBarcode(barcode).isEmpty()) {
        std::vector<QColor> colours{barcode->barColor()};
        if (barcode->shouldDrawBackground())
            colours.push_back(barcode->backgroundColor());
        if (const std::shared_ptr<KWTGenericBarcode> addOn = barcode->addOn())
            colours.push_back(addOn->barColor());
        for (const QColor& colour : colours) {
            if (colour.alpha() == 255)
                ownColours.emplace_back(colour.rgb(), inksOfColor(colour));
        }
    }
    result = CmykBitmap{
        pixels.width(), pixels.height(),
        QByteArray(qsizetype(pixels.width()) * pixels.height() * CmykBitmap::bytesPerPixel, Qt::Uninitialized)};
    QRgb last = 0;
    Inks lastInks = paper;
    for (int y = 0; y < result.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        uchar* inks = result.scanLine(y);
        for (int x = 0; x < result.width; ++x) {
            if (row[x] != last) {
                last = row[x];
                // Premultiplied over white.
                const int white = 255 - qAlpha(last);
                const QRgb onWhite = qRgb(qRed(last) + white, qGreen(last) + white, qBlue(last) + white);
                const auto own = std::find_if(ownColours.begin(), ownColours.end(),
                                              [&](const auto& colour) { return colour.first == onWhite; });
                lastInks = own != ownColours.end() ? own->second : cmykFromRgb(onWhite);
            }
            std::memcpy(inks + x * 4, lastInks.data(), 4);
        }
    }
    return result;
}

QByteArray BarcodeRenderer::pdfData(const KWTGenericBarcode* barcode, const Options& options, const QString& creator,
                                    const QString& author)
{
    const QRectF frame = frameForBarcode(barcode);
    return PdfDevice::render(
        frame.size(), PdfDevice::Format::Pdf, [&](QPainter& painter) { draw(painter, barcode, options); }, creator,
        author);
}

QByteArray BarcodeRenderer::epsData(const KWTGenericBarcode* barcode, const Options& options)
{
    const QRectF frame = frameForBarcode(barcode);
    return PdfDevice::render(frame.size(), PdfDevice::Format::Eps,
                             [&](QPainter& painter) { draw(painter, barcode, options); });
}
