/*
 * Places things along a path by distance travelled, and cuts horizontal scan lines through a path
 * to find room for text. The placing functions step along the path, ask pointOnPathAtLengthSlope
 * for the point and slope there, and pass them to a factory or a pattern transform. Motion does
 * the same over time: moveObjectAtSpeedLoopUserInfo stores the path, target, speed and start time
 * in a timer's record, and motionCallback derives the position from it until the timer is
 * invalidated. The text functions turn the sorted crossing pairs from
 * intersectingPointsWithHorizontalLineAtY into rectangles.
 */
#include "PathGeometry/ObjectsAlongPath.h"

#include "Geometry/NSGeometry_PVFoundationExtensions.h"
#include "KeyValueCoding/PlatformException.h"
#include "TRVNSBezierPath_Extension.h"

#include <QDateTime>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

using TRVNSBezierPathExtension::pointOnPathAtLengthSlope;

namespace {

constexpr double referenceDateOffsetSeconds = 978307200.0;   // 1970-01-01 to 2001-01-01
// Integer division makes this 33 ms. It sets only how often the object is moved, not how fast,
// because motionCallback works from elapsed time.
constexpr int motionIntervalMilliseconds = 1000 / 30;
// Scan lines only need the rough outline, so that a scan stays cheap.
constexpr double scanFlatness = 5.0;

// Keys of the record that moveObjectAtSpeedLoopUserInfo writes and motionCallback reads back; a
// key changed on one side only would read as an empty value on the other.
const QString pathKey = QStringLiteral("path");
const QString speedKey = QStringLiteral("speed");
const QString userInfoKey = QStringLiteral("userinfo");
const QString targetKey = QStringLiteral("target");
const QString pathLengthKey = QStringLiteral("path_length");
const QString loopKey = QStringLiteral("loop");
const QString startTimeKey = QStringLiteral("start_time");

// Never returns, so callers may go on to use the value they have just checked.
[[noreturn]] void raisePathMotionAssertion(const QString& reason)
{
    throw PlatformException(PlatformException::internalInconsistencyName, reason);
}

QString descriptionOf(const KeyValueCoding* object)
{
    return object ? object->description() : QStringLiteral("(null)");
}

// Finds the role by dynamic_cast, which also yields null for a null object, so a missing object
// raises the same exception, with "(null)" in its message. The reference is to the caller's own
// object; ownership does not change.
template <class Role>
Role& requireRole(KeyValueCoding* object, const QString& format)
{
    auto* role = dynamic_cast<Role*>(object);
    if (!role)
        throw PlatformException(PlatformException::invalidArgumentName, format.arg(descriptionOf(object)));
    return *role;
}

const QString factoryMessage = QStringLiteral("Factory object %1 does not implement the required protocol");

// A path needs a second element to have a segment to follow. The negated comparison also turns
// away a NaN interval, which "interval <= 0" would let through.
bool placesNothing(const BezierPath& path, double interval)
{
    return path.elementCount() < 2 || !(interval > 0);
}

// Seconds since the start of 2001, in millisecond steps; the default clock for motions started
// without one.
double systemClock()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceDateOffsetSeconds;
}

// The platform's point-in-rectangle test: minimum edges included, maximum edges excluded.
bool rectHoldsPoint(const QRectF& rect, QPointF point)
{
    return PVIntersectsRect(true, PVMakeRectFromPoint(point), rect);
}

} // namespace

TRVPathMotionTimer::TRVPathMotionTimer(QVariantMap userInfo, Clock clock)
    : m_userInfo(std::move(userInfo))
    , m_clock(std::move(clock))
{
}

// Deletion is deferred because motionCallback calls this from inside the timer's own timeout
// signal, where an immediate delete would destroy the sender while it is still running. Pointers
// to the timer must not be used once the event loop has carried out the deletion.
void TRVPathMotionTimer::invalidate()
{
    stop();
    deleteLater();
}

// Three-way comparison on x alone: points with equal x count as equal whatever their y. The
// context argument is ignored.
int SortPointsHorizontally(QPointF a, QPointF b, void*)
{
    if (a.x() < b.x())
        return -1;
    if (a.x() > b.x())
        return 1;
    return 0;
}

namespace Text_TRVAppKitExtensions {

std::optional<QVariantList> placeObjectsOnPathAtIntervalFactoryObjectUserInfo(const BezierPath& path,
                                                                             double interval,
                                                                             KeyValueCoding* factory, void* userInfo)
{
    // Checked before the path and interval, so an unsuitable factory raises even when there would
    // be nothing to place.
    auto& maker = requireRole<TRVPathObjectFactory>(factory, factoryMessage);
    if (placesNothing(path, interval))
        return std::nullopt;
    const double length = TRVNSBezierPathExtension::length(path);
    QVariantList objects;
    for (std::int64_t step = 0;; ++step) {
        // Multiplying rather than adding up keeps rounding errors from piling up. A length of 100
        // with an interval of 30 gives positions 0, 30, 60 and 90; a position exactly at the end
        // of the path still counts.
        const double position = double(step) * interval;
        if (!(position <= length))
            break;
        double slope = 0;
        const QPointF point = pointOnPathAtLengthSlope(path, position, &slope);
        QVariant object = maker.placeObjectAtPointOnPathPositionSlopeUserInfo(point, path, position, slope, userInfo);
        // An invalid variant is the factory's way to leave a position empty; the later positions
        // do not shift.
        if (object.isValid())
            objects.append(std::move(object));
    }
    return objects;
}

std::optional<BezierPath> bezierPathWithObjectsOnPathAtIntervalFactoryObjectUserInfo(const BezierPath& path,
                                                                                    double interval,
                                                                                    KeyValueCoding* factory,
                                                                                    void* userInfo)
{
    const std::optional<QVariantList> objects =
        placeObjectsOnPathAtIntervalFactoryObjectUserInfo(path, interval, factory, userInfo);
    // No result for a refused path or interval, nor when the factory left every position empty.
    if (!objects || objects->isEmpty())
        return std::nullopt;
    BezierPath result;
    for (const QVariant& object : *objects) {
        // Objects of other types are passed over, so the result can be an empty path when the
        // factory made objects but no paths.
        if (object.metaType() == QMetaType::fromType<BezierPath>())
            result.appendBezierPath(object.value<BezierPath>());
    }
    return result;
}

std::optional<BezierPath> bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(const BezierPath& path,
                                                                                 const BezierPath& pattern,
                                                                                 double interval, double phase,
                                                                                 bool alternate,
                                                                                 KeyValueCoding* taperDelegate)
{
    if (placesNothing(path, interval))
        return std::nullopt;
    // Unlike the factories, the taper delegate is optional: null or an object without the role
    // simply means no scaling.
    auto* taper = dynamic_cast<TRVPathTaperDelegate*>(taperDelegate);
    const double length = TRVNSBezierPathExtension::length(path);
    BezierPath result;
    for (std::int64_t copy = 0;; ++copy) {
        // The phase shifts the whole series. With length 100, phase 10 and interval 30 the copies
        // sit at 10, 40, 70 and 100.
        const double position = phase + double(copy) * interval;
        if (!(position <= length))
            break;
        double slope = 0;
        const QPointF point = pointOnPathAtLengthSlope(path, position, &slope);
        // Odd copies get an extra half turn, so in the series 0, 1, 2, 3 the copies 1 and 3 point
        // backwards along the path.
        if (alternate && copy % 2 == 1)
            slope += std::numbers::pi;
        // QTransform applies the operation added last to the points first: the pattern is scaled,
        // then rotated about its own origin, then moved to the path. The pattern's origin is
        // therefore what lands on the path.
        QTransform transform;
        transform.translate(point.x(), point.y());
        transform.rotateRadians(slope);
        if (taper) {
            const double factor = taper->taperFactorAtDistanceOnPathOfLength(position, path, length);
            transform.scale(factor, factor);
        }
        result.appendBezierPath(pattern.transformedBy(transform));
    }
    return result;
}

std::optional<BezierPath> bezierPathWithPathAtInterval(const BezierPath& path, const BezierPath& pattern,
                                                       double interval)
{
    return bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(path, pattern, interval, 0, false, nullptr);
}

// Builds a connected chain of links. Numbering starts at 0, so the first link has the even length.
// With lengths 20 and 10 on a path 55 long, the distances reached are 20, 30 and 50; the next, 70,
// is past the end, so three links are made.
std::optional<QVariantList> placeLinksOnPathWithEvenLinkLengthOddLinkLengthFactoryObjectUserInfo(
    const BezierPath& path, double evenLinkLength, double oddLinkLength, KeyValueCoding* factory, void* userInfo)
{
    auto& maker = requireRole<TRVPathLinkFactory>(factory, factoryMessage);
    if (path.elementCount() < 2 || !(evenLinkLength > 0) || !(oddLinkLength > 0))
        return std::nullopt;
    const double length = TRVNSBezierPathExtension::length(path);
    QPointF from = TRVNSBezierPathExtension::firstPoint(path);
    double travelled = 0;
    QVariantList links;
    for (std::int64_t linkNumber = 0; travelled <= length; ++linkNumber) {
        const double linkLength = linkNumber % 2 == 1 ? oddLinkLength : evenLinkLength;
        travelled += linkLength;
        if (!(travelled <= length))
            break;
        // The point on the path only gives the direction to aim in. On a curve the straight
        // distance to it is shorter than the link, so the link's real end can lie off the path.
        const QPointF target = pointOnPathAtLengthSlope(path, travelled);
        const double angle = std::atan2(target.y() - from.y(), target.x() - from.x());
        // The link's direction in single precision, its length exact.
        const QPointF to = from + linkLength * QPointF(std::cos(float(angle)), std::sin(float(angle)));
        QVariant link = maker.placeLinkFromPointToPointOnPathLinkNumberUserInfo(from, to, path, linkNumber, userInfo);
        if (link.isValid())
            links.append(std::move(link));
        // The next link starts at this link's real end, not at the target on the path, which keeps
        // the chain joined. This holds even when the factory returned nothing for this link.
        from = to;
    }
    return links;
}

std::optional<QVariantList> placeLinksOnPathWithLinkLengthFactoryObjectUserInfo(const BezierPath& path,
                                                                               double linkLength,
                                                                               KeyValueCoding* factory,
                                                                               void* userInfo)
{
    return placeLinksOnPathWithEvenLinkLengthOddLinkLengthFactoryObjectUserInfo(path, linkLength, linkLength, factory,
                                                                               userInfo);
}

// Moves the object to the start at once and then leaves the rest to a repeating timer. Returns
// null when the speed is not positive, the path is too short, or the object declines that first
// move. The timer is created without a parent here and lives until invalidate is called, by
// motionCallback or by the caller.
TRVPathMotionTimer* moveObjectAtSpeedLoopUserInfo(const BezierPath& path, const std::shared_ptr<KeyValueCoding>& object,
                                                  double speed, bool loop, const QVariant& userInfo,
                                                  TRVPathMotionTimer::Clock clock)
{
    if (!object)
        raisePathMotionAssertion(QStringLiteral("can't move a nil object"));
    auto& moved = requireRole<TRVPathMovedObject>(
        object.get(), QStringLiteral("Moved object %1 does not implement the required protocol"));
    if (!(speed > 0) || path.elementCount() < 2)
        return nullptr;
    double slope = 0;
    const QPointF start = pointOnPathAtLengthSlope(path, 0, &slope);
    if (!moved.moveObjectToPositionSlopeUserInfo(start, 0, slope, userInfo))
        return nullptr;

    if (!clock)
        clock = systemClock;
    // The start time must be read from the clock before the clock is moved into the timer below.
    // The path length is stored so that it need not be measured again on each tick.
    QVariantMap record {{pathKey, QVariant::fromValue(path)},
                        {speedKey, speed},
                        {targetKey, kvcVariant(object)},
                        {pathLengthKey, TRVNSBezierPathExtension::length(path)},
                        {loopKey, loop},
                        {startTimeKey, clock()}};
    // The key is left out when there is no user info; motionCallback then reads an invalid variant
    // and passes that on.
    if (userInfo.isValid())
        record.insert(userInfoKey, userInfo);
    auto* timer = new TRVPathMotionTimer(std::move(record), std::move(clock));
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(motionIntervalMilliseconds);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] { motionCallback(*timer); });
    timer->start();
    return timer;
}

// One tick of a motion. The timer is invalidated when the target is gone or lacks the role, when
// the object answers false, or after the last step.
void motionCallback(TRVPathMotionTimer& timer)
{
    const QVariantMap& record = timer.userInfo();
    const double pathLength = record.value(pathLengthKey).toDouble();
    // Position follows from the total time elapsed, so late or lost ticks make the motion jumpier
    // but not slower. At speed 50 after 3 seconds it is 150; on a path of 120 a loop wraps that to
    // 30, while a single run stops at 120.
    double position = record.value(speedKey).toDouble() * (timer.now() - record.value(startTimeKey).toDouble());
    bool isLastStep = false;
    if (record.value(loopKey).toBool()) {
        // A path without length has nowhere to go round: the object stays at the start, once.
        if (pathLength > 0) {
            position = std::fmod(float(position), float(pathLength));
        } else {
            position = 0;
            isLastStep = true;
        }
    } else if (position > pathLength) {
        position = pathLength;
        isLastStep = true;
    }
    const auto object = kvcObjectAs<KeyValueCoding>(record.value(targetKey));
    auto* moved = dynamic_cast<TRVPathMovedObject*>(object.get());
    double slope = 0;
    const QPointF point = pointOnPathAtLengthSlope(record.value(pathKey).value<BezierPath>(), position, &slope);
    // The last step is tested after the move, so the object is still placed exactly at the end
    // before the timer goes.
    if (!moved || !moved->moveObjectToPositionSlopeUserInfo(point, position, slope, record.value(userInfoKey))
        || isLastStep)
        timer.invalidate();
}

// Returns the crossings sorted from left to right and even in number, so that each two in a row
// bound one span, or no value at all. It never returns an empty list, which
// lineFragmentRectsForFixedLineheight depends on. A y that is zero, negative or NaN raises.
std::optional<std::vector<QPointF>> intersectingPointsWithHorizontalLineAtY(const BezierPath& path, double y)
{
    if (!(y > 0))
        raisePathMotionAssertion(QStringLiteral("y value must be greater than 0"));
    if (path.isEmpty())
        return std::nullopt;
    const QRectF bounds = path.bounds();
    if (y < bounds.top() || y > bounds.bottom())
        return std::nullopt;
    // The margin keeps crossings on the right edge, which rectHoldsPoint would otherwise exclude.
    // For bounds from x 10 to 50, the test rectangle runs from 9 to 51 and the scan line from 8 to
    // 52, so it passes fully through the outline.
    const QRectF grown = bounds.adjusted(-1, -1, 1, 1);
    const QPointF scanStart(grown.left() - 1, y), scanEnd(grown.right() + 1, y);

    // The flatness is set on a copy, so the caller's path keeps its own.
    BezierPath coarse = path;
    coarse.setFlatness(scanFlatness);
    const BezierPath flat = coarse.bezierPathByFlatteningPath();
    std::vector<QPointF> crossings;
    QPointF previous, subpathStart;
    for (const BezierPath::Element& element : flat.elements()) {
        if (element.type == BezierPath::MoveToBezierPathElement) {
            previous = subpathStart = element.points[0];
            continue;
        }
        // A close path has no point of its own; its segment runs back to where the subpath began.
        // Without it the closing side would yield no crossing.
        const QPointF end = element.type == BezierPath::ClosePathBezierPathElement ? subpathStart : element.points[0];
        const QPointF crossing = PVPointIntersection2(end, previous, scanStart, scanEnd);
        if (crossing != PVNotFoundPoint && rectHoldsPoint(grown, crossing))
            crossings.push_back(crossing);
        previous = end;
    }
    std::sort(crossings.begin(), crossings.end(),
              [](QPointF a, QPointF b) { return SortPointsHorizontally(a, b, nullptr) < 0; });
    // An unpaired crossing bounds no span, so the rightmost is dropped. A single crossing thus
    // ends up as no result.
    if (crossings.size() % 2 == 1)
        crossings.pop_back();
    if (crossings.empty())
        return std::nullopt;
    return crossings;
}

// Cuts the path's bounds into bands of the line height and finds the rectangles that fit in each,
// from the crossings at its upper and lower edge.
std::vector<QRectF> lineFragmentRectsForFixedLineheight(const BezierPath& path, double lineHeight)
{
    if (!(lineHeight > 0))
        raisePathMotionAssertion(QStringLiteral("lineheight must be positive and greater than 0"));
    const QRectF bounds = path.bounds();
    // Only whole bands are used, since the loop starts at 1: a height of 100 with lines of 30
    // gives a count of 4 and three bands.
    const std::int64_t lineCount = std::int64_t(std::floor(bounds.height() / lineHeight)) + 1;
    std::vector<QRectF> rects;
    // The first scan is one unit inside the bounds rather than on their edge, where an outline may
    // only be touched at a point.
    std::optional<std::vector<QPointF>> upper = intersectingPointsWithHorizontalLineAtY(path, bounds.y() + 1);
    for (std::int64_t line = 1; line < lineCount; ++line) {
        const double bandTop = bounds.y() + double(line - 1) * lineHeight;
        std::optional<std::vector<QPointF>> lower =
            intersectingPointsWithHorizontalLineAtY(path, bounds.y() + double(line) * lineHeight);
        if (!lower)
            continue;
        if (upper) {
            const size_t upperCount = upper->size(), lowerCount = lower->size();
            double left = 0;
            for (size_t k = 0; k < std::max(upperCount, lowerCount); ++k) {
                // The modulo reuses crossings of the edge that has fewer, as when the path forks
                // between the two scans. Neither count can be zero, because a scan without
                // crossings gives no value.
                const QPointF p = (*upper)[k % upperCount], q = (*lower)[k % lowerCount];
                if (k % 2 == 0) {
                    // The span must fit at both edges, so it takes the larger left and the smaller
                    // right. Crossings at 10 and 90 above and 20 and 80 below give a rectangle
                    // from 20 to 80.
                    left = std::max(p.x(), q.x());
                    continue;
                }
                const double right = std::min(p.x(), q.x());
                const QRectF rect = PVNormalizedRect(QRectF(left, bandTop, right - left, lineHeight));
                // Corners lying right on the outline are moved one unit inwards before the test.
                // The rectangle that is kept is the full one.
                const QRectF inset = rect.adjusted(1, 1, -1, -1);
                if (path.containsPoint(inset.topLeft()) && path.containsPoint(inset.topRight())
                    && path.containsPoint(inset.bottomLeft()) && path.containsPoint(inset.bottomRight()))
                    rects.push_back(rect);
            }
        }
        // This band's lower scan serves as the next band's upper one, so each level is scanned
        // once.
        upper = std::move(lower);
    }
    return rects;
}

QRectF lineFragmentRectForProposedRectRemainingRectDatumOffset(const BezierPath& path, const QRectF& proposedRect,
                                                               QRectF* remainingRect, double datumOffset)
{
    // The offset picks the scan height within the proposed rectangle: -0.5 is its y, 0 its middle,
    // 0.5 its far edge. For y 100 and height 20, an offset of 0 scans at 110.
    const double y = proposedRect.y() + (std::clamp(datumOffset, -0.5, 0.5) + 0.5) * proposedRect.height();
    const std::optional<std::vector<QPointF>> crossings = intersectingPointsWithHorizontalLineAtY(path, y);
    if (crossings) {
        for (size_t i = 0; i + 1 < crossings->size(); i += 2) {
            const double x1 = (*crossings)[i].x(), x2 = (*crossings)[i + 1].x();
            // Takes the first span that starts at or after the proposed x. With crossings 10, 40,
            // 60, 90 and a proposed x of 0, the result runs from 10 to 40 and the remaining
            // rectangle starts at 40; proposing that one next yields 60 to 90.
            if (x1 >= proposedRect.x()) {
                if (remainingRect)
                    *remainingRect = QRectF(x2, proposedRect.y(), proposedRect.width(), proposedRect.height());
                return QRectF(x1, proposedRect.y(), x2 - x1, proposedRect.height());
            }
        }
    }
    // No span left: both rectangles are null, which tells a caller working along the line to stop.
    if (remainingRect)
        *remainingRect = QRectF();
    return QRectF();
}

QRectF lineFragmentRectForProposedRectRemainingRect(const BezierPath& path, const QRectF& proposedRect,
                                                    QRectF* remainingRect)
{
    return lineFragmentRectForProposedRectRemainingRectDatumOffset(path, proposedRect, remainingRect, 0);
}

} // namespace Text_TRVAppKitExtensions
