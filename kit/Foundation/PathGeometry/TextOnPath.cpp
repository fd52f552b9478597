/*
 * Places text along a curve by laying it out on a straight line as long as the path and then
 * giving each glyph the point and angle found at its centre's distance. A preparing step copies
 * the string into a fresh text storage and attaches it to a layout manager, and the later steps
 * read their glyphs from that manager, so preparation has to come first. One placement loop serves
 * drawing, outline collecting and measuring, which differ only in the helper that receives the
 * glyphs. Underlines and strikethroughs are cut out of the path itself, shifted sideways and
 * stroked. A process-wide layout manager and a set of default attributes persist between calls, as
 * does the optional cache a caller passes in.
 */
#include "PathGeometry/TextOnPath.h"

#include "Drawing/Shadow.h"
#include "KeyValueCoding/PlatformException.h"
#include "PathGeometry/Editing_TRVAppKitExtensions.h"
#include "PathGeometry/ObjectsAlongPath.h"
#include "Text/TRVBezierLayoutManager.h"
#include "TRVNSBezierPath_Extension.h"

#include <QColor>
#include <QDebug>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

using TRVNSBezierPathExtension::bezierPathByTrimmingFromLength;
using TRVNSBezierPathExtension::bezierPathByTrimmingFromLengthToLength;
using TRVNSBezierPathExtension::slopeStartingPath;
using Text_TRVAppKitExtensions::intersectingPointsWithHorizontalLineAtY;

namespace {

// Side of the shared manager's initial container. Preparing a text replaces this size with the
// path's length and the height below.
constexpr double sharedContainerSide = 1000000.0;
// Height of the container whose width is the path's length. It leaves room for lines below the
// first, which is where the placement loop notices text that did not fit.
constexpr double preparedContainerHeight = 50000.0;
// Lower limit of the kerning that squeezes text, as a share of the text's height: text 20 high is
// tightened by at most 3 per glyph.
constexpr double maximumNegativeKernPerHeight = -0.15;
constexpr double textLineFlatness = 0.1;
// Part of the threshold by which a gap in an underline is widened on each side of a crossing.
constexpr double breakWidening = 0.3;
// Distance by which both edges of an underline gap are moved towards the path's start.
constexpr double breakShift = 5.0;

// Distinct prefixes keep entries for the same range apart in the cache. This matters because the
// values differ in type: the two path entries hold a BezierPath, the breaks entry a list of
// points.
const QString underlinePathPrefix = QStringLiteral("KWTUnderlinePath");
const QString underlineBreaksPrefix = QStringLiteral("KWTUnderlineBreaks");
const QString strikethroughPathPrefix = QStringLiteral("KWTStrikethroughPath");

// Being noreturn, it lets the callers use a pointer right after its null check without an else
// branch.
[[noreturn]] void raiseAssertion(const QString& reason)
{
    throw PlatformException(PlatformException::internalInconsistencyName, reason);
}

// Built on first use and not at program load, because a QFont needs the application object to
// exist. The reference is to the one stored set, so an assignment through it changes what later
// calls see.
TextAttributes& defaultAttributes()
{
    static TextAttributes attributes = [] {
        QFont font(QStringLiteral("Helvetica"));
        font.setPointSizeF(12);
        return TextAttributes{{NSFontAttributeName, font}};
    }();
    return attributes;
}

QFont fontAt(const AttributedString& string, qsizetype index)
{
    return TRVLayoutManager::fontFromAttribute(string.attributeAtIndex(NSFontAttributeName, index));
}

// Looks for the line's own colour first, then the text's foreground colour, and falls back to
// black when neither attribute is set at the index.
QColor lineColour(const AttributedString& string, const QString& colourName, qsizetype index)
{
    QVariant colour = string.attributeAtIndex(colourName, index);
    if (!colour.isValid())
        colour = string.attributeAtIndex(NSForegroundColorAttributeName, index);
    return colour.isValid() ? colour.value<QColor>() : QColor(Qt::black);
}

// Strokes with the colour as the painter's pen and restores the painter afterwards. A shadow is
// applied only if the attribute at the index really holds a Shadow; any other value leaves a plain
// line.
void strokeLine(QPainter& painter, const BezierPath& line, const QColor& colour, const AttributedString& string,
                qsizetype index)
{
    painter.save();
    painter.setPen(colour);
    const QVariant shadow = string.attributeAtIndex(NSShadowAttributeName, index);
    if (shadow.metaType() == QMetaType::fromType<Shadow>())
        drawWithShadow(painter, shadow.value<Shadow>(), [&](QPainter& target) { line.stroke(target); });
    else
        line.stroke(painter);
    painter.restore();
}

// The direction from one point to the next, turned by a quarter and scaled to length 1: a step of
// (10, 0) gives (0, 1), which points down in a y-down painter. Equal points have no direction and
// give a zero vector, which the line offsetting relies on at the ends.
QPointF unitNormal(QPointF from, QPointF to)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    return length > 0 ? QPointF(-d.y() / length, d.x() / length) : QPointF();
}

using RunDrawing = void (*)(const BezierPath&, QPainter&, TRVLayoutManager&, TextRange, double, QVariantMap*);

// Draws each run of the layout manager's text whose style attribute holds a value above 0.
void drawStyledRuns(const QString& attribute, RunDrawing drawRun, const BezierPath& path, QPainter& painter,
                    TRVLayoutManager& layoutManager, double yOffset, QVariantMap* cache)
{
    // A manager without text has no runs, so nothing is drawn.
    if (!layoutManager.textStorage())
        return;
    const TRVTextStorage& storage = *layoutManager.textStorage();
    for (qsizetype index = 0; index < storage.length();) {
        TextRange run;
        const QVariant value = storage.attributeAtIndexLongestEffectiveRangeInRange(attribute, index, &run,
                                                                                  {0, storage.length()});
        if (value.isValid() && value.toInt() > 0)
            drawRun(path, painter, layoutManager, run, yOffset, cache);
        // Moves on by at least one character, so an empty run cannot stall the loop.
        index = std::max(run.end(), index + 1);
    }
}

} // namespace

namespace Text_TRVAppKitExtensions {
namespace {

// Where the placed glyphs of the characters lie along the path, as the layout manager lays them out.
void measureCharacters(const BezierPath& path, TRVLayoutManager& layoutManager, TRVTextStorage& string,
                       TextRange range, double& position, double& length)
{
    KWTTextOnPathMetricsHelper helper;
    helper.setCharacterRange(range);
    layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(path, string, 0, &helper, &layoutManager, nullptr);
    position = helper.position();
    length = helper.length();
}

} // namespace
} // namespace Text_TRVAppKitExtensions

// Turns a placed glyph into a path of its own in the coordinates of the text path. The leading
// move puts an element in that path even if the glyph has no outline, as with a space.
void KWTTextOnPathGlyphAccumulator::layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(
    TRVLayoutManager& layoutManager, std::uint64_t glyphIndex, QPointF location, double pathAngle, double yOffset)
{
    const QPointF lineLocation = layoutManager.locationForGlyphAtIndex(qsizetype(glyphIndex));
    BezierPath glyph;
    glyph.moveToPoint(QPointF(0, yOffset - lineLocation.y()));
    BezierPath outline = layoutManager.outlineForGlyphAtIndex(qsizetype(glyphIndex));
    outline.transformUsingAffineTransform(QTransform::fromTranslate(0, yOffset - lineLocation.y()));
    glyph.appendBezierPath(outline);
    // Qt applies the last call first: the outline is mirrored in y, then turned to the path's
    // angle, then moved to its place. Mirroring before the move makes a positive offset raise the
    // glyph in y-down coordinates: with angle 0 and offset 5 the baseline point moves from y 0 to
    // 5, is mirrored to -5 and ends 5 above the location.
    QTransform transform;
    transform.translate(location.x(), location.y());
    transform.rotateRadians(pathAngle);
    transform.scale(1, -1);
    glyph.transformUsingAffineTransform(transform);
    mGlyphs.push_back(glyph);
}

// Paints the glyph through the layout manager, so its background is painted as well, under a
// temporary transform that is restored before the next glyph.
void KWTTextOnPathGlyphDrawer::layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(
    TRVLayoutManager& layoutManager, std::uint64_t glyphIndex, QPointF location, double pathAngle, double yOffset)
{
    m_painter.save();
    const QPointF lineLocation = layoutManager.locationForGlyphAtIndex(qsizetype(glyphIndex));
    QTransform transform;
    transform.translate(location.x(), location.y());
    transform.rotateRadians(pathAngle);
    // Combined with the painter's present transform, not put in its place, so that the caller's
    // own scaling and translation stay in force.
    m_painter.setTransform(transform, true);
    const TextRange glyph{qsizetype(glyphIndex), 1};
    // The layout manager would draw the glyph at its x on the straight line. Subtracting that x
    // brings it to the transformed origin, which is already the glyph's place on the path.
    const QPointF origin(-lineLocation.x(), -yOffset);
    layoutManager.drawBackgroundForGlyphRange(m_painter, glyph, origin);
    layoutManager.drawGlyphsForGlyphRange(m_painter, glyph, origin);
    m_painter.restore();
}

// Grows a stretch along the straight line while the glyphs of the character range arrive in order.
// Only glyphs that were really placed are reported here, so text cut off by the path's end does
// not count.
void KWTTextOnPathMetricsHelper::layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(
    TRVLayoutManager& layoutManager, std::uint64_t glyphIndex, QPointF, double, double)
{
    const qsizetype glyph = qsizetype(glyphIndex);
    if (!mCharacterRange.contains(layoutManager.characterIndexForGlyphAtIndex(glyph)))
        return;
    // A length of 0 stands for a stretch that has not begun, so the start is taken from the first
    // matching glyph and then kept.
    if (mLength == 0)
        mStartPosition = layoutManager.locationForGlyphAtIndex(glyph).x();
    // A glyph ends where the next one begins, so kerning is included; the last glyph ends at the
    // right edge of its line's used area. With glyphs at 10, 18 and 25 and the first two in the
    // range, the start is 10 and the length grows from 8 to 15.
    const double end = glyph + 1 < layoutManager.numberOfGlyphs()
                           ? layoutManager.locationForGlyphAtIndex(glyph + 1).x()
                           : layoutManager.lineFragmentUsedRectForGlyphAtIndex(glyph).right();
    mLength = end - mStartPosition;
}

namespace Text_TRVAppKitExtensions {

// Created on first use and never deleted, so it stays valid until the process ends. Each text
// prepared with it replaces its storage and container size, so nothing read from it for one text
// holds once another has been prepared.
TRVLayoutManager& textOnPathLayoutManager()
{
    static TRVLayoutManager* layoutManager = [] {
        auto* manager = new TRVLayoutManager;
        manager->addTextContainer(std::make_shared<TRVTextContainer>(
            TRVTextContainer{QSizeF(sharedContainerSide, sharedContainerSide), 0}));
        manager->setUsesScreenFonts(false);
        return manager;
    }();
    return *layoutManager;
}

const TextAttributes& textOnPathDefaultAttributes()
{
    return defaultAttributes();
}

void setTextOnPathDefaultAttributes(const TextAttributes& attributes)
{
    const TextAttributes replacement = attributes;   // copied first: the dictionary may be the one in use
    defaultAttributes() = replacement;
}

// The heart of the code: finds a point and an angle for each glyph and hands them to the helper in
// glyph order. The answer is whether the whole text fitted; glyphs before the first that did not
// fit are still handed over. The storage must be the one attached to the layout manager, because
// the glyphs are read from the manager.
bool layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(const BezierPath& path, TRVTextStorage& textStorage,
                                                                  double yOffset, KeyValueCoding* helperObject,
                                                                  TRVLayoutManager* layoutManager, QVariantMap* cache)
{
    // Tested before the arguments are checked, so a short path or an empty text answers false even
    // with a null helper or layout manager.
    if (path.elementCount() < 2 || textStorage.isEmpty())
        return false;
    if (!helperObject)
        raiseAssertion(QStringLiteral(" cannot proceed without a valid helper object"));
    if (!layoutManager)
        raiseAssertion(QStringLiteral("cannot proceed without a valid layout manager"));
    // The helper's role is found at run time; an object without it raises instead of being
    // skipped.
    auto* helper = dynamic_cast<TRVTextOnPathPlacement*>(helperObject);
    if (!helper)
        raiseAssertion(QStringLiteral("The helper object does not implement the TextOnPathPlacement informal protocol"));

    // Clipping replaces wrapping, so that text too long for the path stays on the first line. The
    // style of the first character is spread over the whole text, and this changes the caller's
    // storage.
    const QVariant style = textStorage.attributeAtIndex(NSParagraphStyleAttributeName, 0);
    if (style.metaType() == QMetaType::fromType<TRVParagraphStyle>()) {
        TRVParagraphStyle clipping = style.value<TRVParagraphStyle>();
        clipping.lineBreakMode = TRVParagraphStyle::LineBreakByClipping;
        textStorage.addAttributeValueRange(NSParagraphStyleAttributeName, QVariant::fromValue(clipping),
                                           {0, textStorage.length()});
    }

    const auto container = layoutManager->lastTextContainer();
    const QSizeF containerSize = container ? container->containerSize : QSizeF();
    const TextRange glyphRange = layoutManager->glyphRangeForBoundingRect(QRectF(QPointF(0, 0), containerSize));

    // Replays stored positions without touching the path. The vertical offset is not part of what
    // is stored and is passed afresh, so a changed offset needs no new placement. The stored
    // answer about the fit is returned with them.
    if (cache && cache->contains(kKWTTextOnPathGlyphPositionCacheKey)) {
        for (const QVariant& stored : cache->value(kKWTTextOnPathGlyphPositionCacheKey).toList()) {
            const auto info = stored.value<KWTPathGlyphInfo>();
            helper->layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(*layoutManager, info.glyphIndex(),
                                                                                 info.point(), info.slope(), yOffset);
        }
        return cache->value(kKWTTextOnPathTextFittedCacheKey).toBool();
    }

    bool fitted = true;
    QVariantList placed;
    for (qsizetype glyph = glyphRange.location; glyph < glyphRange.end(); ++glyph) {
        const QRectF fragment = layoutManager->lineFragmentRectForGlyphAtIndex(glyph);
        const QPointF location = layoutManager->locationForGlyphAtIndex(glyph);
        const QRectF bounds = layoutManager->boundingRectForGlyphRange({glyph, 1});
        // Fragments below the first line belong to text that did not fit on the straight line, so
        // the first such glyph ends the placement.
        if (fragment.y() > 0) {
            fitted = false;
            break;
        }
        const double halfWidth = bounds.width() / 2;
        // Glyphs without width are passed over: they are neither stored nor reported to the
        // helper, and they do not count as failing to fit.
        if (halfWidth <= 0)
            continue;
        // The path is cut at the distance of the glyph's centre, so that the glyph takes the slope
        // of its middle and sits evenly over a bend.
        const BezierPath rest = bezierPathByTrimmingFromLength(path, fragment.x() + location.x() + halfWidth);
        // The second half of the glyph must still fit on the path. On a path 100 long, a glyph 10
        // wide starting at 92 has its centre at 97, leaving 3 where 5 are needed, so placement
        // stops.
        if (TRVNSBezierPathExtension::length(rest) < halfWidth) {
            qWarning().noquote() << "abort";
            fitted = false;
            break;
        }
        const QPointF start = rest.element(0).endPoint();
        const double angle = slopeStartingPath(rest);
        // The angle belongs to the glyph's centre, but helpers expect its left end. The point is
        // therefore moved back by half the width along the tangent and by this height across it.
        // With angle 0, centre (50, 20), half width 4 and height 3, the result is (46, 17).
        const double above = bounds.height() - layoutManager->baselineOffsetForGlyphAtIndex(glyph);
        const float across = float(angle + std::numbers::pi / 2);
        const QPointF point = start - above * QPointF(std::cos(across), std::sin(across))
                              - halfWidth * QPointF(std::cos(float(angle)), std::sin(float(angle)));
        placed.append(QVariant::fromValue(KWTPathGlyphInfo(std::uint64_t(glyph), point, angle)));
        helper->layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(*layoutManager, std::uint64_t(glyph),
                                                                             point, angle, yOffset);
    }
    // Stored even when the text was cut short, so a replay shows the same glyphs and gives the
    // same answer.
    if (cache) {
        cache->insert(kKWTTextOnPathGlyphPositionCacheKey, placed);
        cache->insert(kKWTTextOnPathTextFittedCacheKey, fitted);
    }
    return fitted;
}

// Gets a layout manager ready for a path: copies the string, attaches the copy and makes the
// container as wide as the path is long. The caller's string stays unchanged, and the returned
// copy may be edited freely. A null argument or a manager without a container raises.
std::shared_ptr<TRVTextStorage> preadjustedTextStorageWithStringLayoutManager(const BezierPath& path,
                                                                             const AttributedString* string,
                                                                             TRVLayoutManager* layoutManager)
{
    if (!layoutManager)
        raiseAssertion(QStringLiteral("nil layout manager passed while processing text on path"));
    if (!string)
        raiseAssertion(QStringLiteral("nil string passed while processing text on path"));
    if (!layoutManager->lastTextContainer())
        raiseAssertion(QStringLiteral(" no text container was present in the layout manager"));
    auto storage = std::make_shared<TRVTextStorage>(*string);
    layoutManager->setTextStorage(storage);
    const double pathLength = TRVNSBezierPathExtension::length(path);
    layoutManager->lastTextContainer()->containerSize = QSizeF(pathLength, preparedContainerHeight);
    // Only the first character's paragraph style decides on justification. The storage has to be
    // attached by now, since kerning does nothing for a storage that the manager does not hold.
    const QVariant style = storage->attributeAtIndex(NSParagraphStyleAttributeName, 0);
    if (style.metaType() == QMetaType::fromType<TRVParagraphStyle>()
        && style.value<TRVParagraphStyle>().alignment == TRVParagraphStyle::JustifiedTextAlignment)
        kernTextToFitLength(storage.get(), layoutManager, pathLength);
    return storage;
}

// Spreads the difference between the text's width and the wanted length evenly over the gaps
// between glyphs, by setting one kern value. A null storage raises, whereas a manager that is
// missing, has no container or holds another storage leaves the text as it is.
void kernTextToFitLength(TRVTextStorage* textStorage, TRVLayoutManager* layoutManager, double fitLength)
{
    if (!textStorage)
        raiseAssertion(QStringLiteral("oops, text storage was nil"));
    if (!layoutManager || layoutManager->textStorage() != textStorage || !layoutManager->lastTextContainer())
        return;
    const QSizeF size(fitLength, preparedContainerHeight);
    layoutManager->lastTextContainer()->containerSize = size;
    const TextRange glyphs = layoutManager->glyphRangeForBoundingRect(QRectF(QPointF(0, 0), size));
    const qsizetype count = glyphs.length;
    // One glyph has no gap to widen.
    if (count < 2)
        return;
    const QRectF used = layoutManager->lineFragmentUsedRectForGlyphAtIndex(0);
    // There is one gap fewer than there are glyphs: 5 glyphs using 160 of a length of 200 get 40 /
    // 4 = 10 each.
    double kern = (fitLength - used.width()) / double(count - 1);
    // With no room left, the width used in the container is no measure of how long the text is, so
    // the text is measured on its own. The negative kern is then limited to keep glyphs from
    // piling up: 11 glyphs 240 wide and 20 high on a length of 200 would need -4 each and get -3.
    if (kern <= 0) {
        const QSizeF drawn = sizeOfAttributedString(*textStorage);
        kern = (fitLength - drawn.width()) / double(count - 1);
        kern = std::max(kern, maximumNegativeKernPerHeight * drawn.height());
    }
    const TextRange characters{layoutManager->characterIndexForGlyphAtIndex(glyphs.location), count};
    textStorage->addAttributeValueRange(NSKernAttributeName, kern, characters);
}

// Collects one path per placed glyph with the shared layout manager. If the text is longer than
// the path, the result simply ends at the last glyph that fitted.
std::vector<BezierPath> bezierPathsWithGlyphsOnPathYOffset(const BezierPath& path, const AttributedString& string,
                                                           double yOffset)
{
    KWTTextOnPathGlyphAccumulator accumulator;
    TRVLayoutManager& layoutManager = textOnPathLayoutManager();
    const auto storage = preadjustedTextStorageWithStringLayoutManager(path, &string, &layoutManager);
    layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(path, *storage, yOffset, &accumulator,
                                                                 &layoutManager, nullptr);
    return accumulator.glyphs();
}

BezierPath bezierPathWithTextOnPathYOffset(const BezierPath& path, const AttributedString& string, double yOffset)
{
    BezierPath result;
    for (const BezierPath& glyph : bezierPathsWithGlyphsOnPathYOffset(path, string, yOffset))
        result.appendBezierPath(glyph);
    return result;
}

BezierPath bezierPathWithStringOnPathAttributes(const BezierPath& path, const QString& string,
                                                const std::optional<TextAttributes>& attributes)
{
    return bezierPathWithTextOnPathYOffset(path, AttributedString(string, attributes.value_or(defaultAttributes())), 0);
}

BezierPath bezierPathWithStringOnPath(const BezierPath& path, const QString& string)
{
    return bezierPathWithStringOnPathAttributes(path, string);
}

// Writes nothing unless both results are wanted. The range is measured with the shared layout
// manager, which must already have been prepared with this string, since the glyph positions come
// from the manager's text.
void pathPositionAndLengthForCharactersOfStringInRange(const BezierPath& path, double* position, double* length,
                                                       TRVTextStorage& string, TextRange range)
{
    if (!position || !length)
        return;
    measureCharacters(path, textOnPathLayoutManager(), string, range, *position, *length);
}

// Draws in the order underline, glyphs, strikethrough, so that glyphs cover the underline and the
// strikethrough covers the glyphs. A null layout manager means the shared one. The answer tells
// whether all glyphs fitted.
bool drawTextOnPathYOffsetLayoutManagerCache(const BezierPath& path, QPainter& painter, const AttributedString& string,
                                             double yOffset, TRVLayoutManager* layoutManager, QVariantMap* cache)
{
    // A cache is tied to one path by its checksum, and a different path empties it. The checksum
    // does not cover the text, its attributes or the layout manager, so a caller that changes one
    // of these must clear the cache or use another. A missing checksum reads as 0, in which case
    // there is nothing to clear and the checksum is just entered.
    if (cache) {
        const std::uint64_t stored = cache->value(kKWTTextOnPathChecksumCacheKey).toULongLong();
        const std::uint64_t current = Editing_TRVAppKitExtensions::checksum(path);
        if (stored != current) {
            if (stored != 0)
                cache->clear();
            cache->insert(kKWTTextOnPathChecksumCacheKey, QVariant::fromValue<qulonglong>(current));
        }
    }
    const bool shared = !layoutManager;
    if (shared)
        layoutManager = &textOnPathLayoutManager();
    auto storage = preadjustedTextStorageWithStringLayoutManager(path, &string, layoutManager);
    // Has to run before the attributes are removed, because the underlined runs are found through
    // them.
    drawUnderlinePathForLayoutManagerYOffsetCache(path, painter, *layoutManager, yOffset, cache);
    // The manager's own line drawing would put a straight piece under each turned glyph. Taking
    // both attributes out of the working copy leaves the lines to the path-following code.
    storage->removeAttributeRange(NSUnderlineStyleAttributeName, {0, storage->length()});
    storage->removeAttributeRange(NSStrikethroughStyleAttributeName, {0, storage->length()});
    KWTTextOnPathGlyphDrawer drawer(painter);
    const bool fitted = layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(path, *storage, yOffset, &drawer,
                                                                                     layoutManager, cache);
    if (shared) {
        // The strikethrough attribute was removed from the first copy, so the runs can only be
        // found in a fresh one.
        storage = preadjustedTextStorageWithStringLayoutManager(path, &string, layoutManager);
        drawStrikethroughPathForLayoutManagerYOffsetCache(path, painter, *layoutManager, yOffset, cache);
    }
    return fitted;
}

bool drawTextOnPathYOffset(const BezierPath& path, QPainter& painter, const AttributedString& string, double yOffset)
{
    return drawTextOnPathYOffsetLayoutManagerCache(path, painter, string, yOffset, nullptr, nullptr);
}

bool drawStringOnPathAttributes(const BezierPath& path, QPainter& painter, const QString& string,
                                const std::optional<TextAttributes>& attributes)
{
    return drawTextOnPathYOffset(path, painter, AttributedString(string, attributes.value_or(defaultAttributes())), 0);
}

bool drawStringOnPath(const BezierPath& path, QPainter& painter, const QString& string)
{
    return drawStringOnPathAttributes(path, painter, string);
}

void drawUnderlinePathForLayoutManagerYOffsetCache(const BezierPath& path, QPainter& painter,
                                                   TRVLayoutManager& layoutManager, double yOffset, QVariantMap* cache)
{
    drawStyledRuns(NSUnderlineStyleAttributeName, &drawUnderlinePathForLayoutManagerRangeYOffsetCache, path, painter,
                   layoutManager, yOffset, cache);
}

void drawStrikethroughPathForLayoutManagerYOffsetCache(const BezierPath& path, QPainter& painter,
                                                       TRVLayoutManager& layoutManager, double yOffset,
                                                       QVariantMap* cache)
{
    drawStyledRuns(NSStrikethroughStyleAttributeName, &drawStrikethroughPathForLayoutManagerRangeYOffsetCache, path,
                   painter, layoutManager, yOffset, cache);
}

// Builds or fetches the underline of one run and strokes it. The thickness comes from the font of
// the text's first character, so runs in different fonts get equally thick lines, while the mask
// and colour come from the run's first character.
void drawUnderlinePathForLayoutManagerRangeYOffsetCache(const BezierPath& path, QPainter& painter,
                                                        TRVLayoutManager& layoutManager, TextRange range,
                                                        double yOffset, QVariantMap* cache)
{
    TRVTextStorage& storage = *layoutManager.textStorage();
    const QFont font = fontAt(storage, 0);
    const int mask = storage.attributeAtIndex(NSUnderlineStyleAttributeName, range.location).toInt();
    double thickness = underlineThicknessOfFont(font);

    // Keyed by the range and the vertical offset. The stored path already has its width and dashes
    // set, so a hit skips the layout and measuring below.
    const QString pathKey = textOnPathCacheKey(underlinePathPrefix, range, yOffset);
    std::optional<BezierPath> line;
    if (cache && cache->contains(pathKey)) {
        line = cache->value(pathKey).value<BezierPath>();
    } else {
        // The underline's depth is that of the text without superscripts.
        TRVLayoutManager plain;
        plain.addTextContainer(std::make_shared<TRVTextContainer>(*layoutManager.lastTextContainer()));
        auto plainStorage = std::make_shared<TRVTextStorage>(storage);
        plainStorage->removeAttributeRange(NSSuperscriptAttributeName, {0, plainStorage->length()});
        plain.setTextStorage(plainStorage);
        const qsizetype first = plain.glyphIndexForCharacterAtIndex(range.location);
        // Negative values lie below the baseline: a baseline offset of 4 puts the underline 2
        // below it.
        const double underlineOffset = -0.5 * plain.baselineOffsetForGlyphAtIndex(first);
        if (thickness <= 0)
            thickness = KWTUnderlineCategory::valueForInvalidUnderlineThickness(font);

        // Measured with the layout manager that lays the text out, which need not be the shared one.
        double position = 0;
        double runLength = 0;
        measureCharacters(path, layoutManager, storage, range, position, runLength);

        const QString breaksKey = textOnPathCacheKey(underlineBreaksPrefix, range, underlineOffset);
        std::optional<std::vector<QPointF>> breaks;
        if (cache && cache->contains(breaksKey)) {
            breaks.emplace();
            for (const QVariant& point : cache->value(breaksKey).toList())
                breaks->push_back(point.toPointF());
        } else {
            breaks = descenderBreaksForStringRangeUnderlineOffset(storage, range, underlineOffset);
            // An absent result is not stored, so a run without crossings is examined again
            // whenever its line has to be built.
            if (cache && breaks) {
                QVariantList points;
                for (QPointF point : *breaks)
                    points.append(point);
                cache->insert(breaksKey, points);
            }
        }
        // Two thirds of the run's average advance; a single character has no gaps to measure.
        const qsizetype lastGlyph = layoutManager.glyphIndexForCharacterAtIndex(range.end() - 1);
        // Stretches of underline no longer than this are left out between descenders. With the
        // first glyph at 10, the last at 70 and 7 characters, it is 60 * 0.67 / 6 = 6.7.
        const double threshold = range.length > 1
                                     ? (layoutManager.locationForGlyphAtIndex(lastGlyph).x()
                                        - layoutManager.locationForGlyphAtIndex(first).x()) * 0.67 / double(range.length - 1)
                                     : 0.0;
        line = textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
            path, mask, position, runLength, yOffset + underlineOffset, thickness, breaks ? &*breaks : nullptr,
            threshold);
        if (cache && line)
            cache->insert(pathKey, QVariant::fromValue(*line));
    }
    if (line)
        strokeLine(painter, *line, lineColour(storage, NSUnderlineColorAttributeName, range.location), storage,
                   range.location);
}

// Works like the underline but needs no gaps, so the line is one unbroken stretch over the
// measured run.
void drawStrikethroughPathForLayoutManagerRangeYOffsetCache(const BezierPath& path, QPainter& painter,
                                                            TRVLayoutManager& layoutManager, TextRange range,
                                                            double yOffset, QVariantMap* cache)
{
    TRVTextStorage& storage = *layoutManager.textStorage();
    const QFont font = fontAt(storage, 0);
    const int mask = storage.attributeAtIndex(NSStrikethroughStyleAttributeName, range.location).toInt();
    const double xHeight = xHeightOfFont(font);
    const double thickness = underlineThicknessOfFont(font);

    const QString pathKey = textOnPathCacheKey(strikethroughPathPrefix, range, yOffset);
    std::optional<BezierPath> line;
    if (cache && cache->contains(pathKey)) {
        line = cache->value(pathKey).value<BezierPath>();
    } else {
        const qsizetype glyph = layoutManager.glyphIndexForCharacterAtIndex(range.location);
        const QRectF bounds = layoutManager.boundingRectForGlyphRange({glyph, 1});
        const double baselineOffset = layoutManager.baselineOffsetForGlyphAtIndex(glyph);
        const QPointF location = layoutManager.locationForGlyphAtIndex(glyph);
        // Measured with the layout manager that lays the text out, which need not be the shared one.
        double position = 0;
        double runLength = 0;
        measureCharacters(path, layoutManager, storage, range, position, runLength);
        // Raises the line to half the x-height above the baseline. With a height of 20, a baseline
        // offset of 4, a glyph y of 16, no vertical offset and an x-height of 8, the line is
        // raised by 4.
        const double offset = (bounds.height() - baselineOffset - location.y()) + yOffset + 0.5 * xHeight;
        line = textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
            path, mask, position, runLength, offset, thickness, nullptr, 0);
        if (cache && line)
            cache->insert(pathKey, QVariant::fromValue(*line));
    }
    if (line)
        strokeLine(painter, *line, lineColour(storage, NSStrikethroughColorAttributeName, range.location), storage,
                   range.location);
}

// Finds the x positions where an underline at the given depth meets the glyph outlines. They count
// from the run's own start, so the caller has to add the run's position on the path. An empty run
// gives no result.
std::optional<std::vector<QPointF>> descenderBreaksForStringRangeUnderlineOffset(const AttributedString& string,
                                                                               TextRange range,
                                                                               double underlineOffset)
{
    const AttributedString run = string.attributedSubstringFromRange(range);
    if (run.isEmpty())
        return std::nullopt;
    // Laid out on its own, left aligned, on one line: the run's own layout, each character in its
    // own font, so that a larger word's descenders cross where that word stands.
    QList<TRVBezierLayoutManager::FontRun> fontRuns;
    for (qsizetype index = 0; index < run.length();) {
        TextRange characters;
        run.attributeAtIndex(NSFontAttributeName, index, &characters);
        fontRuns.append({{characters.location, characters.length}, fontAt(run, index)});
        index = std::max(characters.end(), index + 1);
    }
    TRVBezierLayoutManager layoutManager;
    layoutManager.setText(run.string(), fontAt(run, 0), fontRuns);
    layoutManager.setShouldFlip(true);
    QPainterPath outlines;
    for (const QPainterPath& glyph : layoutManager.glyphPathsForContainer())
        outlines.addPath(glyph);
    TRVLayoutManager metrics;
    metrics.addTextContainer(std::make_shared<TRVTextContainer>(TRVTextContainer{QSizeF(sharedContainerSide,
                                                                                         sharedContainerSide)}));
    metrics.setTextStorage(std::make_shared<TRVTextStorage>(run));
    // The first part is the baseline's distance from the top of the line, and the depth is added
    // because y grows downwards: a height of 20, a baseline offset of 4 and an underline offset of
    // -2 give 18.
    const double y = metrics.lineFragmentRectForGlyphAtIndex(0).height() - metrics.baselineOffsetForGlyphAtIndex(0)
                     + std::abs(underlineOffset);
    // The outlines are y-down from the line's top; their baseline lies at the ascent.
    return intersectingPointsWithHorizontalLineAtY(bezierPathFromPainterPath(outlines), y);
}

// Turns a measured run into the line to stroke: cuts the stretch out of the path, leaves gaps at
// the breaks, shifts it sideways and sets width and dashes. A positive offset lies above the path
// in y-down coordinates. The breaks are pairs of left and right edges in rising x; null or empty
// means an unbroken line.
std::optional<BezierPath> textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
    const BezierPath& path, int mask, double start, double lineLength, double offset, double thickness,
    const std::vector<QPointF>* breaks, double threshold)
{
    // The low four bits choose the line's form, so a mask with only a dash pattern gives no line.
    if ((mask & 0xF) == 0)
        return std::nullopt;
    const bool isDouble = (mask & 0x8) != 0;
    if (mask & 0x2)
        thickness *= 2;
    // Two thinner lines share the place of one. Thickness 1 and offset -4 become 0.75 and -3.625,
    // so the lines lie 3.625 and, two thicknesses further, 5.125 below the path.
    if (isDouble) {
        thickness *= 0.75;
        offset += 0.5 * thickness;
    }

    BezierPath line;
    if (!breaks || breaks->empty()) {
        line = bezierPathByTrimmingFromLengthToLength(path, start, lineLength);
    } else {
        double from = start;
        const double widening = breakWidening * threshold;
        bool started = false;
        for (size_t index = 0; index < breaks->size(); index += 2) {
            // With start 0, length 100, threshold 10 and a crossing from 40 to 46, the widening is
            // 3: the first stretch ends at 40 - 3 - 5 = 32 and the next begins at 46 + 3 - 5 = 44,
            // running on to 100.
            const double end = start + (*breaks)[index].x() - widening - breakShift;
            // Short scraps between close descenders are dropped, but the first stretch is appended
            // whatever its length.
            if (end - from > threshold || !started)
                line.appendBezierPath(bezierPathByTrimmingFromLengthToLength(path, from, end - from));
            if (index + 1 < breaks->size())
                from = start + (*breaks)[index + 1].x() + widening - breakShift;
            started = true;
        }
        if (start + lineLength - from > threshold || !started)
            line.appendBezierPath(bezierPathByTrimmingFromLengthToLength(path, from, start + lineLength - from));
    }

    // The sign changes because the normals used for the offset point down in y-down coordinates,
    // whereas a positive text offset means up.
    BezierPath result = bezierPathWithOpenLineOffset(line, -offset);
    result.setLineWidth(thickness);
    if (isDouble)
        result.appendBezierPath(bezierPathWithOpenLineOffset(line, -offset + 2 * thickness));

    static const std::vector<double> dot {1, 1};
    static const std::vector<double> dash {4, 2};
    static const std::vector<double> dashDot {4, 2, 1, 2};
    static const std::vector<double> dashDotDot {4, 2, 1, 2, 1, 2};
    // These bits choose the dash pattern. Values without a case of their own get dots.
    switch (mask & 0xF00) {
    case 0:
        break;
    case 0x200:
        result.setLineDash(dash, 0);
        break;
    case 0x300:
        result.setLineDash(dashDot, 0);
        break;
    case 0x400:
        result.setLineDash(dashDotDot, 0);
        break;
    default:
        result.setLineDash(dot, 0);
        break;
    }
    return result;
}

// Shifts a line sideways by moving the vertices of its flattened form along their normals. Each
// subpath is handled alone, so the gaps cut for descenders survive.
BezierPath bezierPathWithOpenLineOffset(const BezierPath& line, double offset)
{
    BezierPath flat = line;
    flat.setFlatness(textLineFlatness);
    flat = flat.bezierPathByFlatteningPath();
    BezierPath result;
    result.setFlatness(textLineFlatness);
    std::vector<QPointF> points;
    auto flush = [&] {
        // Consecutive repeats would have no direction.
        points.erase(std::unique(points.begin(), points.end()), points.end());
        if (points.size() >= 2) {
            for (size_t index = 0; index < points.size(); ++index) {
                // The first and last points have a single neighbour; the missing normal is zero,
                // so the sum is just the normal of the one segment.
                const QPointF before = index > 0 ? unitNormal(points[index - 1], points[index]) : QPointF();
                const QPointF after = index + 1 < points.size() ? unitNormal(points[index], points[index + 1]) : QPointF();
                QPointF normal = before + after;
                const double length = std::hypot(normal.x(), normal.y());
                // Where the line turns straight back, the two normals cancel and the point stays
                // where it is, which avoids a division by zero.
                normal = length > 0 ? normal / length : normal;
                // Mitred: along the averaged normal by the offset over the cosine of half the turn, at most 4 times.
                const QPointF reference = index > 0 ? before : after;
                // At a right-angled corner the cosine is about 0.71, so an offset of 10 moves the
                // corner by about 14.1 and both neighbouring segments keep a distance of 10. The
                // floor of 0.25 stops sharp corners from shooting far out.
                const double cosine = std::max(0.25, normal.x() * reference.x() + normal.y() * reference.y());
                const QPointF moved = points[index] + normal * (offset / cosine);
                if (index == 0)
                    result.moveToPoint(moved);
                else
                    result.lineToPoint(moved);
            }
        }
        points.clear();
    };
    // A move begins a new subpath, so the points gathered so far are written out first. Close
    // elements are ignored, which leaves a closed shape open in the result.
    for (const BezierPath::Element& element : flat.elements()) {
        if (element.type == BezierPath::MoveToBezierPathElement)
            flush();
        if (element.type != BezierPath::ClosePathBezierPathElement)
            points.push_back(element.endPoint());
    }
    // No move follows the last subpath, so it has to be written out here.
    flush();
    return result;
}

// Two decimals are kept, so offsets that round to the same hundredth share an entry. The prefix
// KWTUnderlinePath, location 3, length 5 and value -1.5 give "KWTUnderlinePath_{3, 5}_-1.50".
QString textOnPathCacheKey(const QString& prefix, TextRange range, double value)
{
    return QStringLiteral("%1_{%2, %3}_%4").arg(prefix).arg(range.location).arg(range.length).arg(value, 0, 'f', 2);
}

} // namespace Text_TRVAppKitExtensions

namespace KWTUnderlineCategory {

namespace {

double meanOfReferenceFonts(const QFont& font, double (*metric)(const QFont&))
{
    // Qt reports a point size of -1 for a font sized in pixels; the pixel size then serves as the
    // number, and 12 is used if that is not positive either.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
    double sum = 0;
    for (const QString& family : {QStringLiteral("Helvetica"), QStringLiteral("Times")}) {
        QFont reference(family);
        reference.setPointSizeF(size > 0 ? size : 12);
        sum += metric(reference);
    }
    return sum / 2;
}

} // namespace

double valueForInvalidUnderlinePosition(const QFont& font)
{
    return meanOfReferenceFonts(font, underlinePositionOfFont);
}

// The underline drawing falls back on this when a font reports a thickness of 0 or less.
double valueForInvalidUnderlineThickness(const QFont& font)
{
    return meanOfReferenceFonts(font, underlineThicknessOfFont);
}

} // namespace KWTUnderlineCategory
