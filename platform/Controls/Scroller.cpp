/*
 * Turns mouse presses and drags into a value from 0 to 1 and paints the parts that show it.
 * rectForPart() is the single source of geometry: hit testing, knob travel and drawing all go
 * through it, so an override changes them together. A press stores the part hit, which selects the
 * step, highlights an arrow and lets later moves act as a drag; the release clears it. Values set
 * by the program repaint without sending the action.
 */
#include "Controls/Scroller.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double arrowWidth = 16;
constexpr double minimumKnobWidth = 12;

} // namespace

Scroller::Scroller(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Scroller::setFloatValue(double value)
{
    // NaN is caught first because clamp would pass it through. The comparison below is made in
    // single precision, as stored, so a difference lost in rounding causes no repaint.
    const float clamped = std::isnan(value) ? 0.0f : float(std::clamp(value, 0.0, 1.0));
    if (clamped == m_floatValue)
        return;
    m_floatValue = clamped;
    update();
}

void Scroller::setKnobProportion(double proportion)
{
    m_knobProportion = std::isnan(proportion) ? 0.0 : std::clamp(proportion, 0.0, 1.0);
    update();
}

QRectF Scroller::rectForPart(Part part) const
{
    const QRectF slot(arrowWidth, 0, std::max(0.0, width() - 2 * arrowWidth), height());
    const double knobWidth = std::max(minimumKnobWidth, slot.width() * m_knobProportion);
    // The knob's left edge covers only the slot length the knob leaves free. At width 132 the slot
    // runs from 16 to 116; proportion 0.2 gives a knob of 20, and value 0.5 puts it at 16 + 80 *
    // 0.5 = 56. The pages are then 16 to 56 and 76 to 116.
    const QRectF knob(slot.x() + (slot.width() - knobWidth) * m_floatValue, 0, knobWidth, height());
    switch (part) {
    case KnobSlot: return slot;
    case DecrementLine: return QRectF(0, 0, arrowWidth, height());
    case IncrementLine: return QRectF(width() - arrowWidth, 0, arrowWidth, height());
    case Knob: return knob;
    case DecrementPage: return QRectF(slot.x(), 0, knob.x() - slot.x(), height());
    case IncrementPage: return QRectF(knob.right(), 0, slot.right() - knob.right(), height());
    case NoPart: break;
    }
    return {};
}

Scroller::Part Scroller::testPart(QPointF point) const
{
    // The slot comes last because it covers the knob and both pages. Edges count as inside, so a
    // point on a shared edge goes to the part listed first: x = 16 hits the decrement arrow. A
    // page of zero width is never hit.
    for (Part part : {DecrementLine, IncrementLine, Knob, DecrementPage, IncrementPage, KnobSlot}) {
        if (rectForPart(part).contains(point))
            return part;
    }
    return NoPart;
}

double Scroller::knobTravel() const
{
    return rectForPart(KnobSlot).width() - rectForPart(Knob).width();
}

void Scroller::drawKnobSlotInRect(QPainter& painter, const QRectF& rect, bool)
{
    painter.fillRect(rect, palette().mid());
}

void Scroller::drawArrow(QPainter& painter, Arrow arrow, bool highlight)
{
    const QRectF rect = rectForPart(arrow == IncrementArrow ? IncrementLine : DecrementLine);
    painter.fillRect(rect, highlight ? palette().dark() : palette().button());
}

void Scroller::drawKnob(QPainter& painter)
{
    painter.fillRect(rectForPart(Knob), palette().buttonText());
}

void Scroller::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawKnobSlotInRect(painter, rectForPart(KnobSlot), false);
    drawArrow(painter, IncrementArrow, m_hitPart == IncrementLine);
    drawArrow(painter, DecrementArrow, m_hitPart == DecrementLine);
    drawKnob(painter);
}

void Scroller::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    const QPointF point = event->position();
    const Part part = testPart(point);
    if (part == NoPart || part == KnobSlot)
        return;
    // Set before the action is sent so that receivers can read hitPart(), and kept until release.
    m_hitPart = part;
    update();
    switch (part) {
    case Knob:
        // The drag is measured from this point and value. A press on the knob changes nothing yet
        // and sends no action.
        m_dragStartX = point.x();
        m_dragStartValue = m_floatValue;
        return;
    case DecrementLine: setFloatValue(m_floatValue - lineIncrement()); break;
    case IncrementLine: setFloatValue(m_floatValue + lineIncrement()); break;
    // A page step equals the knob's share of the slot. setFloatValue() clamps the result, and the
    // action is sent even if the value was already at its end.
    case DecrementPage: setFloatValue(m_floatValue - m_knobProportion); break;
    case IncrementPage: setFloatValue(m_floatValue + m_knobProportion); break;
    default: break;
    }
    sendAction();
}

void Scroller::mouseMoveEvent(QMouseEvent* event)
{
    if (m_hitPart != Knob)
        return;
    const double travel = knobTravel();
    // In a slot no longer than the minimum knob there is nowhere to move, and the division below
    // would fail or reverse the direction.
    if (travel <= 0)
        return;
    // Computed from the start of the drag rather than from the last move, so clamping at an end
    // loses no pointer distance. With a travel of 80, moving 20 to the right adds 0.25.
    setFloatValue(m_dragStartValue + (event->position().x() - m_dragStartX) / travel);
    sendAction();
}

void Scroller::mouseReleaseEvent(QMouseEvent*)
{
    if (m_hitPart == NoPart)
        return;
    m_hitPart = NoPart;
    update();
}

void Scroller::sendAction()
{
    Q_EMIT actionSent();
}
