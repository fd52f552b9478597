#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class UserDefaults;

// Colours and fonts as data in the user defaults. They use a small tagged text form of our own:
// "STVColor rgb r g b a", "STVColor cmyk c m y k a", "STVColor grey w a" (components 0 to 1), and
// "STVFont" with size, weight, italic and family on their own lines. A colour keeps its colour
// space (an RGB colour whose three components are equal is stored as grey, which reads back as the
// same colour). Damaged data reads as no value and is logged; it never throws, so start-up survives
// damaged settings.
namespace PVAppKitExtensions {

QByteArray archivedDataWithColor(const QColor& color);
std::optional<QColor> colorWithArchivedData(const QByteArray& data);
QByteArray archivedDataWithFont(const QFont& font);
std::optional<QFont> fontWithArchivedData(const QByteArray& data);

// Stores the colour's data under the key; an invalid colour removes the key.
void setColorForKey(UserDefaults& defaults, const QColor& color, const QString& key);
// The colour stored under the key; none when the key holds no data or the data is no colour.
std::optional<QColor> colorForKey(const UserDefaults& defaults, const QString& key);

} // namespace PVAppKitExtensions
