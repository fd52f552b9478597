#pragma once

#include "Themes/TRVFlatDarkTheme.h"

// The flat dark theme for heads-up panels: a little more opaque at rest, with the four-stop
// bezel gradient as its bar gradient.
class TRVHUDTheme : public TRVFlatDarkTheme
{
public:
    std::optional<PlatformColor> strokeColorForStateMask(unsigned mask) const override;
    TRVGradientPtr gradientForStateMask(unsigned mask) const override;
    double alphaValueForStateMask(unsigned mask) const override;
};
