#pragma once

#include "BezierPath/BezierPath.h"
#include "KeyValueCoding/KeyValueCoding.h"

#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the caller's objects implement to have things placed or moved along a path. An object takes
// part by deriving from KeyValueCoding and from the class of its role; the operations find the role
// at run time and raise the platform's invalid-argument exception for an object without it.

// Makes the object for a point at a distance along the path; the slope is in radians. A null
// variant makes nothing.
class TRVPathObjectFactory
{
public:
    virtual ~TRVPathObjectFactory() = default;
    virtual QVariant placeObjectAtPointOnPathPositionSlopeUserInfo(QPointF point, const BezierPath& path,
                                                                    double position, double slope, void* userInfo) = 0;
};

// Makes the link numbered from 0 between two points.
class TRVPathLinkFactory
{
public:
    virtual ~TRVPathLinkFactory() = default;
    virtual QVariant placeLinkFromPointToPointOnPathLinkNumberUserInfo(QPointF fromPoint, QPointF toPoint,
                                                                        const BezierPath& path, std::int64_t linkNumber,
                                                                        void* userInfo) = 0;
};

// Scales the pattern copy at a distance along a path of the given length.
class TRVPathTaperDelegate
{
public:
    virtual ~TRVPathTaperDelegate() = default;
    virtual double taperFactorAtDistanceOnPathOfLength(double distance, const BezierPath& path, double length) = 0;
};

// Goes to a point of the path; answers whether the motion goes on.
class TRVPathMovedObject
{
public:
    virtual ~TRVPathMovedObject() = default;
    virtual bool moveObjectToPositionSlopeUserInfo(QPointF point, double position, double slope,
                                                   const QVariant& userInfo) = 0;
};

// The repeating timer of a motion along a path: every 1/30 s it moves the object on. It carries
// the motion record under the keys "path", "speed", "userinfo" (absent when none was given),
// "target", "path_length", "loop" and "start_time", and the clock the motion reads. When the motion
// ends the timer stops and deletes itself; deleting it earlier stops the motion.
class TRVPathMotionTimer : public QTimer
{
public:
    // Seconds since the platform's reference date (2001-01-01 UTC).
    using Clock = std::function<double()>;

    TRVPathMotionTimer(QVariantMap userInfo, Clock clock);   // the clock must be given

    const QVariantMap& userInfo() const { return m_userInfo; }
    double now() const { return m_clock(); }
    // Stops the timer for good and lets it go.
    void invalidate();

private:
    QVariantMap m_userInfo;
    Clock m_clock;
};

// Comparison of two points by x for sorting: -1 ascending, 1 descending, 0 for the same x.
int SortPointsHorizontally(QPointF a, QPointF b, void* context);

// Placing things along a path, moving an object along it, and the horizontal lines that flow text
// inside a closed shape. Distances are measured along the path from its start. Paths of fewer than
// two elements, and intervals, link lengths or speeds that are not positive, place and move nothing.
namespace Text_TRVAppKitExtensions {

// One object for each distance 0, v, 2v, … up to the path's length (the end included), in order;
// none for a short path or a non-positive interval. The factory is checked first.
std::optional<QVariantList> placeObjectsOnPathAtIntervalFactoryObjectUserInfo(const BezierPath& path,
                                                                             double interval,
                                                                             KeyValueCoding* factory, void* userInfo);
// The objects made that are paths (BezierPath values), appended into one path; none when nothing is made.
std::optional<BezierPath> bezierPathWithObjectsOnPathAtIntervalFactoryObjectUserInfo(const BezierPath& path,
                                                                                    double interval,
                                                                                    KeyValueCoding* factory,
                                                                                    void* userInfo);

// Copies of the pattern, drawn with its origin on the path and its x axis along it, at the distances
// phase, phase + v, … up to the length. With alternate every second copy is turned by π; a taper
// delegate (optional) scales each copy.
std::optional<BezierPath> bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(const BezierPath& path,
                                                                                 const BezierPath& pattern,
                                                                                 double interval, double phase,
                                                                                 bool alternate,
                                                                                 KeyValueCoding* taperDelegate);
std::optional<BezierPath> bezierPathWithPathAtInterval(const BezierPath& path, const BezierPath& pattern,
                                                       double interval);

// A chain of straight links, even-numbered ones of one length and odd-numbered ones of the other,
// each starting where the last ended and aimed at the path's point at the accumulated length; the
// chain stops before the first link that would pass the path's end.
std::optional<QVariantList> placeLinksOnPathWithEvenLinkLengthOddLinkLengthFactoryObjectUserInfo(
    const BezierPath& path, double evenLinkLength, double oddLinkLength, KeyValueCoding* factory, void* userInfo);
std::optional<QVariantList> placeLinksOnPathWithLinkLengthFactoryObjectUserInfo(const BezierPath& path,
                                                                               double linkLength,
                                                                               KeyValueCoding* factory,
                                                                               void* userInfo);

// Moves the object to the path's start and then, from the current thread's event loop, on along
// the path at the speed (units per second). Without loop the object ends on the path's end; with
// loop it starts over at the start. An object that answers NO stops the motion (at the start: no
// timer is made). Answers the motion's timer, or null when nothing moves on. The clock defaults to
// the system's.
TRVPathMotionTimer* moveObjectAtSpeedLoopUserInfo(const BezierPath& path, const std::shared_ptr<KeyValueCoding>& object,
                                                  double speed, bool loop, const QVariant& userInfo,
                                                  TRVPathMotionTimer::Clock clock = {});
// One step of a motion: the timer's action.
void motionCallback(TRVPathMotionTimer& timer);

// Where the horizontal line at y crosses the path (flattened coarsely), sorted by x, an even count
// (an odd count loses its rightmost point); none when y lies outside the path's bounds or nothing
// is crossed. A vertex where the outline crosses counts once for each of its segments. y must be
// greater than 0.
std::optional<std::vector<QPointF>> intersectingPointsWithHorizontalLineAtY(const BezierPath& path, double y);
// The rectangles of the line height, band by band from the bounds' minimum y and left to right,
// that fit inside the path with a margin of 1. The line height must be greater than 0, and every
// scan line above y = 0.
std::vector<QRectF> lineFragmentRectsForFixedLineheight(const BezierPath& path, double lineHeight);
// The first stretch inside the path, at or right of the proposed rectangle's x, on the scan line
// the datum offset (clamped to ±0.5) picks between the rectangle's minimum y (−0.5) and maximum y
// (0.5). The remaining rectangle (when asked) starts where the stretch ends. Zero rectangles when
// no stretch fits.
QRectF lineFragmentRectForProposedRectRemainingRectDatumOffset(const BezierPath& path, const QRectF& proposedRect,
                                                               QRectF* remainingRect, double datumOffset);
QRectF lineFragmentRectForProposedRectRemainingRect(const BezierPath& path, const QRectF& proposedRect,
                                                    QRectF* remainingRect);

} // namespace Text_TRVAppKitExtensions
