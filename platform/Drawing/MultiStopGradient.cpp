/*
 * Wraps a shared gradient and forwards rectangle fills to it; the preset is built on the first
 * call, and later calls return the same object.
 */
#include "Drawing/MultiStopGradient.h"

MultiStopGradient::MultiStopGradient(std::shared_ptr<const Gradient> gradient)
    : m_gradient(std::move(gradient))
{
}

std::shared_ptr<const MultiStopGradient> MultiStopGradient::aquaNormalGradient()
{
    static const auto preset = std::make_shared<const MultiStopGradient>(Gradient::gradientWithColorsAndLocations({
        {PlatformColor::white(0.95), 0.0},
        {PlatformColor::white(0.83), 0.5},
        {PlatformColor::white(0.95), 0.5},
        {PlatformColor::white(0.92), 1.0},
    }));
    return preset;
}

void MultiStopGradient::fillRect(QPainter& painter, const QRectF& rect, double angleDegrees) const
{
    // The pointer is used unchecked, so the constructor must be given a non-null gradient.
    m_gradient->drawInRect(painter, rect, angleDegrees);
}
