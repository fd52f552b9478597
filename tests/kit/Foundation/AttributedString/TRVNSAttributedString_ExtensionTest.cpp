/*
 * Tests single-line text drawing by comparing whole images. The code under test draws through
 * drawn(), QPainter draws the expected text through reference(), and both go through render(), so
 * they start from identical white canvases. Equal images mean the same letters, size, position and
 * colour. Where the exact text is not the point, rightmostInk() tells how far the drawing reaches.
 * The last test covers comparing strings and describing attributes.
 */
#include "TRVNSAttributedString_Extension.h"
#include "TRVNSStringDrawing.h"

#include "TestSupport.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace TRVNSAttributedStringExtension;

namespace {

const QString ellipsis = QString(QChar(0x2026));

// The font in points goes to the code under test, the one in pixels to the reference and the
// metrics. Their images can match only if 12 points are laid out as 12 pixels, whatever the
// screen's resolution.
QFont dejaVuSans(bool inPoints)
{
    TestSupport::loadTestFonts();
    QFont font(QStringLiteral("DejaVu Sans"));
    if (inPoints)
        font.setPointSizeF(12);   // measured at 72 dpi: 12 units
    else
        font.setPixelSize(12);
    return font;
}

QImage render(const std::function<void(QPainter&)>& draw)
{
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    // Painting ends before the image is handed back, so no painter is still active on it.
    painter.end();
    return image;
}

// What the text should look like: drawn by Qt's own text drawing with a 12-pixel font, its top at y.
QImage reference(const QString& text, double x, double y, const QColor& colour = Qt::black)
{
    return render([&](QPainter& painter) {
        painter.setFont(dejaVuSans(false));
        painter.setPen(colour);
        // drawText places the baseline at the given point, so the ascent is added to turn a top
        // edge into a baseline.
        painter.drawText(QPointF(x, y + QFontMetricsF(dejaVuSans(false)).ascent()), text);
    });
}

QImage drawn(const QString& text, const QRectF& rectangle, int alignment, bool verticallyCentered)
{
    // No colour is given, so the text must come out in the reference's default black.
    const AttributedString string(text, {{NSFontAttributeName, dejaVuSans(true)}});
    return render([&](QPainter& painter) {
        drawInRectangleAlignmentVerticallyCentered(string, painter, rectangle, alignment, verticallyCentered);
    });
}

// Scans columns from the right edge and stops at the first pixel that is not pure white, so faint
// antialiased edges count as ink. The loop tests x before lowering it and thus covers width - 1
// down to 0; a blank image gives -1.
int rightmostInk(const QImage& image)
{
    for (int x = image.width(); x-- > 0;) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return x;
        }
    }
    return -1;
}

} // namespace

TEST(TRVNSAttributedStringExtension, DrawsAFittingLineWholeAtItsAlignment)
{
    const QFontMetricsF metrics(dejaVuSans(false));
    const QString text = QStringLiteral("Label");
    const QRectF rectangle(10, 4, 150, 30);
    const double width = metrics.horizontalAdvance(text);
    struct Placement {
        int alignment;
        bool centred;
        double x, y;
    };
    // The rectangle spans x 10 to 160 and y 4 to 34. Alignment 1 therefore ends the text at 160,
    // alignment 2 centres it on 85, and vertical centring puts its middle at 19. Alignment 7 is
    // expected to start at the left edge, like 0.
    const Placement placements[] = {
        {0, false, 10, 4},
        {1, false, 160 - width, 4},
        {2, false, 85 - width / 2, 4},
        {7, true, 10, 19 - metrics.height() / 2},
    };
    for (const Placement& row : placements) {
        SCOPED_TRACE(row.alignment);
        EXPECT_EQ(drawn(text, rectangle, row.alignment, row.centred), reference(text, row.x, row.y));
    }
}

TEST(TRVNSAttributedStringExtension, EndsATooWideLineWithAnEllipsisInsideTheRectangle)
{
    const QFontMetricsF metrics(dejaVuSans(false));
    const QString text = QStringLiteral("Barcodes everywhere");
    const QRectF rectangle(10, 4, 60, 20);
    // The longest start of the text that leaves room for the ellipsis.
    qsizetype kept = 0;
    // Tries one more character together with the ellipsis and stops at the first start that is
    // wider than 60.
    while (kept < text.size()
           && metrics.horizontalAdvance(text.left(kept + 1)) + metrics.horizontalAdvance(ellipsis) <= rectangle.width())
        ++kept;
    // These two checks make sure the case is a real one: some letters are kept and some are cut.
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, text.size());
    const QImage image = drawn(text, rectangle, 0, false);
    EXPECT_EQ(image, reference(text.left(kept) + ellipsis, 10, 4));
    // The rectangle ends at 10 + 60 = 70, and no ink may reach that column.
    EXPECT_LT(rightmostInk(image), 70);
}

TEST(TRVNSAttributedStringExtension, EndsTheFirstOfSeveralLinesWithAnEllipsis)
{
    // The first line would fit with room to spare, so here the ellipsis stands for the dropped
    // second line, not for a lack of width.
    EXPECT_EQ(drawn(QStringLiteral("Short\nsecond line"), QRectF(10, 4, 150, 20), 0, false),
              reference(QStringLiteral("Short") + ellipsis, 10, 4));
}

TEST(TRVNSAttributedStringExtension, DrawsWhatFitsWithoutEllipsisWhenNoGlyphFitsBeforeIt)
{
    const QFontMetricsF metrics(dejaVuSans(false));
    const double oneGlyph = metrics.horizontalAdvance(QStringLiteral("W"));
    // Confirms that one letter and the ellipsis together are too wide for the rectangle used
    // below, which is just half a unit wider than one 'W'.
    ASSERT_GT(oneGlyph + metrics.horizontalAdvance(ellipsis), oneGlyph + 0.5);
    EXPECT_EQ(drawn(QStringLiteral("WWW"), QRectF(10, 4, oneGlyph + 0.5, 20), 0, false),
              reference(QStringLiteral("W"), 10, 4));
}

TEST(TRVNSAttributedStringExtension, PutsTheEllipsisOfRightToLeftTextAtTheLeft)
{
    // Hebrew letters; DejaVu Sans has them. Drawn left-aligned, the ellipsis comes first.
    const QString text = QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    const QFontMetricsF metrics(dejaVuSans(false));
    const QImage image = drawn(text, QRectF(10, 4, 50, 20), 0, false);
    const QImage ellipsisOnly = reference(ellipsis, 10, 4);
    // The columns of the ellipsis hold exactly the ellipsis's ink.
    const int ellipsisEnd = 10 + int(metrics.horizontalAdvance(ellipsis)) - 1;
    // Starts at column 0, so the margin left of the rectangle must be blank as well. It stops a
    // little short of the ellipsis's full advance, leaving out the columns where the next letter's
    // edge might begin.
    for (int x = 0; x < ellipsisEnd; ++x) {
        for (int y = 0; y < image.height(); ++y)
            ASSERT_EQ(image.pixel(x, y), ellipsisOnly.pixel(x, y)) << x << ", " << y;
    }
    EXPECT_LT(rightmostInk(image), 60);
    // Ink beyond the ellipsis shows that some of the text was drawn too.
    EXPECT_GT(rightmostInk(image), ellipsisEnd + 1);
}

TEST(TRVNSAttributedStringExtension, DrawsPlainStringsWithFontAndColour)
{
    QFont font = dejaVuSans(true);
    const QImage image = render([&](QPainter& painter) {
        TRVNSStringExtension::drawWithFontColorAlignmentRectangle(QStringLiteral("Label"), painter, font, QColor(Qt::red),
                                                                 0, QRectF(10, 4, 150, 30));
    });
    EXPECT_EQ(image, reference(QStringLiteral("Label"), 10, 4, Qt::red));
    const QImage empty = render([&](QPainter& painter) {
        TRVNSStringExtension::drawWithFontAttributesAlignmentRectangle(QString(), painter, {}, 0, QRectF(10, 4, 150, 30));
    });
    // An empty string without a font attribute must leave the canvas untouched.
    EXPECT_EQ(rightmostInk(empty), -1);
}

TEST(TRVNSAttributedStringExtension, ComparesAndDescribes)
{
    const AttributedString apple(QStringLiteral("apple")), upperApple(QStringLiteral("APPLE")), pear(QStringLiteral("Pear"));
    EXPECT_EQ(caseInsensitiveCompare(apple, upperApple), 0);
    // The capital in "Pear" matters: compared by character code, 'P' comes before 'a' and the sign
    // would be reversed.
    EXPECT_EQ(caseInsensitiveCompare(apple, pear), -1);
    EXPECT_EQ(caseInsensitiveCompare(pear, apple), 1);
    EXPECT_EQ(localizedCaseInsensitiveCompare(upperApple, apple), 0);
    EXPECT_EQ(localizedCaseInsensitiveCompare(apple, pear), -1);

    // The size is written with two decimals, and a bold font adds its style after the family.
    // Attributes without a font give an empty description.
    EXPECT_EQ(humanReadableDescriptionForAttributes({{NSFontAttributeName, dejaVuSans(true)}}),
              QStringLiteral("DejaVu Sans, 12.00 pt"));
    QFont bold = dejaVuSans(true);
    bold.setBold(true);
    bold.setPointSizeF(10.5);
    EXPECT_EQ(humanReadableDescriptionForAttributes({{NSFontAttributeName, bold}}), QStringLiteral("DejaVu Sans Bold, 10.50 pt"));
    EXPECT_EQ(humanReadableDescriptionForAttributes({{NSForegroundColorAttributeName, QColor(Qt::red)}}), QString());
}
