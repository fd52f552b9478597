/*
 * Checks the gradient, colour and font helpers that the themes draw with. The first tests compare
 * returned values and gradient pointers; the later ones draw into an image and read single pixels
 * back. For the pixel line, PixelLineView sets up the painter in either orientation, and
 * linePixels renders the view at its own device pixel ratio and collects the blue pixels, so the
 * expected rows and columns are in device pixels.
 */
#include "Themes/TRVNSColor_ThemeExtension.h"
#include "Themes/TRVNSFont_Extension.h"
#include "Themes/TRVNSGradient_Extensions.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

using namespace TRVNSGradientExtensions;
using namespace TRVNSColorExtension;

TEST(TRVNSGradientExtensions, CachedGradientsAreTheSameObjectOnEveryRequest)
{
    EXPECT_EQ(glassBarGradient(), glassBarGradient());
    // The two button gradients are separate objects with equal stops. Comparing stops could not
    // tell them apart, so the table of types below relies on comparing pointers for 200 and 201.
    EXPECT_NE(highlightedButtonGradient(), selectedButtonGradient());
    EXPECT_EQ(highlightedButtonGradient()->qtStops(), selectedButtonGradient()->qtStops());
    EXPECT_EQ(glassBarGradient()->numberOfColorStops(), 4);
}

TEST(TRVNSGradientExtensions, TypesSelectTheCachedGradients)
{
    struct Row {
        unsigned type;
        TRVGradientPtr active;
        TRVGradientPtr inactive;
    };
    // Type 0 is the one row whose inactive gradient differs from the active one. Types 4 and 202
    // follow directly after known types and must give null instead of a neighbour's gradient.
    const Row rows[] = {
        {0, grayBarGradient(), lightGrayBarGradient()},
        {1, blueBarGradient(), blueBarGradient()},
        {2, glassBarGradient(), glassBarGradient()},
        {3, controlWindowBarGradient(), controlWindowBarGradient()},
        {4, nullptr, nullptr},
        {100, lightGrayBarGradient(), lightGrayBarGradient()},
        {200, highlightedButtonGradient(), highlightedButtonGradient()},
        {201, selectedButtonGradient(), selectedButtonGradient()},
        {202, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(gradientByType(row.type), row.active);
        EXPECT_EQ(inactiveGradientByType(row.type), row.inactive);
    }
}

TEST(TRVNSColorExtension, DisabledHalvesAlphaAndOnlyZeroIsTransparent)
{
    EXPECT_DOUBLE_EQ(disabledColor(PlatformColor::rgb(0.1, 0.2, 0.3, 0.8)).alpha(), 0.4);
    EXPECT_DOUBLE_EQ(disabledColor(PlatformColor::white(1, 0)).alpha(), 0.0);
    // Halving the alpha must not convert the colour: a white-space colour stays in its own colour
    // space.
    EXPECT_EQ(disabledColor(PlatformColor::white(0.5, 1)).colorSpace(), PlatformColor::ColorSpace::CalibratedWhite);
    // There is no tolerance: an alpha of 0.001 already counts as visible.
    EXPECT_FALSE(isTransparent(PlatformColor::white(0, 0.001)));
    EXPECT_TRUE(isTransparent(PlatformColor::white(0, 0)));
}

TEST(TRVNSColorExtension, TheTransparentSwatchShowsACrossInAFrame)
{
    const QImage clear = colorImageWithSize(PlatformColor::white(0, 0), QSizeF(20, 20));
    const QImage opaque = colorImageWithSize(PlatformColor::rgb(1, 0, 0), QSizeF(20, 20));
    // Walks the top row, the right column and both diagonals at once. For i = 3 it reads (3,0),
    // (19,3), (3,3) and (3,16).
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(clear.pixel(i, 0), qRgba(0, 0, 0, 255));
        EXPECT_EQ(clear.pixel(19, i), qRgba(0, 0, 0, 255));
        EXPECT_EQ(clear.pixel(i, i), qRgba(0, 0, 0, 255));
        EXPECT_EQ(clear.pixel(i, 19 - i), qRgba(0, 0, 0, 255));
    }
    // In row 4 the diagonals pass through columns 4 and 15, so column 10 lies between the strokes
    // and must stay clear.
    EXPECT_EQ(qAlpha(clear.pixel(10, 4)), 0);
    EXPECT_EQ(opaque.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(opaque.pixel(0, 7), qRgb(0, 0, 0));
}

TEST(TRVNSFontExtension, AFontWithoutAListedStyleShowsItsFamilyAlone)
{
    QFont font(QStringLiteral("NoSuchFamilyAtAll"));
    const QString name = TRVNSFontExtension::fullDisplayName(font);
    // Comparing the name with its trimmed form catches a separator left behind when there is no
    // style to follow the family.
    EXPECT_EQ(name, name.trimmed());
    EXPECT_FALSE(name.isEmpty());
}

namespace {

// A view drawing one pixel line the way the kit's views draw: y up, one flip at paint time.
class PixelLineView : public QWidget
{
public:
    PixelLineView(bool isFlipped, bool flip) : m_isFlipped(isFlipped), m_flip(flip) { resize(100, 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The translation must come before the scale: y = 0 then lands on the bottom edge and y =
        // 20 on the top. In the reverse order everything would be drawn outside the view.
        if (!m_isFlipped) {
            painter.translate(0, height());
            painter.scale(1, -1);
        }
        bwDrawPixelThickLineAtPosition(painter, PlatformColor::rgb(0, 0, 1), 0, 2, QRectF(0, 0, 100, 20), this, true, m_flip);
    }

private:
    bool m_isFlipped;
    bool m_flip;
};

// The device rows holding the line's colour, and the columns of the first of them.
struct LinePixels {
    QList<int> rows;
    // Both columns stay -1 when no blue pixel is found.
    int firstColumn = -1;
    int lastColumn = -1;
};

LinePixels linePixels(QWidget& view)
{
    // The image is sized in device pixels and then told the ratio, so the view paints in its
    // logical coordinates and still fills it.
    QImage image(view.size() * view.devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(view.devicePixelRatioF());
    image.fill(Qt::white);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    LinePixels pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The match is exact, so a line blurred over two rows by antialiasing would not count
            // at all.
            if (image.pixel(x, y) != qRgb(0, 0, 255))
                continue;
            // Rows are scanned in rising order, so comparing with the last entry is enough to list
            // each row once.
            if (pixels.rows.isEmpty() || pixels.rows.last() != y) {
                pixels.rows.append(y);
                if (pixels.rows.size() == 1)
                    pixels.firstColumn = x;
            }
            if (pixels.rows.size() == 1)
                pixels.lastColumn = x;
        }
    }
    return pixels;
}

} // namespace

TEST(TRVNSColorExtension, PixelLineLandsOnOneDeviceRow)
{
    struct Row {
        const char* name;
        bool isFlipped;
        bool flip;
        bool atBottom;   // else at the top row of the rectangle
    };
    // The line lands at the bottom exactly when the two flags agree, and at the top when they
    // differ.
    const Row rows[] = {
        {"y-up view, position 0: the bottom row", false, false, true},
        {"y-up view, flipped position: the top row", false, true, false},
        {"y-down view, position 0: the top row", true, false, false},
        {"y-down view, flipped position: the bottom row", true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PixelLineView view(row.isFlipped, row.flip);
        const double ratio = view.devicePixelRatioF();
        const LinePixels pixels = linePixels(view);
        const int deviceHeight = int(20 * ratio);
        // This has to stop the test on failure, because first() below needs a non-empty list.
        ASSERT_EQ(pixels.rows.size(), 1);   // one device pixel thin at any scale
        EXPECT_EQ(pixels.rows.first(), row.atBottom ? deviceHeight - 1 : 0);
        // The inset of 2 is counted in device pixels: the line covers columns 2 to 97 at ratio 1,
        // and 2 to 197 at ratio 2.
        EXPECT_EQ(pixels.firstColumn, 2);
        EXPECT_EQ(pixels.lastColumn, int(100 * ratio) - 3);
    }
}
