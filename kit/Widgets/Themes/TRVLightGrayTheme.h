#pragma once

#include "Themes/TRVTheme.h"

// A light theme over the light grey bar gradient, filled light grey.
class TRVLightGrayTheme : public TRVTheme
{
public:
    TRVGradientPtr gradientForStateMask(unsigned mask) const override;
    std::optional<PlatformColor> fillColorForStateMask(unsigned mask) const override;
};
