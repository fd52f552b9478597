/*
 * Checks how a screen's resolution is computed from its pixels and physical size, and how screens
 * get their numbers. A table of examples runs through both the resolution and the scale factor,
 * which is that resolution over 72. Where there is no screen or no usable size, 72 dots per inch
 * and a factor of 1 are expected, so callers can divide and multiply without a special case.
 */
#include "TRVNSScreen_Extension.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <limits>

namespace {

struct ScreenExample {
    const char* name;
    QSizeF pixels;
    QSizeF millimetres;
    QSizeF dotsPerInch;   // pixels / (millimetres / 25.4)
};

constexpr double unknown = 0.0;
// NaN compares false with every number, so a check for sizes of zero or less does not catch it by
// itself.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// One unusable dimension makes both axes fall back to 72: with the height missing, the width alone
// would still give 127.664, but is not used.
const ScreenExample screens[] = {
    // A 15-inch notebook panel: 1440 x 900 on 286.5 x 179 mm.
    {"notebook panel", {1440, 900}, {286.5, 179.0}, {127.664, 127.709}},
    // 96 dpi exactly: 1920 px over 20 inches, 1080 px over 11.25 inches.
    {"96 dpi monitor", {1920, 1080}, {508.0, 285.75}, {96.0, 96.0}},
    {"no physical size", {1440, 900}, {unknown, unknown}, {72.0, 72.0}},
    {"no physical height", {1440, 900}, {286.5, unknown}, {72.0, 72.0}},
    {"no physical width", {1440, 900}, {unknown, 179.0}, {72.0, 72.0}},
    {"negative size", {1440, 900}, {-286.5, 179.0}, {72.0, 72.0}},
    {"size not a number", {1440, 900}, {notANumber, 179.0}, {72.0, 72.0}},
};

} // namespace

TEST(TRVNSScreenExtension, ResolutionFromPixelsAndPhysicalSize)
{
    for (const ScreenExample& display : screens) {
        SCOPED_TRACE(display.name);
        const QSizeF resolution = TRVNSScreenExtension::effectiveScreenResolution(display.pixels, display.millimetres);
        EXPECT_NEAR(resolution.width(), display.dotsPerInch.width(), 0.001);
        EXPECT_NEAR(resolution.height(), display.dotsPerInch.height(), 0.001);
        // The factor is measured against 72 dots per inch: 127.664 / 72 is about 1.773.
        const QSizeF factor = TRVNSScreenExtension::effectiveScreenResolutionScaleFactor(display.pixels, display.millimetres);
        EXPECT_NEAR(factor.width(), display.dotsPerInch.width() / 72.0, 0.0001);
        EXPECT_NEAR(factor.height(), display.dotsPerInch.height() / 72.0, 0.0001);
    }
}

TEST(TRVNSScreenExtension, RealSizeZoomOfTheNotebookPanel)
{
    // At 100 % the document window scales both axes by the horizontal factor: about 1.773.
    const QSizeF factor = TRVNSScreenExtension::effectiveScreenResolutionScaleFactor(QSizeF(1440, 900), QSizeF(286.5, 179));
    EXPECT_NEAR(factor.width(), 1.773, 0.0005);
    EXPECT_NEAR(factor.height(), 1.774, 0.0005);
}

TEST(TRVNSScreenExtension, NoScreenCountsAs72DotsPerInch)
{
    EXPECT_EQ(TRVNSScreenExtension::effectiveScreenResolution(static_cast<const QScreen*>(nullptr)), QSizeF(72, 72));
    EXPECT_EQ(TRVNSScreenExtension::effectiveScreenResolutionScaleFactor(static_cast<const QScreen*>(nullptr)), QSizeF(1, 1));
}

TEST(TRVNSScreenExtension, DisplayIDNamesEachScreenAndStaysTheSame)
{
    struct Screen {
        const char* name;
        qsizetype index;
    };
    // Two outputs of one machine, and two screens that report the same name.
    const Screen screens[] = {{"DP-1", 0}, {"HDMI-1", 1}, {"", 0}, {"", 1}};
    for (const Screen& first : screens) {
        SCOPED_TRACE(first.name);
        const quint32 id = TRVNSScreenExtension::displayID(QString::fromUtf8(first.name), first.index);
        // Zero is the answer for a null screen, so a real one must not get it.
        EXPECT_NE(id, 0u);
        EXPECT_EQ(TRVNSScreenExtension::displayID(QString::fromUtf8(first.name), first.index), id);
        for (const Screen& second : screens) {
            // Compares addresses, since two entries have the same name and differ only in their
            // index.
            if (&second != &first) {
                EXPECT_NE(TRVNSScreenExtension::displayID(QString::fromUtf8(second.name), second.index), id) << second.name;
            }
        }
    }
    // FNV-1a (offset basis 2166136261, prime 16777619) of the bytes "a", 0, 0, 0, 0.
    EXPECT_EQ(TRVNSScreenExtension::displayID(QStringLiteral("a"), 0), 0xF6808FECu);

    // Needs a running QGuiApplication with at least one screen, as the pointer is dereferenced for
    // its name. The screen overload must agree with the one taking a name and the position in
    // screens().
    const QScreen* primary = QGuiApplication::primaryScreen();
    EXPECT_EQ(TRVNSScreenExtension::displayID(primary), TRVNSScreenExtension::displayID(primary->name(), QGuiApplication::screens().indexOf(primary)));
    EXPECT_EQ(TRVNSScreenExtension::displayID(static_cast<const QScreen*>(nullptr)), 0u);
}
