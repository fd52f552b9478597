#include "PdfDevice/CairoPaintEngine.h"

#include "PdfDevice/DeviceCmykColours.h"

#include <QGlyphRun>
#include <QImage>
#include <QPixmap>
#include <QRawFont>
#include <QTextLayout>

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// How many of fontconfig's candidates for a family are tried before text falls back to outlines.
constexpr int maximumFontCandidates = 16;

void setMatrix(cairo_t* cairo, const QTransform& transform)
{
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, transform.m11(), transform.m12(), transform.m21(), transform.m22(), transform.dx(),
                      transform.dy());
    cairo_set_matrix(cairo, &matrix);
}

// QPainterPath has no close element: a subpath that ends where it began is closed, so its
// corners join instead of getting caps, as Qt's own stroker does.
void appendPath(cairo_t* cairo, const QPainterPath& path)
{
    cairo_new_path(cairo);
    QPointF subpathStart;
    QPointF current;
    int subpathElements = 0;
    auto closeIfReturned = [&] {
        if (subpathElements > 1 && current == subpathStart)
            cairo_close_path(cairo);
    };
    for (int index = 0; index < path.elementCount(); ++index) {
        const QPainterPath::Element element = path.elementAt(index);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            closeIfReturned();
            cairo_move_to(cairo, element.x, element.y);
            subpathStart = current = element;
            subpathElements = 1;
            break;
        case QPainterPath::LineToElement:
            cairo_line_to(cairo, element.x, element.y);
            current = element;
            ++subpathElements;
            break;
        case QPainterPath::CurveToElement: {
            Q_ASSERT(index + 2 < path.elementCount());
            const QPainterPath::Element control2 = path.elementAt(index + 1);
            const QPainterPath::Element end = path.elementAt(index + 2);
            cairo_curve_to(cairo, element.x, element.y, control2.x, control2.y, end.x, end.y);
            current = end;
            ++subpathElements;
            index += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;   // consumed with its curve
        }
    }
    closeIfReturned();
}

cairo_fill_rule_t fillRuleOf(Qt::FillRule rule)
{
    return rule == Qt::WindingFill ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
}

// Both are 32-bit native-endian words with premultiplied alpha in the top byte.
cairo_surface_t* cairoSurfaceFor(const QImage& image)
{
    const bool hasAlpha = image.hasAlphaChannel();
    const QImage converted =
        image.convertToFormat(hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    cairo_surface_t* surface =
        cairo_image_surface_create(hasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, converted.width(),
                                   converted.height());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return surface;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const qsizetype rowBytes = qsizetype(converted.width()) * 4;
    for (int row = 0; row < converted.height(); ++row)
        std::memcpy(data + qsizetype(row) * stride, converted.constScanLine(row), size_t(rowBytes));
    cairo_surface_mark_dirty(surface);
    return surface;
}

QByteArray sfntTable(FT_Face face, FT_ULong tag)
{
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0)
        return {};
    QByteArray table(qsizetype(length), Qt::Uninitialized);
    if (FT_Load_Sfnt_Table(face, tag, 0, reinterpret_cast<FT_Byte*>(table.data()), &length) != 0)
        return {};
    return table;
}

// Whether the face cairo loads for the pattern is the font file Qt shaped with: glyph indices
// are only meaningful within one file. The 'head' table carries the file's checksum and dates.
bool isSameFont(cairo_font_face_t* face, const QByteArray& headTable)
{
    cairo_matrix_t fontMatrix;
    cairo_matrix_t identity;
    cairo_matrix_init_scale(&fontMatrix, 12, 12);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &fontMatrix, &identity, options);
    cairo_font_options_destroy(options);
    bool isSame = false;
    if (cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
        if (FT_Face ftFace = cairo_ft_scaled_font_lock_face(scaled)) {
            isSame = sfntTable(ftFace, TTAG_head) == headTable;
            cairo_ft_scaled_font_unlock_face(scaled);
        }
    }
    cairo_scaled_font_destroy(scaled);
    return isSame;
}

// What decides the face fontconfig finds for a font: the request (family, weight, slant) and the
// file Qt shaped with, named by its 'head' table.
QByteArray fontFaceKey(const QRawFont& font, const QByteArray& headTable)
{
    return font.familyName().toUtf8() + '\0' + font.styleName().toUtf8() + '\0' + QByteArray::number(font.weight())
        + '\0' + QByteArray::number(int(font.style())) + '\0' + headTable;
}

// The face cairo loads through fontconfig for the very file Qt shaped the font with, or null.
cairo_font_face_t* loadFontFace(const QRawFont& font, const QByteArray& headTable)
{
    cairo_font_face_t* result = nullptr;
    FcPattern* request = FcPatternCreate();
    const QByteArray family = font.familyName().toUtf8();
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(request, FC_WEIGHT, FcWeightFromOpenType(font.weight()));
    FcPatternAddInteger(request, FC_SLANT, font.style() == QFont::StyleNormal ? FC_SLANT_ROMAN
                                           : font.style() == QFont::StyleItalic ? FC_SLANT_ITALIC
                                                                                : FC_SLANT_OBLIQUE);
    FcConfigSubstitute(nullptr, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult status = FcResultNoMatch;
    if (FcFontSet* candidates = FcFontSort(nullptr, request, FcFalse, nullptr, &status)) {
        for (int index = 0; index < candidates->nfont && index < maximumFontCandidates && !result; ++index) {
            FcPattern* candidate = FcFontRenderPrepare(nullptr, request, candidates->fonts[index]);
            if (!candidate)
                continue;
            // Never let cairo embolden or slant a face: the file must draw as Qt drew it.
            FcPatternDel(candidate, FC_EMBOLDEN);
            FcPatternDel(candidate, FC_MATRIX);
            cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(candidate);
            FcPatternDestroy(candidate);
            if (cairo_font_face_status(face) == CAIRO_STATUS_SUCCESS && isSameFont(face, headTable))
                result = face;
            else
                cairo_font_face_destroy(face);
        }
        FcFontSetDestroy(candidates);
    }
    FcPatternDestroy(request);
    return result;
}

// Finding a face through fontconfig costs about as much as writing a one-page document, and
// cairo keeps its scaled fonts and glyph outlines per face, so faces are shared by every device
// in the process. The table holds one reference to each face (or null where cairo could not
// load the font) for the life of the process, like Qt's own font cache; it is never destroyed,
// so no face is released after cairo or FreeType may have gone at exit. Devices live on any
// thread, hence the lock; a lookup holds it, so a face is loaded once.
// Answers a new reference to the face, or null.
cairo_font_face_t* sharedFontFace(const QByteArray& key, const QRawFont& font, const QByteArray& headTable)
{
    struct Faces
    {
        std::mutex mutex;
        QHash<QByteArray, cairo_font_face_t*> faces;
    };
    static Faces* const shared = new Faces;
    const std::lock_guard locker(shared->mutex);
    auto found = shared->faces.find(key);
    if (found == shared->faces.end())
        found = shared->faces.insert(key, loadFontFace(font, headTable));
    return found.value() ? cairo_font_face_reference(found.value()) : nullptr;
}

} // namespace

CairoPaintEngine::CairoPaintEngine(cairo_surface_t* surface, DeviceCmykColours* cmykColours)
    : QPaintEngine(PrimitiveTransform | PixmapTransform | PainterPaths | AlphaBlend | Antialiasing | ConstantOpacity)
    , m_surface(surface ? cairo_surface_reference(surface) : nullptr)
    , m_cmykColours(cmykColours)
{
}

CairoPaintEngine::~CairoPaintEngine()
{
    releaseSurface();
}

void CairoPaintEngine::releaseSurface()
{
    if (m_cairo) {
        cairo_destroy(m_cairo);
        m_cairo = nullptr;
    }
    m_facesOfRawFonts.clear();   // the faces' references are held by m_fontFaces
    for (cairo_font_face_t* face : std::as_const(m_fontFaces)) {
        if (face)
            cairo_font_face_destroy(face);
    }
    m_fontFaces.clear();
    if (m_surface) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
    }
}

bool CairoPaintEngine::begin(QPaintDevice* device)
{
    if (!m_surface || m_cairo)
        return false;
    m_cairo = cairo_create(m_surface);
    if (cairo_status(m_cairo) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(m_cairo);
        m_cairo = nullptr;
        return false;
    }
    // Glyphs are placed at the positions Qt laid out; hinting would only move their outlines.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(m_cairo, options);
    cairo_font_options_destroy(options);

    m_device = device;
    m_transform = QTransform();
    m_pen = QPen();
    m_brush = QBrush();
    m_opacity = 1.0;
    m_isAntialiased = false;
    m_isSmoothPixmapTransform = false;
    m_isClipEnabled = false;
    m_deviceClips.clear();
    setActive(true);
    return true;
}

bool CairoPaintEngine::end()
{
    if (m_cairo) {
        cairo_surface_flush(m_surface);
        cairo_destroy(m_cairo);
        m_cairo = nullptr;
    }
    m_device = nullptr;
    setActive(false);
    return true;
}

void CairoPaintEngine::updateState(const QPaintEngineState& state)
{
    if (!m_cairo)
        return;
    const DirtyFlags flags = state.state();
    // The transform comes first: a clip given in the same update is in its coordinates.
    if (flags & DirtyTransform)
        m_transform = state.transform();
    if (flags & DirtyClipPath)
        clip(state.clipPath(), state.clipOperation());
    if (flags & DirtyClipRegion) {
        QPainterPath path;
        path.addRegion(state.clipRegion());
        clip(path, state.clipOperation());
    }
    if (flags & DirtyClipEnabled) {
        m_isClipEnabled = state.isClipEnabled();
        applyClip();
    }
    if (flags & DirtyPen)
        m_pen = state.pen();
    if (flags & DirtyBrush)
        m_brush = state.brush();
    if (flags & DirtyOpacity)
        m_opacity = qBound(0.0, state.opacity(), 1.0);
    if (flags & DirtyHints) {
        m_isAntialiased = state.renderHints() & QPainter::Antialiasing;
        m_isSmoothPixmapTransform = state.renderHints() & QPainter::SmoothPixmapTransform;
        cairo_set_antialias(m_cairo, m_isAntialiased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    }
}

void CairoPaintEngine::clip(const QPainterPath& path, Qt::ClipOperation operation)
{
    switch (operation) {
    case Qt::NoClip:
        m_deviceClips.clear();
        m_isClipEnabled = false;
        break;
    case Qt::ReplaceClip:
        m_deviceClips = {m_transform.map(path)};
        m_isClipEnabled = true;
        break;
    case Qt::IntersectClip:
        m_deviceClips.append(m_transform.map(path));
        m_isClipEnabled = true;
        break;
    }
    applyClip();
}

void CairoPaintEngine::applyClip()
{
    cairo_reset_clip(m_cairo);
    if (!m_isClipEnabled)
        return;
    cairo_identity_matrix(m_cairo);
    for (const QPainterPath& devicePath : std::as_const(m_deviceClips)) {
        appendPath(m_cairo, devicePath);
        cairo_set_fill_rule(m_cairo, fillRuleOf(devicePath.fillRule()));
        cairo_clip(m_cairo);
    }
    cairo_new_path(m_cairo);
}

bool CairoPaintEngine::setSourceColor(const QColor& color)
{
    const double alpha = color.alphaF() * m_opacity;
    if (alpha <= 0.0)
        return false;
    // cairo draws in RGB: a CMYK colour goes in as its placeholder, an HSV one converted.
    const QRgba64 rgb = m_cmykColours ? m_cmykColours->colourForCairo(color, alpha) : color.toRgb().rgba64();
    cairo_set_source_rgba(m_cairo, rgb.red() / 65535.0, rgb.green() / 65535.0, rgb.blue() / 65535.0, alpha);
    return true;
}

void CairoPaintEngine::fillPath(const QPainterPath& path, const QBrush& brush)
{
    if (brush.style() == Qt::NoBrush || !setSourceColor(brush.color()))
        return;
    setMatrix(m_cairo, m_transform);
    appendPath(m_cairo, path);
    cairo_set_fill_rule(m_cairo, fillRuleOf(path.fillRule()));
    cairo_fill(m_cairo);
}

void CairoPaintEngine::fillDevicePath(const QPainterPath& devicePath, const QColor& color)
{
    if (!setSourceColor(color))
        return;
    cairo_identity_matrix(m_cairo);
    appendPath(m_cairo, devicePath);
    cairo_set_fill_rule(m_cairo, fillRuleOf(devicePath.fillRule()));
    cairo_fill(m_cairo);
}

void CairoPaintEngine::strokePath(const QPainterPath& path)
{
    if (m_pen.style() == Qt::NoPen || !setSourceColor(m_pen.color()))
        return;
    // A zero width is Qt's cosmetic hairline: one device unit whatever the transform.
    const bool isCosmetic = m_pen.isCosmetic() || m_pen.widthF() == 0.0;
    const double width = m_pen.widthF() > 0.0 ? m_pen.widthF() : 1.0;
    setMatrix(m_cairo, m_transform);
    appendPath(m_cairo, path);
    if (isCosmetic)
        cairo_identity_matrix(m_cairo);   // the path keeps its mapped points; the width is in device units

    cairo_set_line_width(m_cairo, width);
    switch (m_pen.capStyle()) {
    case Qt::SquareCap:
        cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_SQUARE);
        break;
    case Qt::RoundCap:
        cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_ROUND);
        break;
    default:
        cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_BUTT);
        break;
    }
    switch (m_pen.joinStyle()) {
    case Qt::BevelJoin:
        cairo_set_line_join(m_cairo, CAIRO_LINE_JOIN_BEVEL);
        break;
    case Qt::RoundJoin:
        cairo_set_line_join(m_cairo, CAIRO_LINE_JOIN_ROUND);
        break;
    default:
        cairo_set_line_join(m_cairo, CAIRO_LINE_JOIN_MITER);
        // Qt measures the miter from the join point in pen widths, PDF from the inner corner
        // relative to the width (PDF 32000-1, 8.4.3.5): the PDF limit is twice Qt's.
        cairo_set_miter_limit(m_cairo, std::max(1.0, 2.0 * m_pen.miterLimit()));
        break;
    }
    if (m_pen.style() != Qt::SolidLine) {
        // Qt's dashes are in pen widths.
        const QList<qreal> pattern = m_pen.dashPattern();
        std::vector<double> dashes;
        dashes.reserve(size_t(pattern.size()));
        for (qreal length : pattern)
            dashes.push_back(length * width);
        cairo_set_dash(m_cairo, dashes.data(), int(dashes.size()), m_pen.dashOffset() * width);
    } else {
        cairo_set_dash(m_cairo, nullptr, 0, 0);
    }
    cairo_stroke(m_cairo);
}

void CairoPaintEngine::drawPath(const QPainterPath& path)
{
    if (!m_cairo)
        return;
    fillPath(path, m_brush);
    strokePath(path);
}

void CairoPaintEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode)
{
    if (!m_cairo || pointCount < 1)
        return;
    QPainterPath path;
    path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    path.moveTo(points[0]);
    for (int index = 1; index < pointCount; ++index)
        path.lineTo(points[index]);
    if (mode != PolylineMode) {
        path.closeSubpath();
        fillPath(path, m_brush);
    }
    strokePath(path);
}

void CairoPaintEngine::drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source)
{
    drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
}

void CairoPaintEngine::drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                                 Qt::ImageConversionFlags)
{
    if (!m_cairo || image.isNull() || source.isEmpty() || target.isEmpty() || m_opacity <= 0.0)
        return;
    // Only the pixels the source rectangle touches go into the file.
    const QRect pixels = source.toAlignedRect().intersected(image.rect());
    if (pixels.isEmpty())
        return;
    cairo_surface_t* surface = cairoSurfaceFor(pixels == image.rect() ? image : image.copy(pixels));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_save(m_cairo);
    setMatrix(m_cairo, m_transform);
    if (QRectF(pixels) != source) {
        cairo_rectangle(m_cairo, target.x(), target.y(), target.width(), target.height());
        cairo_clip(m_cairo);
    }
    cairo_translate(m_cairo, target.x(), target.y());
    cairo_scale(m_cairo, target.width() / source.width(), target.height() / source.height());
    cairo_translate(m_cairo, pixels.x() - source.x(), pixels.y() - source.y());
    cairo_set_source_surface(m_cairo, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(m_cairo),
                             m_isSmoothPixmapTransform ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(m_cairo, m_opacity);
    cairo_restore(m_cairo);
    cairo_surface_destroy(surface);
}

void CairoPaintEngine::drawTextItem(const QPointF& baselineOrigin, const QTextItem& textItem)
{
    if (!m_cairo || m_pen.style() == Qt::NoPen)
        return;
    if (textItem.text().isEmpty()) {
        // Glyph runs (QPainter::drawGlyphRun) come without their text: Qt's own fallback fills
        // their outlines through this engine.
        QPaintEngine::drawTextItem(baselineOrigin, textItem);
        return;
    }
    // QTextItem does not hand out its glyphs, so the item's text is shaped again in its font at
    // this device's resolution, which gives the glyphs and positions Qt drew it with.
    QTextLayout layout(textItem.text(), textItem.font(), m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(textItem.renderFlags() & QTextItem::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return;
    }
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    if (qAbs(line.horizontalAdvance() - textItem.width()) > 0.01) {
        // Spread by justification, which a fresh layout does not know: Qt's outlines are exact.
        QPaintEngine::drawTextItem(baselineOrigin, textItem);
        return;
    }
    const QPointF origin = baselineOrigin - QPointF(0, line.ascent());
    for (const QGlyphRun& run : layout.glyphRuns())
        showGlyphs(run.rawFont(), run.glyphIndexes(), run.positions(), origin);
}

void CairoPaintEngine::drawGlyphRun(const QPointF& position, const QGlyphRun& glyphRun)
{
    // The painter hands its state changes on lazily, at its next drawing call; this call comes
    // from outside the painter.
    if (state)
        syncState();
    if (!m_cairo || m_pen.style() == Qt::NoPen)
        return;
    showGlyphs(glyphRun.rawFont(), glyphRun.glyphIndexes(), glyphRun.positions(), position);
}

void CairoPaintEngine::showGlyphs(const QRawFont& font, const QList<quint32>& glyphs, const QList<QPointF>& positions,
                                  QPointF origin)
{
    const qsizetype count = std::min(glyphs.size(), positions.size());
    if (count == 0)
        return;
    const QColor color = m_pen.color();
    if (cairo_font_face_t* face = fontFaceFor(font); face && setSourceColor(color)) {
        std::vector<cairo_glyph_t> cairoGlyphs;
        cairoGlyphs.reserve(size_t(count));
        for (qsizetype index = 0; index < count; ++index) {
            const QPointF position = origin + positions.at(index);
            cairoGlyphs.push_back({glyphs.at(index), position.x(), position.y()});
        }
        setMatrix(m_cairo, m_transform);
        cairo_set_font_face(m_cairo, face);
        cairo_set_font_size(m_cairo, font.pixelSize());
        cairo_show_glyphs(m_cairo, cairoGlyphs.data(), int(cairoGlyphs.size()));
    } else {
        QPainterPath outlines;
        for (qsizetype index = 0; index < count; ++index)
            outlines.addPath(font.pathForGlyph(glyphs.at(index)).translated(origin + positions.at(index)));
        outlines.setFillRule(Qt::WindingFill);
        fillDevicePath(m_transform.map(outlines), color);
    }
}

cairo_font_face_t* CairoPaintEngine::fontFaceFor(const QRawFont& font)
{
    for (const auto& [known, face] : std::as_const(m_facesOfRawFonts)) {
        if (known == font)
            return face;
    }
    cairo_font_face_t* face = nullptr;
    // A font without a 'head' table (not an sfnt font) has nothing to prove the file is the same.
    if (const QByteArray headTable = font.fontTable("head"); !headTable.isEmpty()) {
        const QByteArray key = fontFaceKey(font, headTable);
        if (auto found = m_fontFaces.constFind(key); found != m_fontFaces.cend()) {
            face = found.value();
        } else {
            face = sharedFontFace(key, font, headTable);
            m_fontFaces.insert(key, face);
        }
    }
    m_facesOfRawFonts.append({font, face});
    return face;
}
