/*
 * Passes painting and pointer events from a widget to its cell and turns a left press and release
 * inside the widget into one actionSent signal. The cell is made on first use, and the enabled
 * flag is kept on both widget and cell. A press goes first to the cell's own trackMouse; if that
 * declines, startTracking decides whether the widget tracks it. While tracking, moves switch the
 * highlight, and the release runs performClick before sending the action.
 */
#include "Controls/Control.h"

#include "Controls/Cell.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

Control::Control(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

Control::~Control() = default;

std::shared_ptr<Cell> Control::cell() const
{
    // Made here and not in the constructor, because the pure virtual cellClass() can't reach the
    // subclass while the base is being constructed.
    if (!m_cell) {
        m_cell = cellClass();
        m_cell->setControlView(const_cast<Control*>(this));
        m_cell->setEnabled(isEnabled());
    }
    return m_cell;
}

void Control::setCell(std::shared_ptr<Cell> cell)
{
    Q_ASSERT(cell);
    m_cell = std::move(cell);
    m_cell->setControlView(this);
    setEnabled(m_cell->isEnabled());
    updateGeometry();
    update();
}

void Control::setCellEnabled(bool isEnabled)
{
    cell()->setEnabled(isEnabled);
    setEnabled(isEnabled);
}

bool Control::performClick(QPointF)
{
    return true;
}

bool Control::startTracking(QPointF)
{
    return true;
}

void Control::sendAction()
{
    Q_EMIT actionSent();
}

void Control::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(cell()->font());
    cell()->drawWithFrame(painter, rect(), this);
}

void Control::enterEvent(QEnterEvent* event)
{
    cell()->mouseEntered(event);
    update();
    QWidget::enterEvent(event);
}

void Control::leaveEvent(QEvent* event)
{
    cell()->mouseExited(event);
    update();
    QWidget::leaveEvent(event);
}

void Control::changeEvent(QEvent* event)
{
    // Without a cell there is nothing to update: cell() copies the widget's flag when it makes
    // one.
    if (event->type() == QEvent::EnabledChange && m_cell)
        m_cell->setEnabled(isEnabled());
    QWidget::changeEvent(event);
}

void Control::mousePressEvent(QMouseEvent* event)
{
    // When the cell handles the click, m_isTracking stays false, so the later move and release
    // handlers return early.
    if (event->button() == Qt::LeftButton && cell()->isEnabled() && cell()->trackMouse(*event, QRectF(rect()), *this)) {
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton || !cell()->isEnabled() || !startTracking(event->position())) {
        event->ignore();
        return;
    }
    m_isTracking = true;
    cell()->setHighlighted(true);
    update();
}

void Control::mouseMoveEvent(QMouseEvent* event)
{
    // A release that went elsewhere (to a menu the press opened) ends the tracking too.
    if (m_isTracking && !(event->buttons() & Qt::LeftButton))
        m_isTracking = false;
    if (!m_isTracking)
        return;
    const bool isInside = rect().contains(event->position().toPoint());
    if (cell()->isHighlighted() != isInside) {
        cell()->setHighlighted(isInside);
        update();
    }
}

void Control::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_isTracking || event->button() != Qt::LeftButton)
        return;
    m_isTracking = false;
    cell()->setHighlighted(false);
    update();
    // Tracking and highlight are already cleared here, so code run by the click or the action
    // finds the control at rest.
    if (rect().contains(event->position().toPoint()) && performClick(event->position()))
        sendAction();
}
