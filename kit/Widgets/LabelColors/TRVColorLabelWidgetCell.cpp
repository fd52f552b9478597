/*
 * Keeps one label number, turns other kinds of value into it, draws the row and follows the mouse.
 * The text, number and object setters end in setIntValue, which clamps and repaints, while
 * decoding stores its number directly. Tracking turns a point into a slot, sets it and then calls
 * writeThrough, so the bound objects get a value the cell already holds. The tint pair stands
 * apart from the cells: it is static, filled on the first request and refilled when its user
 * default changes.
 */
#include "LabelColors/TRVColorLabelWidgetCell.h"

#include "KeyValueCoding/KeyValueCoding.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "LabelColors/TRVColorLabelColors.h"
#include "Preferences/TRVNamedImage.h"
#include "TRVNSObject_Extension.h"
#include "UserDefaults/UserDefaults.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString archiveKeyColorLabelType = QStringLiteral("_colorLabelType");
const QString aquaColorVariantKey = QStringLiteral("AppleAquaColorVariant");
const QString cellValueBinding = QStringLiteral("value");
constexpr qint64 graphiteVariant = 6;
constexpr qint32 noSingleValue = -1;
constexpr qint32 lastLabel = 7;
constexpr double disabledOpacity = 0.4;
constexpr double circleRadiusPoints = 4;
constexpr double circleLineWidthPoints = 0.5;

// Both colours start out invalid, which is how the getters know that they still have to be filled.
// The flag records that the defaults are being watched.
struct TintColors
{
    QColor border;
    QColor fill;
    bool isObservingDefaults = false;
};

TintColors& tintColors()
{
    static TintColors colors;
    return colors;
}

} // namespace

TRVColorLabelWidgetCell::TRVColorLabelWidgetCell()
{
    _setup();
    setIntValue(0);
}

TRVColorLabelWidgetCell::TRVColorLabelWidgetCell(const QString& text)
{
    _setup();
    setStringValue(text);
}

void TRVColorLabelWidgetCell::_setup()
{
    m_crossImage = TRVNamedImage::imageNamed(QStringLiteral("ColorLabelCross.pdf"));
    m_highlightImage = TRVNamedImage::imageNamed(QStringLiteral("ColorLabelHighlight.pdf"));
}

void TRVColorLabelWidgetCell::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeInt32ForKey(qint32(m_colorLabelType), archiveKeyColorLabelType);
}

void TRVColorLabelWidgetCell::initWithCoder(KeyedUnarchiver& coder)
{
    m_colorLabelType = coder.decodeInt32ForKey(archiveKeyColorLabelType);
}

void TRVColorLabelWidgetCell::setEnabled(bool enabled)
{
    m_isEnabled = enabled;
    if (m_controlView)
        m_controlView->update();
}

void TRVColorLabelWidgetCell::setIntValue(qint32 value)
{
    // 9 becomes 7 and -5 becomes -1. The marker -1 itself passes, so a mixed selection can be
    // shown.
    m_colorLabelType = std::max(std::min(value, lastLabel), noSingleValue);
    if (m_controlView)
        m_controlView->update();
}

QString TRVColorLabelWidgetCell::stringValue() const
{
    return QString::number(m_colorLabelType);
}

void TRVColorLabelWidgetCell::setStringValue(const QString& text)
{
    setIntValue(KeyValue::intValue(text));
}

void TRVColorLabelWidgetCell::setDoubleValue(double value)
{
    // Cuts toward zero: 2.9 gives 2 and -0.5 gives 0, as does NaN. The clamp must come before the
    // cast, since casting a double outside the 32-bit range is undefined; 1e12 becomes 8 here and
    // 7 in setIntValue.
    const double truncated = std::trunc(value);
    setIntValue(qint32(std::clamp(std::isnan(truncated) ? 0.0 : truncated, -2.0, 8.0)));
}

QVariant TRVColorLabelWidgetCell::objectValue() const
{
    // The variant holds a 64-bit integer, one of the types setObjectValue takes, so a value read
    // here can be set again unchanged.
    return QVariant::fromValue(m_colorLabelType);
}

void TRVColorLabelWidgetCell::setObjectValue(const QVariant& value)
{
    QVariant single = value;
    // A list of 3, 3, 3 gives 3. A list of 3, 5 or an empty one stays a list, matches no case of
    // the switch below and ends as -1.
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        const bool allEqual = !list.isEmpty() && std::all_of(list.begin(), list.end(), [&](const QVariant& element) {
            return element == list.first();
        });
        if (allEqual)
            single = list.first();
    }
    switch (single.typeId()) {
    case QMetaType::QString:
        setStringValue(single.toString());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        // Clamped while still 64 bits wide: 4294967297 cut straight to 32 bits would turn into
        // label 1, but here it becomes 8 and then 7.
        setIntValue(qint32(std::clamp<qint64>(single.toLongLong(), -2, 8)));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        setDoubleValue(single.toDouble());
        return;
    default:
        setIntValue(noSingleValue);
    }
}

int TRVColorLabelWidgetCell::compare(qint64 otherValue) const
{
    return m_colorLabelType < otherValue ? -1 : (m_colorLabelType > otherValue ? 1 : 0);
}

void TRVColorLabelWidgetCell::drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The highlight is drawn first so that the cross or circle of its slot lies on top of it.
    // Label 3 puts it at x = 48.
    if (m_colorLabelType != noSingleValue && m_isEnabled)
        painter.drawImage(QPointF(slotWidthPoints * double(m_colorLabelType), 0), m_highlightImage);
    // Opacity dims the cross alone. It goes back to 1 for the circles, whose fill carries its own
    // alpha and whose outline turns gray instead.
    painter.setOpacity(m_isEnabled ? 1.0 : disabledOpacity);
    painter.drawImage(cellFrame.topLeft(), m_crossImage);
    painter.setOpacity(1.0);
    const QList<QColor>& colors = TRVColorLabelColors::sharedKWTColorLabelColors().colorList();
    // Slot 0 belongs to the cross, so the circles start at 1; the first has its centre at (24, 8).
    for (int slot = 1; slot <= lastLabel; ++slot) {
        QColor fill = colors.at(slot);
        if (!m_isEnabled)
            fill.setAlphaF(float(disabledOpacity));
        QPainterPath circle;
        circle.addEllipse(QPointF(slotWidthPoints * slot + slotWidthPoints / 2, slotWidthPoints / 2), circleRadiusPoints,
                          circleRadiusPoints);
        painter.fillPath(circle, fill);
        painter.strokePath(circle, QPen(m_isEnabled ? QColor(Qt::black) : QColor(Qt::gray), circleLineWidthPoints));
    }
    painter.restore();
}

bool TRVColorLabelWidgetCell::startTrackingAt(QPointF point)
{
    // An x of 40 gives 2.5 and so slot 2. Points left of the row give 0 and points right of it 7,
    // so a press cannot set -1.
    setIntValue(qint32(std::clamp(std::trunc(point.x() / slotWidthPoints), 0.0, double(lastLabel))));
    // Runs even if the slot was already chosen, so a click on the current label writes it to the
    // bound objects again.
    writeThrough();
    return true;
}

bool TRVColorLabelWidgetCell::continueTracking(QPointF, QPointF currentPoint)
{
    trackTo(currentPoint);
    return true;
}

void TRVColorLabelWidgetCell::stopTracking(QPointF lastPoint, QPointF stopPoint, bool)
{
    // A release at the last tracked point adds nothing, as the press or move there has already set
    // the slot.
    if (stopPoint != lastPoint)
        trackTo(stopPoint);
}

// Slots left of the row count as no label: a drag never writes the marker of a mixed selection.
void TRVColorLabelWidgetCell::trackTo(QPointF point)
{
    const auto target = qint64(std::clamp(std::trunc(point.x() / slotWidthPoints), 0.0, double(lastLabel)));
    // -1 is no slot to step from. The target is set in one go; stepping would also write 0 and the
    // labels on the way.
    if (m_colorLabelType == noSingleValue) {
        setIntValue(qint32(target));
        writeThrough();
        return;
    }
    // Moves one label at a time, so a fast drag from 2 to 5 writes 3, 4 and 5 in that order.
    while (m_colorLabelType != target) {
        setIntValue(qint32(m_colorLabelType + (target > m_colorLabelType ? 1 : -1)));
        writeThrough();
    }
}

void TRVColorLabelWidgetCell::writeThrough() const
{
    // A cross-cast from the widget to the control's other base class. A null control, or one that
    // is not bindable, gives null, and the value then stays in the cell.
    if (const auto* bindable = dynamic_cast<const TRVBindable*>(m_controlView))
        TRVNSObjectExtension::propagateValueForBinding(*bindable, objectValue(), cellValueBinding);
}

void TRVColorLabelWidgetCell::_setUpColors()
{
    TintColors& colors = tintColors();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The observer calls this function again on each change of the key, so without the flag every
    // change would add one more connection. The defaults object is its own context, so the
    // connection depends on no cell.
    if (!colors.isObservingDefaults) {
        colors.isObservingDefaults = true;
        QObject::connect(&defaults, &UserDefaults::valueChanged, &defaults, [](const QString& key) {
            if (key == aquaColorVariantKey)
                _setUpColors();
        });
    }
    if (defaults.integerForKey(aquaColorVariantKey) == graphiteVariant) {
        colors.border = QColor(155, 165, 172);
        colors.fill = QColor::fromRgbF(188 / 255.0f, 195 / 255.0f, 201 / 255.0f, 0.75f);
    } else {
        colors.border = QColor(96, 143, 192);
        colors.fill = QColor::fromRgbF(111 / 255.0f, 166 / 255.0f, 223 / 255.0f, 0.75f);
    }
}

// The first request fills both colours and starts the observer; later ones read the stored colour,
// which the observer keeps up to date.
QColor TRVColorLabelWidgetCell::_borderColor()
{
    if (!tintColors().border.isValid())
        _setUpColors();
    return tintColors().border;
}

QColor TRVColorLabelWidgetCell::_fillColor()
{
    if (!tintColors().fill.isValid())
        _setUpColors();
    return tintColors().fill;
}
