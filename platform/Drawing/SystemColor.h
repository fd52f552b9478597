#pragma once

#include "KeyedArchiver/PlatformColor.h"

#include <QColor>
#include <QStringView>

#include <optional>

// The desktop's named colours in one table. Those that follow the desktop's theme are catalog
// colours ("System" and their name) drawn with the colour of a QPalette role; the fixed ones keep
// their own colour space (calibrated white for black, white and the greys).
namespace SystemColor {

// The colour of the name, or nothing for a name outside the table.
std::optional<PlatformColor> colorNamed(QStringView name);

PlatformColor controlColor();
PlatformColor controlBackgroundColor();
PlatformColor controlTextColor();
PlatformColor disabledControlTextColor();
PlatformColor controlHighlightColor();
PlatformColor controlLightHighlightColor();
PlatformColor controlShadowColor();
PlatformColor controlDarkShadowColor();
PlatformColor selectedControlColor();
PlatformColor alternateSelectedControlColor();
// The selection of an inactive control: a grey between the control and its shadow.
PlatformColor secondarySelectedControlColor();
PlatformColor selectedTextColor();
PlatformColor selectedTextBackgroundColor();
PlatformColor keyboardFocusIndicatorColor();
PlatformColor textColor();
PlatformColor textBackgroundColor();
PlatformColor windowBackgroundColor();
PlatformColor gridColor();
PlatformColor shadowColor();
PlatformColor blackColor();
PlatformColor whiteColor();
PlatformColor grayColor();
PlatformColor lightGrayColor();
PlatformColor darkGrayColor();
PlatformColor clearColor();

// The colour moved the fraction (0 to 1, clamped) of the way towards the other, every component,
// alpha included, mixed linearly in RGB.
QColor blended(const QColor& color, double fraction, const QColor& other);

} // namespace SystemColor
