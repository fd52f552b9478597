/*
 * Checks the text layout classes against real font metrics: glyph positions, line wrapping,
 * kerning, and relayout after an edit. Most tests build a Layout, which joins a container and a
 * text storage to a layout manager, and then query the manager by glyph index. The expected
 * figures are mostly relations between two measurements, so few of them depend on the exact font.
 * The last test stands apart and converts a painter path.
 */
#include "Text/TRVTextSystem.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

QFont systemHelvetica(double size)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(size);
    return font;
}

// A layout manager over the text in a container of the width.
struct Layout {
    Layout(const AttributedString& string, double width)
    {
        layoutManager.addTextContainer(std::make_shared<TRVTextContainer>(TRVTextContainer{QSizeF(width, 1000)}));
        layoutManager.setTextStorage(std::make_shared<TRVTextStorage>(string));
    }
    TRVLayoutManager layoutManager;
};

} // namespace

TEST(TRVTextSystemTest, HelveticaAndTimesAreTheNimbusFonts)
{
    // QFontInfo reports the font really used after substitution, not the one asked for. The
    // x-height figure in the next test holds only for this substitute.
    EXPECT_TRUE(QFontInfo(QFont(QStringLiteral("Helvetica"))).family().startsWith(QStringLiteral("Nimbus Sans")));
    EXPECT_TRUE(QFontInfo(QFont(QStringLiteral("Times"))).family().startsWith(QStringLiteral("Nimbus Roman")));
}

TEST(TRVTextSystemTest, GlyphsHaveAdvancesByTheLineHeightAndABaselineAboveTheDescent)
{
    Layout layout(AttributedString(QStringLiteral("Hi there"), {{NSFontAttributeName, systemHelvetica(20)}}), 1000);
    const TRVLayoutManager& manager = layout.layoutManager;
    ASSERT_EQ(manager.numberOfGlyphs(), 8);
    const QRectF fragment = manager.lineFragmentRectForGlyphAtIndex(0);
    const QRectF first = manager.boundingRectForGlyphRange({0, 1});
    EXPECT_EQ(first.height(), fragment.height());
    // The first glyph starts at x = 0, so the second one's x is the first one's advance.
    EXPECT_NEAR(first.width(), manager.locationForGlyphAtIndex(1).x(), 1e-9);
    // Baseline offset plus the glyph's location (the ascent) make the line's height.
    EXPECT_NEAR(manager.baselineOffsetForGlyphAtIndex(0) + manager.locationForGlyphAtIndex(0).y(), fragment.height(), 1e-9);
    EXPECT_GT(manager.baselineOffsetForGlyphAtIndex(0), 2);
    // At a width of 1000 all eight glyphs share one line, so the line's used width equals the
    // bounds of the whole text.
    EXPECT_NEAR(manager.lineFragmentUsedRectForGlyphAtIndex(7).width(), manager.boundingRectForGlyphRange({0, 8}).width(), 1e-6);
    EXPECT_NEAR(xHeightOfFont(systemHelvetica(20)), 20 * 0.523, 0.3);   // Nimbus Sans: 523 units of 1000
}

TEST(TRVTextSystemTest, TextWrapsAtTheContainerUnlessItClips)
{
    const AttributedString string(QStringLiteral("one two three four five"), {{NSFontAttributeName, systemHelvetica(12)}});
    Layout wrapping(string, 60);
    // The text has 23 characters, so index 22 is the last glyph; a y above 0 puts it below the
    // first line.
    EXPECT_GT(wrapping.layoutManager.lineFragmentRectForGlyphAtIndex(22).y(), 0);
    // A rectangle 5 high reaches only into the first line and must not return all 23 glyphs.
    EXPECT_LT(wrapping.layoutManager.glyphRangeForBoundingRect(QRectF(0, 0, 60, 5)).length, 23);

    AttributedString clipped = string;
    TRVParagraphStyle style;
    style.lineBreakMode = TRVParagraphStyle::LineBreakByClipping;
    clipped.addAttributeValueRange(NSParagraphStyleAttributeName, QVariant::fromValue(style), {0, clipped.length()});
    Layout clipping(clipped, 60);
    // With clipping, the last glyph stays on the first line and the used width runs past the
    // container's 60.
    EXPECT_EQ(clipping.layoutManager.lineFragmentRectForGlyphAtIndex(22).y(), 0);
    EXPECT_GT(clipping.layoutManager.lineFragmentUsedRectForGlyphAtIndex(22).width(), 60);
}

TEST(TRVTextSystemTest, KernSpacesEveryCharacterButTheLast)
{
    const AttributedString plain(QStringLiteral("abcd"), {{NSFontAttributeName, systemHelvetica(12)}});
    AttributedString kerned = plain;
    kerned.addAttributeValueRange(NSKernAttributeName, 2.5, {0, 4});
    // Four characters have three gaps, so the text grows by 3 * 2.5 = 7.5 and not by 10.
    EXPECT_NEAR(sizeOfAttributedString(kerned).width() - sizeOfAttributedString(plain).width(), 3 * 2.5, 1e-3);
    Layout layout(kerned, 1000);
    Layout reference(plain, 1000);
    EXPECT_NEAR(layout.layoutManager.locationForGlyphAtIndex(3).x() - reference.layoutManager.locationForGlyphAtIndex(3).x(),
                3 * 2.5, 1e-3);
}

TEST(TRVTextSystemTest, LayoutFollowsEditsOfTheTextStorage)
{
    Layout layout(AttributedString(QStringLiteral("ab"), {{NSFontAttributeName, systemHelvetica(12)}}), 1000);
    EXPECT_EQ(layout.layoutManager.numberOfGlyphs(), 2);
    // The empty range at index 2 makes this an insertion at the end. The manager is not told of it
    // here, yet must count 2 + 3 = 5 glyphs.
    layout.layoutManager.textStorage()->replaceCharactersInRangeWithString({2, 0}, QStringLiteral("cde"));
    EXPECT_EQ(layout.layoutManager.numberOfGlyphs(), 5);
}

TEST(TRVTextSystemTest, PainterPathsBecomePlatformPaths)
{
    QPainterPath path;
    path.moveTo(1, 2);
    path.lineTo(3, 4);
    path.cubicTo(5, 6, 7, 8, 9, 10);
    const BezierPath converted = bezierPathFromPainterPath(path);
    // QPainterPath stores a curve as three elements, five in all here; the converted path holds
    // the curve as one element with three points.
    ASSERT_EQ(converted.elementCount(), 3);
    EXPECT_EQ(converted.element(2).type, BezierPath::CurveToBezierPathElement);
    EXPECT_EQ(converted.element(2).points[0], QPointF(5, 6));
    EXPECT_EQ(converted.element(2).points[2], QPointF(9, 10));
}
