#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

class KeyedArchiver;
class KeyedUnarchiver;
class QPainter;
class QWidget;

// The value and look of the label picker: a row of eight 16-point slots, a cross for no label
// and the seven label colours, with a highlight behind the chosen one. The value is -1 to 7; -1
// stands for no single value (a mixed or empty selection) and marks no slot. Clicks and drags set
// the slot under the pointer and write it through the control's "value" binding at once.
class TRVColorLabelWidgetCell
{
public:
    TRVColorLabelWidgetCell();
    explicit TRVColorLabelWidgetCell(const QString& text);

    // The value under "_colorLabelType" as a 32-bit integer, decoded as stored.
    void encodeWithCoder(KeyedArchiver& coder) const;
    void initWithCoder(KeyedUnarchiver& coder);

    QWidget* controlView() const { return m_controlView; }
    void setControlView(QWidget* controlView) { m_controlView = controlView; }
    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool enabled);

    // Clamped into -1 to 7.
    void setIntValue(qint32 value);
    qint32 intValue() const { return qint32(m_colorLabelType); }
    qint64 colorLabelType() const { return m_colorLabelType; }
    void setColorLabelType(qint32 value) { setIntValue(value); }
    QString stringValue() const;
    // The text's leading integer, 0 without one.
    void setStringValue(const QString& text);
    double doubleValue() const { return double(m_colorLabelType); }
    void setDoubleValue(double value);
    QVariant objectValue() const;
    // A number or a text gives its integer; a list of one value, or of equal values, gives that
    // value; anything else (an empty or mixed list, nothing, a selection marker) gives -1.
    void setObjectValue(const QVariant& value);
    // -1, 0 or 1 as the own value is smaller than, equal to or larger than the other.
    int compare(qint64 otherValue) const;

    // Draws the row for a cell of 128 x 16 points at the frame's origin.
    void drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame) const;

    // Mouse tracking in the control's coordinates. Every slot the pointer passes is set and
    // written through in turn.
    bool startTrackingAt(QPointF point);
    bool continueTracking(QPointF lastPoint, QPointF currentPoint);
    void stopTracking(QPointF lastPoint, QPointF stopPoint, bool mouseIsUp);

    // The tint pair for other drawing code, after the "AppleAquaColorVariant" default: graphite
    // for 6, blue otherwise. They follow changes of that default.
    static QColor _borderColor();
    static QColor _fillColor();
    static void _setUpColors();

    static constexpr double slotWidthPoints = 16;

private:
    void _setup();
    void trackTo(QPointF point);
    void writeThrough() const;

    qint64 m_colorLabelType = 0;
    QImage m_crossImage;
    QImage m_highlightImage;
    QWidget* m_controlView = nullptr;
    bool m_isEnabled = true;
};
