/*
 * Draws a ruler beside a scrolled client view: ticks and number labels in a measurement unit, with
 * marker images painted over them. A paint asks hashMarksAndLabelsInRect() for the geometry, which
 * takes its steps from the unit and the scale and its zero point from the client view's position.
 * The same pass measures the thickness the labels need. When that differs by a pixel or more from
 * the stored value, a queued call stores it and applyThickness() resizes the ruler and has the
 * scroll view lay out again. An event filter on the client view requests repaints as it moves or
 * resizes.
 */
#include "RulerView/RulerView.h"

#include "RulerView/RulerViewHost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Labels stand at least this far apart, tick marks at least this far.
constexpr double minimumLabelDistancePixels = 40;
constexpr double minimumTickDistancePixels = 4;
constexpr double labelPixelSize = 9;
// Ticks between labels stay this short (half steps; quarter steps are half as long), so that the
// labels have the rest of the rule; a label keeps this many pixels from every tick.
constexpr double minorTickLengthPixels = 4;
constexpr double labelTickGapPixels = 1;
// A vertical ruler's labels keep this far from its outer edge.
constexpr double verticalLabelInsetPixels = 1;

// The pixels a tick line of one pixel's width covers.
QRectF pixelsOfTick(const QLineF& tick)
{
    // A tick line has no width of its own and may run upward, so it is normalized and then grown
    // by half a pixel. A tick at x 10.5 covers 10 to 11.
    return QRectF(tick.p1(), tick.p2()).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
}

// The unit a ruler starts with, so that it can draw before any unit has been registered.
const RulerUnit& pointUnit()
{
    static const RulerUnit unit{QStringLiteral("Points"), QStringLiteral("pt"), 1.0, {2.0f}, {0.5f}};
    return unit;
}

// The step made smaller by the unit's step-down cycle for as long as a step keeps the distance.
double stepDown(const RulerUnit& unit, double step, double unitPixels, double minimumDistancePixels)
{
    // The cap of 64 ends the loop for a cycle whose factors do not shrink the step.
    for (qsizetype i = 0; !unit.stepDownCycle.isEmpty() && i < 64; ++i) {
        // The factors are taken in turn and start over at the end: with 0.5 and 0.2, a step of 10
        // goes to 5, then 1, then 0.5.
        const double smaller = step * double(unit.stepDownCycle.at(i % unit.stepDownCycle.size()));
        if (smaller * unitPixels < minimumDistancePixels)
            break;
        step = smaller;
    }
    return step;
}

} // namespace

RulerView::RulerView(QWidget* scrollView, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , m_scrollView(scrollView)
    , m_orientation(orientation)
    , m_unit(pointUnit())
{
    applyThickness();
}

RulerView::~RulerView()
{
    if (m_clientView)
        m_clientView->removeEventFilter(this);
}

// The filter moves along with the client view, so a former client no longer triggers repaints.
void RulerView::setClientView(QWidget* clientView)
{
    if (clientView == m_clientView)
        return;
    if (m_clientView)
        m_clientView->removeEventFilter(this);
    m_clientView = clientView;
    if (clientView)
        clientView->installEventFilter(this);
    update();
}

// An unknown name leaves the current unit in place. The unit is copied, so registering the name
// again has no effect here until this is called again.
void RulerView::setMeasurementUnits(const QString& unitName)
{
    if (const std::optional<RulerUnit> unit = RulerUnits::unitNamed(unitName)) {
        m_unit = *unit;
        update();
    }
}

void RulerView::setRuleThickness(double thickness)
{
    m_ruleThickness = thickness;
    applyThickness();
}

// Room for markers is added while there is at least one, which is why adding the first or removing
// the last changes the thickness.
double RulerView::widgetThickness() const
{
    return drawnRuleThickness() + (m_markers.empty() ? 0.0 : markerAreaThickness);
}

void RulerView::applyThickness()
{
    // Rounded up so that a fractional thickness is not cut off. The size across the ruler is fixed
    // and its length is left free for the layout.
    const int thickness = int(std::ceil(widgetThickness()));
    if (m_orientation == Qt::Horizontal) {
        setFixedHeight(thickness);
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        setFixedWidth(thickness);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    updateGeometry();
    // The scroll area lays its rulers out by their thickness.
    if (m_scrollView && m_scrollView->isVisible()) {
        // sendEvent() delivers at once, so the event can live on the stack and the new layout is
        // done before this returns.
        QEvent layout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_scrollView, &layout);
    }
    update();
}

void RulerView::addMarker(const std::shared_ptr<RulerMarker>& marker)
{
    // Null and a marker already held are ignored; markers are compared by pointer, not by content.
    if (!marker || std::find(m_markers.begin(), m_markers.end(), marker) != m_markers.end())
        return;
    const bool wasEmpty = m_markers.empty();
    m_markers.push_back(marker);
    if (wasEmpty)
        applyThickness();
    update();
}

void RulerView::removeMarker(const RulerMarker* marker)
{
    const auto found = std::find_if(m_markers.begin(), m_markers.end(), [marker](const auto& held) { return held.get() == marker; });
    if (found == m_markers.end())
        return;
    // This may release the last reference to the marker, so the pointer passed in must not be used
    // afterwards.
    m_markers.erase(found);
    if (m_markers.empty())
        applyThickness();
    update();
}

void RulerView::setMarkers(const std::vector<std::shared_ptr<RulerMarker>>& markers)
{
    m_markers.clear();
    for (const std::shared_ptr<RulerMarker>& marker : markers)
        if (marker && std::find(m_markers.begin(), m_markers.end(), marker) == m_markers.end())
            m_markers.push_back(marker);
    // Called even when the thickness stays the same, as it also requests the repaint.
    applyThickness();
}

double RulerView::scale() const
{
    // The host interface is found by a run-time cast; a scroll view without it, or none, means a
    // scale of 1.
    if (const auto* host = dynamic_cast<const RulerViewHost*>(m_scrollView.data()))
        return host->rulerViewScale(m_orientation);
    return 1.0;
}

// The pixel along the ruler where location 0 lies: the client's left edge, or its bottom edge on a
// vertical ruler. Global coordinates are used so that the two widgets need no common parent. With
// the client's left edge at 120 and the ruler's at 100, the answer is 20.
double RulerView::clientOriginPixel() const
{
    if (!m_clientView)
        return 0;
    if (m_orientation == Qt::Horizontal)
        return m_clientView->mapToGlobal(QPointF(0, 0)).x() - mapToGlobal(QPointF(0, 0)).x();
    return m_clientView->mapToGlobal(QPointF(0, m_clientView->height())).y() - mapToGlobal(QPointF(0, 0)).y();
}

double RulerView::pixelForLocation(double location) const
{
    // Vertical locations grow upward while pixels grow downward: with the origin at 300 and a
    // scale of 2, location 50 lies at pixel 200.
    const double offset = location * scale();
    return clientOriginPixel() + (m_orientation == Qt::Horizontal ? offset : -offset);
}

// For points at scale 1 the step doubles from 1 to 64, the first to reach 40 pixels; halving it to
// 32 would be too close, so 64 stays.
double RulerView::labelStepInUnits() const
{
    const double unitPixels = m_unit.unitToPointsConversionFactor * scale();
    // Without a positive, finite unit size no step could be compared with the pixel distance. The
    // isfinite() test also catches NaN, which passes the first comparison.
    if (unitPixels <= 0 || !std::isfinite(unitPixels))
        return 1;
    double step = 1;
    // Up by the step-up cycle until labels have room, then down while they keep it.
    for (qsizetype i = 0; step * unitPixels < minimumLabelDistancePixels && i < 64; ++i)
        step *= m_unit.stepUpCycle.isEmpty() ? 2.0 : double(m_unit.stepUpCycle.at(i % m_unit.stepUpCycle.size()));
    return stepDown(m_unit, step, unitPixels, minimumLabelDistancePixels);
}

// Starts from the label step so that the ticks subdivide it. For points at scale 1, 64 is halved
// down to 4, since 2 would be under the 4-pixel minimum.
double RulerView::tickStepInUnits() const
{
    const double unitPixels = m_unit.unitToPointsConversionFactor * scale();
    return stepDown(m_unit, labelStepInUnits(), unitPixels, minimumTickDistancePixels);
}

void RulerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    // This fills the background, so the markers have to be drawn after it.
    drawHashMarksAndLabelsInRect(painter, bounds);
    drawMarkersInRect(painter, bounds);
}

// Used for measuring as well as drawing, so the label rectangles fit the text painted into them.
QFont RulerView::labelFont() const
{
    QFont labels = font();
    labels.setPixelSize(int(labelPixelSize));
    return labels;
}

// Works out ticks and labels without painting. Labels are first placed at their ticks and
// measured, and those lacking room are removed at the end.
RulerView::HashMarksAndLabels RulerView::hashMarksAndLabelsInRect(const QRectF& rect) const
{
    HashMarksAndLabels result;
    const bool horizontal = m_orientation == Qt::Horizontal;
    const double length = horizontal ? rect.width() : rect.height();
    const double pointsPerUnit = m_unit.unitToPointsConversionFactor * scale();
    if (pointsPerUnit <= 0 || !std::isfinite(pointsPerUnit))
        return result;
    const double labelStep = labelStepInUnits();
    const double tickStep = tickStepInUnits();
    const double origin = clientOriginPixel();
    // On a vertical ruler units grow against the pixels. With the origin at 300, a length of 400
    // and one pixel per unit, the ends are 300 and -100, so min and max below put them in order.
    const double direction = horizontal ? 1.0 : -1.0;
    // The units at the two ends of the ruler.
    const double first = std::min((0 - origin) * direction, (length - origin) * direction) / pointsPerUnit;
    const double last = std::max((0 - origin) * direction, (length - origin) * direction) / pointsPerUnit;
    const QFontMetricsF metrics(labelFont());
    const double rule = drawnRuleThickness();
    // Rounding outward includes ticks at the very edges: -100 to 300 with a step of 4 gives ticks
    // -25 to 75.
    const qint64 firstTick = qint64(std::floor(first / tickStep));
    const qint64 lastTick = qint64(std::ceil(last / tickStep));
    // Rounding removes the floating-point error of the division, and the minimum of 1 keeps the
    // remainders below from dividing by zero.
    const qint64 ticksPerLabel = std::max<qint64>(1, qint64(std::llround(labelStep / tickStep)));
    double widestLabelAcross = 0;
    // The count is capped so that an extreme range cannot stall painting.
    for (qint64 tick = firstTick; tick <= lastTick && tick - firstTick < 100000; ++tick) {
        // Multiplied out from the tick number rather than summed up, so errors do not build up
        // along the ruler.
        const double value = double(tick) * tickStep;
        // Whole pixel plus a half puts a one-pixel line on the middle of a pixel, where it is
        // drawn sharp.
        const double at = std::round(origin + direction * value * pointsPerUnit) + 0.5;
        const bool isLabel = tick % ticksPerLabel == 0;
        // With 16 ticks per label, ticks 8, 24 and -8 are halves; with 5 there are none. The even
        // test also protects the last remainder, since 1 / 2 would be 0.
        const bool isHalf = !isLabel && ticksPerLabel % 2 == 0 && tick % (ticksPerLabel / 2) == 0;
        const double markLength = isLabel ? rule - 2 : isHalf ? minorTickLengthPixels : minorTickLengthPixels / 2;
        result.ticks.push_back(horizontal ? QLineF(at, rule, at, rule - markLength)
                                          : QLineF(rule, at, rule - markLength, at));
        if (!isLabel)
            continue;
        // Beside its own tick, toward growing pixels: right of it, or below it on a vertical ruler.
        const QString text = QString::number(value, 'g', 6);
        const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
        const double along = at + 0.5 + labelTickGapPixels;
        result.labels.push_back({horizontal ? QRectF(QPointF(along, 0), size)
                                            : QRectF(QPointF(verticalLabelInsetPixels, along), size),
                                 text});
        // Counts labels that are removed further down too; otherwise a rule too thin for its
        // labels would never learn how far to grow.
        widestLabelAcross = std::max(widestLabelAcross, horizontal ? size.height() : size.width());
    }
    if (widestLabelAcross > 0)
        result.ruleThicknessForLabels = std::ceil((horizontal ? 0 : verticalLabelInsetPixels) + widestLabelAcross
                                                  + labelTickGapPixels + minorTickLengthPixels);
    // A label without its room (the rule not yet grown, the ruler's end, a crowded step) is left out.
    const double labelLimit = rule - minorTickLengthPixels - labelTickGapPixels;
    // The limit mirrors the thickness asked for above: a horizontal label 11 pixels high asks for
    // 16, and a rule of 16 leaves it exactly 11.
    std::erase_if(result.labels, [&](const Label& label) {
        if (!rect.contains(label.rect) || (horizontal ? label.rect.bottom() : label.rect.right()) > labelLimit)
            return true;
        // The other ticks matter as well as the label's own, because a wide label can reach the
        // next ones.
        return std::any_of(result.ticks.begin(), result.ticks.end(),
                           [&label](const QLineF& tick) { return pixelsOfTick(tick).intersects(label.rect); });
    });
    return result;
}

void RulerView::drawHashMarksAndLabelsInRect(QPainter& painter, const QRectF& rect)
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    const double rule = drawnRuleThickness();
    painter.fillRect(rect, QColor(0xf2, 0xf2, 0xf2));
    painter.save();
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // The rule's inner edge, toward the content.
    if (horizontal)
        painter.drawLine(QPointF(0, rule - 0.5), QPointF(rect.width(), rule - 0.5));
    else
        painter.drawLine(QPointF(rule - 0.5, 0), QPointF(rule - 0.5, rect.height()));
    const HashMarksAndLabels marks = hashMarksAndLabelsInRect(rect);
    for (const QLineF& tick : marks.ticks)
        painter.drawLine(tick);
    painter.setFont(labelFont());
    for (const Label& label : marks.labels)
        painter.drawText(label.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label.text);
    painter.restore();
    // The labels are measured while drawing: the rule takes the thickness they need a pass later.
    if (std::abs(marks.ruleThicknessForLabels - m_ruleThicknessForLabels) >= 1.0)
        QTimer::singleShot(0, this, [this, thickness = marks.ruleThicknessForLabels] {
            // Several paints may have queued the same thickness before the first call ran; the
            // later ones then have nothing to do.
            if (thickness == m_ruleThicknessForLabels)
                return;
            m_ruleThicknessForLabels = thickness;
            // Leads to another paint, where labels left out for lack of thickness can appear. Once
            // the measured value matches the stored one, nothing more is queued.
            applyThickness();
        });
}

void RulerView::drawMarkersInRect(QPainter& painter, const QRectF& rect)
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    for (const std::shared_ptr<RulerMarker>& marker : m_markers) {
        const QImage& image = marker->image();
        if (image.isNull())
            continue;
        // The size in logical units: an image 32 pixels wide with a device pixel ratio of 2 counts
        // as 16.
        const QSizeF size = image.deviceIndependentSize();
        const QPointF origin = marker->imageOrigin();
        const double at = pixelForLocation(marker->markerLocation());
        // The image origin is y-up within the image; it lands on the location at the inner edge.
        const QPointF anchor = horizontal ? QPointF(at, rect.bottom() + 1) : QPointF(rect.right() + 1, at);
        // drawImage() wants the top left corner, so the y-up origin is turned over: an image 16
        // high with its origin at y 4 starts 12 above the anchor.
        painter.drawImage(QPointF(anchor.x() - origin.x(), anchor.y() - (size.height() - origin.y())), image);
    }
}

bool RulerView::eventFilter(QObject* watched, QEvent* event)
{
    // The ticks depend on where the client view lies and, on a vertical ruler, on its height. The
    // event is passed on, so the client view still handles it.
    if (watched == m_clientView && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        update();
    return QWidget::eventFilter(watched, event);
}
