/*
 * Gives the default answer to what a themed control asks, so that a subclass overrides only where
 * it differs. Answers depend on the arguments alone. Mask bits can be combined, so each is tested
 * by itself and the rest are ignored. Most colours come from SystemColor, while the gradient
 * methods answer null, which leaves those layers out.
 */
#include "Themes/TRVTheme.h"

#include "Drawing/SystemColor.h"

Cell::BackgroundStyle TRVTheme::backgroundStyle() const
{
    return Cell::BackgroundStyleLight;
}

Shadow TRVTheme::focusRing() const
{
    return {PlatformColor::white(1), QSizeF(0, 0), 3.0};
}

std::optional<PlatformColor> TRVTheme::strokeColorForStateMask(unsigned) const
{
    return SystemColor::controlShadowColor();
}

std::optional<PlatformColor> TRVTheme::darkStrokeColorForStateMask(unsigned) const
{
    return SystemColor::controlDarkShadowColor();
}

std::optional<PlatformColor> TRVTheme::gridColorForStateMask(unsigned) const
{
    return SystemColor::gridColor();
}

std::optional<PlatformColor> TRVTheme::fillColorForStateMask(unsigned mask) const
{
    // Masks 4 and 5 give the highlight colour, 0 and 1 the background colour.
    return (mask & StateMaskHighlighted) ? SystemColor::controlHighlightColor() : SystemColor::controlBackgroundColor();
}

double TRVTheme::gradientAngleForStateMask(unsigned) const
{
    return 90.0;
}

TRVGradientPtr TRVTheme::gradientForStateMask(unsigned) const
{
    return nullptr;
}

TRVGradientPtr TRVTheme::complexGradientForStateMask(unsigned) const
{
    return nullptr;
}

TRVGradientPtr TRVTheme::borderSideGradientForStateMask(unsigned) const
{
    return nullptr;
}

PlatformColor TRVTheme::textColorForBackgroundStyle(Cell::BackgroundStyle, unsigned mask) const
{
    // The background style has no say here; only the disabled bit switches the colour.
    return (mask & StateMaskDisabled) ? SystemColor::disabledControlTextColor() : SystemColor::controlTextColor();
}

PlatformColor TRVTheme::selectedTextColorForBackgroundStyle(Cell::BackgroundStyle, unsigned) const
{
    return SystemColor::selectedTextColor();
}

PlatformColor TRVTheme::selectedTextBackgroundColorForBackgroundStyle(Cell::BackgroundStyle, unsigned) const
{
    return SystemColor::selectedTextBackgroundColor();
}

double TRVTheme::alphaValueForStateMask(unsigned mask) const
{
    // The casts keep single-precision values, so a comparison with the double literals 0.2 or 0.6
    // would fail.
    return (mask & StateMaskDisabled) ? double(0.2f) : double(0.6f);
}

double TRVTheme::alphaValueForBackgroundStyle(Cell::BackgroundStyle style, unsigned mask) const
{
    // On a dark background an enabled control is fully opaque. Other styles go through the virtual
    // alphaValueForStateMask, so a subclass that overrides that method changes this answer too; by
    // default mask 0 gives about 0.6.
    if (style == Cell::BackgroundStyleDark)
        return (mask & StateMaskDisabled) ? double(0.2f) : 1.0;
    return alphaValueForStateMask(mask);
}

bool TRVTheme::applyShadows() const
{
    return false;
}

Shadow TRVTheme::dropShadow() const
{
    // The same values as the light case below, but written out separately: a change to one does
    // not reach the other.
    return {PlatformColor::white(0), QSizeF(0, -1), 2.0};
}

std::optional<Shadow> TRVTheme::dropShadowForBackgroundStyle(Cell::BackgroundStyle style) const
{
    // Black shadows go with the light style and white ones with the dark, with equal offset and
    // size; other styles get none.
    switch (style) {
    case Cell::BackgroundStyleLight:
        return Shadow {PlatformColor::white(0), QSizeF(0, -1), 2.0};
    case Cell::BackgroundStyleDark:
        return Shadow {PlatformColor::white(1), QSizeF(0, -1), 2.0};
    default:
        return std::nullopt;
    }
}

TRVGradientPtr TRVBorderSideGradient()
{
    // There is no static here, unlike the bar gradients, so each call asks for the gradient again.
    return Gradient::gradientWithColorsAndLocations(
        {{PlatformColor::white(0.99), 0.0}, {PlatformColor::white(0.46), 0.5}, {PlatformColor::white(0.88), 1.0}});
}
