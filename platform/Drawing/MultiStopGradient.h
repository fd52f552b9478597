#pragma once

#include "Drawing/Gradient.h"

#include <memory>

class QPainter;

// A named multi-stop gradient of the platform's control look; the button bar takes its aqua-normal
// preset once per process and fills rectangles with it along 90 or 270 degrees.
class MultiStopGradient
{
public:
    explicit MultiStopGradient(std::shared_ptr<const Gradient> gradient);

    // Grey 0.95 at location 0, 0.83 then 0.95 at 0.5 (a hard step), 0.92 at 1.
    static std::shared_ptr<const MultiStopGradient> aquaNormalGradient();

    const std::shared_ptr<const Gradient>& gradient() const { return m_gradient; }
    void fillRect(QPainter& painter, const QRectF& rect, double angleDegrees) const;

private:
    std::shared_ptr<const Gradient> m_gradient;
};
