#pragma once

#include "KeyedArchiver/PlatformColor.h"
#include "KeyedArchiver/PlatformFont.h"

#include <QByteArray>
#include <QString>

#include <optional>

class UserDefaults;

// Colours and fonts as data in the user defaults, in a small tagged text form of our own that
// nothing else reads: "STVColor <space> <components> <alpha>" (space "calibrated-rgb",
// "device-rgb", "calibrated-white", "device-white" or "device-cmyk"; components 0 to 1, written
// exactly) and "STVFont" with point size, font flags and name on lines of their own. A colour
// keeps its colour space and a font its stored name. Damaged data reads as no value and is
// logged; it never throws, so start-up survives damaged settings.
namespace PVAppKitExtensions {

// A catalog colour is stored as the colour it draws with (its fallback).
QByteArray archivedDataWithColor(const PlatformColor& color);
std::optional<PlatformColor> colorWithArchivedData(const QByteArray& data);
QByteArray archivedDataWithFont(const PlatformFont& font);
std::optional<PlatformFont> fontWithArchivedData(const QByteArray& data);

void setColorForKey(UserDefaults& defaults, const PlatformColor& color, const QString& key);
// The colour stored under the key; none when the key holds no data or the data is no colour.
std::optional<PlatformColor> colorForKey(const UserDefaults& defaults, const QString& key);

} // namespace PVAppKitExtensions
