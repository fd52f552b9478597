#include "Widgets/Controls/TRVSplitSubviewResizeButton.h"

#include "Controls/SplitPane.h"
#include "Controls/SplitView.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Two panes of 200 side by side, a grip in each; the grips' images point the way their pane grows.
class GripFixture
{
public:
    GripFixture()
    {
        splitView.setHandleWidth(1);
        for (SplitPane* pane : {first, second}) {
            pane->setMinimumPaneSize(50);
            pane->setMaximumPaneSize(300);
            splitView.addWidget(pane);
        }
        splitView.resize(401, 100);
        splitView.setSizes({200, 200});
        firstGrip = new TRVSplitSubviewResizeButton(first);
        secondGrip = new TRVSplitSubviewResizeButton(second);
        for (TRVSplitSubviewResizeButton* grip : {firstGrip, secondGrip}) {
            grip->setGeometry(10, 10, 16, 16);
            grip->awakeFromNib();
        }
        splitView.show();
    }

    // Presses the grip, moves the pointer by each step in turn, and lets go.
    static void drag(TRVSplitSubviewResizeButton* grip, const QList<int>& steps)
    {
        QPoint point(8, 8);
        QTest::mousePress(grip, Qt::LeftButton, {}, point);
        for (const int step : steps) {
            point += QPoint(step, 3); // vertical movement counts for nothing
            QMouseEvent move(QEvent::MouseMove, point, grip->mapToGlobal(point), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(grip, &move);
        }
        QTest::mouseRelease(grip, Qt::LeftButton, {}, point);
    }

    SplitView splitView;
    SplitPane* first = new SplitPane;
    SplitPane* second = new SplitPane;
    TRVSplitSubviewResizeButton* firstGrip = nullptr;
    TRVSplitSubviewResizeButton* secondGrip = nullptr;
};

} // namespace

TEST(TRVSplitSubviewResizeButton, DragsGrowTheFirstPaneAndShrinkTheSecond)
{
    GripFixture fixture;
    EXPECT_EQ(fixture.firstGrip->resizeCell()->imagePosition(), ButtonCell::ImageRight);
    EXPECT_EQ(fixture.secondGrip->resizeCell()->imagePosition(), ButtonCell::ImageLeft);
    GripFixture::drag(fixture.firstGrip, {});
    EXPECT_EQ(fixture.first->paneSize(), 200);
    GripFixture::drag(fixture.firstGrip, {10});
    EXPECT_EQ(fixture.first->paneSize(), 210);
    GripFixture::drag(fixture.secondGrip, {10});
    EXPECT_EQ(fixture.second->paneSize(), 180);
}

TEST(TRVSplitSubviewResizeButton, LimitsHoldAndCollapsingEndsTheDrag)
{
    GripFixture fixture;
    // Exactly the maximum is refused; a step back inside the limits resizes again.
    GripFixture::drag(fixture.firstGrip, {100, -10});
    EXPECT_EQ(fixture.first->paneSize(), 190);
    // Below the minimum of a pane that may not collapse the size stays, until the drag comes back.
    GripFixture::drag(fixture.firstGrip, {-150, 20});
    EXPECT_EQ(fixture.first->paneSize(), 210);
    // A pane that may collapse does, and the rest of the drag changes nothing.
    fixture.first->setCanCollapse(true);
    GripFixture::drag(fixture.firstGrip, {-170, 30});
    EXPECT_EQ(fixture.first->paneSize(), 0);
}

TEST(TRVSplitSubviewResizeButton, WithoutAPaneTheDragChangesNothing)
{
    QWidget holder;
    auto* grip = new TRVSplitSubviewResizeButton(&holder);
    grip->setGeometry(0, 0, 16, 16);
    grip->awakeFromNib();
    EXPECT_EQ(grip->resizeCell()->imagePosition(), ButtonCell::ImageRight);
    holder.show();
    GripFixture::drag(grip, {10, -20});
    EXPECT_FALSE(grip->resizeCell()->isTracking());
}
