#include "Controls/LevelIndicator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QPainterPath starPath(const QRectF& rect)
{
    const QPointF centre = rect.center();
    const double outer = std::min(rect.width(), rect.height()) / 2;
    const double inner = outer * 0.4;
    QPainterPath path;
    for (int corner = 0; corner < 10; ++corner) {
        const double radius = corner % 2 ? inner : outer;
        const double angle = -M_PI / 2 + corner * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (corner == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

LevelIndicator::LevelIndicator(QWidget* parent)
    : QWidget(parent)
{
}

void LevelIndicator::setLevelIndicatorStyle(LevelIndicatorStyle style)
{
    m_style = style;
    update();
}

void LevelIndicator::setMinValue(double minValue)
{
    m_minValue = minValue;
    setDoubleValue(m_value);
}

void LevelIndicator::setMaxValue(double maxValue)
{
    m_maxValue = maxValue;
    setDoubleValue(m_value);
}

void LevelIndicator::setDoubleValue(double value)
{
    if (!std::isfinite(value))
        value = m_minValue;
    m_value = std::clamp(value, m_minValue, std::max(m_minValue, m_maxValue));
    update();
}

int LevelIndicator::stepCount() const
{
    return std::max(0, int(std::lround(m_maxValue - m_minValue)));
}

QRectF LevelIndicator::stepRect(int step) const
{
    const double side = std::min<double>(height(), stepCount() ? double(width()) / stepCount() : width());
    return QRectF(step * side, (height() - side) / 2, side, side);
}

QSize LevelIndicator::sizeHint() const
{
    return QSize(std::max(1, stepCount()) * 14, 14);
}

void LevelIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor filled =
        isHighlighted() ? palette().color(group, QPalette::Highlight) : palette().color(group, QPalette::WindowText);
    const QColor empty = palette().color(group, QPalette::Mid);
    const int filledSteps = int(m_value - m_minValue);
    for (int step = 0; step < stepCount(); ++step) {
        const QRectF rect = stepRect(step);
        if (step < filledSteps) {
            painter.fillPath(starPath(rect.adjusted(1, 1, -1, -1)), filled);
        } else {
            // An empty place shows as a dot, as the desktop's rating controls draw it.
            painter.setPen(Qt::NoPen);
            painter.setBrush(empty);
            painter.drawEllipse(rect.center(), 1.5, 1.5);
        }
    }
}

void LevelIndicator::mousePressEvent(QMouseEvent* event)
{
    if (!m_isEditable || !isEnabled() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    int steps = 0;
    for (int step = 0; step < stepCount(); ++step)
        if (event->position().x() >= stepRect(step).left())
            steps = step + 1;
    if (event->position().x() < stepRect(0).center().x() - stepRect(0).width() / 4)
        steps = 0;
    setDoubleValue(m_minValue + steps);
    Q_EMIT actionSent();
}
