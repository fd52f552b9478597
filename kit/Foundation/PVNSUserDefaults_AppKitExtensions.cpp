/*
 * Writes colours and fonts as tagged byte strings and parses them back, giving no value when a
 * field does not fit. Writer and reader of each kind must agree on field order and separator:
 * blanks for colours, line feeds for fonts. The two functions that work on the user defaults wrap
 * the colour pair and add a type check and a warning. Catalog colours are resolved before writing,
 * as the table of space names has no entry for them.
 */
#include "PVNSUserDefaults_AppKitExtensions.h"

#include "UserDefaults/UserDefaults.h"

#include <QDebug>
#include <QList>

#include <cmath>

namespace PVAppKitExtensions {

namespace {

using ColorSpace = PlatformColor::ColorSpace;

// Stored data starts with these tags, so changing one makes existing settings unreadable.
constexpr char colorTag[] = "STVColor";
constexpr char fontTag[] = "STVFont";

struct SpaceName {
    ColorSpace space;
    const char* name;
};

// Used for writing and for reading. A renamed entry no longer matches colours already stored, and
// a new space also needs its component count in colorWithArchivedData().
constexpr SpaceName spaceNames[] = {
    {ColorSpace::CalibratedRGB, "calibrated-rgb"}, {ColorSpace::DeviceRGB, "device-rgb"},
    {ColorSpace::CalibratedWhite, "calibrated-white"}, {ColorSpace::DeviceWhite, "device-white"},
    {ColorSpace::DeviceCMYK, "device-cmyk"},
};

// Seventeen significant digits: every double reads back exactly, in any locale.
QByteArray number(double value)
{
    return QByteArray::number(value, 'g', 17);
}

std::optional<double> unitComponent(const QByteArray& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0.0 || value > 1.0)
        return std::nullopt;
    return value;
}

// A fallback can be a catalog colour itself, so it is resolved again until a plain space is
// reached. Without a fallback the colour is built from color().
PlatformColor plainColor(const PlatformColor& color)
{
    if (color.colorSpace() != ColorSpace::Catalog)
        return color;
    if (const std::optional<PlatformColor> fallback = color.fallback())
        return plainColor(*fallback);
    return PlatformColor::fromColor(color.color());
}

} // namespace

QByteArray archivedDataWithColor(const PlatformColor& color)
{
    const PlatformColor plain = plainColor(color);
    QList<QByteArray> fields{colorTag};
    for (const SpaceName& entry : spaceNames) {
        if (entry.space == plain.colorSpace())
            fields << entry.name;
    }
    for (const double component : plain.components())
        fields << number(component);
    fields << number(plain.alpha());
    return fields.join(' ');
}

std::optional<PlatformColor> colorWithArchivedData(const QByteArray& data)
{
    const QList<QByteArray> fields = data.split(' ');
    // Only a lower bound, since the exact number of fields depends on the space, which is not
    // known yet.
    if (fields.size() < 3 || fields.at(0) != colorTag)
        return std::nullopt;
    const SpaceName* spaceName = nullptr;
    for (const SpaceName& entry : spaceNames) {
        if (fields.at(1) == entry.name)
            spaceName = &entry;
    }
    if (!spaceName)
        return std::nullopt;
    QList<double> values;
    for (qsizetype index = 2; index < fields.size(); ++index) {
        const std::optional<double> value = unitComponent(fields.at(index));
        if (!value)
            return std::nullopt;
        values.append(*value);
    }
    // Alpha is always written, so the count is the space's components plus one.
    const qsizetype components = spaceName->space == ColorSpace::DeviceCMYK ? 4
        : (spaceName->space == ColorSpace::CalibratedWhite || spaceName->space == ColorSpace::DeviceWhite) ? 1 : 3;
    // White needs 2 values, RGB 4 and CMYK 5. "STVColor device-white 0.5 1" carries 0.5 and alpha
    // 1, so it is accepted; with a third value it would be refused.
    if (values.size() != components + 1)
        return std::nullopt;
    return PlatformColor::fromArchivedComponents(spaceName->space, values);
}

// A 12 point font named "Example" with flags 0 becomes the four lines "STVFont", "12", "0" and
// "Example".
QByteArray archivedDataWithFont(const PlatformFont& font)
{
    // The name goes last and whole, so that any name survives.
    return QByteArray(fontTag) + '\n' + number(font.pointSize()) + '\n' + QByteArray::number(font.flags()) + '\n'
        + font.name().toUtf8();
}

std::optional<PlatformFont> fontWithArchivedData(const QByteArray& data)
{
    const QList<QByteArray> fields = data.split('\n');
    if (fields.size() != 4 || fields.at(0) != fontTag)
        return std::nullopt;
    bool sizeOk = false;
    bool flagsOk = false;
    const double pointSize = fields.at(1).toDouble(&sizeOk);
    const qint64 flags = fields.at(2).toLongLong(&flagsOk);
    const QString name = QString::fromUtf8(fields.at(3));
    // Flags need only be a valid 64-bit integer, while the size must be finite and above 0 and the
    // name must not be empty.
    if (!sizeOk || !std::isfinite(pointSize) || pointSize <= 0.0 || !flagsOk || name.isEmpty())
        return std::nullopt;
    return PlatformFont(name, pointSize, flags);
}

void setColorForKey(UserDefaults& defaults, const PlatformColor& color, const QString& key)
{
    // Stored as a byte array, the one type colorForKey() accepts.
    defaults.setObjectForKey(archivedDataWithColor(color), key);
}

std::optional<PlatformColor> colorForKey(const UserDefaults& defaults, const QString& key)
{
    const QVariant value = defaults.objectForKey(key);
    // A missing key or a value of another type gives none silently; the warning below is kept for
    // bytes that do not parse as a colour.
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const std::optional<PlatformColor> color = colorWithArchivedData(value.toByteArray());
    if (!color)
        qWarning().noquote() << "colorForKey: the data stored for" << key << "is no colour; it is ignored";
    return color;
}

} // namespace PVAppKitExtensions
