/*
 * Paints small views into images and reads pixels back, to pin down where fills, lines, gradients
 * and placeholder text land. The helpers build views in colours the checks can tell apart, and the
 * tests probe points on both sides of an expected edge. Two tests send a view through an archive
 * and compare what comes back. The last one swaps an entry in the shared class registry, which has
 * to be put back for later tests.
 */
#include "Widgets/Views/TRVBaseView.h"
#include "Widgets/Views/TRVColorBackgroundView.h"
#include "Widgets/Views/TRVContainerBox.h"

#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);

// The view's own painting on a transparent image: what it leaves unpainted stays transparent.
QImage rendered(QWidget& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Leaving out DrawWindowBackground keeps Qt from laying the palette's background under the
    // view, which would make the alpha checks below see opaque pixels.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

std::unique_ptr<TRVContainerBox> box()
{
    auto view = std::make_unique<TRVContainerBox>();
    view->resize(20, 10);
    view->setBackgroundColor(PlatformColor::rgb(1, 0, 0));
    view->setBorderColor(PlatformColor::rgb(0, 0, 1));
    // The same red as the first colour, so the fill reads as plain red whether or not a gradient
    // is drawn.
    view->setSecondBackgroundColor(PlatformColor::rgb(1, 0, 0));
    return view;
}

} // namespace

TEST(TRVContainerBox, AllFourLinesDrawAOnePointFrameInside)
{
    auto view = box();
    // With all four lines on, these two widths must have no effect: columns 0 and 19 are blue, and
    // columns 1 and 18 are red already.
    view->setTopLineWidth(5);
    view->setLeftLineWidth(3);
    const QImage image = rendered(*view);
    for (const QPoint point : {QPoint(0, 5), QPoint(19, 5), QPoint(10, 0), QPoint(10, 9)})
        EXPECT_EQ(image.pixelColor(point), blue) << point.x() << "," << point.y();
    for (const QPoint point : {QPoint(1, 5), QPoint(18, 5), QPoint(10, 1), QPoint(10, 8)})
        EXPECT_EQ(image.pixelColor(point), red) << point.x() << "," << point.y();
}

TEST(TRVContainerBox, SingleLinesTakeTheirOwnWidthsCentredOnTheEdges)
{
    auto view = box();
    // One line fewer ends the uniform frame, and from here the widths of the remaining lines
    // count.
    view->setHasLeftLine(false);
    view->setTopLineWidth(4);      // half of it inside: rows 0 and 1
    view->setBottomLineWidth(2);   // row 9
    view->setRightLineWidth(2);    // column 19
    const QImage image = rendered(*view);
    EXPECT_EQ(image.pixelColor(10, 0), blue);
    EXPECT_EQ(image.pixelColor(10, 1), blue);
    EXPECT_EQ(image.pixelColor(10, 2), red);
    EXPECT_EQ(image.pixelColor(10, 9), blue);
    EXPECT_EQ(image.pixelColor(10, 8), red);
    EXPECT_EQ(image.pixelColor(19, 5), blue);
    EXPECT_EQ(image.pixelColor(0, 5), red);
}

TEST(TRVContainerBox, TheGradientStartsOnePointIn)
{
    auto view = box();
    view->setBorderColor(std::nullopt);
    view->setHasGradient(true);
    view->setSecondBackgroundColor(PlatformColor::rgb(0, 1, 0));
    const QImage image = rendered(*view);
    EXPECT_EQ(qAlpha(image.pixel(0, 5)), 0);
    EXPECT_EQ(qAlpha(image.pixel(1, 5)), 255);
    // The start colour at the bottom, the end colour at the top.
    EXPECT_GT(qGreen(image.pixel(5, 9)), 200);
    // Rows 0 and 9 are both painted, so the one-point inset is at the side and not at the top or
    // bottom.
    EXPECT_GT(qRed(image.pixel(5, 0)), 200);
}

TEST(TRVContainerBox, ADecodedBoxStrokesItsLinesThinnest)
{
    TRVContainerBox::registerArchiveClasses();
    auto view = std::make_shared<TRVContainerBox>();
    view->setHasTopLine(false);
    view->setHasGradient(true);
    view->setLeftLineWidth(6);
    const auto copy = KeyedUnarchiver::unarchivedObjectOfClass<TRVContainerBox>(
        KeyedArchiver::archivedDataWithRootObject(view), TRVContainerBox::archiveClassNames());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->hasTopLine());
    EXPECT_TRUE(copy->hasLeftLine());
    EXPECT_TRUE(copy->hasGradient());
    // The width of 6 is not restored: the left line is still on but comes back with width 0.
    EXPECT_EQ(copy->leftLineWidth(), 0.0);
    EXPECT_EQ(copy->backgroundColor()->color().rgb(), view->backgroundColor()->color().rgb());
}

namespace {

// Bounding boxes of the two kinds of pixel. A box stays empty when no pixel of its kind is found,
// which is how a test can tell that no text was drawn.
struct TextPixels {
    QRect grey;
    QRect white;
};

// Where the placeholder's grey text and its white shadow landed.
TextPixels textPixels(const QImage& image)
{
    TextPixels pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The placeholder's background of 0.8 is 204 in 8 bits and falls in neither class:
            // white starts at 241 and grey runs from 117 to 139. Uniting with an empty box yields
            // the single pixel, so the first hit needs no special case.
            const QColor color = image.pixelColor(x, y);
            if (color.red() > 240 && color.green() > 240 && color.blue() > 240)
                pixels.white |= QRect(x, y, 1, 1);
            else if (std::abs(color.red() - 128) < 12 && color.red() == color.green())
                pixels.grey |= QRect(x, y, 1, 1);
        }
    }
    return pixels;
}

std::unique_ptr<TRVBaseView> placeholder()
{
    auto view = std::make_unique<TRVBaseView>();
    view->resize(300, 100);
    view->setHasGradient(false);
    view->setBackgroundColor(PlatformColor::white(0.8));
    view->setBorderColor(std::nullopt);
    return view;
}

} // namespace

TEST(TRVBaseView, ShowsNoContentCentredInGreyWithAWhiteShadowBelow)
{
    auto view = placeholder();
    EXPECT_EQ(view->text(), QStringLiteral("No Content"));
    const TextPixels pixels = textPixels(rendered(*view));
    ASSERT_FALSE(pixels.grey.isEmpty());
    ASSERT_FALSE(pixels.white.isEmpty());
    EXPECT_NEAR(pixels.grey.center().x(), 150, 3);
    EXPECT_NEAR(pixels.grey.center().y(), 50, 4);
    EXPECT_EQ(pixels.white.bottom(), pixels.grey.bottom() + 1);
    EXPECT_GT(pixels.grey.height(), 12);   // 24-point type
}

TEST(TRVBaseView, ASubviewHidesIconAndText)
{
    auto view = placeholder();
    view->setIcon(QImage(8, 8, QImage::Format_ARGB32_Premultiplied));
    auto* child = new QWidget(view.get());
    // One pixel in the corner cannot cover the text, so the text vanishes because a child exists
    // and not because it is hidden behind it.
    child->setGeometry(0, 0, 1, 1);
    EXPECT_TRUE(textPixels(rendered(*view)).grey.isEmpty());
    delete child;
    EXPECT_FALSE(textPixels(rendered(*view)).grey.isEmpty());
}

TEST(TRVBaseView, SettingTheSameAttributedTextChangesNothing)
{
    TRVBaseView view;
    const TextAttributes before = view.textBoxAttributes();
    // The characters equal the default text and differ in colour alone, so the setter leaves the
    // attributes as they were and the red is dropped.
    view.setAttributedText(AttributedString(QStringLiteral("No Content"), {{NSForegroundColorAttributeName, QColor(Qt::red)}}));
    EXPECT_EQ(view.textBoxAttributes(), before);
    view.setText(QString());
    EXPECT_FALSE(view.hasText());
    EXPECT_TRUE(view.text().isEmpty());
}

namespace {

// Moves each channel the given fraction of its distance to 1: 0.2 at a fraction of 0.01 becomes
// 0.2 + 0.8 * 0.01 = 0.208.
QColor whitened(const QColor& color, double fraction)
{
    return QColor::fromRgbF(color.redF() + (1 - color.redF()) * fraction, color.greenF() + (1 - color.greenF()) * fraction,
                            color.blueF() + (1 - color.blueF()) * fraction);
}

void expectNear(const QColor& actual, const QColor& expected)
{
    EXPECT_NEAR(actual.red(), expected.red(), 1);
    EXPECT_NEAR(actual.green(), expected.green(), 1);
    EXPECT_NEAR(actual.blue(), expected.blue(), 1);
}

} // namespace

TEST(TRVColorBackgroundView, ANewViewIsLightGrey)
{
    TRVColorBackgroundView view;
    view.resize(4, 4);
    EXPECT_EQ(rendered(view).pixelColor(2, 2), QColor::fromRgbF(0.8, 0.8, 0.8));
}

TEST(TRVColorBackgroundView, ABlendedViewPaintsOneRowPerPointTowardsWhite)
{
    TRVColorBackgroundView view;
    view.resize(3, 100);
    const QColor base = QColor::fromRgbF(0.2, 0.4, 0.6);
    view.setBackgroundColor(PlatformColor::rgb(0.2, 0.4, 0.6));
    view.setBlended(true);
    const QImage image = rendered(view);
    expectNear(image.pixelColor(1, 99), whitened(base, 0.01));
    // The fraction is 0.01 + 0.99 * 0.59 = 0.5941, which takes red from 0.2 to about 0.675, or 172
    // in 8 bits.
    expectNear(image.pixelColor(1, 0), whitened(base, 0.01 + 0.99 * (0.6 - 0.01)));   // one step short of 60 %
    for (int y = 1; y < 100; ++y)
        EXPECT_GE(image.pixelColor(1, y - 1).blue(), image.pixelColor(1, y).blue());
}

TEST(TRVColorBackgroundView, AFractionOfAPointAtTheTopStaysUnpainted)
{
    QImage image(2, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // Turns the y axis upwards with its origin at the lower edge, so the rectangle's y = 0 is
        // the bottom of image row 11.
        painter.translate(0, 12);
        painter.scale(1, -1);
        TRVColorBackgroundView::drawRectWithGradientFromTo(painter, QRectF(0, 0, 2, 10.5), Qt::red, Qt::blue);
    }
    int paintedRows = 0;
    for (int y = 0; y < 12; ++y)
        paintedRows += qAlpha(image.pixel(0, y)) > 0 ? 1 : 0;
    // A height of 10.5 gives ten whole rows, 11 up to 2. The half row left over would fall on row
    // 1, which stays transparent.
    EXPECT_EQ(paintedRows, 10);
    EXPECT_EQ(qAlpha(image.pixel(0, 1)), 0);
    EXPECT_EQ(image.pixelColor(0, 11), QColor(Qt::red));
}

TEST(TRVColorBackgroundView, ReadsTheBlendedFlagUnlessTheArchiveReportsAnOldVersion)
{
    TRVContainerBox::registerArchiveClasses();
    auto view = std::make_shared<TRVColorBackgroundView>();
    view->setBackgroundColor(PlatformColor::rgb(0.1, 0.2, 0.3));
    view->setBlended(true);
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(view);
    const QStringList allowed = TRVContainerBox::archiveClassNames();

    const auto copy = KeyedUnarchiver::unarchivedObjectOfClass<TRVColorBackgroundView>(bytes, allowed);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->blended());
    EXPECT_EQ(copy->backgroundColor().color().rgb(), view->backgroundColor().color().rgb());

    // A coder that reports version 1 restores the colour and leaves the view flat.
    RegisteredClass entry = *ClassRegistry::shared().classNamed(TRVColorBackgroundView::archiveName());
    const RegisteredClass original = entry;
    // The bytes stay the same; what changes is the version the decoder is told.
    entry.decode = [](KeyedUnarchiver& coder) { return TRVColorBackgroundView::initWithCoderReportingClassVersion(coder, 1); };
    ClassRegistry::shared().registerClass(entry);
    const auto old = KeyedUnarchiver::unarchivedObjectOfClass<TRVColorBackgroundView>(bytes, allowed);
    // Restored ahead of the assertion below, because a failing ASSERT_TRUE returns from the test
    // and would leave the replaced decoder in place for later tests.
    ClassRegistry::shared().registerClass(original);
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->blended());
    EXPECT_EQ(old->backgroundColor().color().rgb(), view->backgroundColor().color().rgb());
}
