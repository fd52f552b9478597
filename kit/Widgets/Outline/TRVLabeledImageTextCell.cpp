/*
 * Draws a row with an image, an info text, a title, two images at the right and a colour label,
 * and places the row's editor over the title. Painting and editor placement both run the row
 * callback first and calcDrawInfo next, which cuts the row up from both ends and leaves the
 * rectangles in members for the drawing code. The delegate is shared by the rows, so these members
 * describe only the row laid out last and must be worked out again for the next one.
 */
#include "Outline/TRVLabeledImageTextCell.h"

#include "Drawing/Gradient.h"
#include "LabelColors/TRVColorLabelColors.h"
#include "TRVNSBezierPath_Extension.h"
#include "TRVNSColor_Extension.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

namespace {

constexpr double slicePaddingPoints = 4;
constexpr double imageOffsetPoints = 3;

// Cuts a slice of the width from the left (or right) of the rectangle, which keeps the rest.
QRectF sliceFromLeft(QRectF& rect, double width)
{
    // A slice is no wider than what is left: asking for 30 points of a rectangle 20 wide gives 20
    // and leaves an empty rest.
    QRectF slice(rect.x(), rect.y(), std::min(width, rect.width()), rect.height());
    rect.setLeft(slice.right());
    return slice;
}

QRectF sliceFromRight(QRectF& rect, double width)
{
    const double sliceWidth = std::min(width, rect.width());
    QRectF slice(rect.right() - sliceWidth, rect.y(), sliceWidth, rect.height());
    rect.setRight(slice.left());
    return slice;
}

QSizeF pointSize(const QImage& image)
{
    // Pixels divided by the image's device pixel ratio: 32 pixels at a ratio of 2 take 16 points.
    return image.deviceIndependentSize();
}

} // namespace

QRectF TRVLabeledImageTextCell::drawingRectForBounds(const QRectF& bounds)
{
    return bounds.adjusted(drawingRectInsetPoints, 0, -drawingRectInsetPoints, 0);
}

TRVLabeledImageTextCell::TRVLabeledImageTextCell(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void TRVLabeledImageTextCell::setColorLabelType(qint32 colorLabelType)
{
    if (colorLabelType == m_colorLabelType)
        return;
    // The colour is looked up only when the label changes. A label without a colour leaves the
    // optional empty, and layout and drawing take that as no label.
    m_colorLabelType = colorLabelType;
    m_labelColor = TRVColorLabelColors::getLabelColorForLabelType(colorLabelType);
}

// The order of the cuts decides the places: the image at the far left, the status image at the far
// right, the right image just inside it, and the info text after the image. The title gets what
// remains.
void TRVLabeledImageTextCell::calcDrawInfo(const QRectF& rect, const QStyleOptionViewItem& option) const
{
    const bool isHighlighted = option.state.testFlag(QStyle::State_Selected);
    QRectF r = drawingRectForBounds(rect);
    // Cleared first, because a part this row lacks would otherwise keep its rectangle from the row
    // before.
    m_imageRect = m_infoTextRect = m_rightImageRect = m_statusImageRect = m_labelRect = QRectF();
    m_capRadius = r.height() / 2;
    r.adjust(m_leftInset, 0, -m_rightInset, 0);

    if (!m_image.isNull()) {
        const QSizeF size = pointSize(m_image);
        // The minimum width lines up the titles of rows with narrow images: an image 16 points
        // wide with a minimum of 20 cuts 24 points. The image itself keeps its own size, 3 points
        // in from the left.
        m_imageRect = sliceFromLeft(r, std::max(size.width(), m_minImageWidth) + slicePaddingPoints);
        m_imageRect = QRectF(m_imageRect.topLeft() + QPointF(imageOffsetPoints, 0), size);
    }
    if (!m_statusImage.isNull()) {
        const QSizeF size = pointSize(m_statusImage);
        m_statusImageRect = sliceFromRight(r, size.width() + slicePaddingPoints);
        m_statusImageRect = QRectF(m_statusImageRect.topLeft() + QPointF(imageOffsetPoints, 0), size);
    }
    if (!m_rightImage.isNull()) {
        const QSizeF size = pointSize(m_rightImage);
        m_rightImageRect = QRectF(sliceFromRight(r, size.width() + slicePaddingPoints).topLeft(), size);
    }
    if (!m_infoText.isEmpty())
        m_infoTextRect = sliceFromLeft(r, QFontMetricsF(option.font).horizontalAdvance(m_infoText) + slicePaddingPoints);

    // A row 20 points high has a cap radius of 10, which makes this inset 5 points and keeps the
    // title clear of the label's round end.
    const double quarter = m_capRadius / 2;
    // On an unselected row the label fills the space behind the title; on a selected one it
    // shrinks to a badge at the right.
    if (!m_labelColor || !isHighlighted) {
        if (m_labelColor)
            m_labelRect = r;
        r.adjust(quarter, 0, -quarter, 0);
    } else {
        // The badge is as wide as the row is high and takes 4 points more from the title, 24 in a
        // row of 20. Beside a status image there is no badge: the label rectangle stays empty and
        // paint skips it.
        if (m_statusImage.isNull()) {
            m_labelRect = QRectF(r.right() - 2 * m_capRadius, r.y(), 2 * m_capRadius, r.height() - 1);
            r.setWidth(r.width() - (m_labelRect.width() + slicePaddingPoints));
        }
        r.adjust(quarter, 0, 0, 0);
    }
    m_textRect = r;
    if (m_middleAlignedText) {
        const double titleHeight = QFontMetricsF(option.font).height();
        // Moves the rectangle without changing its height, as the title is drawn from its top.
        // With 20 points of height and a 14-point line it goes down by 3 - 0.5 = 2.5 points.
        m_textRect.moveTop(m_textRect.y() - 0.5 + (m_textRect.height() - titleHeight) / 2);
    }
}

void TRVLabeledImageTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Each row sets the cell up afresh before it is drawn, as one cell draws every row.
    if (m_willDisplayCell)
        m_willDisplayCell(const_cast<TRVLabeledImageTextCell&>(*this), index);
    QStyleOptionViewItem rowOption = option;
    initStyleOption(&rowOption, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The style paints only the panel of the row; text and images are drawn over it below.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &rowOption, painter, widget);

    const bool isHighlighted = option.state.testFlag(QStyle::State_Selected);
    const QRectF frame = drawingRectForBounds(QRectF(option.rect));
    calcDrawInfo(frame, option);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The wide label lies under the title and has to be painted before it. The badge of a selected
    // row comes last instead.
    if (m_labelColor && !isHighlighted && !m_labelRect.isEmpty())
        drawLabelColorWithFrame(*painter, frame, false);

    painter->setFont(option.font);
    painter->setPen(option.palette.color(isHighlighted ? QPalette::HighlightedText : QPalette::Text));
    const QString title = QFontMetricsF(option.font).elidedText(rowOption.text, Qt::ElideRight, m_textRect.width());
    painter->drawText(m_textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);

    const auto drawImage = [this, painter](const QRectF& rect, const QImage& image) {
        if (m_drawsBackground)
            painter->fillRect(rect, m_backgroundColor);
        painter->drawImage(rect, image);
    };
    if (!m_image.isNull())
        drawImage(m_imageRect, m_image);
    if (!m_infoText.isEmpty()) {
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(m_infoTextRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_infoText);
    }
    if (!m_statusImage.isNull())
        drawImage(m_statusImageRect, m_statusImage);
    if (!m_rightImage.isNull())
        drawImage(m_rightImageRect, m_rightImage);
    if (m_labelColor && isHighlighted && !m_labelRect.isEmpty())
        drawLabelColorWithFrame(*painter, frame, true);
    painter->restore();
}

void TRVLabeledImageTextCell::drawLabelColorWithFrame(QPainter& painter, const QRectF& frame, bool isHighlighted) const
{
    if (!m_labelColor)
        return;
    const double radius = frame.height() / 2;
    // For the badge only its own rectangle is filled, since the title and images are already drawn
    // by then and filling the frame would cover them.
    if (m_drawsBackground)
        painter.fillRect(isHighlighted ? m_labelRect : frame, m_backgroundColor);
    const QColor light = TRVNSColorExtension::blendedColorWithFraction(*m_labelColor, 0.5, Qt::white);
    const QPainterPath shape =
        TRVNSBezierPathExtension::bezierPathWithRoundedRectangleWithRadius(m_labelRect, radius).toPainterPath();
    // The label colour at the bottom, the light colour at the top.
    const auto gradient = Gradient::gradientWithStartingColorEndingColor(PlatformColor::fromColor(*m_labelColor),
                                                                         PlatformColor::fromColor(light));
    painter.save();
    painter.fillPath(shape, gradient->brushForRect(m_labelRect, 270));
    painter.restore();
}

void TRVLabeledImageTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const
{
    if (m_willDisplayCell)
        m_willDisplayCell(const_cast<TRVLabeledImageTextCell&>(*this), index);
    // The members may still describe another row, so the layout is worked out afresh before the
    // title's rectangle is used.
    calcDrawInfo(QRectF(option.rect), option);
    // Rounds outward to whole pixels, so the editor covers the whole title rectangle.
    editor->setGeometry(m_textRect.toAlignedRect());
}
