/*
 * Checks the layout manager against the font's own metrics rather than stored output. Most tests
 * give a manager a string and a font with setText, read back the glyph paths or the used size, and
 * compare them with font units scaled by points(). Two tests work on the accumulated text path
 * instead, where each drawing call adds outlines to what is already there. The last one repeats a
 * layout on several threads and expects the paths that a single-threaded reference gave.
 */
#include "Text/TRVBezierLayoutManager.h"

#include "TestSupport.h"


#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Expected figures come from DejaVu Sans itself (units per em 2048): 'H' advances 1540 units and
// its outline spans x 201…1339, y 0…1493; 'p' reaches down to -426; a space advances 651.
namespace {

constexpr double bezierUnitsPerEm = 2048.0;

// Scales linearly by the em size: 1540 units at 20 pt are 1540 / 2048 × 20 ≈ 15.04. The result is
// in points, so it matches the layout only when one unit of the path is one point.
double points(double fontUnits, double pointSize)
{
    return fontUnits / bezierUnitsPerEm * pointSize;
}

// The test fonts are loaded before the family is named, because the expected figures hold for this
// family alone and a substituted font would break them.
QFont dejaVuSans(double pointSize)
{
    TestSupport::loadTestFonts();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace

TEST(TRVBezierLayoutManager, EmptyTextGivesNoPaths)
{
    TRVBezierLayoutManager manager;
    // Starts at a size no layout could give, so the zero size below proves that the call wrote to
    // it.
    QSizeF usedSize(-1, -1);
    EXPECT_TRUE(manager.glyphPathsForContainer(&usedSize).isEmpty());
    EXPECT_EQ(usedSize, QSizeF(0, 0));
    manager.setText(QString(), dejaVuSans(12));
    EXPECT_TRUE(manager.glyphPathsForContainer(&usedSize).isEmpty());
    EXPECT_EQ(usedSize, QSizeF(0, 0));
}

TEST(TRVBezierLayoutManager, OnePathPerGlyphSpacesIncluded)
{
    TRVBezierLayoutManager manager;
    manager.setText(QStringLiteral("H H"), dejaVuSans(20));
    QSizeF usedSize;
    const QList<QPainterPath> paths = manager.glyphPathsForContainer(&usedSize);
    // A fatal check, since the lines below index the list up to 2.
    ASSERT_EQ(paths.size(), 3);
    EXPECT_FALSE(paths[0].isEmpty());
    // QPainterPath counts a path holding nothing but a moveTo as empty, yet currentPosition still
    // answers that point. This is how a glyph without an outline keeps its place in the list.
    EXPECT_TRUE(paths[1].isEmpty());   // the space: only its origin
    EXPECT_FALSE(paths[2].isEmpty());
    EXPECT_NEAR(paths[1].currentPosition().x(), points(1540, 20), 0.01);
    // The width is the sum of the advances, not of the ink: 3731 / 2048 × 20 ≈ 36.44, which
    // includes the blank margin after the second 'H'.
    EXPECT_NEAR(usedSize.width(), points(1540 + 651 + 1540, 20), 0.01);
    // The second 'H' starts one 'H' and one space further.
    EXPECT_NEAR(paths[2].boundingRect().left(), points(1540 + 651 + 201, 20), 0.01);
}

// Measuring alone gives the very size laying the glyphs out gives; the width of "H H" comes
// from the font's advances.
TEST(TRVBezierLayoutManager, MeasuresWithoutPlacingGlyphsAsSetTextDoes)
{
    QFont spaced = dejaVuSans(10);
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QFont pixels = dejaVuSans(10);
    // Setting a pixel size discards the point size, and QFont then reports a point size of -1.
    // This row therefore covers fonts for which the point size alone is no use.
    pixels.setPixelSize(13);
    const struct {
        const char* what;
        QString text;
        QFont font;
    } rows[] = {
        {"empty", QString(), dejaVuSans(10)},
        {"letters and a space", QStringLiteral("H H"), dejaVuSans(20)},
        {"fractional size", QStringLiteral("4006381"), dejaVuSans(10.5)},
        {"letter spacing in points", QStringLiteral("ABC"), spaced},
        {"size in pixels", QStringLiteral("Stavelo"), pixels},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TRVBezierLayoutManager manager;
        manager.setText(row.text, row.font);
        EXPECT_EQ(TRVBezierLayoutManager::usedSizeForText(row.text, row.font), manager.usedSize());
    }
    // The rows above only show that the two ways of measuring agree, which they would also do if
    // both were wrong alike. This ties the width to the font's figures.
    EXPECT_NEAR(TRVBezierLayoutManager::usedSizeForText(QStringLiteral("H H"), dejaVuSans(20)).width(),
                points(1540 + 651 + 1540, 20), 0.01);
}

// Sizes in points whatever the screen: a 10 pt 'H' is 1493/2048 × 10 units tall.
TEST(TRVBezierLayoutManager, LaysOutAt72DotsPerInch)
{
    // At 10 pt the 'H' must be about 7.29 high; a layout at 96 dpi would make it about 9.72 and
    // fail. The fractional size catches rounding to whole points.
    for (const double pointSize : {10.0, 10.5, 36.0}) {
        SCOPED_TRACE(pointSize);
        TRVBezierLayoutManager manager;
        manager.setText(QStringLiteral("H"), dejaVuSans(pointSize));
        // value(0) gives an empty path when the list is empty, so a missing glyph fails the checks
        // below instead of indexing out of range.
        const QRectF bounds = manager.glyphPathsForContainer().value(0).boundingRect();
        EXPECT_NEAR(bounds.height(), points(1493, pointSize), 0.01);
        EXPECT_NEAR(bounds.left(), points(201, pointSize), 0.01);
        EXPECT_NEAR(bounds.right(), points(1339, pointSize), 0.01);
    }
}

TEST(TRVBezierLayoutManager, FlippingMirrorsEachGlyphAboutItsOrigin)
{
    TRVBezierLayoutManager manager;
    // 'H' stands on the baseline, 'p' reaches below it, and the trailing space gives the baseline
    // itself, as its path is nothing but its origin.
    manager.setText(QStringLiteral("Hp "), dejaVuSans(20));
    const double baseline = manager.glyphPathsForContainer().value(2).currentPosition().y();   // the space's origin
    EXPECT_GT(baseline, 0.0);

    ASSERT_TRUE(manager.shouldFlip());   // the default: y-down outlines
    QList<QPainterPath> paths = manager.glyphPathsForContainer();
    // QRectF's top is the smaller y whichever way the axis points. With y down the 'H' runs from
    // about 14.58 above the baseline down to it, and the 'p' ends about 4.16 below.
    EXPECT_NEAR(paths[0].boundingRect().bottom(), baseline, 0.01);
    EXPECT_NEAR(paths[0].boundingRect().top(), baseline - points(1493, 20), 0.01);
    EXPECT_NEAR(paths[1].boundingRect().bottom(), baseline + points(426, 20), 0.01);

    // The text is not set again: the flag must take effect on the existing layout. The baseline
    // measured before still serves, since the glyph origins stay put and only the outlines turn
    // over.
    manager.setShouldFlip(false);   // the canvas: y-up, a glyph above the baseline stays above it
    paths = manager.glyphPathsForContainer();
    EXPECT_NEAR(paths[0].boundingRect().top(), baseline, 0.01);
    EXPECT_NEAR(paths[0].boundingRect().bottom(), baseline + points(1493, 20), 0.01);
    EXPECT_NEAR(paths[1].boundingRect().top(), baseline - points(426, 20), 0.01);
}

TEST(TRVBezierLayoutManager, GlyphRangesOfCharacters)
{
    TRVBezierLayoutManager manager;
    manager.setText(QStringLiteral("HpH"), dejaVuSans(12));
    EXPECT_EQ(manager.numberOfGlyphs(), 3);
    EXPECT_EQ(manager.glyphRangeForCharacterRange({1, 1}), (TRVRange{1, 1}));
    EXPECT_EQ(manager.glyphRangeForCharacterRange({0, 3}), (TRVRange{0, 3}));
    // The requested range would end at 7 in a text of 3 characters, so one character is left from
    // location 2.
    EXPECT_EQ(manager.glyphRangeForCharacterRange({2, 5}), (TRVRange{2, 1}));   // clipped to the text
}

TEST(TRVBezierLayoutManager, DrawingGlyphsOnlyExtendsTheTextPath)
{
    TRVBezierLayoutManager manager;
    manager.setText(QStringLiteral("HH"), dejaVuSans(20));
    EXPECT_TRUE(manager.textPath().isEmpty());

    manager.drawGlyphsForGlyphRange({0, 1}, QPointF(100, 0));
    const QRectF first = manager.textPath().boundingRect();
    EXPECT_NEAR(first.left(), 100 + points(201, 20), 0.01);
    EXPECT_NEAR(first.width(), points(1339 - 201, 20), 0.01);

    manager.drawGlyphsForGlyphRange({0, 2}, QPointF(0, 0));   // grows, never cleared
    const QRectF both = manager.textPath().boundingRect();
    EXPECT_NEAR(both.left(), points(201, 20), 0.01);
    // The right edge near 113.08 can only come from the first call, as the second one ends near
    // 28.12. Had the path been cleared in between, this would fail.
    EXPECT_NEAR(both.right(), first.right(), 0.01);
}

TEST(TRVBezierLayoutManager, ShowingGlyphsAdvancesFromTheFirstPosition)
{
    TRVBezierLayoutManager manager;
    QRawFont font = QRawFont::fromFont(dejaVuSans(20));
    // Fixes the size in pixels, because a size in points is turned into pixels by the screen's
    // resolution and the expected figures assume 20.
    font.setPixelSize(20);
    const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("HH"));
    // The second position is not used: the second 'H' follows the first by its advance.
    manager.showCGGlyphs(glyphs, {QPointF(10, 50), QPointF(500, 500)}, font);
    const QRectF bounds = manager.textPath().boundingRect();
    EXPECT_NEAR(bounds.left(), 10 + points(201, 20), 0.05);
    // The right edge is expected near 38.12; using the second position would put it beyond 500.
    EXPECT_NEAR(bounds.right(), 10 + points(1540 + 1339, 20), 0.05);
    EXPECT_NEAR(bounds.top(), 50, 0.01);   // y-up outlines above the baseline
}

TEST(TRVBezierLayoutManager, LaysOutIndependentlyOnWorkerThreads)
{
    const QFont font = dejaVuSans(14);
    const QString text = QStringLiteral("0123456789 HpH");
    TRVBezierLayoutManager reference;
    reference.setText(text, font);
    const QList<QPainterPath> expected = reference.glyphPathsForContainer();

    // Worker threads only count mismatches here, and the single check is made after they have
    // finished.
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        // The lambda refers to the locals of the test, which stay alive because the threads are
        // joined before it returns. The font, the text and the expected paths are shared but only
        // read.
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                TRVBezierLayoutManager manager;
                // Half of the rounds set the text with the flag off and turn it on afterwards. The
                // paths must equal the reference either way, so the order of the two setters must
                // not matter.
                manager.setShouldFlip(round % 2 == 0);
                manager.setText(text, font);
                manager.setShouldFlip(true);
                if (manager.glyphPathsForContainer() != expected)
                    ++mismatches;
            }
        });
    }
    // A std::thread destroyed while still joinable ends the program, and the count is complete
    // only after the last join.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}
