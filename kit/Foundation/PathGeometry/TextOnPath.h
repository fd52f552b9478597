#pragma once

#include "BezierPath/BezierPath.h"
#include "KeyValueCoding/KeyValueCoding.h"
#include "Text/TRVTextSystem.h"

#include <QFont>
#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

// Where one glyph was placed along a path: its glyph index in the layout manager, its placement
// point and the path's angle there (radians).
class KWTPathGlyphInfo
{
public:
    KWTPathGlyphInfo() = default;
    KWTPathGlyphInfo(std::uint64_t glyphIndex, QPointF position, double slope)
        : mGlyphIndex(glyphIndex), mPoint(position), mSlope(slope) {}

    std::uint64_t glyphIndex() const { return mGlyphIndex; }
    QPointF point() const { return mPoint; }
    double slope() const { return mSlope; }

private:
    std::uint64_t mGlyphIndex = 0;
    QPointF mPoint;
    double mSlope = 0;
};
Q_DECLARE_METATYPE(KWTPathGlyphInfo)

// What a helper implements to be told, in glyph order, where each glyph of a text laid along a path
// goes. An object takes part by deriving from KeyValueCoding and from this class.
class TRVTextOnPathPlacement
{
public:
    virtual ~TRVTextOnPathPlacement() = default;
    virtual void layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(TRVLayoutManager& layoutManager,
                                                                              std::uint64_t glyphIndex,
                                                                              QPointF location, double pathAngle,
                                                                              double yOffset) = 0;
};

// Collects each placed glyph as an outline, upright in y-down coordinates.
class KWTTextOnPathGlyphAccumulator : public KeyValueCoding, public TRVTextOnPathPlacement
{
public:
    QString className() const override { return QStringLiteral("KWTTextOnPathGlyphAccumulator"); }
    void layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(TRVLayoutManager& layoutManager,
                                                                      std::uint64_t glyphIndex, QPointF location,
                                                                      double pathAngle, double yOffset) override;
    const std::vector<BezierPath>& glyphs() const { return mGlyphs; }

private:
    std::vector<BezierPath> mGlyphs;
};

// Paints each placed glyph (its background, then the glyph) with the painter.
class KWTTextOnPathGlyphDrawer : public KeyValueCoding, public TRVTextOnPathPlacement
{
public:
    explicit KWTTextOnPathGlyphDrawer(QPainter& painter) : m_painter(painter) {}
    QString className() const override { return QStringLiteral("KWTTextOnPathGlyphDrawer"); }
    void layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(TRVLayoutManager& layoutManager,
                                                                      std::uint64_t glyphIndex, QPointF location,
                                                                      double pathAngle, double yOffset) override;

private:
    QPainter& m_painter;
};

// Measures where the placed glyphs of a range of characters lie along the path.
class KWTTextOnPathMetricsHelper : public KeyValueCoding, public TRVTextOnPathPlacement
{
public:
    QString className() const override { return QStringLiteral("KWTTextOnPathMetricsHelper"); }
    void layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(TRVLayoutManager& layoutManager,
                                                                      std::uint64_t glyphIndex, QPointF location,
                                                                      double pathAngle, double yOffset) override;
    void setCharacterRange(TextRange range) { mCharacterRange = range; }
    double position() const { return mStartPosition; }
    double length() const { return mLength; }

private:
    double mStartPosition = 0;
    double mLength = 0;
    TextRange mCharacterRange;
};

// Cache keys: the caller's QVariantMap holds the placed glyphs, whether the text fitted and the
// path's checksum, and the decorations of each run.
inline const QString kKWTTextOnPathGlyphPositionCacheKey = QStringLiteral("KWTTextOnPathGlyphPositions");
inline const QString kKWTTextOnPathTextFittedCacheKey = QStringLiteral("KWTTextOnPathTextFitted");
inline const QString kKWTTextOnPathChecksumCacheKey = QStringLiteral("KWTTextOnPathChecksum");

// Underline and strikethrough styles: bits 0x000F the line, bits 0x0F00 the dash pattern.
enum TRVTextLineStyle {
    TRVUnderlineStyleNone = 0x00, TRVUnderlineStyleSingle = 0x01, TRVUnderlineStyleThick = 0x02,
    TRVUnderlineStyleDouble = 0x09, TRVUnderlinePatternSolid = 0x000, TRVUnderlinePatternDot = 0x100,
    TRVUnderlinePatternDash = 0x200, TRVUnderlinePatternDashDot = 0x300, TRVUnderlinePatternDashDotDot = 0x400
};

// A line of styled text laid glyph by glyph along a path for a y-down view: each glyph goes to the
// point under its centre, turned to the path's direction there, its baseline on the path. Line
// positions are distances from the path's start. Main thread only.
namespace Text_TRVAppKitExtensions {

// The layout manager shared by the operations that take none: one container of 1,000,000 points
// square without padding.
TRVLayoutManager& textOnPathLayoutManager();
// Helvetica 12 unless replaced.
const TextAttributes& textOnPathDefaultAttributes();
void setTextOnPathDefaultAttributes(const TextAttributes& attributes);

// Lays the layout manager's text along the path, telling the helper of each glyph placed; answers
// whether every glyph found room. A cache holding positions replays them; otherwise they are stored
// in it. A path of fewer than two elements or an empty text answers NO and places nothing.
bool layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(const BezierPath& path, TRVTextStorage& textStorage,
                                                                  double yOffset, KeyValueCoding* helper,
                                                                  TRVLayoutManager* layoutManager, QVariantMap* cache);
// A new text storage of the string attached to the layout manager, its container as long as the
// path, justified text kerned to the path's length.
std::shared_ptr<TRVTextStorage> preadjustedTextStorageWithStringLayoutManager(const BezierPath& path,
                                                                             const AttributedString* string,
                                                                             TRVLayoutManager* layoutManager);
// Kerns the text (laid out by the layout manager attached to it) so that its line spans the length.
void kernTextToFitLength(TRVTextStorage* textStorage, TRVLayoutManager* layoutManager, double length);

std::vector<BezierPath> bezierPathsWithGlyphsOnPathYOffset(const BezierPath& path, const AttributedString& string,
                                                           double yOffset);
BezierPath bezierPathWithTextOnPathYOffset(const BezierPath& path, const AttributedString& string, double yOffset);
BezierPath bezierPathWithStringOnPathAttributes(const BezierPath& path, const QString& string,
                                                const std::optional<TextAttributes>& attributes = std::nullopt);
BezierPath bezierPathWithStringOnPath(const BezierPath& path, const QString& string);
// Where the characters of the range lie along the path; nothing happens unless both are given. The
// text storage must be the one last prepared for the shared layout manager.
void pathPositionAndLengthForCharactersOfStringInRange(const BezierPath& path, double* position, double* length,
                                                       TRVTextStorage& string, TextRange range);

// Draws the text along the path with its underlines (beneath, broken around descenders) and
// strikethroughs (above, only with the shared layout manager); answers whether it all fitted. The
// cache is emptied when the path's checksum has changed since it was filled.
bool drawTextOnPathYOffsetLayoutManagerCache(const BezierPath& path, QPainter& painter, const AttributedString& string,
                                             double yOffset, TRVLayoutManager* layoutManager, QVariantMap* cache);
bool drawTextOnPathYOffset(const BezierPath& path, QPainter& painter, const AttributedString& string, double yOffset);
bool drawStringOnPathAttributes(const BezierPath& path, QPainter& painter, const QString& string,
                                const std::optional<TextAttributes>& attributes = std::nullopt);
bool drawStringOnPath(const BezierPath& path, QPainter& painter, const QString& string);

void drawUnderlinePathForLayoutManagerYOffsetCache(const BezierPath& path, QPainter& painter,
                                                   TRVLayoutManager& layoutManager, double yOffset, QVariantMap* cache);
void drawStrikethroughPathForLayoutManagerYOffsetCache(const BezierPath& path, QPainter& painter,
                                                       TRVLayoutManager& layoutManager, double yOffset,
                                                       QVariantMap* cache);
void drawUnderlinePathForLayoutManagerRangeYOffsetCache(const BezierPath& path, QPainter& painter,
                                                        TRVLayoutManager& layoutManager, TextRange range,
                                                        double yOffset, QVariantMap* cache);
void drawStrikethroughPathForLayoutManagerRangeYOffsetCache(const BezierPath& path, QPainter& painter,
                                                            TRVLayoutManager& layoutManager, TextRange range,
                                                            double yOffset, QVariantMap* cache);

// Where the outlines of the range's glyphs cross the underline's depth below the baseline, sorted
// by x from the run's start, an even number; none when nothing crosses.
std::optional<std::vector<QPointF>> descenderBreaksForStringRangeUnderlineOffset(const AttributedString& string,
                                                                               TextRange range,
                                                                               double underlineOffset);
// The line of the style along the path from the start for the length, moved across it by −offset
// (positive toward the descender side), with the style's width, doubling and dashes, cut around
// the breaks; none for a style without line bits.
std::optional<BezierPath> textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
    const BezierPath& path, int mask, double startPosition, double length, double offset, double lineThickness,
    const std::vector<QPointF>* descenderBreaks, double grotThreshold);

// An open line moved sideways by the offset (positive toward the descender side in y-down
// coordinates), flattened at 0.1, each vertex moved along its averaged normal with mitred joins.
BezierPath bezierPathWithOpenLineOffset(const BezierPath& line, double offset);

// The cache key text of a run: "<prefix>_{location, length}_<value with two decimals>".
QString textOnPathCacheKey(const QString& prefix, TextRange range, double value);

} // namespace Text_TRVAppKitExtensions

// Underline metrics for fonts that report none: the mean of Helvetica's and Times' at the font's size.
namespace KWTUnderlineCategory {
double valueForInvalidUnderlinePosition(const QFont& font);
double valueForInvalidUnderlineThickness(const QFont& font);
} // namespace KWTUnderlineCategory
