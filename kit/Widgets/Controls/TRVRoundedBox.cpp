/*
 * Paints a titled box from a handful of properties, whose setters mostly just store the value and
 * ask for a repaint. The paint event flips the painter to y-up and hands over to drawRect, which
 * fills the background, fills the title shape, strokes the border and writes the text, in that
 * order. The title rectangle is measured anew on each paint, and the title shape is derived from
 * it.
 */
#include "Widgets/Controls/TRVRoundedBox.h"

#include "Controls/Cell.h"
#include "Drawing/SystemColor.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

TRVRoundedBox::TRVRoundedBox(QWidget* parent)
    : QWidget(parent)
{
    setDefaults();
}

void TRVRoundedBox::awakeFromNib()
{
    // Properties set between construction and this call are lost, so a caller has to set its own
    // values afterwards.
    setDefaults();
}

void TRVRoundedBox::setDefaults()
{
    // The title text is not among the defaults and survives a reset.
    m_drawsTitle = true;
    setBorderWidth(2.0);
    setBorderColor(SystemColor::grayColor());
    setTitleColor(SystemColor::whiteColor());
    setBackgroundColor(PlatformColor::white(0.9, 1.0));
    setDrawsFullTitleBar(false);
    setSelected(false);
    setDrawsGradientBackground(false);
    QFont font = Cell::systemFontForControlSize(Cell::SmallControlSize);
    font.setBold(true);
    setTitleFont(font);
}

void TRVRoundedBox::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void TRVRoundedBox::setTitleFont(const QFont& font)
{
    m_titleFont = font;
    update();
}

void TRVRoundedBox::setBorderWidth(double width)
{
    m_borderWidth = width;
    update();
}

void TRVRoundedBox::setBorderColor(const PlatformColor& color)
{
    m_borderColor = color;
    update();
}

void TRVRoundedBox::setTitleColor(const PlatformColor& color)
{
    m_titleColor = color;
    update();
}

void TRVRoundedBox::setDrawsFullTitleBar(bool drawsFullTitleBar)
{
    m_drawsFullTitleBar = drawsFullTitleBar;
    update();
}

void TRVRoundedBox::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void TRVRoundedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The move to the bottom edge comes before the flip; together they send y to height minus y.
    painter.translate(0, height());
    painter.scale(1, -1);
    drawRect(painter);
}

QRectF TRVRoundedBox::titleRect() const
{
    const QRectF bounds(0, 0, width(), height());
    // With a border of 2 the padding is 6. In a box of 200 by 100, a text of 50 by 14 gets x 6, y
    // 82, width 58 and height 14, so it ends 4 below the top edge.
    const double pad = m_borderWidth + 3 + 1;
    // An empty title measures as nothing.
    const QSizeF size = m_title.isEmpty() ? QSizeF() : QFontMetricsF(m_titleFont).size(Qt::TextSingleLine, m_title);
    return QRectF(bounds.x() + pad, bounds.y() + bounds.height() - size.height() - 2 * m_borderWidth,
                  std::min(size.width() + 4 * m_borderWidth, bounds.width() - 2 * pad), size.height());
}

BezierPath TRVRoundedBox::titlePathWithinRect(const QRectF& frame, double radius, const QRectF& titleRect) const
{
    const double xL = std::trunc(frame.x());
    const double yTop = std::trunc(frame.y() + frame.height());
    // The tab repeats the title's left margin on its right. For the box above, the frame starts at
    // 1.5 and the title at 6, which gives 1 + 58 + 9 = 68.
    const double xT = std::trunc(xL + titleRect.width() + 2 * (titleRect.x() - frame.x()));
    // The space above the title is repeated below it: the frame's top is 99 and the title's top
    // 96, so the tab's lower edge is 82 - 3 = 79.
    const double yB = std::trunc(titleRect.y() - (yTop - (titleRect.y() + titleRect.height())));
    BezierPath path;
    path.moveToPoint(QPointF(xL, yB));
    // Exactly 20 left beside the title still gives a tab. Its lower right corner is rounded, and
    // its top right end meets the frame's top edge squarely.
    if (frame.width() - titleRect.width() >= 20 && !m_drawsFullTitleBar && m_drawsTitle) {
        path.appendBezierPathWithArcFromPointToPointRadius(QPointF(xT, yB), QPointF(xT, yTop), radius);
        path.lineToPoint(QPointF(xT, yTop));
    } else {
        path.lineToPoint(QPointF(frame.x() + frame.width(), yB));
        // The bar follows the box's rounded top right corner; the arc's second tangent only gives
        // the direction along the top edge.
        path.appendBezierPathWithArcFromPointToPointRadius(QPointF(frame.x() + frame.width(), yTop),
                                                           QPointF(frame.x() + frame.width() / 2, yTop), radius);
    }
    path.appendBezierPathWithArcFromPointToPointRadius(QPointF(xL, yTop), QPointF(xL, yB), radius);
    path.closePath();
    return path;
}

void TRVRoundedBox::drawRect(QPainter& painter)
{
    const QRectF bounds(0, 0, width(), height());
    const double bw = m_borderWidth;
    QRectF frame = bounds.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    // The stroke is centred on the outline, hence the inset by half the border. Rounding outward
    // then puts the edges on whole points.
    frame = QRectF(QPointF(std::floor(frame.left()), std::floor(frame.top())),
                   QPointF(std::ceil(frame.right()), std::ceil(frame.bottom())));
    frame.translate(0.5, 0.5);

    const double x0 = std::trunc(frame.x()), xm = std::trunc(frame.x() + frame.width() * 0.5),
                 x1 = std::trunc(frame.x() + frame.width());
    const double y0 = std::trunc(frame.y()), ym = std::trunc(frame.y() + frame.height() * 0.5),
                 y1 = std::trunc(frame.y() + frame.height());
    BezierPath outline;
    // Starting in the middle of an edge lets each of the four arcs round a full corner.
    outline.moveToPoint(QPointF(xm, y0));
    outline.appendBezierPathWithArcFromPointToPointRadius(QPointF(x1, y0), QPointF(x1, ym), cornerRadius);
    outline.appendBezierPathWithArcFromPointToPointRadius(QPointF(x1, y1), QPointF(xm, y1), cornerRadius);
    outline.appendBezierPathWithArcFromPointToPointRadius(QPointF(x0, y1), QPointF(x0, ym), cornerRadius);
    outline.appendBezierPathWithArcFromPointToPointRadius(QPointF(x0, y0), QPointF(xm, y0), cornerRadius);
    outline.closePath();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_backgroundColor.color());
    outline.fill(painter);

    const QRectF title = titleRect();
    // Selection replaces the border colour for the title shape too, and that shape is filled even
    // when no border is drawn.
    const QColor color = (m_selected ? SystemColor::alternateSelectedControlColor() : m_borderColor).color();
    const BezierPath titlePath = titlePathWithinRect(frame, cornerRadius, title);
    painter.setBrush(color);
    titlePath.fill(painter);
    m_titlePathRect = titlePath.bounds();

    // The border is stroked after the title shape so that it lies over the shape's outer edge.
    if (bw > 0) {
        outline.setLineWidth(bw);
        painter.setPen(color);
        outline.stroke(painter);
    }
    if (m_drawsTitle && !m_title.isEmpty()) {
        // Text runs y-down: undo the flip inside the title rectangle.
        painter.save();
        // The new origin is the title's top edge, 96 in the example, so the text rectangle starts
        // at 0 and runs down 14.
        painter.translate(0, title.y() + title.height());
        painter.scale(1, -1);
        const QRectF textRect(title.x(), 0, title.width(), title.height());
        painter.setFont(m_titleFont);
        painter.setPen(m_titleColor.color());
        // A title too long for the rectangle is cut at its end with an ellipsis.
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(m_titleFont).elidedText(m_title, Qt::ElideRight, textRect.width()));
        painter.restore();
    }
    painter.restore();
}
