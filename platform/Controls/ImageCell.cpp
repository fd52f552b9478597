/*
 * Draws an image inside an optional frame and stores the cell in keyed archives. Drawing runs from
 * the frame to the interior, and both the clip and the image placement start from the same inset
 * rectangle, so frame and image agree on the border. Scaling is settled before alignment, since
 * alignment moves a rectangle of final size. Encoding and decoding share one set of keys, and
 * decoded numbers are clamped before they become enum values.
 */
#include "Controls/ImageCell.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// These names are the archive format: encodeWithCoder writes them and initWithCoder looks them up,
// so a changed name no longer finds values in archives already written.
const QString imageKey = QStringLiteral("NSImage");
const QString alignmentKey = QStringLiteral("NSAlign");
const QString scalingKey = QStringLiteral("NSScale");
const QString frameStyleKey = QStringLiteral("NSStyle");

// Border widths of the frame styles, in points.
constexpr double frameInsets[] = {0, 2, 2, 3, 2};

} // namespace

void ImageCell::drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    if (m_imageFrameStyle != ImageFrameNone) {
        QStyleOptionFrame option;
        initStyleOption(option, cellFrame, controlView);
        option.lineWidth = 1;
        QStyle* style = styleFor(controlView);
        // Groove sets its own shape and a line width of 2. The default case covers the photo
        // frame, drawn raised, and the grey bezel, drawn sunken, both with width 1.
        switch (m_imageFrameStyle) {
        case ImageFrameButton:
            option.state |= QStyle::State_Raised;
            style->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, controlView);
            break;
        case ImageFrameGroove:
            option.frameShape = QFrame::StyledPanel;
            option.state |= QStyle::State_Sunken;
            option.lineWidth = 2;
            style->drawPrimitive(QStyle::PE_Frame, &option, &painter, controlView);
            break;
        default:
            option.state |= m_imageFrameStyle == ImageFrameGrayBezel ? QStyle::State_Sunken : QStyle::State_Raised;
            style->drawPrimitive(QStyle::PE_Frame, &option, &painter, controlView);
            break;
        }
    }
    // The interior comes after the frame because a button panel fills its area and would cover the
    // image.
    drawInteriorWithFrame(painter, cellFrame, controlView);
}

void ImageCell::drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget*) const
{
    if (m_image.isNull())
        return;
    painter.save();
    // An unscaled image can be larger than the area; the clip keeps it off the border.
    // Intersecting also respects a clip the painter already had.
    painter.setClipRect(drawingRectForBounds(cellFrame), Qt::IntersectClip);
    // Multiplied into the current opacity, so a painter at 0.8 draws a disabled image at 0.4.
    if (!isEnabled())
        painter.setOpacity(painter.opacity() * 0.5);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRectForBounds(cellFrame), m_image);
    painter.restore();
}

QRectF ImageCell::drawingRectForBounds(const QRectF& bounds) const
{
    // The style is the index into frameInsets, so the clamp keeps the read within its five
    // entries. A groove in 100 by 100 leaves 94 by 94, starting at (3, 3).
    const double inset = frameInsets[std::clamp(int(m_imageFrameStyle), 0, 4)];
    return bounds.adjusted(inset, inset, -inset, -inset);
}

QRectF ImageCell::imageRectForBounds(const QRectF& bounds) const
{
    const QRectF area = drawingRectForBounds(bounds);
    // Pixels divided by the device pixel ratio: 200 by 100 pixels at ratio 2 measure 100 by 50.
    QSizeF size = m_image.deviceIndependentSize();
    if (size.isEmpty() || area.isEmpty())
        return {};
    switch (m_imageScaling) {
    case ImageScaleAxesIndependently:
        return area;
    case ImageScaleProportionallyDown:
        // Shrinks only when one side is too long. In a 94 by 94 area, 188 by 94 becomes 94 by 47,
        // while 40 by 20 keeps its size.
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        break;
    case ImageScaleProportionallyUpOrDown:
        size.scale(area.size(), Qt::KeepAspectRatio);
        break;
    case ImageScaleNone:
        break;
    }
    QRectF rect(QPointF(), size);
    // Centred first, so a single-edge alignment changes one axis and leaves the other centred. A
    // 94 by 47 image in the area from (3, 3) to (97, 97) has its top at 26.5; top alignment moves
    // it to 3 and leaves x alone.
    rect.moveCenter(area.center());
    // Top means the top edge as the control shows it (y down).
    switch (m_imageAlignment) {
    case ImageAlignTop: rect.moveTop(area.top()); break;
    case ImageAlignTopLeft: rect.moveTopLeft(area.topLeft()); break;
    case ImageAlignTopRight: rect.moveTopRight(area.topRight()); break;
    case ImageAlignLeft: rect.moveLeft(area.left()); break;
    case ImageAlignBottom: rect.moveBottom(area.bottom()); break;
    case ImageAlignBottomLeft: rect.moveBottomLeft(area.bottomLeft()); break;
    case ImageAlignBottomRight: rect.moveBottomRight(area.bottomRight()); break;
    case ImageAlignRight: rect.moveRight(area.right()); break;
    case ImageAlignCenter: break;
    }
    return rect;
}

void ImageCell::encodeWithCoder(KeyedArchiver& coder) const
{
    Cell::encodeWithCoder(coder);
    // A null image writes no key at all.
    if (!m_image.isNull())
        coder.encodeObjectForKey(archivedImageData(m_image), imageKey);
    coder.encodeIntForKey(m_imageAlignment, alignmentKey);
    coder.encodeIntForKey(m_imageScaling, scalingKey);
    coder.encodeIntForKey(m_imageFrameStyle, frameStyleKey);
}

KeyedObject ImageCell::initWithCoder(KeyedUnarchiver& coder)
{
    auto cell = std::make_shared<ImageCell>();
    cell->decodeCellState(coder);
    cell->m_image = imageFromArchivedData(coder.decodeDataForKey(imageKey));
    // Numbers outside the enum are pulled to its nearest end, so 12 becomes 8, ImageAlignRight.
    cell->m_imageAlignment = ImageAlignment(std::clamp(coder.decodeIntForKey(alignmentKey), 0, 8));
    cell->m_imageScaling = ImageScaling(std::clamp(coder.decodeIntForKey(scalingKey), 0, 3));
    cell->m_imageFrameStyle = ImageFrameStyle(std::clamp(coder.decodeIntForKey(frameStyleKey), 0, 4));
    return cell;
}
