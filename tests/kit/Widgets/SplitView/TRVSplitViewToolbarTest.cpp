/*
 * Checks a split view's toolbar and its buttons by laying them out in real widgets and comparing
 * positions, painted pixels and drag results with fixed numbers. DocumentPaneFixture builds a
 * split of two panes with a bar and a grip, and its drag() sends a made-up press, move and
 * release. Drawing a bar for the first time places its buttons, so several tests call grab()
 * before they read positions or separator offsets. The last tests turn to the single button: where
 * its image goes, which image a number gives, and how it looks with the keyboard focus.
 */
#include "SplitView/TRVSplitSubview.h"
#include "SplitView/TRVSplitView.h"
#include "SplitView/TRVSplitViewController.h"
#include "SplitView/TRVSplitViewToolbar.h"
#include "SplitView/TRVSplitViewToolbarButton.h"
#include "SplitView/TRVSplitViewToolbarDraggingHandle.h"

#include "Preferences/TRVNamedImage.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reads the positions left by the last layout, in the order of items(); a bar that has not been
// laid out yet gives its buttons' unplaced positions.
QList<int> buttonXs(const TRVSplitViewToolbar& bar)
{
    QList<int> xs;
    for (const TRVSplitViewToolbarButton* button : bar.items())
        xs << button->x();
    return xs;
}

TRVSplitViewToolbarButton* imageButton(const QImage& image)
{
    auto* button = new TRVSplitViewToolbarButton;
    button->setImage(image);
    return button;
}

// The document window's outline pane: panes side by side, a glass bar in the first one with the
// grip on the right and the add, remove and action buttons.
class DocumentPaneFixture
{
public:
    DocumentPaneFixture()
    {
        splitView.setHandleWidth(1);
        splitView.setDelegate(&controller);
        splitView.addWidget(outlinePane);
        splitView.addWidget(new TRVSplitSubview);
        // The handle takes 1 of the 401 points, which leaves 400 for two panes of 200 each.
        splitView.resize(401, 300);
        splitView.setSizes({200, 200});
        splitView.show();
        outlinePane->installToolbar();
        bar = outlinePane->toolbar();
        bar->setDrawDraggingButtonOnRight(true);
        bar->setDrawDraggingButton(true);
        bar->addItem(imageButton(TRVNamedImage::imageNamed(QStringLiteral("TRVGlassBarAddAction.pdf"))));
        auto* remove = new TRVSplitViewToolbarButton;
        remove->setToolbarButtonImage(2);
        bar->addItem(remove);
        bar->addItem(imageButton(TRVNamedImage::imageNamed(QStringLiteral("TRVGlassBarGearImage.pdf"))));
        bar->grab();   // drawing lays the bar out
    }

    // Both points are in the view's own coordinates. The global position is worked out anew for
    // each event, so if the move shifts the view, the release is mapped from its new place.
    void drag(QWidget* view, QPoint from, QPoint to)
    {
        QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(view, &press);
        // In a move event no single button is the cause, hence NoButton, while the held left
        // button is listed among the pressed ones; the release has it the other way round.
        QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(view, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton, {}, {});
        QApplication::sendEvent(view, &release);
    }

    // Declared before splitView and so destroyed after it, which keeps the delegate pointer set in
    // the constructor valid for as long as the view lives.
    TRVSplitViewController controller;
    TRVSplitView splitView;
    TRVSplitSubview* outlinePane = new TRVSplitSubview;
    TRVSplitViewToolbar* bar = nullptr;
};

} // namespace

TEST(TRVSplitViewToolbar, DocumentConfigurationPlacesButtonsSeparatorsAndGrip)
{
    DocumentPaneFixture fixture;
    // The bar is 24 high and sits at the bottom of the 300 high pane: 300 - 24 = 276.
    EXPECT_EQ(fixture.bar->geometry(), QRect(0, 276, 200, 24));
    // Each button is 28 wide and followed by a separator of 1, so they start 29 apart: button 0 to
    // 28, separator at 28, next button at 29.
    EXPECT_EQ(buttonXs(*fixture.bar), (QList<int>{0, 29, 58}));
    for (const TRVSplitViewToolbarButton* button : fixture.bar->items())
        EXPECT_EQ(button->geometry(), QRect(button->x(), 1, 28, 23));   // from the bar's bottom edge, 23 high
    EXPECT_EQ(fixture.bar->delimiterOffsets(), (QList<double>{28, 57, 86}));

    TRVSplitViewToolbarDraggingHandle* grip = fixture.bar->draggingHandle();
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->geometry(), QRect(180, 0, 20, 24));
    const QImage lines = grip->grab().toImage();
    QList<int> paintedColumns;
    for (int x = 0; x < lines.width(); ++x) {
        // Row 12 is halfway down the 24 high grip. The alpha test leaves out unpainted pixels and
        // the grey limit leaves out light ones, so just the dark lines are counted; column 6 is
        // noted as 20 - 6 = 14.
        if (qAlpha(lines.pixel(x, 12)) > 0 && qGray(lines.pixel(x, 12)) < 200)
            paintedColumns << 20 - x;
    }
    EXPECT_EQ(paintedColumns, (QList<int>{14, 10, 6}));   // distances from the right edge

    // The rectangle is in the split view's coordinates. It starts at 185, 5 points into the grip
    // at 180, and ends at the pane's edge at 200, so a press at 3 in the grip misses it and one at
    // 10 hits it.
    EXPECT_EQ(fixture.controller.splitViewAdditionalEffectiveRectOfDividerAtIndex(&fixture.splitView, 0),
              QRectF(185, 276, 15, 24));
    fixture.drag(grip, QPoint(3, 12), QPoint(33, 12));   // left of the drag strip: nothing moves
    EXPECT_EQ(fixture.splitView.sizes(), (QList<int>{200, 200}));
    fixture.drag(grip, QPoint(10, 12), QPoint(40, 12));
    EXPECT_EQ(fixture.splitView.sizes(), (QList<int>{230, 170}));
    EXPECT_EQ(fixture.bar->draggingHandle()->x(), 210);   // the grip follows the pane's edge
}

TEST(TRVSplitViewToolbar, CentredButtonsAndRightAlignedButtons)
{
    TRVSplitViewToolbar centred;
    centred.resize(200, 24);
    centred.setContentAlign(1);
    centred.addItem(new TRVSplitViewToolbarButton);
    centred.addItem(new TRVSplitViewToolbarButton);
    centred.grab();
    // Two buttons and three separators take 2 * 28 + 3 = 59 points. Half of the remaining 141 is
    // 70.5, and the first separator stands at 70 with its button right after it.
    EXPECT_EQ(buttonXs(centred), (QList<int>{71, 100}));
    EXPECT_EQ(centred.delimiterOffsets(), (QList<double>{70, 99, 128}));

    TRVSplitViewToolbar rightAligned;
    rightAligned.resize(200, 24);
    auto* button = new TRVSplitViewToolbarButton;
    button->setToolbarButtonAlign(1);
    rightAligned.addItem(button);
    rightAligned.grab();
    // 200 - 28 = 172, with the separator on the button's left side at 171 instead of on its right.
    EXPECT_EQ(button->x(), 172);
    EXPECT_EQ(rightAligned.delimiterOffsets(), (QList<double>{171}));
}

TEST(TRVSplitViewToolbar, NoGripInAHorizontalSplitForABarAtTheTop)
{
    TRVSplitView splitView;
    splitView.setVertical(false);
    auto* pane = new TRVSplitSubview;
    splitView.addWidget(pane);
    splitView.addWidget(new TRVSplitSubview);
    splitView.resize(200, 300);
    splitView.show();
    pane->installToolbar();
    TRVSplitViewToolbar* bar = pane->toolbar();
    bar->setAnchoredEdge(2);
    bar->addItem(new TRVSplitViewToolbarButton);
    bar->setDrawDraggingButton(true);
    // The grip was asked for, but a bar at the top of a pane in a horizontal split gets none, so
    // callers must be ready for a null handle.
    EXPECT_EQ(bar->draggingHandle(), nullptr);
    EXPECT_EQ(bar->delimiterOffsets(), (QList<double>{28}));   // laid out all the same
    EXPECT_EQ(bar->items().first()->geometry(), QRect(0, 0, 28, 23));   // one point up from the bottom
}

TEST(TRVSplitViewToolbar, AButtonAddedAfterDrawingWaitsForTheNextLayout)
{
    TRVSplitViewToolbar bar;
    bar.resize(200, 24);
    bar.addItem(new TRVSplitViewToolbarButton);
    bar.grab();
    auto* late = new TRVSplitViewToolbarButton;
    bar.addItem(late);
    bar.grab();
    // The second grab() does not lay the bar out again, so the new button keeps the place it had
    // before any layout, on top of the first one.
    EXPECT_EQ(late->pos(), QPoint(0, 1));
    // Changing the separator setting makes the next drawing lay out again. Without separators the
    // second button starts at 28, not at 29.
    bar.setItemDelimiterEnabled(false);
    bar.grab();
    EXPECT_EQ(late->pos(), QPoint(28, 1));
}

TEST(TRVSplitViewToolbarButton, ImagePlacementAndBuiltInImages)
{
    struct Case {
        const char* name;
        QSizeF control;
        bool hasTitle;
        bool imageOnRight;
        bool pressed;
        QRectF expected;
    };
    // An 8 x 8 image: centred it starts at (10, 7.5), made integral as (10, 7, 8, 9).
    const Case cases[] = {
        {"centred without a title", QSizeF(28, 23), false, false, false, QRectF(10, 7, 8, 9)},
        {"10 from the left beside a title", QSizeF(60, 23), true, false, false, QRectF(10, 7, 8, 9)},
        {"10 from the right", QSizeF(60, 23), true, true, false, QRectF(42, 7, 8, 9)},
        {"one point lower while pressed", QSizeF(28, 23), false, false, true, QRectF(10, 8, 8, 9)},
    };
    for (const Case& example : cases) {
        // The image's left edge comes from 60 - 10 - 8 = 42 when it stands on the right, and from
        // (28 - 8) / 2 = 10 when it is centred.
        SCOPED_TRACE(example.name);
        EXPECT_EQ(TRVSplitViewToolbarButtonCell::imageRect(QSizeF(8, 8), example.control, example.hasTitle,
                                                           example.imageOnRight, example.pressed),
                  example.expected);
    }

    TRVSplitViewToolbarButton button;
    button.setToolbarButtonImage(1);
    const QImage add = button.image();
    EXPECT_FALSE(add.isNull());
    // The button remembers these numbers as given, while its image stays equal to the one for
    // number 1.
    for (const int number : {0, 14}) {
        button.setToolbarButtonImage(number);
        EXPECT_EQ(button.toolbarButtonImage(), number);
        EXPECT_EQ(button.image(), add);
    }
}

// A button that an owner lets take the keyboard focus shows that it has it.
TEST(TRVSplitViewToolbarButton, ShowsTheKeyboardFocus)
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* button = new TRVSplitViewToolbarButton(&window);
    button->setToolbarButtonImage(1);
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(40, 40, 28, 23);
    window.resize(120, 100);
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only in an active window, so without this wait the
    // hasFocus() check below could fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    // Taken while the line edit has the focus, so the two pictures differ just by where the focus
    // is.
    const QImage unfocused = button->grab().toImage();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_NE(button->grab().toImage(), unfocused);
}
