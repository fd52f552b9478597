/*
 * Resolves a fixed set of colour names to colours. The accessor functions pass their own name
 * through a helper to the public lookup, which scans one constant table and either returns the
 * stored colour or builds one from the application's palette at that moment. The table therefore
 * holds palette positions instead of theme colours, and nothing here caches a themed result.
 * Blending stands apart: it works on two given colours and uses neither the table nor the palette.
 */
#include "Drawing/SystemColor.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <variant>
#include <vector>

namespace {

// Says where in the palette to look, not what was found there, so an entry stays right when the
// palette changes.
struct PaletteRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The name is a bare pointer that must outlive the table, which string literals do. Which
// alternative the source holds decides whether the colour is themed or fixed.
struct NamedColor {
    const char16_t* name;
    std::variant<PaletteRole, PlatformColor> source;
};

const std::vector<NamedColor>& colorTable()
{
    // Built once, on the first call, and constant from then on. Several names share a role:
    // selectedControlColor and keyboardFocusIndicatorColor both take the active Highlight, so they
    // look alike and differ only in the name their catalog colour carries.
    static const std::vector<NamedColor> table = {
        {u"controlColor", PaletteRole {QPalette::Active, QPalette::Button}},
        {u"controlBackgroundColor", PaletteRole {QPalette::Active, QPalette::Base}},
        {u"controlTextColor", PaletteRole {QPalette::Active, QPalette::ButtonText}},
        {u"disabledControlTextColor", PaletteRole {QPalette::Disabled, QPalette::ButtonText}},
        {u"controlHighlightColor", PaletteRole {QPalette::Active, QPalette::Midlight}},
        {u"controlLightHighlightColor", PaletteRole {QPalette::Active, QPalette::Light}},
        {u"controlShadowColor", PaletteRole {QPalette::Active, QPalette::Dark}},
        {u"controlDarkShadowColor", PaletteRole {QPalette::Active, QPalette::Shadow}},
        {u"selectedControlColor", PaletteRole {QPalette::Active, QPalette::Highlight}},
        {u"alternateSelectedControlColor", PaletteRole {QPalette::Active, QPalette::Highlight}},
        {u"secondarySelectedControlColor", PaletteRole {QPalette::Active, QPalette::Mid}},
        {u"selectedTextColor", PaletteRole {QPalette::Active, QPalette::HighlightedText}},
        {u"selectedTextBackgroundColor", PaletteRole {QPalette::Active, QPalette::Highlight}},
        {u"keyboardFocusIndicatorColor", PaletteRole {QPalette::Active, QPalette::Highlight}},
        {u"textColor", PaletteRole {QPalette::Active, QPalette::Text}},
        {u"textBackgroundColor", PaletteRole {QPalette::Active, QPalette::Base}},
        {u"windowBackgroundColor", PaletteRole {QPalette::Active, QPalette::Window}},
        {u"gridColor", PlatformColor::white(0.8)},
        {u"shadowColor", PlatformColor::white(0)},
        {u"blackColor", PlatformColor::white(0)},
        {u"whiteColor", PlatformColor::white(1)},
        {u"grayColor", PlatformColor::white(0.5)},
        {u"lightGrayColor", PlatformColor::white(2.0 / 3)},
        {u"darkGrayColor", PlatformColor::white(1.0 / 3)},
        {u"clearColor", PlatformColor::white(0, 0)},
    };
    return table;
}

// The name must be in the table. Q_ASSERT checks this in debug builds only, and dereferencing an
// empty optional is undefined, so an accessor and its table entry have to be renamed or removed
// together.
PlatformColor named(const char16_t* name)
{
    const std::optional<PlatformColor> color = SystemColor::colorNamed(QStringView(name));
    Q_ASSERT(color);
    return *color;
}

} // namespace

namespace SystemColor {

// Names match exactly, case included: "TextColor" does not find textColor. The scan stops at the
// first match, so a second entry under the same name would never be reached.
std::optional<PlatformColor> colorNamed(QStringView name)
{
    for (const NamedColor& entry : colorTable()) {
        if (QStringView(entry.name) != name)
            continue;
        if (const auto* fixed = std::get_if<PlatformColor>(&entry.source))
            return *fixed;
        const auto& role = std::get<PaletteRole>(entry.source);
        // Read afresh on each call, so a lookup after a theme change gets the new colour.
        const QColor themed = QGuiApplication::palette().color(role.group, role.role);
        return PlatformColor::catalog(QStringLiteral("System"), name.toString(), PlatformColor::fromColor(themed));
    }
    return std::nullopt;
}

PlatformColor controlColor() { return named(u"controlColor"); }
PlatformColor controlBackgroundColor() { return named(u"controlBackgroundColor"); }
PlatformColor controlTextColor() { return named(u"controlTextColor"); }
PlatformColor disabledControlTextColor() { return named(u"disabledControlTextColor"); }
PlatformColor controlHighlightColor() { return named(u"controlHighlightColor"); }
PlatformColor controlLightHighlightColor() { return named(u"controlLightHighlightColor"); }
PlatformColor controlShadowColor() { return named(u"controlShadowColor"); }
PlatformColor controlDarkShadowColor() { return named(u"controlDarkShadowColor"); }
PlatformColor selectedControlColor() { return named(u"selectedControlColor"); }
PlatformColor alternateSelectedControlColor() { return named(u"alternateSelectedControlColor"); }
PlatformColor secondarySelectedControlColor() { return named(u"secondarySelectedControlColor"); }
PlatformColor selectedTextColor() { return named(u"selectedTextColor"); }
PlatformColor selectedTextBackgroundColor() { return named(u"selectedTextBackgroundColor"); }
PlatformColor keyboardFocusIndicatorColor() { return named(u"keyboardFocusIndicatorColor"); }
PlatformColor textColor() { return named(u"textColor"); }
PlatformColor textBackgroundColor() { return named(u"textBackgroundColor"); }
PlatformColor windowBackgroundColor() { return named(u"windowBackgroundColor"); }
PlatformColor gridColor() { return named(u"gridColor"); }
PlatformColor shadowColor() { return named(u"shadowColor"); }
PlatformColor blackColor() { return named(u"blackColor"); }
PlatformColor whiteColor() { return named(u"whiteColor"); }
PlatformColor grayColor() { return named(u"grayColor"); }
PlatformColor lightGrayColor() { return named(u"lightGrayColor"); }
PlatformColor darkGrayColor() { return named(u"darkGrayColor"); }
PlatformColor clearColor() { return named(u"clearColor"); }

QColor blended(const QColor& color, double fraction, const QColor& other)
{
    // Keeps the mix between the two colours: a fraction of 1.5 counts as 1 and gives the other
    // colour, -0.2 counts as 0 and gives the first.
    const double f = std::clamp(fraction, 0.0, 1.0);
    const QColor from = color.toRgb();
    const QColor to = other.toRgb();
    // With f = 0.25, a component going from 0.2 to 0.6 becomes 0.2 + 0.4 * 0.25 = 0.3. Components
    // are not weighted by alpha: opaque red half way to transparent black has red 0.5 and alpha
    // 0.5.
    const auto mix = [f](double a, double b) { return a + (b - a) * f; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

} // namespace SystemColor
