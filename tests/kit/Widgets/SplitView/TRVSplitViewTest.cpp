/*
 * Tests how panes of a split view collapse, regain their size and keep to minimum sizes. A pane's
 * resize mode picks the neighbour that takes up its room, and a controller set as the split view's
 * delegate decides whether it may collapse and how far a divider can move. The tests set these up
 * first, then act on a pane or divider and compare the resulting sizes.
 */
#include "SplitView/TRVSplitSubview.h"
#include "SplitView/TRVSplitView.h"
#include "SplitView/TRVSplitViewController.h"

#include <gtest/gtest.h>

namespace {

// Two panes side by side in a 401-point split view with a one-point divider, 200 and 200 wide.
class SplitFixture
{
public:
    SplitFixture()
    {
        splitView.setHandleWidth(1);
        splitView.addWidget(first);
        splitView.addWidget(second);
        splitView.resize(401, 300);
        splitView.setSizes({200, 200});
        splitView.show();
    }

    TRVSplitView splitView;
    // addWidget() makes the split view the parent of both panes, so it deletes them and the
    // fixture does not.
    TRVSplitSubview* first = new TRVSplitSubview;
    TRVSplitSubview* second = new TRVSplitSubview;
};

} // namespace

TEST(TRVSplitView, CollapsingAsksTheControllerAndExpandingRestoresTheSize)
{
    struct Case {
        const char* name;
        bool withController;
        bool collapsible;
        QList<int> collapsedSizes;
        bool dividerHidden;   // while collapsed
    };
    // A collapse gives the first pane's 200 points to the second, and 0 + 1 + 400 fills the 401.
    // The divider hides just in the case where the controller is set and the pane is collapsible.
    const Case cases[] = {
        {"a fixed pane with the controller stays", true, false, {200, 200}, false},
        {"a fixed pane without a delegate collapses", false, false, {0, 400}, false},
        {"a collapsible pane with the controller collapses", true, true, {0, 400}, true},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        SplitFixture fixture;
        TRVSplitViewController controller;
        if (example.withController)
            fixture.splitView.setDelegate(&controller);
        fixture.first->setIsCollapsible(example.collapsible);
        fixture.first->setSiblingResizeMode(1);
        fixture.first->setIsCollapsed(true);
        EXPECT_EQ(fixture.splitView.sizes(), example.collapsedSizes);
        EXPECT_EQ(fixture.first->isCollapsed(), example.collapsedSizes.first() == 0);
        EXPECT_EQ(fixture.splitView.isDividerHiddenAtIndex(0), example.dividerHidden);
        fixture.first->setIsCollapsed(false);
        EXPECT_EQ(fixture.splitView.sizes(), (QList<int>{200, 200}));
        EXPECT_FALSE(fixture.splitView.isDividerHiddenAtIndex(0));
    }
}

TEST(TRVSplitView, PanesWithoutASiblingToExpand)
{
    SplitFixture fixture;
    fixture.first->setSiblingResizeMode(0);
    fixture.second->setSiblingResizeMode(1);
    EXPECT_EQ(fixture.first->splitSubviewToExpand(), nullptr);
    // Mode 1 looks for a pane after this one and mode 0 for one before it. The last pane thus
    // finds none with 1, but finds the first pane with 0.
    EXPECT_EQ(fixture.second->splitSubviewToExpand(), nullptr);
    fixture.second->setIsCollapsed(true);   // the last pane has no divider after it
    EXPECT_EQ(fixture.splitView.sizes(), (QList<int>{200, 200}));
    fixture.second->setSiblingResizeMode(0);
    EXPECT_EQ(fixture.second->splitSubviewToExpand(), fixture.first);

    TRVSplitSubview loose;
    EXPECT_FALSE(loose.isCollapsed());
    loose.setIsCollapsed(true);
    EXPECT_FALSE(loose.isCollapsed());

    TRVSplitView outer;
    outer.addWidget(&fixture.splitView);
    EXPECT_EQ(TRVSplitView::enclosingTRVSplitView(&fixture.splitView), &outer);
    // Taken out of outer again because outer is destroyed first and would delete its child, which
    // is a member of the fixture.
    fixture.splitView.setParent(nullptr);
}

TEST(TRVSplitViewController, MinimumSizesBoundTheDivider)
{
    SplitFixture fixture;
    TRVSplitViewController controller;
    fixture.splitView.setDelegate(&controller);
    fixture.first->setMinSize(150);
    // The second pane's minimum is 0, so the first pane's 150 bounds the maximum as well.
    EXPECT_EQ(controller.splitViewConstrainMinCoordinateOfSubviewAt(&fixture.splitView, 0, 0), 150);
    EXPECT_EQ(controller.splitViewConstrainMaxCoordinateOfSubviewAt(&fixture.splitView, 400, 0), 250);
    fixture.second->setMinSize(50);
    EXPECT_EQ(controller.splitViewConstrainMaxCoordinateOfSubviewAt(&fixture.splitView, 400, 0), 350);

    // The requests fall outside the range from 150 to 350 set by the two minimums, so 20 is raised
    // to 150 and 390 lowered to 350.
    fixture.splitView.setPositionOfDividerAtIndex(20, 0);
    EXPECT_EQ(fixture.splitView.positionOfDividerAtIndex(0), 150);
    fixture.splitView.setPositionOfDividerAtIndex(390, 0);
    EXPECT_EQ(fixture.splitView.positionOfDividerAtIndex(0), 350);
}
