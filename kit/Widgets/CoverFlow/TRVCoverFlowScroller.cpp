/*
 * Draws and hit-tests a scroller whose value moves in whole steps. rectForPart() supplies the
 * geometry that both painting and testPart() work from, so what is drawn and what can be clicked
 * stay in line. The value itself lives in the base class as a float from 0 to 1; setIntegerValue()
 * and integerValue() convert it to and from a step number. setNumberOfIncrements() has to run
 * before either conversion means anything, because both scale by the increment count. While the
 * knob proportion is 1, painting and hit testing are both switched off.
 */
#include "CoverFlow/TRVCoverFlowScroller.h"

#include "Drawing/Gradient.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Together with notchDepth this fixes where the knob starts: 30 - 9 = 21 in from either end of the
// widget.
constexpr double arrowWidth = 30;
// The knob's round ends nest this far into the arrows' notches.
constexpr double notchDepth = 9;

const QString className = QStringLiteral("TRVCoverFlowScroller");

// Made once, on the class's first use, and kept for the life of the process.
const QHash<QString, QColor>& classColors()
{
    static const QHash<QString, QColor> colors = [] {
        // One grey of the table. An empty state is the look in an active window. The slot has no
        // pressed entries because drawKnobSlotInRect() asks for the active and inactive ones
        // alone.
        struct Entry
        {
            const char* state;
            const char* role;
            double white;
            double alpha;
        };
        constexpr Entry entries[] = {
            {"", "Outline", 1.0, 0.5},
            {"Inactive", "Outline", 1.0, 0.3},
            {"Pressed", "Outline", 1.0, 1.0},
            {"", "BackgroundTop", 0.1, 1.0},
            {"Inactive", "BackgroundTop", 0.1, 1.0},
            {"Pressed", "BackgroundTop", 0.8, 1.0},
            {"", "BackgroundBottom", 0.0, 1.0},
            {"Inactive", "BackgroundBottom", 0.0, 1.0},
            {"Pressed", "BackgroundBottom", 0.4, 1.0},
            {"", "GlossTop", 1.0, 0.3},
            {"Inactive", "GlossTop", 1.0, 0.3},
            {"Pressed", "GlossTop", 1.0, 0.3},
            {"", "GlossBottom", 1.0, 0.1},
            {"Inactive", "GlossBottom", 1.0, 0.0},
            {"Pressed", "GlossBottom", 1.0, 0.1},
            {"", "SlotBackground", 1.0, 0.3},
            {"Inactive", "SlotBackground", 1.0, 0.2},
            {"", "SlotInset", 0.0, 0.2},
        };
        QHash<QString, QColor> table;
        for (const Entry& entry : entries) {
            const QString name =
                className + QLatin1String(entry.state) + QLatin1String(entry.role) + QStringLiteral("Color");
            table.insert(
                name, QColor::fromRgbF(float(entry.white), float(entry.white), float(entry.white), float(entry.alpha)));
        }
        return table;
    }();
    return colors;
}

// Builds the same key as the table does, state before role. A combination that the table lacks
// comes back as an invalid colour, so a new state needs an entry for each role it draws.
QColor roleColor(const QString& state, const char* role)
{
    return classColors().value(className + state + QLatin1String(role) + QStringLiteral("Color"));
}

// Reading the red channel as the brightness works because the table holds nothing but greys. A
// tinted entry would lose its hue here.
PlatformColor platformColor(const QColor& color)
{
    return PlatformColor::white(color.redF(), color.alphaF());
}

void fillWithGradient(QPainter& painter, const BezierPath& path, const QString& state, const char* topRole,
                      const char* bottomRole)
{
    // At 90 degrees in the scroller's y-down space the start colour lies at the top.
    Gradient(std::vector<PlatformColor>{platformColor(roleColor(state, topRole)),
                                        platformColor(roleColor(state, bottomRole))})
        .drawInBezierPath(painter, path, 90);
}

void strokePath(QPainter& painter, const BezierPath& path, const QColor& color, double lineWidth)
{
    painter.setPen(QPen(color, lineWidth));
    // Without this, drawPath() would also fill the path with whatever brush the painter still
    // carries.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path.toPainterPath());
}

} // namespace

TRVCoverFlowScroller::TRVCoverFlowScroller(QWidget* parent)
    : Scroller(parent)
{
    classColors();
    // A full-width knob means there is nothing to scroll, which keeps the scroller blank until
    // setNumberOfIncrements() is given a count above zero.
    setKnobProportion(1.0);
}

QColor TRVCoverFlowScroller::namedColor(const QString& name)
{
    return classColors().value(name);
}

// The knob takes one share of the track for each position: 4 increments make 5 positions and a
// proportion of 0.2. The float value is left alone and now stands for a different step, so callers
// set the integer value again afterwards.
void TRVCoverFlowScroller::setNumberOfIncrements(unsigned increments)
{
    m_numberOfIncrements = increments;
    setKnobProportion(increments > 0 ? 1.0 / (increments + 1) : 1.0);
    update();
}

// Rounds down, so a knob dragged part of the way to the next step still counts as the earlier one.
// With no increments the product is 0.
qint64 TRVCoverFlowScroller::integerValue() const
{
    return qint64(std::floor(float(floatValue()) * float(m_numberOfIncrements)));
}

void TRVCoverFlowScroller::setIntegerValue(qint64 value)
{
    // Returns early to avoid dividing by zero below.
    if (m_numberOfIncrements == 0) {
        setFloatValue(0);
        return;
    }
    // The nudge keeps the product from falling one step short through rounding; it stays below
    // half a step so that it never reaches the next one either.
    const float quotient = float(value) / float(m_numberOfIncrements);
    // With 4 increments, value 3 is stored as 0.75 + 0.01 and reads back as floor(3.04) = 3. With
    // 100 increments half a step is 0.005, so the smaller nudge applies and value 7 reads back
    // from about 7.5.
    const double nudge = std::min(0.01, 0.5 / m_numberOfIncrements);
    setFloatValue(float(double(quotient) + nudge));
}

// The distance between the two notches, which is wider than the gap between the arrow rectangles:
// a widget 442 wide has a track of 442 - 21 - 21 = 400.
double TRVCoverFlowScroller::trackLength() const
{
    return float(width() - (arrowWidth - notchDepth) - (arrowWidth - notchDepth));
}

// The knob shrinks as steps are added but stops at the minimum width, which keeps it easy to grab
// and leaves room for its two round ends of radius 8.
double TRVCoverFlowScroller::knobWidth() const
{
    const double proportional = float(trackLength() * knobProportion());
    return std::isnan(proportional) ? TRVCoverFlowScrollerKnobMinimumWidth
                                    : std::max(double(TRVCoverFlowScrollerKnobMinimumWidth), proportional);
}

double TRVCoverFlowScroller::knobTravel() const
{
    return trackLength() - knobWidth();
}

// One arrow click as a fraction of the value range, or 0 when there is nowhere to go.
double TRVCoverFlowScroller::lineIncrement() const
{
    return m_numberOfIncrements > 0 ? 1.0 / m_numberOfIncrements : 0.0;
}

// Places each part in a strip 16 high along the widget's bottom edge, in y-down widget
// coordinates. The slot reaches 15 under each arrow, so no gap shows behind their notches.
QRectF TRVCoverFlowScroller::rectForPart(Part part) const
{
    const double frameWidth = width();
    const double frameHeight = height();
    const QRectF slot(15, frameHeight - 16, frameWidth - 30, 16);
    switch (part) {
    case KnobSlot: return slot;
    case DecrementLine: return QRectF(0, slot.y(), arrowWidth, slot.height());
    case IncrementLine: return QRectF(frameWidth - arrowWidth, slot.y(), arrowWidth, slot.height());
    case Knob: {
        const double knob = knobWidth();
        // Divides the free track evenly over the steps. At width 442 with 4 increments the knob is
        // 80 wide and a step is (400 - 80) / 4 = 80, so step 4 puts it at 21 + 320 = 341 and its
        // right end at 421, which is 21 from the edge.
        const double step = m_numberOfIncrements > 0 ? float((trackLength() - knob) / m_numberOfIncrements) : 0.0;
        const double x = arrowWidth - notchDepth + float(double(integerValue()) * step);
        return QRectF(x, slot.y(), knob, slot.height());
    }
    default: return {};
    }
}

Scroller::Part TRVCoverFlowScroller::testPart(QPointF point) const
{
    // Nothing is drawn, so nothing is hit, while the knob fills the whole track.
    if (knobProportion() >= 1.0)
        return NoPart;
    // The arrows come before the knob because the knob's rectangle overlaps theirs by up to 9.
    // Inside a notch the arrow path does not contain the point, so the test falls through to the
    // knob. A click on the bare slot ends as NoPart.
    if (leftArrowPath().containsPoint(point))
        return DecrementLine;
    if (rightArrowPath().containsPoint(point))
        return IncrementLine;
    if (rectForPart(Knob).contains(point))
        return Knob;
    return NoPart;
}

// A button with a round outer end and a concave inner edge that receives the knob. It serves as
// fill, clip, stroke and hit area, so a change of shape also changes what can be clicked.
BezierPath TRVCoverFlowScroller::leftArrowPath() const
{
    const QRectF r = rectForPart(DecrementLine);
    const double radius = r.height() / 2;
    BezierPath path;
    path.appendBezierPathWithArcWithCenter(QPointF(r.left() + 8, r.center().y()), radius, 90, 270);
    path.lineToPoint(QPointF(r.right(), r.top()));
    path.lineToPoint(QPointF(r.right(), r.bottom()));
    path.moveToPoint(QPointF(r.right(), r.top()));
    path.appendBezierPathWithArcWithCenter(QPointF(r.right(), r.center().y()), radius, 90, 270);
    path.moveToPoint(QPointF(r.right(), r.bottom()));
    path.lineToPoint(QPointF(r.left() + 8, r.bottom()));
    // The notch's half disc lies inside the outer outline too. Under the even-odd rule an area
    // enclosed twice counts as outside, and that is what cuts the notch out.
    path.setWindingRule(BezierPath::EvenOddWindingRule);
    path.closePath();
    return path;
}

// The mirror image of leftArrowPath(). The notch arc from 270 to 90 has to pass through 0 degrees,
// so that it bulges to the right into the button.
BezierPath TRVCoverFlowScroller::rightArrowPath() const
{
    const QRectF r = rectForPart(IncrementLine);
    const double radius = r.height() / 2;
    BezierPath path;
    path.appendBezierPathWithArcWithCenter(QPointF(r.right() - 8, r.center().y()), radius, -90, 90);
    path.lineToPoint(QPointF(r.left(), r.bottom()));
    path.lineToPoint(QPointF(r.left(), r.top()));
    path.moveToPoint(QPointF(r.left(), r.bottom()));
    path.appendBezierPathWithArcWithCenter(QPointF(r.left(), r.center().y()), radius, 270, 90);
    path.moveToPoint(QPointF(r.left(), r.top()));
    path.lineToPoint(QPointF(r.right() - 8, r.top()));
    path.setWindingRule(BezierPath::EvenOddWindingRule);
    path.closePath();
    return path;
}

void TRVCoverFlowScroller::paintEvent(QPaintEvent*)
{
    if (knobProportion() >= 1.0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted from back to front: the slot runs under the arrows, and the knob goes last so that
    // its ends cover the notches.
    drawKnobSlotInRect(painter, rectForPart(KnobSlot), false);
    drawArrow(painter, IncrementArrow, hitPart() == IncrementLine);
    drawArrow(painter, DecrementArrow, hitPart() == DecrementLine);
    drawKnob(painter);
}

void TRVCoverFlowScroller::drawKnobSlotInRect(QPainter& painter, const QRectF& rect, bool)
{
    const QString state = window()->isActiveWindow() ? QString() : QStringLiteral("Inactive");
    // Moving in by half a unit centres the outline, 1 wide, on whole pixels and keeps it sharp.
    const QRectF inset = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillRect(inset, roleColor(state, "SlotBackground"));
    strokePath(painter, BezierPath::bezierPathWithRect(inset), roleColor(state, "Outline"), 1);
    painter.fillRect(QRectF(rect.x(), rect.y() + 1, rect.width(), 1),
                     namedColor(QStringLiteral("TRVCoverFlowScrollerSlotInsetColor")));
}

void TRVCoverFlowScroller::drawArrow(QPainter& painter, Arrow arrow, bool highlight)
{
    if (arrow != IncrementArrow && arrow != DecrementArrow)
        return;
    const bool isLeft = arrow == DecrementArrow;
    const QRectF r = rectForPart(isLeft ? DecrementLine : IncrementLine);
    const BezierPath outline = isLeft ? leftArrowPath() : rightArrowPath();
    // Pressed wins over the window's state, so a held arrow lights up even in an inactive window.
    const QString state =
        highlight ? QStringLiteral("Pressed") : (window()->isActiveWindow() ? QString() : QStringLiteral("Inactive"));
    painter.save();
    // With the clip on the outline itself, the gloss cannot spill out and only the inner half of
    // the stroke, 2 wide, remains visible.
    painter.setClipPath(outline.toPainterPath(), Qt::IntersectClip);
    fillWithGradient(painter, outline, state, "BackgroundTop", "BackgroundBottom");
    // The gloss runs past the button's inner edge on purpose: for the left arrow it ends at 54
    // while the button ends at 30, so its rounded corners there are clipped away.
    const QRectF glossRect = isLeft ? QRectF(r.x() + 4, r.y(), r.width() + 20, r.height() / 2)
                                    : QRectF(r.x() - 24, r.y(), r.width() + 20, r.height() / 2);
    fillWithGradient(painter, BezierPath::bezierPathWithRoundedRectXRadiusYRadius(glossRect, 8, 4), state, "GlossTop",
                     "GlossBottom");
    strokePath(painter, outline, roleColor(state, "Outline"), 2);
    painter.restore();

    // The triangle is drawn after restore(), free of the clip. Its tip is 9 and its base 15 from
    // the outer edge, with 5 left above and below.
    const QPointF tip = isLeft ? QPointF(r.x() + 9, r.center().y()) : QPointF(r.right() - 9, r.center().y());
    const double baseX = isLeft ? r.x() + 15 : r.right() - 15;
    BezierPath glyph;
    glyph.moveToPoint(tip);
    glyph.lineToPoint(QPointF(baseX, r.y() + 5));
    glyph.lineToPoint(QPointF(baseX, r.bottom() - 5));
    glyph.lineToPoint(tip);
    glyph.closePath();
    painter.fillPath(glyph.toPainterPath(), roleColor(state, "Outline"));
}

void TRVCoverFlowScroller::drawKnob(QPainter& painter)
{
    const QRectF k = rectForPart(Knob);
    const QString state = window()->isActiveWindow() ? QString() : QStringLiteral("Inactive");
    const double radius = k.height() / 2;
    BezierPath outline;
    outline.appendBezierPathWithArcWithCenter(QPointF(k.left() + 8, k.center().y()), radius, 90, 270);
    outline.appendBezierPathWithArcWithCenter(QPointF(k.right() - 8, k.center().y()), radius, -90, 90);
    // The two arcs are joined along the top, and filling closes the shape by itself, but a stroke
    // does not. The bottom edge therefore needs a line of its own.
    outline.moveToPoint(QPointF(k.left() + 8, k.bottom()));
    outline.lineToPoint(QPointF(k.right() - 8, k.bottom()));
    painter.save();
    painter.setClipPath(outline.toPainterPath(), Qt::IntersectClip);
    fillWithGradient(painter, outline, state, "BackgroundTop", "BackgroundBottom");
    fillWithGradient(painter,
                     BezierPath::bezierPathWithRoundedRectXRadiusYRadius(
                         QRectF(k.x() + 4, k.y(), k.width() - 8, k.height() / 2), 8, 4),
                     state, "GlossTop", "GlossBottom");
    strokePath(painter, outline, roleColor(state, "Outline"), 2);
    painter.restore();
}
