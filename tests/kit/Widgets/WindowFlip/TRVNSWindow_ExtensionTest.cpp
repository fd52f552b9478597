/*
 * Checks moving a window by its centre, and a flip that replaces one window by another with
 * turning pictures in between. The flip call returns while the pictures still turn, so a test can
 * look at the middle state first and then run the event loop until no flip window is left. The
 * last test sets the angle of a single flip window by hand and reads its pixels.
 */
#include "WindowFlip/TRVFlipWindow.h"
#include "WindowFlip/TRVNSWindow_Extension.h"

#include "TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <numbers>

using namespace TRVNSWindowExtension;

namespace {

// Shift doubles the time and Shift with Control makes it eight times as long, 0.5 to 4.0; Control
// alone changes nothing.
struct DurationCase {
    Qt::KeyboardModifiers modifiers;
    double seconds;
};

// A flip asked for with 0.5 s, by the keys held when it starts.
const DurationCase durationCases[] = {
    {Qt::NoModifier, 0.5},
    {Qt::ShiftModifier, 1.0},
    {Qt::ShiftModifier | Qt::ControlModifier, 4.0},
    {Qt::ControlModifier, 0.5},
};

// Goes through the application's top-level widgets, so an empty list means that no flip is still
// running in the process.
QList<TRVFlipWindow*> flipWindows()
{
    QList<TRVFlipWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* flipWindow = dynamic_cast<TRVFlipWindow*>(widget))
            windows.append(flipWindow);
    }
    return windows;
}

} // namespace

TEST(TRVNSWindowExtension, MidpointIsTheFrameCentre)
{
    QWidget window;
    window.setGeometry(100, 200, 300, 400);
    EXPECT_EQ(midpoint(&window), QPointF(250, 400));
    setMidpoint(&window, QPointF(0, 0));
    // The size is kept and the corner lies half of it up and to the left: 0 - 300 / 2 = -150 and 0
    // - 400 / 2 = -200.
    EXPECT_EQ(window.frameGeometry(), QRect(-150, -200, 300, 400));
}

TEST(TRVNSWindowExtension, FlipTakesLongerWithShiftAndShiftControl)
{
    for (const DurationCase& example : durationCases) {
        SCOPED_TRACE(int(example.modifiers));
        EXPECT_DOUBLE_EQ(flipDuration(0.5, example.modifiers), example.seconds);
    }
}

TEST(TRVNSWindowExtension, FlipSwapsTheWindowsAndTidiesUp)
{
    ASSERT_TRUE(platformAllowsFlipAnimation());
    QWidget from;
    from.setGeometry(100, 100, 300, 200);
    from.show();
    QWidget to;
    to.resize(200, 100);

    flipToWindowWithDurationShadowed(&from, &to, 0.05, true);
    // During the turn: the receiver is gone, the target is in but see-through, two pictures turn.
    EXPECT_FALSE(from.isVisible());
    EXPECT_TRUE(to.isVisible());
    EXPECT_EQ(to.windowOpacity(), 0.0);
    EXPECT_EQ(flipWindows().size(), 2);
    EXPECT_EQ(midpoint(&to), midpoint(&from));

    ASSERT_TRUE(QTest::qWaitFor([] { return flipWindows().isEmpty(); }, 5000));
    EXPECT_FALSE(from.isVisible());
    EXPECT_TRUE(to.isVisible());
    EXPECT_EQ(to.windowOpacity(), 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &to; }, 5000));
}

TEST(TRVNSWindowExtension, AdjustedTargetTakesTheReceiversFrame)
{
    for (const bool adjust : {true, false}) {
        SCOPED_TRACE(adjust);
        QWidget from;
        from.setGeometry(100, 100, 300, 200);
        from.show();
        QWidget to;
        to.resize(200, 100);
        flipToWindowAdjustWindowFrameWithDurationShadowed(&from, &to, adjust, 0, false);
        EXPECT_EQ(to.size(), adjust ? QSize(300, 200) : QSize(200, 100));
        EXPECT_EQ(midpoint(&to), midpoint(&from));
        // Lets this flip end before its two windows go out of scope and the next round starts.
        ASSERT_TRUE(QTest::qWaitFor([] { return flipWindows().isEmpty(); }, 5000));
    }
}

TEST(TRVFlipWindow, DrawsTheTurnedPictureOnlyWhileItFacesTheViewer)
{
    QPixmap snapshot(100, 50);
    snapshot.fill(Qt::red);
    TRVFlipWindow flipWindow(snapshot, QRect(0, 0, 100, 50), false);
    // The window leaves 100 points on all sides of the picture: 100 + 200 by 50 + 200. The picture
    // thus covers x 100 to 199 and y 100 to 149.
    ASSERT_EQ(flipWindow.size(), QSize(300, 250));
    const auto colourAt = [&](int x, int y) { return flipWindow.grab().toImage().pixelColor(x, y); };

    // Facing the viewer the picture sits unturned in the middle: 50 points either side of the centre.
    EXPECT_EQ(colourAt(150, 125), QColor(Qt::red));
    EXPECT_EQ(colourAt(190, 125), QColor(Qt::red));
    EXPECT_EQ(colourAt(150, 50).alpha(), 0);
    // Turned by 60 degrees it is seen half as wide (cos 60° = 1/2), give or take the perspective.
    flipWindow.setAngle(std::numbers::pi / 3);
    // A half width of 50 becomes about 25, so the picture runs from about 125 to 175; 190 and 110
    // are outside it.
    EXPECT_EQ(colourAt(150, 125), QColor(Qt::red));
    EXPECT_EQ(colourAt(190, 125).alpha(), 0);
    EXPECT_EQ(colourAt(110, 125).alpha(), 0);
    // Facing away, a single-sided card shows nothing.
    flipWindow.setAngle(std::numbers::pi * 3 / 4);
    // Three quarters of pi is 135 degrees, past the 90 at which the card is seen edge-on.
    EXPECT_EQ(colourAt(150, 125).alpha(), 0);
}
