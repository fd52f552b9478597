/*
 * Fills a widget with one flat colour or a vertical ramp, and carries that state through a keyed
 * archive. The setters store a value and request a repaint; paintEvent then flips the painter so
 * that y grows upward and hands over to drawRect, which chooses the fill. Decoding builds a fresh
 * view, restores the general view state, then the colour, and reads the blended flag only if the
 * reported class version allows it.
 */
#include "Widgets/Views/TRVColorBackgroundView.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "TRVNSColor_Extension.h"
#include "Widgets/Views/TRVViewCoding.h"

#include <QPainter>

#include <cmath>

namespace {

const QString colorKey = QStringLiteral("_bgColor");
const QString blendedKey = QStringLiteral("_blended");

} // namespace

TRVColorBackgroundView::TRVColorBackgroundView(QWidget* parent)
    : QWidget(parent)
{
}

void TRVColorBackgroundView::setBackgroundColor(const PlatformColor& color)
{
    m_bgColor = color;
    update();
}

void TRVColorBackgroundView::setBlended(bool blended)
{
    m_blended = blended;
    update();
}

void TRVColorBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Together the two calls map y to height - y: in a view 100 high, y = 0 lands on the bottom
    // edge and y = 100 on the top. Swapping them would move the drawing out of the widget.
    painter.translate(0, height());
    painter.scale(1, -1);
    drawRect(painter, QRectF(0, 0, width(), height()));
}

void TRVColorBackgroundView::drawRect(QPainter& painter, const QRectF&)
{
    // The dirty rect is ignored, so the ramp's rows depend on the view's size alone and a partial
    // repaint gives the same colours.
    const QRectF bounds(0, 0, width(), height());
    const QColor color = m_bgColor.color();
    if (!m_blended) {
        painter.fillRect(bounds, color);
        return;
    }
    const QColor white = QColor::fromRgbF(1, 1, 1, 1);
    drawRectWithGradientFromTo(painter, bounds, TRVNSColorExtension::blendedColorWithFraction(color, 0.01, white),
                               TRVNSColorExtension::blendedColorWithFraction(color, 0.6, white));
}

void TRVColorBackgroundView::drawRectWithGradientFromTo(QPainter& painter, const QRectF& rect, const QColor& startColor,
                                                        const QColor& endColor)
{
    // A height of 10.7 gives 10 rows. Below one point there are none, and the early return also
    // keeps the step division from dividing by zero.
    const int rows = int(std::trunc(rect.height()));
    if (rows <= 0)
        return;
    // Components and steps in single precision, as the ramp has always been computed.
    float start[4];
    float end[4];
    startColor.toRgb().getRgbF(&start[0], &start[1], &start[2], &start[3]);
    endColor.toRgb().getRgbF(&end[0], &end[1], &end[2], &end[3]);
    float step[4];
    // Dividing by rows, not rows - 1, sets the last colour: from 0.2 to 0.6 over 4 rows the step
    // is 0.1, so the rows get 0.2, 0.3, 0.4 and 0.5.
    for (int i = 0; i < 4; ++i)
        step[i] = (end[i] - start[i]) / float(rows);
    float current[4] = {start[0], start[1], start[2], start[3]};
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int row = 0; row < rows; ++row) {
        const QRectF slice(rect.x(), rect.y() + row, rect.width(), 1.0);
        painter.fillRect(slice, QColor::fromRgbF(current[0], current[1], current[2], current[3]));
        for (int i = 0; i < 4; ++i)
            current[i] += step[i];
    }
    painter.restore();
}

void TRVColorBackgroundView::encodeWithCoder(KeyedArchiver& coder) const
{
    TRVViewCoding::encodeViewWithCoder(*this, coder);
    coder.encodeObjectForKey(QVariant::fromValue(m_bgColor), colorKey);
    coder.encodeBoolForKey(m_blended, blendedKey);
}

KeyedObject TRVColorBackgroundView::initWithCoder(KeyedUnarchiver& coder)
{
    // The version is looked up under versionedClassName(), not under archiveName().
    return initWithCoderReportingClassVersion(coder, coder.versionForClassName(versionedClassName()));
}

KeyedObject TRVColorBackgroundView::initWithCoderReportingClassVersion(KeyedUnarchiver& coder, qint64 version)
{
    auto view = std::make_shared<TRVColorBackgroundView>();
    TRVViewCoding::decodeViewWithCoder(*view, coder);
    view->m_blended = false;
    // A missing colour reads as none, which paints nothing.
    view->setBackgroundColor(coder.decodeColorForKey(colorKey).value_or(PlatformColor::white(0, 0)));
    if (version > 1)
        view->m_blended = coder.decodeBoolForKey(blendedKey);
    return view;
}
