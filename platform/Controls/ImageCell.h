/*
 * Declares a cell that holds an image with its alignment, scaling and frame style, and overrides
 * the drawing and archiving steps of the base cell. The setters only store values and request no
 * repaint, so whoever changes a visible cell must update its control. The rectangles are worked
 * out afresh from the bounds on each call.
 */
#pragma once

#include "Controls/Cell.h"

#include <QImage>

// An image view's cell: the image, where it sits, how it scales and the frame around it. Without a
// theme the frame draws through QStyle.
class ImageCell : public Cell
{
public:
    // The numbers are written to archives as they stand, so existing ones must keep their meaning.
    // A value added past 8 also needs the clamp in initWithCoder raised.
    enum ImageAlignment { ImageAlignCenter = 0, ImageAlignTop = 1, ImageAlignTopLeft = 2, ImageAlignTopRight = 3,
                          ImageAlignLeft = 4, ImageAlignBottom = 5, ImageAlignBottomLeft = 6,
                          ImageAlignBottomRight = 7, ImageAlignRight = 8 };
    enum ImageScaling { ImageScaleProportionallyDown = 0, ImageScaleAxesIndependently = 1, ImageScaleNone = 2,
                        ImageScaleProportionallyUpOrDown = 3 };
    // Also the index into the border widths in frameInsets; a new style needs an entry there and
    // wider clamps.
    enum ImageFrameStyle { ImageFrameNone = 0, ImageFramePhoto = 1, ImageFrameGrayBezel = 2, ImageFrameGroove = 3,
                           ImageFrameButton = 4 };

    static QString archiveName() { return QStringLiteral("NSImageCell"); }
    QString archiveClassName() const override { return archiveName(); }
    // The copy constructor is enough: QImage shares its pixels until one side changes them, then
    // detaches.
    std::shared_ptr<Cell> copy() const override { return std::make_shared<ImageCell>(*this); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    // Builds a new cell from the keys encodeWithCoder writes, base state first.
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    ImageAlignment imageAlignment() const { return m_imageAlignment; }
    void setImageAlignment(ImageAlignment alignment) { m_imageAlignment = alignment; }
    ImageScaling imageScaling() const { return m_imageScaling; }
    void setImageScaling(ImageScaling scaling) { m_imageScaling = scaling; }
    ImageFrameStyle imageFrameStyle() const { return m_imageFrameStyle; }
    void setImageFrameStyle(ImageFrameStyle style) { m_imageFrameStyle = style; }

    void drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    // Inside the frame's border.
    QRectF drawingRectForBounds(const QRectF& bounds) const override;
    // The image's rectangle after scaling and alignment.
    QRectF imageRectForBounds(const QRectF& bounds) const override;

private:
    // May be null; then only the frame is drawn.
    QImage m_image;
    ImageAlignment m_imageAlignment = ImageAlignCenter;
    ImageScaling m_imageScaling = ImageScaleProportionallyDown;
    ImageFrameStyle m_imageFrameStyle = ImageFrameNone;
};
