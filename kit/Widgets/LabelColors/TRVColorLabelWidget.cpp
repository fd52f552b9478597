/*
 * Hands painting, mouse input and changes of the enabled state on to the cell, which owns the
 * value and writes it through the bindings kept here. A left press starts a drag, and moves and
 * the release act only while that drag runs, each giving the cell the previous point and the new
 * one. The action of a press or move goes out after the cell has taken the value, so a receiver
 * that asks for the label reads the current one.
 */
#include "LabelColors/TRVColorLabelWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

constexpr int slotCount = 8;
const QString valueBinding = QStringLiteral("value");
const QString enabledBinding = QStringLiteral("enabled");

} // namespace

TRVColorLabelWidget::TRVColorLabelWidget(QWidget* parent)
    : QWidget(parent)
{
    // The cell repaints through this pointer and casts it to TRVBindable to reach the "value"
    // binding; without it a click would change the label unseen and write nothing.
    m_cell.setControlView(this);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
}

QSize TRVColorLabelWidget::sizeHint() const
{
    const int slot = int(TRVColorLabelWidgetCell::slotWidthPoints);
    return QSize(slot * slotCount, slot);
}

bool TRVColorLabelWidget::bind(const QString& binding, const QVariant& observedObject, const QString& keyPath)
{
    if (binding != valueBinding && binding != enabledBinding)
        return false;
    m_bindings.bind(binding, observedObject, keyPath);
    return true;
}

void TRVColorLabelWidget::unbind(const QString& binding)
{
    m_bindings.unbind(binding);
}

std::optional<TRVBindingInfo> TRVColorLabelWidget::infoForBinding(const QString& binding) const
{
    return m_bindings.infoForBinding(binding);
}

void TRVColorLabelWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_cell.drawInteriorWithFrame(painter, QRectF(rect()));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// A click acts at once, in an inactive window too.
void TRVColorLabelWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_isTracking = true;
    m_lastTrackingPoint = event->position();
    m_cell.startTrackingAt(m_lastTrackingPoint);
    Q_EMIT actionSent();
}

void TRVColorLabelWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_isTracking)
        return;
    const QPointF point = event->position();
    m_cell.continueTracking(m_lastTrackingPoint, point);
    m_lastTrackingPoint = point;
    Q_EMIT actionSent();
}

void TRVColorLabelWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_isTracking)
        return;
    m_isTracking = false;
    m_cell.stopTracking(m_lastTrackingPoint, event->position(), true);
}

void TRVColorLabelWidget::changeEvent(QEvent* event)
{
    // The event comes after the change, so isEnabled() already gives the new state, also when it
    // was a parent that was enabled or disabled.
    if (event->type() == QEvent::EnabledChange)
        m_cell.setEnabled(isEnabled());
    QWidget::changeEvent(event);
}
