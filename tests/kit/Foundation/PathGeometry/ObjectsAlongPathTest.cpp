/*
 * Checks functions that lay objects, pattern copies and links along a path, move an object along
 * it, and cut shapes into scan-line crossings and line fragments. Small recording classes stand in
 * for the factory, link, taper and moved-object roles, so a test can compare each call's arguments
 * with positions worked out by hand. Motion tests replace the time source with a settable one and
 * mostly call the timer's callback directly; the event loop then runs to see the timer destroyed.
 * The paths are straight lines, squares and simple polygons whose lengths and crossings are easy
 * to calculate.
 */
#include "PathGeometry/ObjectsAlongPath.h"

#include "KeyValueCoding/PlatformException.h"
#include "TestSupport.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace Text_TRVAppKitExtensions;

namespace {

BezierPath alongLineFromTo(QPointF from, QPointF to)
{
    BezierPath path;
    path.moveToPoint(from);
    path.lineToPoint(to);
    return path;
}

// Closing the path adds the edge from the last corner back to the first, so scan lines meet a
// complete outline. An empty list would leave nothing to close, so pass at least one corner.
BezierPath polygonThrough(std::vector<QPointF> corners)
{
    BezierPath path;
    path.appendBezierPathWithPoints(corners.data(), int(corners.size()));
    path.closePath();
    return path;
}

void expectNearPoint(QPointF actual, QPointF expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

// An object with none of the roles.
class Plain : public KeyValueCoding
{
public:
    QString className() const override { return QStringLiteral("Plain"); }
};

struct AlongPlacement {
    QPointF point;
    double position;
    double slope;
    void* userInfo;
};

// Makes its position as the object, except at the skipped position; or a unit square at the point.
class ObjectFactory : public Plain, public TRVPathObjectFactory
{
public:
    QVariant placeObjectAtPointOnPathPositionSlopeUserInfo(QPointF point, const BezierPath&, double position,
                                                           double slope, void* userInfo) override
    {
        // Recorded before the skip test, so a skipped position still counts as a call: with 20
        // skipped on a 30-long line there are four placements but three objects.
        placements.push_back({point, position, slope, userInfo});
        // An exact floating-point comparison. It works because the positions asked for are whole
        // multiples of the interval, which the first test also compares exactly.
        if (position == skippedPosition)
            return {};
        if (makesSquares)
            return QVariant::fromValue(BezierPath::bezierPathWithRect(QRectF(point, QSizeF(1, 1))));
        return position;
    }

    std::vector<AlongPlacement> placements;
    // Positions start at 0, so -1 matches none and nothing is skipped unless a test sets this.
    double skippedPosition = -1;
    bool makesSquares = false;
};

struct Link {
    QPointF from, to;
    std::int64_t number;
};

// Hands back the link number as the made object, so the returned list has one entry per recorded
// link.
class LinkFactory : public Plain, public TRVPathLinkFactory
{
public:
    QVariant placeLinkFromPointToPointOnPathLinkNumberUserInfo(QPointF from, QPointF to, const BezierPath&,
                                                               std::int64_t linkNumber, void*) override
    {
        links.push_back({from, to, linkNumber});
        return QVariant::fromValue(linkNumber);
    }

    std::vector<Link> links;
};

class HalfTaper : public Plain, public TRVPathTaperDelegate
{
public:
    // The same factor at any distance, so a tapered unit line should come out 0.5 long wherever it
    // is placed.
    double taperFactorAtDistanceOnPathOfLength(double, const BezierPath&, double) override { return 0.5; }
};

class Mover : public Plain, public TRVPathMovedObject
{
public:
    bool moveObjectToPositionSlopeUserInfo(QPointF point, double position, double, const QVariant& userInfo) override
    {
        moves.push_back({point, position});
        lastUserInfo = userInfo;
        // The current move is already in the list, so a declined move is recorded too. With
        // movesBeforeNo at 2, calls one and two answer yes and the third answers no; with 0 the
        // very first is declined.
        return int(moves.size()) <= movesBeforeNo;
    }

    struct Move {
        QPointF point;
        double position;
    };
    std::vector<Move> moves;
    QVariant lastUserInfo;
    int movesBeforeNo = 1000;
};

// Runs the call and compares both the name and the reason of what it throws. Returning normally is
// reported as a failure, and an exception of another type is not caught here, so it reaches the
// test framework.
template <class Call>
void expectPlatformException(const QString& name, const QString& reason, Call call)
{
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const PlatformException& exception) {
        EXPECT_EQ(exception.name(), name);
        EXPECT_EQ(exception.reason(), reason);
    }
}

const BezierPath line30 = alongLineFromTo({0, 0}, {30, 0});
const BezierPath line25 = alongLineFromTo({0, 0}, {25, 0});
const BezierPath squareAt = BezierPath::bezierPathWithRect(QRectF(10, 10, 10, 10));

} // namespace

TEST(ObjectsAlongPath, ObjectsAtAnIntervalIncludeTheEnd)
{
    ObjectFactory factory;
    // The factory answers this position with an invalid QVariant, which must be left out of the
    // list rather than stored as an empty entry.
    factory.skippedPosition = 20;
    int userInfo = 0;
    const auto objects = placeObjectsOnPathAtIntervalFactoryObjectUserInfo(line30, 10, &factory, &userInfo);
    ASSERT_TRUE(objects);
    EXPECT_EQ(*objects, (QVariantList {0.0, 10.0, 30.0}));
    // 30 / 10 gives positions 0, 10, 20 and 30: both ends of the path get an object.
    ASSERT_EQ(factory.placements.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        expectNearPoint(factory.placements[i].point, {10.0 * i, 0});
        EXPECT_EQ(factory.placements[i].position, 10.0 * i);
        EXPECT_EQ(factory.placements[i].slope, 0);
        EXPECT_EQ(factory.placements[i].userInfo, &userInfo);
    }
    const BezierPath vertical = alongLineFromTo({0, 0}, {0, 30});
    factory.placements.clear();
    placeObjectsOnPathAtIntervalFactoryObjectUserInfo(vertical, 15, &factory, nullptr);
    ASSERT_EQ(factory.placements.size(), 3u);
    // The slope is an angle in radians: a line straight up the y axis gives pi / 2, a line along x
    // gives 0.
    EXPECT_NEAR(factory.placements[1].slope, std::numbers::pi / 2, 1e-6);
}

TEST(ObjectsAlongPath, ObjectsThatArePathsMakeOnePath)
{
    ObjectFactory factory;
    factory.makesSquares = true;
    const auto path = bezierPathWithObjectsOnPathAtIntervalFactoryObjectUserInfo(line30, 10, &factory, nullptr);
    ASSERT_TRUE(path);
    // Four squares of five elements each. They sit at x = 0, 10, 20 and 30 and are 1 wide, so the
    // joined bounds reach 31.
    EXPECT_EQ(path->elementCount(), 4 * 5);
    EXPECT_EQ(path->bounds(), QRectF(0, 0, 31, 1));

    // A path 5 long has room for position 0 alone at interval 10. Skipping it leaves no object at
    // all, and the result is then empty instead of a path without elements.
    factory.skippedPosition = 0;
    EXPECT_FALSE(bezierPathWithObjectsOnPathAtIntervalFactoryObjectUserInfo(alongLineFromTo({0, 0}, {5, 0}), 10, &factory,
                                                                          nullptr));
}

TEST(ObjectsAlongPath, NothingIsPlacedOnShortPathsOrAtNonPositiveIntervals)
{
    ObjectFactory factory;
    LinkFactory links;
    BezierPath onePoint;
    onePoint.moveToPoint({0, 0});
    EXPECT_FALSE(placeObjectsOnPathAtIntervalFactoryObjectUserInfo(onePoint, 10, &factory, nullptr));
    EXPECT_FALSE(placeObjectsOnPathAtIntervalFactoryObjectUserInfo(line30, 0, &factory, nullptr));
    // NaN compares false with everything, so a plain "interval <= 0" test would let it through;
    // this case keeps that from going unnoticed.
    EXPECT_FALSE(placeObjectsOnPathAtIntervalFactoryObjectUserInfo(line30, std::nan(""), &factory, nullptr));
    EXPECT_FALSE(bezierPathWithPathAtInterval(line30, squareAt, -1));
    // One bad length is enough to refuse the call, even though the even length of 10 is usable.
    EXPECT_FALSE(placeLinksOnPathWithEvenLinkLengthOddLinkLengthFactoryObjectUserInfo(line30, 10, 0, &links, nullptr));
    EXPECT_FALSE(placeLinksOnPathWithLinkLengthFactoryObjectUserInfo(onePoint, 10, &links, nullptr));
    EXPECT_TRUE(factory.placements.empty());
    EXPECT_TRUE(links.links.empty());
}

TEST(ObjectsAlongPath, MissingRolesRaiseBeforeAnythingElse)
{
    Plain plain;
    BezierPath onePoint;
    onePoint.moveToPoint({0, 0});
    const QString invalid = PlatformException::invalidArgumentName;
    const QString factoryReason = QStringLiteral("Factory object %1 does not implement the required protocol");
    expectPlatformException(invalid, factoryReason.arg(plain.description()), [&] {
        // The path is too short and the interval is 0, which with a proper factory gives a quiet
        // empty result. The exception shows that the role is checked first.
        placeObjectsOnPathAtIntervalFactoryObjectUserInfo(onePoint, 0, &plain, nullptr);
    });
    expectPlatformException(invalid, factoryReason.arg("(null)"), [&] {
        bezierPathWithObjectsOnPathAtIntervalFactoryObjectUserInfo(line30, 10, nullptr, nullptr);
    });
    ObjectFactory objectFactory;   // an object factory is no link factory
    expectPlatformException(invalid, factoryReason.arg(objectFactory.description()), [&] {
        placeLinksOnPathWithLinkLengthFactoryObjectUserInfo(onePoint, 0, &objectFactory, nullptr);
    });
    const auto unmovable = std::make_shared<Plain>();
    expectPlatformException(invalid, QStringLiteral("Moved object %1 does not implement the required protocol")
                                         .arg(unmovable->description()), [&] {
        moveObjectAtSpeedLoopUserInfo(onePoint, unmovable, 0, false, {});
    });
    // A null object raises a different exception name from an object lacking the role, so the two
    // cases must stay separate.
    expectPlatformException(PlatformException::internalInconsistencyName, QStringLiteral("can't move a nil object"),
                            [&] { moveObjectAtSpeedLoopUserInfo(line30, nullptr, 10, false, {}); });
}

TEST(ObjectsAlongPath, PatternCopiesFollowThePath)
{
    const BezierPath unitLine = alongLineFromTo({0, 0}, {1, 0});
    const struct {
        const char* name;
        bool alternate;
        bool taper;
        std::vector<QPointF> ends;   // where each copy's line ends; they start at 0, 10, 20, 30
    } rows[] = {
        {"plain", false, false, {{1, 0}, {11, 0}, {21, 0}, {31, 0}}},
        {"alternate", true, false, {{1, 0}, {9, 0}, {21, 0}, {29, 0}}},
        {"taper", false, true, {{0.5, 0}, {10.5, 0}, {20.5, 0}, {30.5, 0}}},
    };
    HalfTaper taper;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto copies = bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(line30, unitLine, 10, 0,
                                                                                   row.alternate, row.taper ? &taper : nullptr);
        ASSERT_TRUE(copies);
        // Four copies of a two-element line: element 2 * i is a copy's start and 2 * i + 1 its
        // end, as the loop below relies on. In the alternate row the odd copies point backwards,
        // so the one at 10 ends at 9 rather than 11.
        ASSERT_EQ(copies->elementCount(), 8);
        for (int i = 0; i < 4; ++i) {
            expectNearPoint(copies->element(2 * i).points[0], {10.0 * i, 0});
            expectNearPoint(copies->element(2 * i + 1).points[0], row.ends[i]);
        }
    }
    // The pattern's x axis runs along the path and the phase shifts the first copy.
    const auto upwards = bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(alongLineFromTo({0, 0}, {0, 30}), unitLine,
                                                                                20, 5, false, nullptr);
    ASSERT_TRUE(upwards);
    ASSERT_EQ(upwards->elementCount(), 4);
    expectNearPoint(upwards->element(0).points[0], {0, 5});
    expectNearPoint(upwards->element(1).points[0], {0, 6});
    expectNearPoint(upwards->element(3).points[0], {0, 26});
}

TEST(ObjectsAlongPath, LinksOfFixedLengthStopBeforeThePathsEnd)
{
    // On a path 25 long, links of 10 end at 10 and 20, as a third would need 30. Numbering starts
    // at 0, so the even length comes first: 10, then 5, then 10 reaches 25, and ending exactly on
    // the path's end is allowed.
    const struct {
        const char* name;
        double even, odd;
        std::vector<double> ends;
    } rows[] = {
        {"one length", 10, 10, {10, 20}},
        {"even and odd", 10, 5, {10, 15, 25}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LinkFactory factory;
        const auto links = placeLinksOnPathWithEvenLinkLengthOddLinkLengthFactoryObjectUserInfo(line25, row.even, row.odd,
                                                                                              &factory, nullptr);
        ASSERT_TRUE(links);
        ASSERT_EQ(factory.links.size(), row.ends.size());
        // Links form a chain: each has to begin where the one before it ended.
        double start = 0;
        for (size_t i = 0; i < row.ends.size(); ++i) {
            EXPECT_EQ(factory.links[i].number, std::int64_t(i));
            expectNearPoint(factory.links[i].from, {start, 0});
            expectNearPoint(factory.links[i].to, {row.ends[i], 0});
            start = row.ends[i];
        }
        EXPECT_EQ(links->size(), qsizetype(row.ends.size()));
    }
    // Round a corner the chain cuts across: the second link is 8 long, aimed at the point 16 along
    // the path, (10, 6).
    LinkFactory factory;
    BezierPath corner = alongLineFromTo({0, 0}, {10, 0});
    corner.lineToPoint({10, 10});
    placeLinksOnPathWithLinkLengthFactoryObjectUserInfo(corner, 8, &factory, nullptr);
    ASSERT_EQ(factory.links.size(), 2u);
    // The aim is (2, 6), about 6.32 long. Stretched to the full length of 8 it ends near (10.53,
    // 7.59), so the link keeps its length and its end leaves the path.
    const QPointF aim = QPointF(10, 6) - factory.links[1].from;
    expectNearPoint(factory.links[1].from, {8, 0});
    expectNearPoint(factory.links[1].to, factory.links[1].from + aim * (8 / std::hypot(aim.x(), aim.y())), 1e-5);
}

namespace {

// The function returned by clock() holds a pointer to this object, so the clock must outlive the
// timer's use of it. Starting at 100 instead of 0 shows that elapsed time is measured from the
// recorded start time.
struct FakeClock {
    double now = 100;
    TRVPathMotionTimer::Clock clock() { return [this] { return now; }; }
};

} // namespace

TEST(ObjectsAlongPath, AMotionEndsOnThePathsEnd)
{
    FakeClock clock;
    auto mover = std::make_shared<Mover>();
    const BezierPath line60 = alongLineFromTo({0, 0}, {60, 0});
    // QPointer turns null when the timer is destroyed, so the test neither owns the timer nor
    // keeps a dangling pointer to it.
    QPointer<TRVPathMotionTimer> timer =
        moveObjectAtSpeedLoopUserInfo(line60, mover, 30, false, QStringLiteral("info"), clock.clock());
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 33);
    EXPECT_EQ(timer->userInfo().keys(), (QStringList {"loop", "path", "path_length", "speed", "start_time", "target",
                                                      "userinfo"}));
    EXPECT_EQ(timer->userInfo().value("start_time").toDouble(), 100);
    // Starting the motion already moves the object once, to the path's start, before any tick.
    ASSERT_EQ(mover->moves.size(), 1u);
    expectNearPoint(mover->moves[0].point, {0, 0});

    // At speed 30 the 60-long path takes 2 seconds. Landing exactly on the end at 102 does not yet
    // stop the timer; at 102.1 the distance would be 63, so the object is put at 60 and the motion
    // ends.
    for (double time : {101.0, 102.0}) {
        clock.now = time;
        motionCallback(*timer);
        EXPECT_TRUE(timer->isActive());
    }
    clock.now = 102.1;
    motionCallback(*timer);
    EXPECT_FALSE(timer->isActive());
    ASSERT_EQ(mover->moves.size(), 4u);
    expectNearPoint(mover->moves[1].point, {30, 0});
    expectNearPoint(mover->moves[2].point, {60, 0});
    expectNearPoint(mover->moves[3].point, {60, 0});
    EXPECT_EQ(mover->moves[3].position, 60);
    EXPECT_EQ(mover->lastUserInfo, QVariant(QStringLiteral("info")));
    // The stopped timer still exists here, so the spy can attach to it. Its destruction is then
    // awaited with the event loop running.
    QSignalSpy gone(timer.data(), &QObject::destroyed);
    EXPECT_TRUE(gone.wait(1000));
}

TEST(ObjectsAlongPath, ALoopingMotionWrapsToTheStart)
{
    FakeClock clock;
    auto mover = std::make_shared<Mover>();
    mover->movesBeforeNo = 2;
    QPointer<TRVPathMotionTimer> timer =
        moveObjectAtSpeedLoopUserInfo(alongLineFromTo({0, 0}, {60, 0}), mover, 30, true, {}, clock.clock());
    ASSERT_TRUE(timer);
    // The key is left out when no user info was given, rather than holding an invalid value.
    EXPECT_FALSE(timer->userInfo().contains("userinfo"));
    // 2.5 seconds at speed 30 make 75; less one lap of 60, that is position 15.
    clock.now = 102.5;
    motionCallback(*timer);
    EXPECT_TRUE(timer->isActive());
    expectNearPoint(mover->moves.back().point, {15, 0});
    EXPECT_EQ(mover->moves.back().position, 15);
    clock.now = 103;
    // The distance is 90, or 30 after wrapping. This is the third move, past the limit of 2, so
    // the answer stops even a looping motion.
    motionCallback(*timer);   // the object answers NO
    EXPECT_FALSE(timer->isActive());
    expectNearPoint(mover->moves.back().point, {30, 0});
    QSignalSpy gone(timer.data(), &QObject::destroyed);
    EXPECT_TRUE(gone.wait(1000));
}

TEST(ObjectsAlongPath, AMotionNeverStartsWhenTheObjectDeclines)
{
    auto mover = std::make_shared<Mover>();
    mover->movesBeforeNo = 0;
    EXPECT_EQ(moveObjectAtSpeedLoopUserInfo(line30, mover, 30, true, {}), nullptr);
    EXPECT_EQ(mover->moves.size(), 1u);
    // Speed 0 is refused before the object is asked: the move count stays at 1.
    EXPECT_EQ(moveObjectAtSpeedLoopUserInfo(line30, mover, 0, true, {}), nullptr);
    EXPECT_EQ(mover->moves.size(), 1u);
}

TEST(ObjectsAlongPath, ALoopingMotionOnAPathWithoutLengthStopsAtItsStart)
{
    FakeClock clock;
    auto mover = std::make_shared<Mover>();
    QPointer<TRVPathMotionTimer> timer =
        moveObjectAtSpeedLoopUserInfo(alongLineFromTo({5, 5}, {5, 5}), mover, 30, true, {}, clock.clock());
    ASSERT_TRUE(timer);
    clock.now = 101;
    // One second would cover 30, but a length of 0 gives nothing to wrap it into. The object is
    // put at position 0 and the loop ends instead of running on.
    motionCallback(*timer);
    EXPECT_FALSE(timer->isActive());
    ASSERT_EQ(mover->moves.size(), 2u);
    EXPECT_EQ(mover->moves[1].point, QPointF(5, 5));
    EXPECT_EQ(mover->moves[1].position, 0);
    QSignalSpy gone(timer.data(), &QObject::destroyed);
    EXPECT_TRUE(gone.wait(1000));
}

TEST(ObjectsAlongPath, TheTimerDrivesTheMotion)
{
    FakeClock clock;
    auto mover = std::make_shared<Mover>();
    QPointer<TRVPathMotionTimer> timer = moveObjectAtSpeedLoopUserInfo(line30, mover, 30, false, {}, clock.clock());
    ASSERT_TRUE(timer);
    clock.now = 200;   // long past the end: the first tick is the last
    // Here the callback is left to the event loop, which runs inside the wait. The spy must be
    // attached before that, since the first tick already finishes the motion. The two moves are
    // the starting one and the final one.
    QSignalSpy gone(timer.data(), &QObject::destroyed);
    EXPECT_TRUE(gone.wait(2000));
    ASSERT_EQ(mover->moves.size(), 2u);
    expectNearPoint(mover->moves[1].point, {30, 0});
}

TEST(ObjectsAlongPath, ScanLinesCrossTheOutline)
{
    const auto crossings = intersectingPointsWithHorizontalLineAtY(squareAt, 15);
    ASSERT_TRUE(crossings);
    ASSERT_EQ(crossings->size(), 2u);
    expectNearPoint((*crossings)[0], {10, 15});
    expectNearPoint((*crossings)[1], {20, 15});
    // A line that misses the shape gives an empty result, not an empty list, and so does a path
    // without elements.
    EXPECT_FALSE(intersectingPointsWithHorizontalLineAtY(squareAt, 25));
    EXPECT_FALSE(intersectingPointsWithHorizontalLineAtY(BezierPath(), 15));
    expectPlatformException(PlatformException::internalInconsistencyName, "y value must be greater than 0",
                            [] { intersectingPointsWithHorizontalLineAtY(squareAt, 0); });

    // The outline passes the line at the vertex (20, 20), which both its segments report; the third
    // crossing, at x = 35, makes the count odd and is dropped.
    const auto atVertex = intersectingPointsWithHorizontalLineAtY(polygonThrough({{10, 10}, {20, 20}, {30, 30}, {40, 10}}), 20);
    ASSERT_TRUE(atVertex);
    ASSERT_EQ(atVertex->size(), 2u);
    expectNearPoint((*atVertex)[0], {20, 20});
    expectNearPoint((*atVertex)[1], {20, 20});

    // Ordering goes by x alone: the y values differ in all three cases, and equal x counts as
    // equal.
    EXPECT_EQ(SortPointsHorizontally({1, 5}, {2, 0}, nullptr), -1);
    EXPECT_EQ(SortPointsHorizontally({2, 5}, {1, 0}, nullptr), 1);
    EXPECT_EQ(SortPointsHorizontally({1, 5}, {1, 0}, nullptr), 0);
}

TEST(ObjectsAlongPath, LineFragmentsFillAShapeBandByBand)
{
    const BezierPath big = BezierPath::bezierPathWithRect(QRectF(10, 10, 100, 100));
    // 100 / 20 gives five full bands, listed from the lowest y upwards.
    EXPECT_EQ(lineFragmentRectsForFixedLineheight(big, 20),
              (std::vector<QRectF> {{10, 10, 100, 20}, {10, 30, 100, 20}, {10, 50, 100, 20}, {10, 70, 100, 20},
                                    {10, 90, 100, 20}}));

    // A triangle narrows upwards: each band spans the narrower of its two scan lines.
    const auto bands = lineFragmentRectsForFixedLineheight(polygonThrough({{10, 10}, {110, 10}, {60, 110}}), 20);
    // Without this an empty result would pass, because the loop below would have nothing to
    // compare.
    ASSERT_FALSE(bands.empty());
    for (size_t i = 1; i < bands.size(); ++i) {
        EXPECT_GT(bands[i].y(), bands[i - 1].y());
        EXPECT_LT(bands[i].width(), bands[i - 1].width());
    }

    expectPlatformException(PlatformException::internalInconsistencyName, "lineheight must be positive and greater than 0",
                            [&] { lineFragmentRectsForFixedLineheight(big, 0); });
    // Shapes reaching down to y = -1 put their first scan line at 0.
    expectPlatformException(PlatformException::internalInconsistencyName, "y value must be greater than 0", [] {
        lineFragmentRectsForFixedLineheight(BezierPath::bezierPathWithRect(QRectF(10, -1, 10, 10)), 2);
    });
}

TEST(ObjectsAlongPath, AProposedRectGetsTheFirstStretchAtOrRightOfIt)
{
    BezierPath twoSquares = BezierPath::bezierPathWithRect(QRectF(10, 10, 10, 10));
    twoSquares.appendBezierPathWithRect(QRectF(30, 10, 10, 10));
    // Filled with arbitrary numbers so that the checks below prove it is overwritten, both on
    // success and when nothing fits.
    QRectF remaining(1, 2, 3, 4);
    // The proposal starts at 15, inside the first square, whose stretch began at 10 and is passed
    // over. The next stretch, 30 to 40, is taken. The remainder starts at 40 and keeps the
    // proposed width of 50.
    EXPECT_EQ(lineFragmentRectForProposedRectRemainingRect(twoSquares, QRectF(15, 12, 50, 4), &remaining),
              QRectF(30, 12, 10, 4));
    EXPECT_EQ(remaining, QRectF(40, 12, 50, 4));
    // The remainder may be null when the caller has no use for it. The squares have upright sides,
    // so the datum offset leaves the fragment as it is.
    EXPECT_EQ(lineFragmentRectForProposedRectRemainingRectDatumOffset(twoSquares, QRectF(5, 12, 50, 4), nullptr, -3),
              QRectF(10, 12, 10, 4));

    // 35 lies inside the second square, but no stretch begins at or beyond it. The part from 35 to
    // 40 is not offered, and the remainder is cleared as well.
    EXPECT_EQ(lineFragmentRectForProposedRectRemainingRect(twoSquares, QRectF(35, 12, 50, 4), &remaining), QRectF());
    EXPECT_EQ(remaining, QRectF());
}
