#pragma once

#include "Themes/TRVTheme.h"

// A light theme over the grey bar gradient, lighter in an inactive window, with a shaded
// highlight and side lines.
class TRVGrayTheme : public TRVTheme
{
public:
    TRVGradientPtr gradientForStateMask(unsigned mask) const override;
    std::optional<PlatformColor> fillColorForStateMask(unsigned mask) const override;
    TRVGradientPtr borderSideGradientForStateMask(unsigned mask) const override;
};
