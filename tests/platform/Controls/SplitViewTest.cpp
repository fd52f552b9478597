/*
 * Checks how panes share a split view's width and where a dragged divider lands. Both tests set
 * exact starting sizes and change them step by step, so later expectations build on earlier ones.
 * A stub delegate shifts the proposed position to show that its answer decides.
 */
#include "Controls/SplitView.h"
#include "Controls/SplitPane.h"

#include <gtest/gtest.h>

namespace {

// Puts every divider 10 points right of where it is dragged.
class ShiftingDelegate : public SplitViewDelegate
{
public:
    Questions implementedQuestions() const override { return ConstrainSplitPosition; }
    double splitViewConstrainSplitPositionOfSubviewAt(SplitView*, double proposedPosition, int) override
    {
        return proposedPosition + 10;
    }
};

} // namespace

TEST(SplitPane, SizesAlongTheAxisCollapseAndIndex)
{
    SplitView splitView;
    splitView.setHandleWidth(1);
    auto* first = new SplitPane;
    auto* middle = new SplitPane;
    auto* last = new SplitPane;
    for (SplitPane* pane : {first, middle, last})
        splitView.addWidget(pane);
    // Three panes of 100 and two handles of 1 fill 302 exactly, so setSizes needs no rescaling.
    splitView.resize(302, 80);
    splitView.show();
    splitView.setSizes({100, 100, 100});
    EXPECT_EQ(last->index(), 2);
    EXPECT_EQ(first->maximumPaneSize(), std::numeric_limits<double>::infinity());

    // The following pane takes up the difference; for the last pane, the preceding one.
    first->setPaneSize(130);
    EXPECT_EQ(splitView.sizes(), (QList<int>{130, 70, 100}));
    last->setPaneSize(80);
    EXPECT_EQ(splitView.sizes(), (QList<int>{130, 90, 80}));
    last->collapse();
    EXPECT_EQ(splitView.sizes(), (QList<int>{130, 170, 0}));
    EXPECT_TRUE(splitView.isSubviewCollapsed(last));

    // A pane outside any split view reports index -1 and size 0, and collapsing it must be
    // harmless.
    SplitPane loose;
    EXPECT_EQ(loose.index(), -1);
    EXPECT_EQ(loose.paneSize(), 0);
    loose.collapse();
}

TEST(SplitView, TheDelegatePlacesADraggedDivider)
{
    SplitView splitView;
    splitView.setHandleWidth(1);
    splitView.addWidget(new SplitPane);
    splitView.addWidget(new SplitPane);
    splitView.resize(201, 80);
    splitView.show();
    splitView.setSizes({100, 100});
    ShiftingDelegate delegate;
    splitView.setDelegate(&delegate);
    splitView.setPositionOfDividerAtIndex(60, 0);
    EXPECT_EQ(splitView.positionOfDividerAtIndex(0), 70);
    splitView.adjustSubviews();
    // The handle takes 1 of the 201 points, so 70 leaves 130; the delegate's position must survive
    // a new layout.
    EXPECT_EQ(splitView.sizes(), (QList<int>{70, 130}));
}
