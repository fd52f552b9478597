#pragma once

#include "Themes/TRVTheme.h"

// The bar and button gradients the themes and bar controls share. Each is built on its first
// request and kept for the life of the process, so every request answers the very same object.
// Drawn at 90 degrees, location 0 lies on the bottom edge.
namespace TRVNSGradientExtensions {

// Gradient type numbers of gradientByType and inactiveGradientByType.
enum BarGradientType : unsigned {
    GrayBarGradientType = 0,
    BlueBarGradientType = 1,
    GlassBarGradientType = 2,
    ControlWindowBarGradientType = 3,
    LightGrayBarGradientType = 100,
    HighlightedButtonGradientType = 200,
    SelectedButtonGradientType = 201,
};

TRVGradientPtr glassBarGradient();
TRVGradientPtr grayBarGradient();
TRVGradientPtr lightGrayBarGradient();
TRVGradientPtr blueBarGradient();
TRVGradientPtr controlWindowBarGradient();
TRVGradientPtr highlightedButtonGradient();
TRVGradientPtr selectedButtonGradient();

// The cached gradient of the type, or null for a type outside the list. The inactive form answers
// light grey for grey; the other types look the same in an inactive window.
TRVGradientPtr gradientByType(unsigned type);
TRVGradientPtr inactiveGradientByType(unsigned type);

} // namespace TRVNSGradientExtensions
