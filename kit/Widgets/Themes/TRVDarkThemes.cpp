/*
 * Supplies the colours and gradients of two dark themes, choosing them by the bits of a state
 * mask. TRVHUDTheme builds on TRVFlatDarkTheme and changes mainly the resting state, mask 0. The
 * flat theme's methods ask the virtual alphaValueForStateMask, so the HUD override reaches
 * inherited colours too. Disabled and inactive-window bits generally outrank pressed and on,
 * though the bezel gradient and the text colour order them differently.
 */
#include "Themes/TRVFlatDarkTheme.h"
#include "Themes/TRVHUDTheme.h"

#include "Drawing/SystemColor.h"

namespace {

// The dark themes' constants are single-precision numbers.
PlatformColor deviceRGB(float red, float green, float blue, double alpha)
{
    // Widening keeps the single-precision value: double(0.141f) is not equal to 0.141, so writing
    // the constants as doubles would shift them slightly.
    return PlatformColor::rgb(double(red), double(green), double(blue), alpha, PlatformColor::ColorSpace::DeviceRGB);
}

PlatformColor deviceGrey(float grey, double alpha)
{
    return deviceRGB(grey, grey, grey, alpha);
}

struct FourStops {
    float rgb[4][3];
};

constexpr FourStops flatStops {{{0.324f, 0.331f, 0.347f}, {0.245f, 0.253f, 0.269f}, {0.206f, 0.214f, 0.233f}, {0.139f, 0.147f, 0.167f}}};
// Each raised component is the flat one plus 0.2, for example 0.324 and 0.524.
constexpr FourStops raisedStops {{{0.524f, 0.531f, 0.547f}, {0.445f, 0.453f, 0.469f}, {0.406f, 0.414f, 0.433f}, {0.339f, 0.347f, 0.367f}}};
// The repeated 0.5 makes the hard step: the second colour ends where the third begins, with no
// blend between them.
constexpr double fourStopLocations[] = {0.0, 0.5, 0.5, 1.0};

constexpr unsigned disabledOrInactive = TRVTheme::StateMaskDisabled | TRVTheme::StateMaskInactiveWindow;
constexpr unsigned pressedOrOn = TRVTheme::StateMaskHighlighted | TRVTheme::StateMaskOn;

} // namespace

bool TRVFlatDarkTheme::isActiveMask(unsigned mask)
{
    // Both conditions must hold: pressed in an inactive window is not active, and neither is mask
    // 0.
    return !(mask & disabledOrInactive) && (mask & pressedOrOn);
}

TRVGradientPtr TRVFlatDarkTheme::fourStopGradient(bool isRaised, unsigned mask) const
{
    const double alpha = alphaValueForStateMask(mask);
    const FourStops& stops = isRaised ? raisedStops : flatStops;
    std::vector<Gradient::ColorStop> colorStops;
    for (int i = 0; i < 4; ++i)
        colorStops.push_back({deviceRGB(stops.rgb[i][0], stops.rgb[i][1], stops.rgb[i][2], alpha), fourStopLocations[i]});
    return Gradient::gradientWithColorsAndLocations(std::move(colorStops));
}

Cell::BackgroundStyle TRVFlatDarkTheme::backgroundStyle() const
{
    return Cell::BackgroundStyleDark;
}

std::optional<PlatformColor> TRVFlatDarkTheme::strokeColorForStateMask(unsigned mask) const
{
    // Pressed and on keep full alpha; the theme's alpha comes in only for a disabled or inactive
    // mask.
    return deviceRGB(0.749f, 0.761f, 0.788f, (mask & disabledOrInactive) ? alphaValueForStateMask(mask) : 1.0);
}

std::optional<PlatformColor> TRVFlatDarkTheme::darkStrokeColorForStateMask(unsigned) const
{
    return deviceGrey(0.141f, 0.5);
}

std::optional<PlatformColor> TRVFlatDarkTheme::fillColorForStateMask(unsigned mask) const
{
    // The first test settles conflicts: disabled and pressed together give the dark 0.141, while
    // pressed alone gives 0.941.
    const float grey = (mask & disabledOrInactive) ? 0.141f : (mask & pressedOrOn) ? 0.941f : 0.141f;
    return deviceGrey(grey, alphaValueForStateMask(mask));
}

TRVGradientPtr TRVFlatDarkTheme::gradientForStateMask(unsigned mask) const
{
    const double alpha = alphaValueForStateMask(mask);
    if (isActiveMask(mask))
        return Gradient::gradientWithStartingColorEndingColor(deviceRGB(0.451f, 0.451f, 0.455f, alpha),
                                                              deviceGrey(0.318f, alpha));
    return Gradient::gradientWithStartingColorEndingColor(deviceRGB(0.251f, 0.251f, 0.255f, alpha), deviceGrey(0.118f, alpha));
}

TRVGradientPtr TRVFlatDarkTheme::complexGradientForStateMask(unsigned mask) const
{
    // The inactive-window bit does not flatten the bezel.
    return fourStopGradient(!(mask & StateMaskDisabled) && (mask & pressedOrOn), mask);
}

TRVGradientPtr TRVFlatDarkTheme::borderSideGradientForStateMask(unsigned) const
{
    return TRVBorderSideGradient();
}

PlatformColor TRVFlatDarkTheme::textColorForBackgroundStyle(Cell::BackgroundStyle style, unsigned mask) const
{
    // The order of the tests sets the priority: disabled, then highlighted, then inactive window.
    // The on bit is not tested, so on by itself gives white.
    if (mask & StateMaskDisabled)
        return deviceRGB(1.0f, 1.0f, 1.0f, alphaValueForStateMask(mask));
    if (mask & StateMaskHighlighted)
        return selectedTextBackgroundColorForBackgroundStyle(style, mask);
    if (mask & StateMaskInactiveWindow)
        return SystemColor::darkGrayColor();
    return SystemColor::whiteColor();
}

PlatformColor TRVFlatDarkTheme::selectedTextColorForBackgroundStyle(Cell::BackgroundStyle, unsigned) const
{
    return SystemColor::whiteColor();
}

PlatformColor TRVFlatDarkTheme::selectedTextBackgroundColorForBackgroundStyle(Cell::BackgroundStyle, unsigned) const
{
    return SystemColor::darkGrayColor();
}

std::optional<PlatformColor> TRVHUDTheme::strokeColorForStateMask(unsigned mask) const
{
    // Only mask 0 is translucent here. A pressed mask goes to the flat theme, which returns the
    // same colour at alpha 1.
    if (mask == 0)
        return deviceRGB(0.749f, 0.761f, 0.788f, double(0.7f));
    return TRVFlatDarkTheme::strokeColorForStateMask(mask);
}

TRVGradientPtr TRVHUDTheme::gradientForStateMask(unsigned mask) const
{
    // Disabled or inactive falls back to the flat two-colour gradient. Otherwise the four stops
    // are used, raised when pressed or on and flat at rest, where the alpha is 0.7.
    if (mask & disabledOrInactive)
        return TRVFlatDarkTheme::gradientForStateMask(mask);
    return fourStopGradient(mask & pressedOrOn, mask);
}

double TRVHUDTheme::alphaValueForStateMask(unsigned mask) const
{
    // Inherited colours that ask for this alpha change with it: the flat theme's fill for mask 0
    // becomes grey 0.141 at 0.7.
    return mask == 0 ? 0.7 : TRVTheme::alphaValueForStateMask(mask);
}
