/*
 * Defines the shared bar and button gradients, each held in a function-local static, and maps type
 * numbers to them. A gradient reached by its own function or by its number is the same object, so
 * it must suit every place that draws it. The grey ones are given as white values from 0, black,
 * to 1.
 */
#include "Themes/TRVNSGradient_Extensions.h"

namespace TRVNSGradientExtensions {

namespace {

PlatformColor white(double value, double alpha = 1)
{
    return PlatformColor::white(value, alpha);
}

TRVGradientPtr fadingGreyButtonGradient()
{
    // The grey stays at 0.7 and only the alpha moves, from 0 at both ends to 1 in the middle, so
    // the ends fade out without a shift in tone.
    return Gradient::gradientWithColorsAndLocations({{white(0.7, 0.0), 0.0}, {white(0.7, 1.0), 0.5}, {white(0.7, 0.0), 1.0}});
}

} // namespace

TRVGradientPtr glassBarGradient()
{
    // Two stops at 0.5 make a hard edge: flat 0.882 up to the middle, then a jump to 0.945 and a
    // rise to 0.996.
    static const TRVGradientPtr gradient = Gradient::gradientWithColorsAndLocations(
        {{white(0.882), 0.0}, {white(0.882), 0.5}, {white(0.945), 0.5}, {white(0.996), 1.0}});
    return gradient;
}

TRVGradientPtr grayBarGradient()
{
    static const TRVGradientPtr gradient = Gradient::gradientWithStartingColorEndingColor(white(0.678), white(0.821));
    return gradient;
}

TRVGradientPtr lightGrayBarGradient()
{
    static const TRVGradientPtr gradient = Gradient::gradientWithStartingColorEndingColor(white(0.821), white(0.956));
    return gradient;
}

TRVGradientPtr blueBarGradient()
{
    // Both stops at 0.5 have the same colour, so there is no jump here as in the glass gradient.
    static const TRVGradientPtr gradient = Gradient::gradientWithColorsAndLocations(
        {{PlatformColor::rgb(0.925, 0.933, 0.976), 0.0},
         {PlatformColor::rgb(0.855, 0.871, 0.929), 0.5},
         {PlatformColor::rgb(0.855, 0.871, 0.929), 0.5},
         {PlatformColor::rgb(0.741, 0.761, 0.827), 1.0}});
    return gradient;
}

TRVGradientPtr controlWindowBarGradient()
{
    // The grey climbs from 0.122 to 0.184 between about 0.56 and 0.58, a narrow bright step. The
    // cast keeps the single-precision value, which is not exactly 0.56.
    static const TRVGradientPtr gradient = Gradient::gradientWithColorsAndLocations(
        {{white(0.051), 0.0}, {white(0.122), double(0.56f)}, {white(0.157), 0.57}, {white(0.184), 0.58}, {white(0.247), 1.0}});
    return gradient;
}

TRVGradientPtr highlightedButtonGradient()
{
    static const TRVGradientPtr gradient = fadingGreyButtonGradient();
    return gradient;
}

TRVGradientPtr selectedButtonGradient()
{
    // Looks like the highlighted gradient but is a separate object, so comparing the two pointers
    // tells them apart.
    static const TRVGradientPtr gradient = fadingGreyButtonGradient();
    return gradient;
}

TRVGradientPtr gradientByType(unsigned type)
{
    switch (type) {
    case GrayBarGradientType: return grayBarGradient();
    case BlueBarGradientType: return blueBarGradient();
    case GlassBarGradientType: return glassBarGradient();
    case ControlWindowBarGradientType: return controlWindowBarGradient();
    case LightGrayBarGradientType: return lightGrayBarGradient();
    case HighlightedButtonGradientType: return highlightedButtonGradient();
    case SelectedButtonGradientType: return selectedButtonGradient();
    // The type numbers have gaps, so a number such as 4 ends here.
    default: return nullptr;
    }
}

TRVGradientPtr inactiveGradientByType(unsigned type)
{
    return type == GrayBarGradientType ? lightGrayBarGradient() : gradientByType(type);
}

} // namespace TRVNSGradientExtensions
