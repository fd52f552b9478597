/*
 * Checks, from a table, where a saved window frame opens on a given set of screens. Each row pairs
 * a frame and the available screens with the expected rectangle, or with no value when the frame
 * must be ignored. In the rows, the first screen listed acts as the primary one.
 */
#include "Documents/VisibleWindowFrame.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// A 1440 × 900 laptop screen with a 27-pixel panel at the top, and a 1920 × 1080 monitor to its right.
const QRect laptop(0, 27, 1440, 873);
const QRect monitor(1440, 0, 1920, 1080);

// The saved frame is in floating point, so rows can hold NaN, infinity and sizes beyond an int.
struct FrameCase {
    const char* name;
    QRectF saved;
    QList<QRect> screens;
    std::optional<QRect> opened;
};

// A frame is moved only as far as needed: 800 wide on a 1440 screen ends at x = 1440 - 800 = 640
// and keeps its y of 100. One too tall takes the full 873 and starts below the panel at 27.
const FrameCase frameCases[] = {
    {"on screen: unchanged", {40, 50, 720, 480}, {laptop}, QRect(40, 50, 720, 480)},
    {"partly on screen: unchanged", {1000, 100, 800, 500}, {laptop}, QRect(1000, 100, 800, 500)},
    {"saved on a monitor that is gone: moved onto the primary screen, size kept",
     {2000, 100, 800, 500}, {laptop}, QRect(640, 100, 800, 500)},
    {"on the second monitor: unchanged", {2000, 100, 800, 500}, {laptop, monitor}, QRect(2000, 100, 800, 500)},
    {"above and left of every screen: moved to the primary screen's corner", {-5000, -5000, 800, 500}, {laptop},
     QRect(0, 27, 800, 500)},
    {"taller than the screen: shrunk to its height", {100, 100, 800, 2000}, {laptop}, QRect(100, 27, 800, 873)},
    {"huge: shrunk to the screen", {0, 0, 1e9, 1e9}, {laptop}, QRect(0, 27, 1440, 873)},
    {"huge and far away: the primary screen", {1e30, -1e30, 1e30, 1e30}, {laptop, monitor}, QRect(0, 27, 1440, 873)},
    {"mostly on the monitor: shrunk to the monitor", {1000, 0, 3000, 1200}, {laptop, monitor}, QRect(1440, 0, 1920, 1080)},
    {"touching the screen's edge only: moved", {1440, 100, 800, 500}, {laptop}, QRect(640, 100, 800, 500)},
    {"not a number: ignored", {nan, 0, 800, 500}, {laptop}, std::nullopt},
    {"infinite size: ignored", {0, 0, infinity, 500}, {laptop}, std::nullopt},
    {"no area: ignored", {0, 0, 0, 500}, {laptop}, std::nullopt},
    {"no screen: ignored", {40, 50, 720, 480}, {}, std::nullopt},
};

TEST(VisibleWindowFrame, PutsEverySavedFrameWhereTheWindowCanBeSeen)
{
    for (const FrameCase& row : frameCases) {
        SCOPED_TRACE(row.name);
        const std::optional<QRect> opened = visibleWindowFrame(row.saved, row.screens);
        ASSERT_EQ(opened.has_value(), row.opened.has_value());
        // Both sides are empty here, so there is no rectangle to compare.
        if (!opened)
            continue;
        EXPECT_EQ(*opened, *row.opened) << opened->x() << ' ' << opened->y() << ' ' << opened->width() << ' '
                                        << opened->height();
        // Tests the promise itself, apart from the table: a wrong expected rectangle that lies off
        // every screen would fail here.
        bool onAScreen = false;
        for (const QRect& screen : row.screens)
            onAScreen = onAScreen || screen.intersects(*opened);
        EXPECT_TRUE(onAScreen);
    }
}

} // namespace
