/*
 * Toggles line markers on mouse presses and keeps them all on one cached image. The image is made
 * the first time a marker needs it, at the ruler's thickness of that moment; a later thickness
 * change redraws it and hands it to the line markers already there. The base ruler turns a press
 * into a line and holds the markers, but does not redisplay, so the methods here call update()
 * after a change.
 */
#include "Rulers/TRVLineNumberRulerWithMarker.h"

#include "Rulers/TRVLineNumberRulerMarker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr QPointF markerImageOrigin(0, 6.5);

} // namespace

TRVLineNumberRulerWithMarker::TRVLineNumberRulerWithMarker(QWidget* scrollView, QWidget* parent)
    : TRVLineNumberRuler(scrollView, parent)
{
}

void TRVLineNumberRulerWithMarker::setRuleThickness(double thickness)
{
    TRVLineNumberRuler::setRuleThickness(thickness);
    // Until an image has been asked for there is nothing to resize; the first marker added later
    // makes it at the thickness then in force.
    if (m_markerImage.isNull())
        return;
    m_markerImage = makeMarkerImage(QSizeF(thickness, markerHeight));
    for (const std::shared_ptr<RulerMarker>& marker : markers())
        if (dynamic_cast<TRVLineNumberRulerMarker*>(marker.get()))
            marker->setImage(m_markerImage);
}

QImage TRVLineNumberRulerWithMarker::markerImageWithSize(QSizeF size)
{
    // The size counts only while no image is cached; a later call with another size still gets the
    // cached one.
    if (m_markerImage.isNull())
        m_markerImage = makeMarkerImage(size);
    return m_markerImage;
}

QImage TRVLineNumberRulerWithMarker::makeMarkerImage(QSizeF size)
{
    // Rounded up so that a fractional thickness is not cut off: 24.5 × 13 gives 25 × 13 pixels.
    QImage image(QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawMarkerImageIntoRep(painter, size);
    return image;
}

void TRVLineNumberRulerWithMarker::drawMarkerImageIntoRep(QPainter& painter, QSizeF size)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape is laid out y-up.
    painter.translate(0, size.height());
    painter.scale(1, -1);
    // For 24 × 13 the frame runs from x 1 to 23 and y 2 to 12, with the tip at (23, 7) and the
    // straight edges ending at x 18. The margin leaves room for the 2-point pen, which reaches one
    // point beyond the path.
    const QRectF frame(1.0, 2.0, size.width() - 2.0, size.height() - 3.0);
    const double radius = 3.0;
    QPainterPath path;
    path.moveTo(frame.right(), frame.top() + frame.height() / 2);
    path.lineTo(frame.right() - 5.0, frame.bottom());
    path.lineTo(frame.left() + radius, frame.bottom());
    // Quarter arcs about (min x + 3, max y − 3) and (min x + 3, min y + 3); y-up angles.
    path.arcTo(QRectF(frame.left(), frame.bottom() - 2 * radius, 2 * radius, 2 * radius), -90, -90);
    path.lineTo(frame.left(), frame.top() + radius);
    path.arcTo(QRectF(frame.left(), frame.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(frame.right() - 5.0, frame.top());
    path.closeSubpath();
    painter.fillPath(path, QColor::fromRgbF(0.003f, 0.56f, 0.85f, 1.0f));
    painter.setPen(QPen(QColor::fromRgbF(0.0f, 0.44f, 0.8f, 1.0f), 2.0));
    painter.drawPath(path);
    painter.restore();
}

void TRVLineNumberRulerWithMarker::addNewMarker(quint64 lineNumber)
{
    addMarker(std::make_shared<TRVLineNumberRulerMarker>(this, double(lineNumber),
                                                         markerImageWithSize(QSizeF(ruleThickness(), markerHeight)), markerImageOrigin));
}

void TRVLineNumberRulerWithMarker::addMarkerWithLineNumber(quint64 lineNumber)
{
    if (lineNumber == 0 || markerAtLine(lineNumber))
        return;
    addNewMarker(lineNumber);
    update();
}

void TRVLineNumberRulerWithMarker::addSingleMarkerWithLineNumber(quint64 lineNumber)
{
    // Clearing comes first, or a marker already on the line would make the add return early.
    removeAllMarker();
    addMarkerWithLineNumber(lineNumber);
}

void TRVLineNumberRulerWithMarker::mousePressEvent(QMouseEvent* event)
{
    if (!m_isEditable)
        return;
    const std::optional<quint64> line = lineNumberForLocation(event->position().y());
    if (!line)
        return;
    // The lookup has just settled whether the line is marked, so addNewMarker() can be called
    // without the duplicate check.
    if (TRVLineNumberRulerMarker* marker = markerAtLine(*line))
        removeMarker(marker);
    else
        addNewMarker(*line);
    update();
}
