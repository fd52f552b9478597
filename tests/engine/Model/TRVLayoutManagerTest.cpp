#include "Barcodes/Model/TRVLayoutManager.h"

#include "TestSupport.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

// DejaVu Sans Mono 2.37 as Debian ships it, read from its own tables: 2048 units per em,
// hhea ascender 1901, descender -483, line gap 0; every advance 1233; head box x -1144 to 1470.
constexpr double layoutUnitsPerEm = 2048;
constexpr double ascenderUnits = 1901;
constexpr double descenderUnits = -483;
constexpr double advanceUnits = 1233;
constexpr double boxWidthUnits = 1470 + 1144;
// Whole-pixel rounding of the large layout size leaves at most this much, in points.
constexpr double layoutTolerance = 0.01;

QFont testFont(double points)
{
    QFont font(TestSupport::loadTestFonts());
    font.setPointSizeF(points);
    return font;
}

} // namespace

TEST(TRVLayoutManager, MeasuresTheFontsOwnMetricsAt72Dpi)
{
    for (const double points : {10.0, 10.5, 36.0}) {
        SCOPED_TRACE(points);
        const QFont font = testFont(points);
        const double scale = points / layoutUnitsPerEm;
        EXPECT_NEAR(TRVLayoutManager::ascenderForFont(font), ascenderUnits * scale, layoutTolerance);
        EXPECT_NEAR(TRVLayoutManager::descenderForFont(font), descenderUnits * scale, layoutTolerance);
        EXPECT_NEAR(TRVLayoutManager::baselineOffsetForFont(font), ascenderUnits * scale, layoutTolerance);
        EXPECT_NEAR(TRVLayoutManager::lineHeightForFont(font), (ascenderUnits - descenderUnits) * scale, layoutTolerance);
        EXPECT_NEAR(TRVLayoutManager::boundingRectForFont(font).width(), boxWidthUnits * scale, layoutTolerance);
        const QSizeF used = TRVLayoutManager::usedSizeForString(QStringLiteral("123g"), font);
        EXPECT_NEAR(used.width(), 4 * advanceUnits * scale, layoutTolerance);
        EXPECT_NEAR(used.height(), (ascenderUnits - descenderUnits) * scale, layoutTolerance);
    }
}

TEST(TRVLayoutManager, LongTextStaysOneLineAndEmptyTextUsesNothing)
{
    const QFont font = testFont(10);
    const QString longText(5000, u'W');
    const QSizeF used = TRVLayoutManager::usedSizeForString(longText, font);
    EXPECT_NEAR(used.width(), 5000 * advanceUnits * 10 / layoutUnitsPerEm, 5000 * layoutTolerance);
    EXPECT_NEAR(used.height(), TRVLayoutManager::lineHeightForFont(font), 1e-9);
    EXPECT_EQ(TRVLayoutManager::usedSizeForString(QString(), font), QSizeF(0, 0));
}

TEST(TRVLayoutManager, SameTextSameSizeWhateverWasMeasuredBetween)
{
    const QFont font = testFont(10);
    const QSizeF first = TRVLayoutManager::usedSizeForString(QStringLiteral("4006381"), font);
    TRVLayoutManager::usedSizeForString(QStringLiteral("a much longer text in another size"), testFont(48));
    EXPECT_EQ(TRVLayoutManager::usedSizeForString(QStringLiteral("4006381"), font), first);
}

// Run a second time with QT_FONT_DPI=144 (see CMakeLists.txt): the screen's metrics follow the
// setting (checked, so that the second run means something), the engine's do not.
TEST(TRVLayoutManager, ScreenResolutionDoesNotReachTheFigures)
{
    const QFont font = testFont(10);
    const double screenAscent = QFontMetricsF(font).ascent();
    const double expectedScreenScale = qEnvironmentVariableIntValue("QT_FONT_DPI") == 144 ? 2.0 : 1.0;
    if (qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        EXPECT_NEAR(screenAscent / TRVLayoutManager::ascenderForFont(font), expectedScreenScale, 0.15);
    }
    EXPECT_NEAR(TRVLayoutManager::ascenderForFont(font), ascenderUnits * 10 / layoutUnitsPerEm, layoutTolerance);
}
