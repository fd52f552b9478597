#pragma once

#include <QHash>
#include <QList>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QRawFont>
#include <QTransform>

#include <utility>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_face cairo_font_face_t;
class DeviceCmykColours;
class QGlyphRun;

// Translates QPainter's drawing into cairo calls on a vector surface (PDF or PostScript).
// Transforms, clips, solid pens and brushes, paths, images and text are passed on as such;
// whatever else QPainter knows (gradients, pattern brushes) it rasterises itself before calling
// here, because the engine does not claim those features. Text is shown with the very glyphs
// Qt shaped, from the same font file loaded through fontconfig; a font cairo cannot load is
// drawn as glyph outlines. One engine belongs to one device and one thread.
class CairoPaintEngine : public QPaintEngine
{
public:
    // CMYK colours reach the surface as the placeholders of cmykColours (which must outlive the
    // engine), or converted to RGB without it.
    CairoPaintEngine(cairo_surface_t* surface, DeviceCmykColours* cmykColours);
    ~CairoPaintEngine() override;

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;

    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override;
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF& baselineOrigin, const QTextItem& textItem) override;
    // Shows the glyphs of a run as text, each at position + its own position, with the painter's
    // current transform, pen colour, opacity and clip. QPainter hands a non-extended engine glyph
    // runs without their glyphs, so this is the way in for glyphs already laid out.
    void drawGlyphRun(const QPointF& position, const QGlyphRun& glyphRun);

    Type type() const override { return User; }

    // The surface is finished by its owner; the engine lets go of it first.
    void releaseSurface();

private:
    void applyClip();
    void clip(const QPainterPath& path, Qt::ClipOperation operation);
    void fillPath(const QPainterPath& path, const QBrush& brush);
    void strokePath(const QPainterPath& path);
    void fillDevicePath(const QPainterPath& devicePath, const QColor& color);
    bool setSourceColor(const QColor& color);
    void showGlyphs(const QRawFont& font, const QList<quint32>& glyphs, const QList<QPointF>& positions,
                    QPointF origin);
    cairo_font_face_t* fontFaceFor(const QRawFont& font);

    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
    DeviceCmykColours* m_cmykColours = nullptr;
    QPaintDevice* m_device = nullptr;

    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    qreal m_opacity = 1.0;
    bool m_isAntialiased = false;
    bool m_isSmoothPixmapTransform = false;
    bool m_isClipEnabled = false;
    QList<QPainterPath> m_deviceClips;   // intersected in order; empty = no clip

    // Font faces by font identity, each a reference to the face shared by every device in the
    // process; null where cairo could not load the very font Qt used.
    QHash<QByteArray, cairo_font_face_t*> m_fontFaces;
    // The faces of the raw fonts met so far (raw fonts compare by Qt's font engine), so that
    // a font's identity is read once per device rather than once per text item.
    QList<std::pair<QRawFont, cairo_font_face_t*>> m_facesOfRawFonts;
};
