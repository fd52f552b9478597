/*
 * Checks the overlay that the shared presentation object lays over a window's content while a
 * sheet is prepared. Prepare adds the overlay and cleanup fades it out, after which it leaves the
 * widget tree, so the tests count overlays among the content widget's direct children and wait
 * with a running event loop for them to go. The shared object outlives each test, so its effect
 * switch has to be put back.
 */
#include "SheetPresentation/TRVSheetPresentation.h"
#include "SheetPresentation/TRVSheetPresentationView.h"

#include "TestSupport.h"

#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

// An upper limit and not a fixed delay: qWaitFor returns as soon as its condition holds.
constexpr int fadeTimeoutMilliseconds = 5000;

class SheetPresentationTest : public ::testing::Test
{
protected:
    // Runs even after a failed assertion, so a test that turned the effect off cannot leave it off
    // for the next one.
    void TearDown() override { presentation.setUseHighlightEffect(true); }

    static int overlayCount(QWidget* contentView)
    {
        // Direct children only, so the count also proves which widget is the overlay's parent.
        return int(contentView->findChildren<TRVSheetPresentationView*>(Qt::FindDirectChildrenOnly).size());
    }

    TRVSheetPresentation& presentation = TRVSheetPresentation::sharedSheetPresentation();
};

} // namespace

TEST_F(SheetPresentationTest, AddsOneOverlayHoweverOftenPrepared)
{
    QWidget window;
    window.resize(320, 240);
    window.show();
    for (int attempt = 0; attempt < 3; ++attempt)
        presentation.prepareSheetPresentationForWindow(&window);
    EXPECT_EQ(overlayCount(&window), 1);
    TRVSheetPresentationView* overlay = TRVSheetPresentation::presentationViewForWindow(&window);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 320, 240));
}

TEST_F(SheetPresentationTest, CoversTheCentralWidgetOfAMainWindow)
{
    QMainWindow window;
    auto* central = new QWidget;
    window.setCentralWidget(central);
    window.resize(400, 300);
    window.show();
    presentation.prepareSheetPresentationForWindow(&window);
    EXPECT_EQ(overlayCount(central), 1);
    // The lookup takes the window, although the overlay is a child of its central widget.
    EXPECT_EQ(TRVSheetPresentation::presentationViewForWindow(&window)->geometry(), central->rect());
}

TEST_F(SheetPresentationTest, WithTheEffectOffAddsNothingButStillCleansUp)
{
    QWidget window;
    window.resize(200, 100);
    // Prepared while the effect is on, so that there is an overlay left to clean up once it is
    // off.
    presentation.prepareSheetPresentationForWindow(&window);
    ASSERT_EQ(overlayCount(&window), 1);

    presentation.setUseHighlightEffect(false);
    QWidget other;
    presentation.prepareSheetPresentationForWindow(&other);
    EXPECT_EQ(overlayCount(&other), 0);

    presentation.cleanUpSheetPresentationForWindow(&window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlayCount(&window) == 0; }, fadeTimeoutMilliseconds));
}

TEST_F(SheetPresentationTest, OnlyOverlaysCountAsOverlays)
{
    QWidget window;
    auto* content = new QWidget(&window);
    window.resize(200, 100);
    window.show();
    EXPECT_EQ(TRVSheetPresentation::presentationViewForWindow(&window), nullptr);
    presentation.cleanUpSheetPresentationForWindow(&window);
    // Lets queued work run first, so that a wrong removal of the plain child put off to the event
    // loop would show.
    ASSERT_TRUE(TestSupport::deliverQueuedEvents());
    EXPECT_EQ(content->parentWidget(), &window);
    EXPECT_TRUE(content->isVisible());
}

TEST_F(SheetPresentationTest, OverlayFollowsAResize)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    presentation.prepareSheetPresentationForWindow(&window);
    window.resize(640, 480);
    // A visible widget gets its resize event within resize(), so no event loop has to run before
    // this check.
    EXPECT_EQ(TRVSheetPresentation::presentationViewForWindow(&window)->geometry(), QRect(0, 0, 640, 480));
}

TEST_F(SheetPresentationTest, CleanUpRemovesTheOverlayAfterItsFadeAndAPrepareDuringTheFadeAddsNone)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    presentation.cleanUpSheetPresentationForWindow(&window);   // nothing to clean: no effect
    presentation.prepareSheetPresentationForWindow(&window);
    presentation.cleanUpSheetPresentationForWindow(&window);
    EXPECT_EQ(overlayCount(&window), 1) << "the overlay stays while it fades out";

    // The fading overlay still counts as present, so this adds no second one, and the wait below
    // shows that it does not stop the removal either.
    presentation.prepareSheetPresentationForWindow(&window);
    presentation.cleanUpSheetPresentationForWindow(&window);
    EXPECT_EQ(overlayCount(&window), 1);

    EXPECT_TRUE(QTest::qWaitFor([&] { return overlayCount(&window) == 0; }, fadeTimeoutMilliseconds));
    EXPECT_EQ(TRVSheetPresentation::presentationViewForWindow(&window), nullptr);
}

TEST_F(SheetPresentationTest, TheSharedObjectIsOneFromEveryThread)
{
    TRVSheetPresentation* fromWorker = nullptr;
    std::thread worker([&] { fromWorker = &TRVSheetPresentation::sharedSheetPresentation(); });
    TRVSheetPresentation* fromMain = &TRVSheetPresentation::sharedSheetPresentation();
    // Joining orders the worker's write to fromWorker before the read below.
    worker.join();
    EXPECT_EQ(fromWorker, fromMain);
}
