/*
 * Checks that a window's zoom button and resize grip follow their switches, and that a view
 * controller builds its view once, on first request, with a hook before and after.
 */
#include "Windows/TRVViewController.h"
#include "Windows/TRVWindow.h"

#include "TestSupport.h"

#include <QSizeGrip>

#include <gtest/gtest.h>

TEST(TRVWindow, ZoomButtonFollowsTheSwitchAndAFreshWindowAnswersNo)
{
    TRVWindow window;
    EXPECT_FALSE(window.canZoom());
    EXPECT_FALSE(window.canResize());

    window.show();
    window.setCanZoom(true);
    EXPECT_TRUE(window.canZoom());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    window.setCanZoom(false);
    EXPECT_FALSE(window.canZoom());
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Changing the flags of a shown QWidget hides it, so the window has to be shown again after
    // the switch.
    EXPECT_TRUE(window.isVisible());
}

TEST(TRVWindow, ResizeIndicatorFollowsTheSwitchAndStaysInTheCorner)
{
    TRVWindow window;
    window.resize(300, 200);
    // isHidden() is used because the children of a window not yet shown are not visible, whatever
    // their own state.
    EXPECT_TRUE(window.resizeIndicator()->isHidden());

    window.setCanResize(true);
    EXPECT_TRUE(window.canResize());
    EXPECT_FALSE(window.resizeIndicator()->isHidden());
    window.show();
    window.resize(500, 400);
    // The resize comes after the switch, so the grip must have moved along. QRect's right and
    // bottom are inclusive: 500 - 1 and 400 - 1.
    EXPECT_EQ(window.resizeIndicator()->geometry().bottomRight(), QPoint(499, 399));

    window.setCanResize(false);
    EXPECT_FALSE(window.canResize());
    EXPECT_TRUE(window.resizeIndicator()->isHidden());
}

namespace {

// Notes with the outer two hooks whether the view counts as loaded at that moment.
class HookedViewController : public TRVViewController
{
public:
    QStringList calls;

protected:
    void viewWillLoad() override { calls << QStringLiteral("will:") + (isViewLoaded() ? u'y' : u'n'); }
    QWidget* buildView() override
    {
        calls << QStringLiteral("build");
        return TRVViewController::buildView();
    }
    void viewDidLoad() override { calls << QStringLiteral("did:") + (isViewLoaded() ? u'y' : u'n'); }
};

} // namespace

TEST(TRVViewController, CallsItsHooksAroundBuildingTheViewOnce)
{
    HookedViewController controller;
    QWidget* view = controller.view();
    ASSERT_NE(view, nullptr);
    // A second request answers the same view, and the list below shows that it ran no hook.
    EXPECT_EQ(controller.view(), view);
    EXPECT_EQ(controller.calls, (QStringList{QStringLiteral("will:n"), QStringLiteral("build"), QStringLiteral("did:y")}));
}
