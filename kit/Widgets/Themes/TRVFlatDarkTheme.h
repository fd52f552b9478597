#pragma once

#include "Themes/TRVTheme.h"

// A dark theme of flat greys in device RGB. Its colours take their alpha from the theme's own
// alphaValueForStateMask, so that a subclass changing the alpha changes them too. Its focus ring,
// gradient angle, alpha values and shadows are the defaults, which already suit a dark surface.
class TRVFlatDarkTheme : public TRVTheme
{
public:
    Cell::BackgroundStyle backgroundStyle() const override;
    std::optional<PlatformColor> strokeColorForStateMask(unsigned mask) const override;
    std::optional<PlatformColor> darkStrokeColorForStateMask(unsigned mask) const override;
    std::optional<PlatformColor> fillColorForStateMask(unsigned mask) const override;
    TRVGradientPtr gradientForStateMask(unsigned mask) const override;
    TRVGradientPtr complexGradientForStateMask(unsigned mask) const override;
    TRVGradientPtr borderSideGradientForStateMask(unsigned mask) const override;
    PlatformColor textColorForBackgroundStyle(Cell::BackgroundStyle style, unsigned mask) const override;
    PlatformColor selectedTextColorForBackgroundStyle(Cell::BackgroundStyle style, unsigned mask) const override;
    PlatformColor selectedTextBackgroundColorForBackgroundStyle(Cell::BackgroundStyle style, unsigned mask) const override;

    // Neither disabled nor in an inactive window, and pressed or on.
    static bool isActiveMask(unsigned mask);
    // The four-stop bezel gradient with a hard step in the middle: raised or flat stops.
    TRVGradientPtr fourStopGradient(bool isRaised, unsigned mask) const;
};
