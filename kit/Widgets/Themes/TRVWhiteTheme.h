#pragma once

#include "Themes/TRVTheme.h"

// A flat white theme without gradients.
class TRVWhiteTheme : public TRVTheme
{
public:
    TRVGradientPtr gradientForStateMask(unsigned mask) const override;
    std::optional<PlatformColor> fillColorForStateMask(unsigned mask) const override;
};
