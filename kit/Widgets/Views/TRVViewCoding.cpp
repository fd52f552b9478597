/*
 * Keeps a widget's geometry as one rectangle in a keyed archive; reading leaves the widget
 * unchanged when the key is absent or a number is unusable.
 */
#include "Widgets/Views/TRVViewCoding.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <QWidget>

#include <cmath>

namespace TRVViewCoding {

namespace {

const QString frameKey = QStringLiteral("NSFrame");
// Frames beyond this are damaged data, not views.
constexpr double largestViewLength = 1 << 20;

} // namespace

void encodeViewWithCoder(const QWidget& view, KeyedArchiver& coder)
{
    coder.encodeRectForKey(QRectF(view.geometry()), frameKey);
}

void decodeViewWithCoder(QWidget& view, KeyedUnarchiver& coder)
{
    if (!coder.containsValueForKey(frameKey))
        return;
    const QRectF frame = coder.decodeRectForKey(frameKey);
    for (const double value : {frame.x(), frame.y(), frame.width(), frame.height()}) {
        if (!std::isfinite(value) || std::fabs(value) > largestViewLength)
            return;
    }
    // Rounds outwards so that no edge is cut: x 10.5 with width 20 becomes x 10 with width 21.
    view.setGeometry(frame.toAlignedRect());
}

} // namespace TRVViewCoding
