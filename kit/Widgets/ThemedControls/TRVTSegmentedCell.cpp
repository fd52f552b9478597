/*
 * Draws a segmented control from the outside in: drawWithFrame strokes the outline, clips to it,
 * then passes each segment to drawSegmentInFrame, which paints gradient and separator before
 * drawInteriorForSegment adds image and label. The outline and the segment rectangles share
 * drawingRectForBounds, so the shadow inset applies to both. The steps look the theme up again for
 * themselves, and the outline and segment steps fall back to SegmentedCell when there is none.
 * Selection shows in the gradient, while text and image follow the state of the whole cell.
 */
#include "ThemedControls/TRVTSegmentedCell.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Themes/TRVNSColor_ThemeExtension.h"

#include <QPainter>
#include <QPainterPath>
#include <QtDebug>

namespace {

constexpr double outlineRadius = 4;
constexpr double imageLabelGap = 5;
constexpr double smallestLabelX = 3;

} // namespace

void TRVTSegmentedCell::setSegmentStyle(int style)
{
    if (style == SegmentStyleRounded || style == SegmentStyleSmallSquare) {
        SegmentedCell::setSegmentStyle(style);
        return;
    }
    qWarning().noquote() << QStringLiteral("Warning: unsupported segment style for:%1").arg(archiveName());
}

bool TRVTSegmentedCell::hasText() const
{
    for (int i = 0; i < segmentCount(); ++i) {
        if (!segment(i).label.isEmpty())
            return true;
    }
    return false;
}

QRectF TRVTSegmentedCell::drawingRectForBounds(const QRectF& bounds) const
{
    const QRectF rect = SegmentedCell::drawingRectForBounds(bounds);
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    // The inset is uneven to leave more room below: a platform rectangle of 100 by 24 at the
    // origin becomes 97 by 21 at (1.5, 0.5), leaving 1.5 on either side, 0.5 above and 2.5 below.
    if (theme && theme->applyShadows())
        return QRectF(rect.x() + 1.5, rect.y() + 0.5, rect.width() - 3, rect.height() - 3);
    return rect;
}

void TRVTSegmentedCell::drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme) {
        SegmentedCell::drawWithFrame(painter, cellFrame, controlView);
        return;
    }
    const QRectF drawingRect = drawingRectForBounds(cellFrame);
    QPainterPath outline;
    if (segmentStyle() == SegmentStyleRounded)
        outline.addRoundedRect(drawingRect, outlineRadius, outlineRadius);
    else
        outline.addRect(drawingRect);

    // The outline keeps to the unchanged state whatever the cell's.
    const std::optional<PlatformColor> stroke = theme->strokeColorForStateMask(0);
    // This return comes before the segments as well, so a theme that gives no stroke colour leaves
    // the themed cell undrawn.
    if (!stroke)
        return;
    // The painter is a parameter so that the same stroke serves both the shadowed and the plain
    // path.
    const auto strokeOutline = [&](QPainter& target) {
        target.save();
        target.setRenderHint(QPainter::Antialiasing);
        target.setBrush(Qt::NoBrush);
        target.setPen(QPen(TRVNSColorExtension::CGColor(*stroke), 1));
        target.drawPath(outline);
        target.restore();
    };
    // A disabled cell casts no shadow, and a theme that applies shadows may still give none for
    // this background style.
    const std::optional<Shadow> shadow =
        isEnabled() && theme->applyShadows() ? theme->dropShadowForBackgroundStyle(backgroundStyle()) : std::nullopt;
    if (shadow)
        drawWithShadow(painter, *shadow, strokeOutline);
    else
        strokeOutline(painter);

    // The outline clips every segment.
    painter.save();
    // Intersecting keeps any clip the caller has set. The 1-wide pen is centred on the outline, so
    // its outer half lies outside this clip and the segments cannot paint over it.
    painter.setClipPath(outline, Qt::IntersectClip);
    // Segment rectangles come from the full cell frame; the intersection trims them to the inset
    // drawing rectangle.
    for (int i = 0; i < segmentCount(); ++i)
        drawSegmentInFrame(painter, i, rectForSegment(i, cellFrame).intersected(drawingRect), controlView);
    painter.restore();
}

void TRVTSegmentedCell::drawSegmentInFrame(QPainter& painter, int index, const QRectF& frame,
                                           QWidget* controlView) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme) {
        SegmentedCell::drawSegmentInFrame(painter, index, frame, controlView);
        return;
    }
    unsigned mask = TRVTheme::StateMaskDisabled;
    // Disabled wins over selection: in a disabled cell the selected segment gets the same gradient
    // as the others.
    if (isEnabled())
        mask = index == selectedSegment() ? unsigned(TRVTheme::StateMaskHighlighted) : 0;
    if (const TRVGradientPtr gradient = theme->gradientForStateMask(mask))
        gradient->drawInRect(painter, frame, 90);
    // The last segment has no neighbour to be parted from, so with three segments only indexes 0
    // and 1 get a line. The colour is that of state 0, matching the outline.
    if (const std::optional<PlatformColor> stroke = theme->strokeColorForStateMask(0);
        stroke && index != segmentCount() - 1) {
        // The line on the segment's right edge, kept to the segment's last point column so that the
        // next segment's background does not cover it.
        painter.fillRect(QRectF(frame.right() - 1, frame.top(), 1, frame.height()),
                         TRVNSColorExtension::CGColor(*stroke));
    }
    drawInteriorForSegment(painter, index, frame);
}

void TRVTSegmentedCell::drawInteriorForSegment(QPainter& painter, int index, const QRectF& frame) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme)
        return;
    // This mask differs from the one for the gradient: it reads the cell's highlight, not the
    // selected segment, and can hold both bits at once.
    unsigned mask = 0;
    if (!isEnabled())
        mask |= TRVTheme::StateMaskDisabled;
    if (isHighlighted())
        mask |= TRVTheme::StateMaskHighlighted;
    const double alpha = theme->alphaValueForStateMask(mask);
    const QFont font = systemFontForControlSize(controlSize());
    const QColor textColor = TRVNSColorExtension::CGColor(theme->textColorForBackgroundStyle(backgroundStyle(), mask));
    const Segment& segment = this->segment(index);
    const QFontMetricsF metrics(font);
    const QSizeF labelSize(metrics.horizontalAdvance(segment.label), segment.label.isEmpty() ? 0 : metrics.height());

    painter.save();
    painter.setFont(font);
    painter.setPen(textColor);
    if (!segment.image.isNull()) {
        QSizeF imageSize = segment.image.deviceIndependentSize();
        // Images are values here: the scaled size is drawn, the segment's image stays as it is.
        if (segment.imageScaling == ImageScaleProportionallyDown && imageSize.height() > 0)
            imageSize = QSizeF(imageSize.width() * (frame.height() - 4) / imageSize.height(), frame.height() - 4);
        const bool hasLabel = !segment.label.isEmpty();
        // Image, gap and label are centred as one block. In a frame from x 0 to 100, a 16-wide
        // image and a 30-wide label make 51, so the image starts at 24.5 and the label at 45.5.
        const double groupWidth = hasLabel ? imageSize.width() + labelSize.width() + imageLabelGap : imageSize.width();
        const QRectF imageRect(frame.x() + frame.width() / 2 - groupWidth / 2,
                               frame.y() + frame.height() / 2 - imageSize.height() / 2, imageSize.width(),
                               imageSize.height());
        painter.save();
        // Source-atop shows the image only where something is already painted beneath it, so the
        // background must come first. The inner save and restore keep this mode and the opacity
        // away from the label.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.setOpacity(alpha);
        painter.drawImage(imageRect, segment.image);
        painter.restore();
        if (hasLabel) {
            const QRectF labelRect(imageRect.right() + imageLabelGap,
                                   frame.y() + frame.height() / 2 - labelSize.height() / 2, labelSize.width(),
                                   labelSize.height());
            painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, segment.label);
        }
    } else if (!segment.label.isEmpty()) {
        QRectF labelRect(QPointF(), labelSize);
        labelRect.moveCenter(frame.center());
        // The limit is in the painter's coordinates: a 50-wide label centred in a frame from x 0
        // to 40 would start at -5 and is moved to 3.
        if (labelRect.x() < smallestLabelX)
            labelRect.moveLeft(smallestLabelX);
        painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, segment.label);
    }
    painter.restore();
}

void TRVTSegmentedCell::encodeWithCoder(KeyedArchiver& coder) const
{
    SegmentedCell::encodeWithCoder(coder);
    coder.encodeObjectForKey(themeKey().isNull() ? QVariant() : QVariant(themeKey()), themeKeyArchiveKey());
}

KeyedObject TRVTSegmentedCell::initWithCoder(KeyedUnarchiver& coder)
{
    auto cell = std::make_shared<TRVTSegmentedCell>();
    // If the platform part does not decode to a SegmentedCell, the new cell keeps its defaults and
    // still takes the theme key.
    if (const auto decoded = std::dynamic_pointer_cast<SegmentedCell>(SegmentedCell::initWithCoder(coder)))
        static_cast<SegmentedCell&>(*cell) = *decoded;
    if (coder.containsValueForKey(themeKeyArchiveKey()))
        cell->setThemeKey(coder.decodeStringForKey(themeKeyArchiveKey()));
    return cell;
}
