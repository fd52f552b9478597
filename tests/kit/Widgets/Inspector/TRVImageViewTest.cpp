/*
 * Checks how the image view places and draws its picture, what it shows when empty, and how a
 * click replaces the picture. A click goes to the shared picture taker, which the fixture swaps
 * for a fake that answers at once. A confirmed answer changes the image and then sends the action,
 * provided both target and action are set. Drawing is checked by rendering the view into an image
 * and looking at single pixels.
 */
#include "Inspector/TRVImageView.h"

#include "SheetPresentation/TRVSheetPresentation.h"
#include "SheetPresentation/TRVSheetPresentationView.h"

#include "Controls/PictureTaker.h"

#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Answers each sheet with the code and picture the test sets, after recording what it was given.
class FakePictureTaker : public PictureTaker
{
public:
    // Calls back before it returns, so the outcome of a click can be checked on the next line
    // without waiting for events. The dimming is looked up first, while the sheet still counts as
    // open.
    void begin(QWidget* window, const QImage& inputImage, unsigned options, Callback callback) override
    {
        ++begun;
        givenImage = inputImage;
        givenOptions = options;
        dimmedWhileOpen = TRVSheetPresentation::presentationViewForWindow(window) != nullptr;
        callback(returnCode, outputImage);
    }

    // 1 confirms the picture; the tests set 0 for a cancelled sheet.
    int returnCode = 1;
    QImage outputImage;
    int begun = 0;
    QImage givenImage;
    unsigned givenOptions = 0;
    bool dimmedWhileOpen = false;
};

QImage filledImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The canvas starts out black, so a white pixel in the result was painted by the view.
QImage render(TRVImageView& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view.render(&image);
    return image;
}

class ImageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PictureTaker::setSharedPictureTaker(taker);
        view.resize(120, 120);
        view.show();
    }
    // The shared taker is global and would otherwise stay in place for later tests.
    void TearDown() override { PictureTaker::setSharedPictureTaker(nullptr); }

    std::shared_ptr<FakePictureTaker> taker = std::make_shared<FakePictureTaker>();
    TRVImageView view;
};

} // namespace

TEST(TRVImageView, FitsTheImageIntoTheInsetBoundsAndCentresIt)
{
    // An inset of 8 on each side leaves 104 of 120. The width limits the scale to 104 / 40 = 2.6,
    // so a small image is enlarged, to 104 by 52, and the top is (120 - 52) / 2 = 34.
    EXPECT_EQ(TRVImageView::imageRectForImageSizeInBounds(QSizeF(40, 20), QSizeF(120, 120)), QRectF(8, 34, 104, 52));
    // A large image shrinks by 104 / 400 = 0.26 to 104 by 26, with its top at 47.
    EXPECT_EQ(TRVImageView::imageRectForImageSizeInBounds(QSizeF(400, 100), QSizeF(120, 120)), QRectF(8, 47, 104, 26));
}

TEST_F(ImageViewTest, AnEmptyWellDrawsTheDashedOutlineAndTheText)
{
    const QImage empty = render(view);
    EXPECT_EQ(empty.pixelColor(1, 1), QColor(Qt::white));
    // The outline runs along the inset edge in dashes of light grey: some of the left edge is grey.
    int greyOnEdge = 0;
    for (int y = 20; y < 100; ++y)
        if (qGray(empty.pixel(5, y)) < 230)
            ++greyOnEdge;
    // Of the 80 rows looked at, a solid line would make all grey and a missing one none; dashes
    // lie between the two limits.
    EXPECT_GT(greyOnEdge, 10);
    EXPECT_LT(greyOnEdge, 70);
    EXPECT_EQ(view.displayedInfoText(), QStringLiteral("No Image"));

    // Counts the darker pixels in a block 90 wide and 40 high around the centre, well inside the
    // dashed outline at the edge, so that only the text adds to it.
    const auto inkInTheMiddle = [](const QImage& image) {
        int ink = 0;
        for (int y = 40; y < 80; ++y)
            for (int x = 15; x < 105; ++x)
                if (qGray(image.pixel(x, y)) < 240)
                    ++ink;
        return ink;
    };
    EXPECT_GT(inkInTheMiddle(empty), 0);
    view.setInfoText(QStringLiteral("Drop a picture here please"));
    EXPECT_EQ(view.displayedInfoText(), QStringLiteral("Drop a picture here please"));
    EXPECT_NE(inkInTheMiddle(render(view)), inkInTheMiddle(empty));
    // A null text brings the default one back.
    view.setInfoText(QString());
    EXPECT_EQ(view.displayedInfoText(), QStringLiteral("No Image"));
}

TEST_F(ImageViewTest, DrawsTheImageInItsRectangleWithTheDefaultShadow)
{
    view.setImage(filledImage(40, 20, Qt::blue));
    // The default shadow does not exist until the first drawing, which sets it: the same call has
    // a value after render().
    EXPECT_FALSE(view.shadow().has_value());
    const QImage drawn = render(view);
    // The 40 by 20 image is drawn at (8, 34) with a size of 104 by 52, so (60, 60) lies inside it
    // and (60, 20) above it.
    EXPECT_EQ(drawn.pixelColor(60, 60), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(60, 20), QColor(Qt::white));
    ASSERT_TRUE(view.shadow().has_value());
    EXPECT_DOUBLE_EQ(view.shadow()->shadowBlurRadius, 5.520833);

    TRVImageView owned;
    Shadow shadow;
    shadow.shadowBlurRadius = 1;
    owned.setShadow(shadow);
    owned.setImage(filledImage(10, 10, Qt::red));
    owned.resize(50, 50);
    render(owned);
    // A shadow that was set beforehand survives the drawing.
    EXPECT_DOUBLE_EQ(owned.shadow()->shadowBlurRadius, 1);
}

TEST_F(ImageViewTest, ConfirmingTakesThePictureAndSendsTheActionOnce)
{
    const QImage old = filledImage(5, 5, Qt::red);
    view.setImage(old);
    QObject target;
    int sent = 0;
    view.setTarget(&target);
    view.setAction([&](QObject* receiver, QWidget* sender) {
        EXPECT_EQ(receiver, &target);
        EXPECT_EQ(sender, &view);
        ++sent;
    });
    taker->outputImage = filledImage(8, 8, Qt::green);
    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_EQ(taker->begun, 1);
    // The sheet starts from the picture the view is showing.
    EXPECT_EQ(taker->givenImage, old);
    EXPECT_EQ(taker->givenOptions,
              PictureTaker::AllowsVideoCapture | PictureTaker::ShowsEffects | PictureTaker::AllowsEditing);
    EXPECT_TRUE(taker->dimmedWhileOpen);
    EXPECT_EQ(view.image(), taker->outputImage);
    EXPECT_EQ(sent, 1);

    taker->returnCode = 0;
    taker->outputImage = filledImage(3, 3, Qt::yellow);
    QTest::mouseClick(&view, Qt::LeftButton);
    // After a cancel the yellow picture is ignored although the taker handed it over, and no
    // action is sent.
    EXPECT_EQ(view.image(), filledImage(8, 8, Qt::green));
    EXPECT_EQ(sent, 1);
}

TEST_F(ImageViewTest, SendsNothingWithoutBothTargetAndAction)
{
    int sent = 0;
    view.setAction([&](QObject*, QWidget*) { ++sent; });
    // The fake confirms here as well, so it is the missing target, and further down the empty
    // action, that keeps the count at zero.
    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_EQ(sent, 0);
    QObject target;
    view.setTarget(&target);
    view.setAction({});
    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_EQ(sent, 0);
}
