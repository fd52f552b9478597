#pragma once

#include "Controls/Cell.h"
#include "Drawing/Gradient.h"
#include "Drawing/Shadow.h"
#include "KeyedArchiver/PlatformColor.h"

#include <memory>
#include <optional>

using TRVGradientPtr = std::shared_ptr<const Gradient>;

// The look of themed controls: colours, gradients, an angle, alpha values and shadows, each for
// the control's state mask. A theme holds no state and builds its answers anew on every request
// (the cached bar gradients aside). The answers here are the defaults every theme starts from:
// the desktop's own control colours on a light surface, without gradients.
class TRVTheme
{
public:
    // Bits of the state mask a control builds when it draws.
    enum StateMask : unsigned {
        StateMaskDisabled = 1,
        StateMaskInactiveWindow = 2,
        StateMaskHighlighted = 4,
        StateMaskOn = 8,
    };

    virtual ~TRVTheme() = default;

    virtual Cell::BackgroundStyle backgroundStyle() const;
    // A glow showing keyboard focus.
    virtual Shadow focusRing() const;
    virtual std::optional<PlatformColor> strokeColorForStateMask(unsigned mask) const;
    virtual std::optional<PlatformColor> darkStrokeColorForStateMask(unsigned mask) const;
    virtual std::optional<PlatformColor> gridColorForStateMask(unsigned mask) const;
    // Flat background and the highlight fill of buttons; nothing skips the layer.
    virtual std::optional<PlatformColor> fillColorForStateMask(unsigned mask) const;
    virtual double gradientAngleForStateMask(unsigned mask) const;
    // Gradients: null skips the layer.
    virtual TRVGradientPtr gradientForStateMask(unsigned mask) const;
    virtual TRVGradientPtr complexGradientForStateMask(unsigned mask) const;
    virtual TRVGradientPtr borderSideGradientForStateMask(unsigned mask) const;
    virtual PlatformColor textColorForBackgroundStyle(Cell::BackgroundStyle style, unsigned mask) const;
    virtual PlatformColor selectedTextColorForBackgroundStyle(Cell::BackgroundStyle style, unsigned mask) const;
    virtual PlatformColor selectedTextBackgroundColorForBackgroundStyle(Cell::BackgroundStyle style, unsigned mask) const;
    virtual double alphaValueForStateMask(unsigned mask) const;
    virtual double alphaValueForBackgroundStyle(Cell::BackgroundStyle style, unsigned mask) const;
    virtual bool applyShadows() const;
    virtual Shadow dropShadow() const;
    virtual std::optional<Shadow> dropShadowForBackgroundStyle(Cell::BackgroundStyle style) const;
};

// The side-line gradient the glass, grey and dark themes give a button's one-point edges.
TRVGradientPtr TRVBorderSideGradient();
