/*
 * Checks the button bar in four roles: as an archived view, as a painter of edge lines and a drag
 * handle, as the one that marks its outermost buttons, and as a split view's delegate that passes
 * questions on. Drawing is tested by grabbing the widget into an image and comparing grey levels
 * at chosen pixels. The bar's kind comes from its style index or from setIsAtBottom; the latter
 * also sets a flag shared by the whole class, so a test that depends on that flag sets it first.
 */
#include "ButtonBar/TRVAnchoredButtonBar.h"
#include "ButtonBar/TRVAnchoredButton.h"
#include "Controls/SplitPane.h"
#include "Controls/SplitView.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

int barGrey(const QImage& image, int x, int y)
{
    // The sampled colours are greys, whose three channels are equal, so red alone gives the level.
    return qRed(image.pixel(x, y));
}

std::shared_ptr<TRVAnchoredButtonBar> roundTrip(const TRVAnchoredButtonBar& bar)
{
    TRVAnchoredButtonBar::registerArchiveClasses();
    QString error;
    // The caller keeps ownership: the empty deleter stops this pointer from destroying the bar,
    // which may live on the stack. The const is cast away below just to fit the archiver's
    // parameter.
    auto original = std::shared_ptr<const TRVAnchoredButtonBar>(&bar, [](const TRVAnchoredButtonBar*) {});
    const QByteArray bytes =
        KeyedArchiver::archivedDataWithRootObject(std::const_pointer_cast<TRVAnchoredButtonBar>(original), &error);
    auto copy = KeyedUnarchiver::unarchivedObjectOfClass<TRVAnchoredButtonBar>(
        bytes, TRVAnchoredButtonBar::archiveClassNames(), &error);
    EXPECT_TRUE(copy) << error.toStdString();
    return copy;
}

} // namespace

TEST(TRVAnchoredButtonBar, TheStyleIndexWinsOverTheDecodedFlags)
{
    struct Row
    {
        const char* name;
        int index;
        bool isResizable;
        bool isAtBottom;
    };
    // Both flags are archived as false, so any true expected here must come from the index. Index
    // 5 matches no style and leaves the decoded flags as they are.
    const Row rows[] = {
        {"index 0: resizable bottom bar", 0, true, true},
        {"index 1: bottom bar", 1, false, true},
        {"index 2: bordered bar", 2, false, false},
        {"index 5: the flags as archived", 5, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TRVAnchoredButtonBar bar;
        bar.setSelectedIndex(row.index);
        // The flags are set after the index, so that whatever the index did to them is overwritten
        // before archiving.
        bar.setResizable(false);
        bar.setAtBottom(false);
        const auto copy = roundTrip(bar);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->selectedIndex(), row.index);
        EXPECT_EQ(copy->isResizable(), row.isResizable);
        EXPECT_EQ(copy->isAtBottom(), row.isAtBottom);
    }
}

TEST(TRVAnchoredButtonBar, SetIsAtBottomSetsTheHeightAndTheClassWideFlag)
{
    TRVAnchoredButtonBar bar;
    bar.resize(200, 30);
    bar.setSelectedIndex(2);
    EXPECT_EQ(bar.height(), 30); // the index leaves the height alone
    TRVAnchoredButtonBar other;
    // Set on another bar, yet read below through the class: the most recent setIsAtBottom call on
    // any instance decides the flag.
    other.setIsAtBottom(false);
    EXPECT_EQ(other.height(), 24);
    EXPECT_TRUE(TRVAnchoredButtonBar::wasBorderedBar());
    bar.setIsAtBottom(true);
    EXPECT_EQ(bar.height(), 23);
    EXPECT_EQ(bar.width(), 200);
    EXPECT_FALSE(TRVAnchoredButtonBar::wasBorderedBar());
}

TEST(TRVAnchoredButtonBar, DrawsItsLinesOnTheEdgesOfItsKind)
{
    TRVAnchoredButtonBar bottom;
    bottom.setSelectedIndex(1);
    bottom.resize(200, 23);
    const QImage bottomImage = bottom.grab().toImage();
    EXPECT_EQ(barGrey(bottomImage, 100, 0), 202); // top line
    // 0.95 × 255 is about 242 and 0.92 × 255 about 235; the tolerance of 2 covers rounding and the
    // gradient's steps.
    EXPECT_NEAR(barGrey(bottomImage, 100, 1), 242, 2); // the gradient's top: grey 0.95
    EXPECT_NEAR(barGrey(bottomImage, 100, 22), 235, 2); // and its bottom: grey 0.92

    TRVAnchoredButtonBar bordered;
    bordered.setSelectedIndex(2);
    bordered.resize(200, 24);
    const QImage borderedImage = bordered.grab().toImage();
    EXPECT_EQ(barGrey(borderedImage, 100, 0), 190);
    EXPECT_EQ(barGrey(borderedImage, 100, 23), 170);
    // A bordered bar also has lines down its left and right edges, sampled at mid-height to stay
    // clear of the top and bottom lines.
    EXPECT_EQ(barGrey(borderedImage, 0, 12), 170);
    EXPECT_EQ(barGrey(borderedImage, 199, 12), 170);
    EXPECT_NEAR(barGrey(borderedImage, 100, 1), 242, 2);
}

TEST(TRVAnchoredButtonBar, MarksTheButtonsAtItsEnds)
{
    TRVAnchoredButtonBar bar;
    bar.setSelectedIndex(1);
    bar.resize(200, 23);
    QList<TRVAnchoredButton*> buttons;
    // Each button starts where the last one ends, and the third ends at 62 + 31 = 93, well short
    // of the bar's width of 200.
    for (const int x : {0, 31, 62}) {
        buttons.append(new TRVAnchoredButton(&bar));
        buttons.last()->setGeometry(x, 0, 31, 23);
    }
    // Grabbing paints the bar and its buttons, so the edge marks are read after a full paint; the
    // grab is repeated once a button is added.
    QImage image = bar.grab().toImage();
    EXPECT_TRUE(buttons[0]->isAtLeftEdgeOfBar());
    for (TRVAnchoredButton* button : buttons)
        EXPECT_FALSE(button->isAtRightEdgeOfBar());
    EXPECT_FALSE(buttons[1]->isAtLeftEdgeOfBar());
    // The light inset line right of the last button, at 93.
    EXPECT_GT(barGrey(image, 93, 12), barGrey(image, 95, 12));

    auto* fourth = new TRVAnchoredButton(&bar);
    // 169 + 31 = 200, so this button touches the bar's right end exactly.
    fourth->setGeometry(169, 0, 31, 23);
    image = bar.grab().toImage();
    EXPECT_TRUE(fourth->isAtRightEdgeOfBar());
    EXPECT_FALSE(fourth->isAtLeftEdgeOfBar());
    EXPECT_EQ(barGrey(image, 93, 12), barGrey(image, 95, 12)); // the line moved with the last button
}

TEST(TRVAnchoredButtonBar, DrawsTheHandleAtTheLeftEndInTheLastPane)
{
    SplitView splitView;
    splitView.addWidget(new SplitPane);
    auto* pane = new SplitPane;
    splitView.addWidget(pane);
    // The bar sits in the second of two panes, which is the last one, and that is what places its
    // handle at the left.
    auto* bar = new TRVAnchoredButtonBar(pane);
    EXPECT_TRUE(bar->handleIsRightAligned());
    bar->resize(200, 23);
    const QImage image = bar->grab().toImage();
    // Dark strokes at 4, 7 and 10 in the rows 7 to 16; light ones one to the right, one lower.
    for (const int x : {4, 7, 10}) {
        // Column x + 2 lies between strokes and serves as the background: for 4, the dark stroke
        // is at 4, the light one at 5 and bare bar at 6.
        EXPECT_LT(barGrey(image, x, 12), barGrey(image, x + 2, 12) - 50) << x;
        // Row 17 is below the dark strokes, so only the lowered light ones reach it.
        EXPECT_GT(barGrey(image, x + 1, 17), barGrey(image, x + 2, 17)) << x;
    }
    // Row 6 is just above the handle, where a stroke column must look like the background.
    EXPECT_EQ(barGrey(image, 4, 6), barGrey(image, 6, 6));
}

namespace {

// Answers only the minimum.
class MinimumOnly : public SplitViewDelegate
{
public:
    // The bar must consult these flags before forwarding a question; the maximum is left out, so
    // the bar has to answer that one itself.
    Questions implementedQuestions() const override { return ConstrainMinCoordinate; }
    double splitViewConstrainMinCoordinateOfSubviewAt(SplitView*, double proposedMinimum, int) override
    {
        return proposedMinimum + 100;
    }
};

} // namespace

TEST(TRVAnchoredButtonBar, AsksTheForwardDelegateOnlyWhatItAnswers)
{
    SplitView splitView;
    splitView.setHandleWidth(1);
    auto* first = new SplitPane;
    splitView.addWidget(first);
    splitView.addWidget(new SplitPane);
    splitView.resize(401, 100);
    splitView.show();
    // Two panes of 200 and a divider of 1 fill the width of 401.
    splitView.setSizes({200, 200});
    auto* bar = new TRVAnchoredButtonBar(first);
    bar->setGeometry(0, 77, 200, 23);
    // This is the step that makes the bar the split view's delegate.
    bar->awakeFromNib();
    EXPECT_EQ(splitView.delegate(), bar);
    MinimumOnly forward;
    bar->setSplitViewDelegate(&forward);
    // The minimum is forwarded and becomes 10 + 100 = 110, while the maximum comes back unchanged
    // at 300.
    EXPECT_EQ(bar->splitViewConstrainMinCoordinateOfSubviewAt(&splitView, 10, 0), 110);
    EXPECT_EQ(bar->splitViewConstrainMaxCoordinateOfSubviewAt(&splitView, 300, 0), 300);
    // The strip at the bar's right end, over the bar's rows.
    EXPECT_EQ(bar->splitViewAdditionalEffectiveRectOfDividerAtIndex(&splitView, 0), QRectF(185, 77, 15, 23));
    // The same answer limits a real move: the divider is asked to go to 50 but stops at 100, the
    // minimum raised by the forward delegate.
    splitView.setPositionOfDividerAtIndex(50, 0);
    EXPECT_EQ(splitView.positionOfDividerAtIndex(0), 100);
}
