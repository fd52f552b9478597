/*
 * Supplies the layers in which the light themes differ from the TRVTheme defaults; anything not
 * overridden falls through to the base class. Bar gradients come from the shared cached set, while
 * fills are worked out on each call. The glass and grey themes fill only under the highlighted
 * bit, the other two whatever the mask.
 */
#include "Themes/TRVGlassTheme.h"
#include "Themes/TRVGrayTheme.h"
#include "Themes/TRVLightGrayTheme.h"
#include "Themes/TRVWhiteTheme.h"

#include "Drawing/SystemColor.h"
#include "Themes/TRVNSColor_ThemeExtension.h"
#include "Themes/TRVNSGradient_Extensions.h"

using TRVNSGradientExtensions::gradientByType;
using TRVNSGradientExtensions::LightGrayBarGradientType;
using TRVNSGradientExtensions::GrayBarGradientType;
using TRVNSGradientExtensions::GlassBarGradientType;

namespace {

// The glass and grey themes shade what lies under a pressed button.
std::optional<PlatformColor> shadedHighlight(unsigned mask)
{
    // Without a fill the layer is skipped. Other bits don't matter: mask 5 (disabled and
    // highlighted) is still shaded.
    if (!(mask & TRVTheme::StateMaskHighlighted))
        return std::nullopt;
    return TRVNSColorExtension::colorWithAlphaComponent(SystemColor::controlShadowColor(), 0.7);
}

} // namespace

TRVGradientPtr TRVGlassTheme::gradientForStateMask(unsigned) const
{
    return gradientByType(GlassBarGradientType);
}

std::optional<PlatformColor> TRVGlassTheme::fillColorForStateMask(unsigned mask) const
{
    return shadedHighlight(mask);
}

TRVGradientPtr TRVGlassTheme::borderSideGradientForStateMask(unsigned) const
{
    return TRVBorderSideGradient();
}

TRVGradientPtr TRVGrayTheme::gradientForStateMask(unsigned mask) const
{
    // Masks 2 and 6 pick the light grey gradient, 0 and 4 the grey one.
    return gradientByType((mask & StateMaskInactiveWindow) ? LightGrayBarGradientType : GrayBarGradientType);
}

std::optional<PlatformColor> TRVGrayTheme::fillColorForStateMask(unsigned mask) const
{
    return shadedHighlight(mask);
}

TRVGradientPtr TRVGrayTheme::borderSideGradientForStateMask(unsigned) const
{
    return TRVBorderSideGradient();
}

TRVGradientPtr TRVLightGrayTheme::gradientForStateMask(unsigned) const
{
    return gradientByType(LightGrayBarGradientType);
}

std::optional<PlatformColor> TRVLightGrayTheme::fillColorForStateMask(unsigned) const
{
    // Unlike the base theme's fill, this one does not change while the control is highlighted.
    return SystemColor::lightGrayColor();
}

TRVGradientPtr TRVWhiteTheme::gradientForStateMask(unsigned) const
{
    return nullptr;
}

std::optional<PlatformColor> TRVWhiteTheme::fillColorForStateMask(unsigned) const
{
    return SystemColor::whiteColor();
}
