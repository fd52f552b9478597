/*
 * Lays attributed strings along Bezier paths and checks where the glyphs land, what the caches
 * hold and how underlines are shaped and cut. The placement tests go through a helper that first
 * prepares a text storage with the shared layout manager and then has the glyphs reported to a
 * recorder. The same layout manager is asked afterwards for glyph boxes and baselines, so those
 * questions refer to the text laid out last and must come before the next layout. Coordinates run
 * y down: a glyph standing above its path has a smaller y than the path.
 */
#include "PathGeometry/TextOnPath.h"

#include "KeyValueCoding/PlatformException.h"
#include "PathGeometry/Editing_TRVAppKitExtensions.h"
#include "TRVNSBezierPath_Extension.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace Text_TRVAppKitExtensions;

namespace {

struct GlyphPlacement {
    std::uint64_t glyph;
    QPointF point;
    double angle;
};

// Derives from both bases: the first makes it acceptable as a helper argument, as NotAHelper is
// too, and the second supplies the placement call that NotAHelper lacks. The y offset passed with
// each glyph is dropped.
class PlacementRecorder : public KeyValueCoding, public TRVTextOnPathPlacement
{
public:
    QString className() const override { return QStringLiteral("Recorder"); }
    void layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(TRVLayoutManager&, std::uint64_t glyph,
                                                                      QPointF point, double angle, double) override
    {
        placements.push_back({glyph, point, angle});
    }
    std::vector<GlyphPlacement> placements;
};

class NotAHelper : public KeyValueCoding
{
public:
    QString className() const override { return QStringLiteral("NotAHelper"); }
};

// Counts the "abort" lines logged while it lives.
class AbortCounter
{
public:
    // The handler is a plain function without an object, so the count has to be static and is
    // reset here for each new counter. Two counters alive at once would share it.
    AbortCounter() { s_count = 0; m_previous = qInstallMessageHandler(&AbortCounter::handle); }
    // Puts the former handler back, so a counter must be destroyed before any counter created
    // earlier. The tests give each one its own block for this.
    ~AbortCounter() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        // Counts exact matches only. While a counter lives, other messages are swallowed, as
        // nothing is passed on to the previous handler.
        if (message == QLatin1String("abort"))
            ++s_count;
    }
    static inline int s_count = 0;
    QtMessageHandler m_previous;
};

BezierPath textLineFromTo(QPointF from, QPointF to)
{
    BezierPath path;
    path.moveToPoint(from);
    path.lineToPoint(to);
    return path;
}

QFont textHelvetica(double size)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(size);
    return font;
}

// The font is inserted last and so replaces one the caller passed. Tests that need another font or
// size build their AttributedString directly.
AttributedString text(const QString& string, TextAttributes attributes = {})
{
    attributes.insert(NSFontAttributeName, textHelvetica(12));
    return AttributedString(string, attributes);
}

TRVParagraphStyle style(int alignment = TRVParagraphStyle::NaturalTextAlignment)
{
    TRVParagraphStyle paragraph;
    paragraph.alignment = alignment;
    return paragraph;
}

// Lays the text along the path with a recorder and the shared layout manager.
bool layOut(const BezierPath& path, const AttributedString& string, PlacementRecorder& recorder, QVariantMap* cache = nullptr)
{
    // Preparing the storage must come first, since it is this call that brings the text into the
    // layout manager; the justification test reads line widths straight after it. The storage is
    // held in a local so that it outlives the layout call reading it. The result is true when the
    // text was placed to its end and false when the path was too short or the text wrapped.
    TRVLayoutManager& layoutManager = textOnPathLayoutManager();
    auto storage = preadjustedTextStorageWithStringLayoutManager(path, &string, &layoutManager);
    return layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(path, *storage, 0, &recorder, &layoutManager,
                                                                        cache);
}

QRectF bezierBounds(const std::vector<BezierPath>& paths)
{
    // A default QRectF is null, and united() ignores a null rectangle, so the origin does not leak
    // into the result. No paths give a null rectangle.
    QRectF bounds;
    for (const BezierPath& path : paths)
        bounds = bounds.united(path.bounds());
    return bounds;
}

} // namespace

TEST(TextOnPathTest, GlyphOnAStraightPathSitsWithItsBaselineOnThePath)
{
    const BezierPath path = textLineFromTo({0, 0}, {200, 0});
    PlacementRecorder recorder;
    EXPECT_TRUE(layOut(path, text("H"), recorder));
    TRVLayoutManager& layoutManager = textOnPathLayoutManager();
    ASSERT_EQ(recorder.placements.size(), 1u);
    // d is the part of the glyph box's height left over after the baseline offset. The recorder is
    // expected to receive a point d above the path, at y = -d, which brings the baseline down onto
    // the path itself.
    const QRectF bounds = layoutManager.boundingRectForGlyphRange({0, 1});
    const double d = bounds.height() - layoutManager.baselineOffsetForGlyphAtIndex(0);
    // Keeps the check of -d meaningful: with d near zero, a point lying on the path would pass as
    // well.
    EXPECT_GT(d, 5);
    EXPECT_NEAR(recorder.placements[0].angle, 0, 1e-6);
    EXPECT_NEAR(recorder.placements[0].point.x(), 0, 1e-5);
    EXPECT_NEAR(recorder.placements[0].point.y(), -d, 1e-5);

    // The outline of "H" stands on the path, upright in y-down coordinates.
    const QRectF ink = bezierBounds(bezierPathsWithGlyphsOnPathYOffset(path, text("H"), 0));
    // H has no descender, so its ink ends on the path at y = 0. At 12 points it is roughly 0.73 *
    // 12 = 8.8 high, which puts its top beyond -7.
    EXPECT_NEAR(ink.bottom(), 0, 0.05);
    EXPECT_LT(ink.top(), -7);
}

TEST(TextOnPathTest, GlyphsAlongACircleFollowItsTangent)
{
    // A half circle of radius 100 over the top (y down), clockwise, in arcs of 15 degrees so that
    // the curves stay within 10^-6 of the circle.
    BezierPath circle;
    const double step = std::numbers::pi / 12;
    // Handle length for a cubic that approximates an arc: 4/3 * tan(angle / 4) * radius. For 15
    // degrees and radius 100 that is about 8.74.
    const double k = 4.0 / 3 * std::tan(step / 4) * 100;
    // With y down, growing phi runs clockwise on screen: phi = pi is (-100, 0), 1.5 pi is (0,
    // -100) at the top and 2 pi is (100, 0). direction() is the derivative of this, scaled to unit
    // length, so it points along the travel.
    auto at = [](double phi) { return QPointF(100 * std::cos(phi), 100 * std::sin(phi)); };
    auto direction = [](double phi) { return QPointF(-std::sin(phi), std::cos(phi)); };
    circle.moveToPoint(at(std::numbers::pi));
    for (int index = 0; index < 12; ++index) {
        const double from = std::numbers::pi + index * step;
        circle.curveToPointControlPoint1ControlPoint2(at(from + step), at(from) + k * direction(from),
                                                      at(from + step) - k * direction(from + step));
    }
    PlacementRecorder recorder;
    EXPECT_TRUE(layOut(circle, text("Along the arc"), recorder));
    TRVLayoutManager& layoutManager = textOnPathLayoutManager();
    // The loop below would pass without checking anything if no glyph were recorded. The text has
    // 13 characters.
    ASSERT_GE(recorder.placements.size(), 10u);
    for (const GlyphPlacement& placement : recorder.placements) {
        const qsizetype glyph = qsizetype(placement.glyph);
        const QRectF bounds = layoutManager.boundingRectForGlyphRange({glyph, 1});
        // d and w are the two shifts between the path and the placement point: d across the path,
        // from baseline to box edge, and w along it, from the glyph's centre to its start. Adding
        // both back, turned by the glyph's angle, must lead to the circle again.
        const double d = bounds.height() - layoutManager.baselineOffsetForGlyphAtIndex(glyph);
        const double w = bounds.width() / 2;
        const double angle = placement.angle;
        // Back from the placement point to the point of the path under the glyph's centre.
        const QPointF onPath = placement.point + d * QPointF(std::cos(angle + std::numbers::pi / 2),
                                                             std::sin(angle + std::numbers::pi / 2))
                               + w * QPointF(std::cos(angle), std::sin(angle));
        EXPECT_NEAR(std::hypot(onPath.x(), onPath.y()), 100, 0.05);
        const double tangent = std::atan2(onPath.y(), onPath.x()) + std::numbers::pi / 2;
        // remainder() folds the difference into -pi to pi, so angles a full turn apart count as
        // equal. At the left end, for example, an angle of 3/2 pi and a tangent of -1/2 pi both
        // point straight up.
        EXPECT_NEAR(std::remainder(angle - tangent, 2 * std::numbers::pi), 0, 1e-3) << glyph;
    }
}

TEST(TextOnPathTest, NothingIsPlacedOnAPathOfOneMove)
{
    // A lone move has no length, so there is no room for even the first glyph. The layout reports
    // false and the helper is not called.
    BezierPath path;
    path.moveToPoint({0, 0});
    PlacementRecorder recorder;
    EXPECT_FALSE(layOut(path, text("text"), recorder));
    EXPECT_TRUE(recorder.placements.empty());
}

TEST(TextOnPathTest, TextLongerThanThePathStopsAndTheCacheReplaysIt)
{
    const BezierPath path = textLineFromTo({0, 0}, {200, 0});
    QString longText;
    // Adds words until the text is at least 100 wider than the path, so with a path of 200 it
    // measures 300 or more and cannot fit.
    while (TRVNSBezierPathExtension::length(path) + 100 > sizeOfAttributedString(text(longText)).width())
        longText += QStringLiteral("word ");
    TRVLayoutManager& layoutManager = textOnPathLayoutManager();

    // Clipped to one line: the path runs out.
    QVariantMap cache;
    PlacementRecorder clipped;
    {
        // The counter lives only around the layout call, which must log "abort" once when the path
        // runs out. Its end restores the handler before the checks that follow.
        AbortCounter aborts;
        EXPECT_FALSE(layOut(path, text(longText, {{NSParagraphStyleAttributeName, QVariant::fromValue(style())}}),
                            clipped, &cache));
        EXPECT_EQ(aborts.count(), 1);
    }
    ASSERT_FALSE(clipped.placements.empty());
    const GlyphPlacement& last = clipped.placements.back();
    // The last glyph placed must end on the path too, not merely start there; half a point is left
    // for rounding.
    EXPECT_LT(last.point.x() + layoutManager.boundingRectForGlyphRange({qsizetype(last.glyph), 1}).width(), 200.5);
    PlacementRecorder replayed;
    {
        // The second run gets the filled cache. It reports false again, but logs no "abort": the
        // stored placements are replayed instead of the path being walked until it ends.
        AbortCounter aborts;
        EXPECT_FALSE(layOut(path, text(longText, {{NSParagraphStyleAttributeName, QVariant::fromValue(style())}}),
                            replayed, &cache));
        EXPECT_EQ(aborts.count(), 0);
    }
    // Stops here on a different count, as the loop indexes both vectors with the size of one.
    ASSERT_EQ(replayed.placements.size(), clipped.placements.size());
    for (size_t index = 0; index < replayed.placements.size(); ++index) {
        EXPECT_EQ(replayed.placements[index].glyph, clipped.placements[index].glyph);
        EXPECT_EQ(replayed.placements[index].point, clipped.placements[index].point);
    }

    // Without a paragraph style the text wraps: placement stops at the second line's first glyph.
    PlacementRecorder wrapped;
    {
        AbortCounter aborts;
        EXPECT_FALSE(layOut(path, text(longText), wrapped));
        EXPECT_EQ(aborts.count(), 0);
    }
    ASSERT_FALSE(wrapped.placements.empty());
    // The glyph after the last one placed is the first left out. Its line fragment starting below
    // y = 0 shows that it opens the second line, so the stop came from the line break and not from
    // the end of the path, which also explains the absence of an "abort".
    const qsizetype next = qsizetype(wrapped.placements.back().glyph) + 1;
    EXPECT_GT(layoutManager.lineFragmentRectForGlyphAtIndex(next).y(), 0);
}

TEST(TextOnPathTest, AZeroWidthSpaceIsNotPlaced)
{
    PlacementRecorder recorder;
    QVariantMap cache;
    EXPECT_TRUE(layOut(textLineFromTo({0, 0}, {200, 0}), text(QStringLiteral("A\u200BB")), recorder, &cache));
    ASSERT_EQ(recorder.placements.size(), 2u);
    EXPECT_EQ(recorder.placements[0].glyph, 0u);
    // Index 2 and not 1: the skipped glyph keeps its number in the layout manager. It gets no
    // cache entry either, so a replay skips it without a further check.
    EXPECT_EQ(recorder.placements[1].glyph, 2u);
    EXPECT_EQ(cache.value(kKWTTextOnPathGlyphPositionCacheKey).toList().size(), 2);
}

TEST(TextOnPathTest, MissingHelpersAndLayoutManagersRaise)
{
    const BezierPath path = textLineFromTo({0, 0}, {200, 0});
    TRVLayoutManager& layoutManager = textOnPathLayoutManager();
    const AttributedString string = text("abc");
    auto storage = preadjustedTextStorageWithStringLayoutManager(path, &string, &layoutManager);
    NotAHelper notAHelper;
    PlacementRecorder recorder;
    // Runs the call and returns the reason of the exception. A call that returns normally yields a
    // blank QString, which equals none of the expected texts, so a missing exception fails the
    // comparison. Other exception types are not caught here.
    auto reasonOf = [](auto call) {
        try {
            call();
        } catch (const PlatformException& exception) {
            EXPECT_EQ(exception.name(), PlatformException::internalInconsistencyName);
            return exception.reason();
        }
        return QString();
    };
    EXPECT_EQ(reasonOf([&] {
                  layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(path, *storage, 0, &notAHelper,
                                                                               &layoutManager, nullptr);
              }),
              "The helper object does not implement the TextOnPathPlacement informal protocol");
    // The leading space belongs to the expected text, as the reasons are compared character by
    // character.
    EXPECT_EQ(reasonOf([&] {
                  layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(path, *storage, 0, nullptr,
                                                                               &layoutManager, nullptr);
              }),
              " cannot proceed without a valid helper object");
    // A null string is refused while the storage is prepared, before any layout or helper is
    // involved.
    EXPECT_EQ(reasonOf([&] { preadjustedTextStorageWithStringLayoutManager(path, nullptr, &layoutManager); }),
              "nil string passed while processing text on path");
}

TEST(TextOnPathTest, JustifiedTextSpansThePathAndKerningIsBounded)
{
    const BezierPath path = textLineFromTo({0, 0}, {200, 0});
    TRVLayoutManager& layoutManager = textOnPathLayoutManager();
    const TextAttributes justified {{NSParagraphStyleAttributeName,
                                     QVariant::fromValue(style(TRVParagraphStyle::JustifiedTextAlignment))}};
    const AttributedString shortText = text("Spread me out", justified);
    auto storage = preadjustedTextStorageWithStringLayoutManager(path, &shortText, &layoutManager);
    // Only the preparation has run at this point, so stretching the line to the path's 200 is its
    // work and not that of the placement.
    EXPECT_NEAR(layoutManager.lineFragmentUsedRectForGlyphAtIndex(0).width(), 200, 0.5);

    // Clipped to one line, text longer than the path is squeezed, but no further than the limit.
    TRVParagraphStyle clippedStyle = style(TRVParagraphStyle::JustifiedTextAlignment);
    clippedStyle.lineBreakMode = TRVParagraphStyle::LineBreakByClipping;
    const AttributedString longText = text(QStringLiteral("Far too much text for a path of two hundred points, squeezed ").repeated(3),
                                           {{NSParagraphStyleAttributeName, QVariant::fromValue(clippedStyle)}});
    storage = preadjustedTextStorageWithStringLayoutManager(path, &longText, &layoutManager);
    const double height = sizeOfAttributedString(longText).height();
    // The kerning that would fit the text is cut off at 0.15 of the line height. With a height of
    // 14, for example, glyphs move together by at most 2.1 each, and the text still overruns the
    // path.
    EXPECT_NEAR(storage->attributeAtIndex(NSKernAttributeName, 0).toDouble(), -0.15 * height, 1e-9);

    // One glyph has no gaps to widen.
    const AttributedString single = text("A", justified);
    storage = preadjustedTextStorageWithStringLayoutManager(path, &single, &layoutManager);
    EXPECT_FALSE(storage->attributeAtIndex(NSKernAttributeName, 0).isValid());
}

TEST(TextOnPathTest, MeasuringNeedsBothOutParameters)
{
    const BezierPath path = textLineFromTo({0, 0}, {200, 0});
    const AttributedString string = text("measure me");
    auto storage = preadjustedTextStorageWithStringLayoutManager(path, &string, &textOnPathLayoutManager());
    // -1 marks an untouched result, since a real position or length is not negative. If either
    // pointer is null, the other one must not be written.
    double position = -1;
    double length = -1;
    pathPositionAndLengthForCharactersOfStringInRange(path, &position, nullptr, *storage, {2, 3});
    EXPECT_EQ(position, -1);
    pathPositionAndLengthForCharactersOfStringInRange(path, nullptr, &length, *storage, {2, 3});
    EXPECT_EQ(length, -1);
    pathPositionAndLengthForCharactersOfStringInRange(path, &position, &length, *storage, {2, 3});
    // The range {2, 3} of "measure me" is "asu". Its position is the width of the "me" before it,
    // and its length is its own width.
    EXPECT_NEAR(position, sizeOfAttributedString(text("me")).width(), 0.5);
    EXPECT_NEAR(length, sizeOfAttributedString(text("asu")).width(), 0.5);
}

TEST(TextOnPathTest, TextLinesTakeTheStylesWidthDoublingAndDashes)
{
    const BezierPath path = textLineFromTo({0, 0}, {100, 0});
    const double t = 1.0;
    // This mask yields no line, and the result then tests as false. Callers have to check it
    // before they dereference it.
    EXPECT_FALSE(textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
        path, 0x200, 0, 50, -2, t, nullptr, 0));

    // A single straight underline, moved to the descender side (y down).
    const auto single = textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
        path, TRVUnderlineStyleSingle, 10, 50, -2, t, nullptr, 0);
    // Start 10 and length 50 give x from 10 to 60. The offset of -2 ends up at y = +2, as offsets
    // count upwards while y runs down.
    ASSERT_TRUE(single);
    EXPECT_EQ(single->lineWidth(), t);
    EXPECT_NEAR(single->bounds().top(), 2, 1e-6);
    EXPECT_NEAR(single->bounds().bottom(), 2, 1e-6);
    EXPECT_NEAR(single->bounds().left(), 10, 1e-6);
    EXPECT_NEAR(single->bounds().right(), 60, 1e-6);

    const auto thick = textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
        path, TRVUnderlineStyleThick, 0, 50, -2, t, nullptr, 0);
    EXPECT_EQ(thick->lineWidth(), 2 * t);

    const auto twin = textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
        path, TRVUnderlineStyleDouble, 0, 50, -2, t, nullptr, 0);
    EXPECT_EQ(twin->lineWidth(), 0.75 * t);
    // Two strokes, each a move and a line, make four elements. Each is 0.75 wide and their centres
    // lie 1.5 apart, half a stroke above the offset and one and a half below it: y = 1.625 and y =
    // 3.125 for an offset of -2. A gap of one stroke width remains between them.
    ASSERT_EQ(twin->elementCount(), 4);
    EXPECT_NEAR(twin->element(0).endPoint().y(), 2 - 0.5 * 0.75 * t, 1e-6);
    EXPECT_NEAR(twin->element(2).endPoint().y() - twin->element(0).endPoint().y(), 2 * 0.75 * t, 1e-6);

    const auto dashDot = textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
        path, TRVUnderlineStyleThick | TRVUnderlinePatternDashDot, 0, 50, -2, 3, nullptr, 0);
    // Dash, gap, dot, gap. The numbers are the same in kind for a thickness of 3 in the thick
    // style; the pattern travels with the path and is not turned into separate pieces.
    EXPECT_EQ(dashDot->lineDashPattern(), (std::vector<double>{4, 2, 1, 2}));
}

TEST(TextOnPathTest, OpenLineOffsetFollowsACurve)
{
    BezierPath arc;
    arc.appendBezierPathWithArcWithCenter({0, 0}, 50, 180, 360);
    const BezierPath moved = bezierPathWithOpenLineOffset(arc, 3);
    // A curve has to be followed in many short pieces. The loop below looks at their end points
    // only, which must lie 50 - 3 = 47 from the centre.
    ASSERT_GT(moved.elementCount(), 10);
    for (const BezierPath::Element& element : moved.elements())
        EXPECT_NEAR(std::hypot(element.endPoint().x(), element.endPoint().y()), 47, 0.05);
}

TEST(TextOnPathTest, BreaksCutTheLineAroundDescenders)
{
    const BezierPath path = textLineFromTo({0, 0}, {100, 0});
    const double gamma = 3;   // widening 0.9, shift 5
    // Consecutive breaks form pairs, each marking where a gap begins and ends. A gap is widened by
    // 0.9 on both sides and moved back by 5: breaks at 20 and 24 cut from 20 - 0.9 - 5 = 14.1 to
    // 24 + 0.9 - 5 = 19.9.
    auto piecesOf = [&](std::vector<QPointF> breaks) {
        const auto line = textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
            path, TRVUnderlineStyleSingle, 0, 50, 0, 1, &breaks, gamma);
        std::vector<std::pair<double, double>> pieces;
        // Each remaining piece is a move followed by a line, so two elements in a row give its
        // start and end x.
        for (int index = 0; index + 1 < line->elementCount(); index += 2)
            pieces.push_back({line->element(index).endPoint().x(), line->element(index + 1).endPoint().x()});
        return pieces;
    };
    using Pieces = std::vector<std::pair<double, double>>;
    // ASSERT_EQ leaves only this lambda, not the test. It keeps the loop from reading past the
    // shorter list, and the later cases still run.
    auto expectPieces = [](const Pieces& actual, const Pieces& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t index = 0; index < actual.size(); ++index) {
            EXPECT_NEAR(actual[index].first, expected[index].first, 1e-6);
            EXPECT_NEAR(actual[index].second, expected[index].second, 1e-6);
        }
    };
    // A remnant no longer than the threshold between two gaps is dropped.
    expectPieces(piecesOf({{20, 0}, {24, 0}}), {{0, 14.1}, {19.9, 50}});
    // The gaps are 14.1 to 19.9 and 20.1 to 25.9. The 0.2 left between them is below the threshold
    // of 3, so they merge into one. In the next case the first piece, 0 to 1.1, is just as short
    // but stays.
    expectPieces(piecesOf({{20, 0}, {24, 0}, {26, 0}, {30, 0}}), {{0, 14.1}, {25.9, 50}});
    // The first piece is kept however short.
    expectPieces(piecesOf({{7, 0}, {9, 0}}), {{0, 1.1}, {4.9, 50}});

    // "gyp" has descenders crossing the underline's depth; "mum" has none.
    const auto breaks = descenderBreaksForStringRangeUnderlineOffset(text("a gyp"), {2, 3}, -1.5);
    ASSERT_TRUE(breaks);
    // Two breaks make a gap, so the count must be even, and "gyp" must give two gaps at least.
    // Without a crossing the result tests as false instead of being an empty list.
    EXPECT_GE(breaks->size(), 4u);
    EXPECT_EQ(breaks->size() % 2, 0u);
    EXPECT_FALSE(descenderBreaksForStringRangeUnderlineOffset(text("a mum"), {2, 3}, -1.5));
}

TEST(TextOnPathTest, BreaksFallUnderEachCharactersOwnFont)
{
    // "gy" three times as large as the "ab " before it: its descenders cross the underline where
    // the large letters stand, as when the word is laid out alone, moved on by the small words.
    AttributedString mixed = text("ab ");
    AttributedString large(QStringLiteral("gy"), {{NSFontAttributeName, textHelvetica(36)}});
    mixed.appendAttributedString(large);
    const auto breaks = descenderBreaksForStringRangeUnderlineOffset(mixed, {0, 5}, -1.5);
    const auto alone = descenderBreaksForStringRangeUnderlineOffset(large, {0, 2}, -1.5);
    ASSERT_TRUE(alone);
    ASSERT_TRUE(breaks);
    // The large letters must give the same breaks alone and behind the small ones; the equal size
    // also makes it valid to index both lists below.
    ASSERT_EQ(breaks->size(), alone->size());
    QFont small = textHelvetica(12);
    small.setHintingPreference(QFont::PreferNoHinting);
    // The pixel size replaces the point size, so the advance comes out in layout units, one per
    // point, and does not depend on the screen's resolution. Hinting is off because it could round
    // the advance.
    small.setPixelSize(12);
    const double smallAdvance = QFontMetricsF(small).horizontalAdvance(QStringLiteral("ab "));
    for (size_t index = 0; index < breaks->size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_NEAR((*breaks)[index].x(), (*alone)[index].x() + smallAdvance, 0.1);
        EXPECT_NEAR((*breaks)[index].y(), (*alone)[index].y(), 0.01);
    }
}

TEST(TextOnPathTest, DrawingCachesDecorationsUntilThePathMoves)
{
    QImage image(300, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    BezierPath path = textLineFromTo({10, 60}, {290, 60});
    TextAttributes attributes {{NSUnderlineStyleAttributeName, int(TRVUnderlineStyleSingle)},
                               {NSStrikethroughStyleAttributeName, int(TRVUnderlineStyleSingle)}};
    const AttributedString string = text("happy gyp", attributes);
    QVariantMap cache;
    EXPECT_TRUE(drawTextOnPathYOffsetLayoutManagerCache(path, painter, string, 0, nullptr, &cache));
    EXPECT_EQ(cache.value(kKWTTextOnPathChecksumCacheKey).toULongLong(), Editing_TRVAppKitExtensions::checksum(path));
    // The key contains the character range: location 0 and length 9 for the nine characters of
    // "happy gyp".
    const QString underlineKey = QStringLiteral("KWTUnderlinePath_{0, 9}_0.00");
    ASSERT_TRUE(cache.contains(underlineKey));
    EXPECT_TRUE(cache.contains(QStringLiteral("KWTStrikethroughPath_{0, 9}_0.00")));
    // The underline lies below the baseline, cut around the descenders of g, y and p.
    const BezierPath underline = cache.value(underlineKey).value<BezierPath>();
    // y runs down and the path lies at 60, so a larger y is below it. Four elements mean two
    // separate pieces, hence at least one gap.
    EXPECT_GT(underline.bounds().top(), 60);
    EXPECT_GE(underline.elementCount(), 4);
    // A foreign entry that drawing does not write itself. If it disappears, the cache was emptied
    // as a whole and not just overwritten key by key.
    cache.insert(QStringLiteral("marker"), true);

    // Moving the start point by one changes the path's checksum, so the stored one no longer
    // matches. The next drawing must drop the old entries and store the new checksum and
    // underline.
    QPointF moved[] = {{10, 61}};
    path.setAssociatedPointsAtIndex(moved, 0);
    EXPECT_TRUE(drawTextOnPathYOffsetLayoutManagerCache(path, painter, string, 0, nullptr, &cache));
    EXPECT_FALSE(cache.contains(QStringLiteral("marker")));
    EXPECT_EQ(cache.value(kKWTTextOnPathChecksumCacheKey).toULongLong(), Editing_TRVAppKitExtensions::checksum(path));
    EXPECT_TRUE(cache.contains(underlineKey));

    // With the caller's layout manager no strikethrough is drawn.
    TRVLayoutManager own;
    // The container is large enough that its width does not break the line.
    own.addTextContainer(std::make_shared<TRVTextContainer>(TRVTextContainer{QSizeF(1e6, 1e6)}));
    QVariantMap ownCache;
    drawTextOnPathYOffsetLayoutManagerCache(path, painter, string, 0, &own, &ownCache);
    EXPECT_TRUE(ownCache.contains(underlineKey));
    EXPECT_FALSE(ownCache.contains(QStringLiteral("KWTStrikethroughPath_{0, 9}_0.00")));
    // Drawing is finished before the pixels are read.
    painter.end();
    // Something dark was drawn.
    EXPECT_LT(qGray(image.pixel(20, 55)) + qGray(image.pixel(150, 55)), 2 * 255);
}

TEST(TextOnPathTest, FallbackUnderlineMetricsAreTheMeanOfHelveticaAndTimes)
{
    QFont times(QStringLiteral("Times"));
    times.setPointSizeF(20);
    // Both fonts have the size of the font asked about, 20 points, as the thickness grows with it.
    // The fallback position is negative, which means below the baseline.
    const double expected = (underlineThicknessOfFont(textHelvetica(20)) + underlineThicknessOfFont(times)) / 2;
    EXPECT_GT(expected, 0);
    EXPECT_DOUBLE_EQ(KWTUnderlineCategory::valueForInvalidUnderlineThickness(textHelvetica(20)), expected);
    EXPECT_LT(KWTUnderlineCategory::valueForInvalidUnderlinePosition(textHelvetica(20)), 0);
}

TEST(TextOnPathTest, PlainStringsTakeTheDefaultAttributes)
{
    const BezierPath path = textLineFromTo({0, 0}, {200, 0});
    // The default attributes are shared by the whole process, so a copy is kept and put back at
    // the end. The checks between are EXPECT and not ASSERT, so a failure does not skip that last
    // step.
    const TextAttributes original = textOnPathDefaultAttributes();
    const BezierPath plain = bezierPathWithStringOnPath(path, QStringLiteral("Hx"));
    EXPECT_EQ(plain, bezierPathWithStringOnPathAttributes(path, QStringLiteral("Hx"),
                                                          TextAttributes{{NSFontAttributeName, textHelvetica(12)}}));
    EXPECT_NEAR(plain.bounds().height(), textHelvetica(12).pointSizeF() * 0.73, 0.5);   // the cap height of H

    setTextOnPathDefaultAttributes(textOnPathDefaultAttributes());   // the dictionary in use stays valid
    EXPECT_EQ(textOnPathDefaultAttributes(), original);
    setTextOnPathDefaultAttributes({{NSFontAttributeName, textHelvetica(24)}});
    // From 12 to 24 points the outline doubles in height, which shows that the new defaults reach
    // strings passed without attributes.
    EXPECT_NEAR(bezierPathWithStringOnPath(path, QStringLiteral("Hx")).bounds().height(), 2 * plain.bounds().height(), 0.1);
    setTextOnPathDefaultAttributes(original);
}
