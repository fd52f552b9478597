#pragma once

#include "BezierPath/BezierPath.h"
#include "Controls/Scroller.h"

#include <QColor>

// The cover-flow browser's scroller for dark backgrounds: a translucent slot between two arrow
// buttons with round outer ends and a pill-shaped knob, all glossy. Its value is a whole number of
// steps: with n increments the knob snaps to n + 1 positions, one per tile.
class TRVCoverFlowScroller : public Scroller
{
    Q_OBJECT

public:
    explicit TRVCoverFlowScroller(QWidget* parent = nullptr);

    unsigned numberOfIncrements() const { return m_numberOfIncrements; }
    void setNumberOfIncrements(unsigned increments);

    qint64 integerValue() const;
    void setIntegerValue(qint64 value);

    QRectF rectForPart(Part part) const override;
    // The point in the scroller's own coordinates.
    Part testPart(QPointF point) const override;

    BezierPath leftArrowPath() const;
    BezierPath rightArrowPath() const;

    // The class's colours by name ("TRVCoverFlowScrollerPressedOutlineColor"); invalid for others.
    static QColor namedColor(const QString& name);

protected:
    double knobTravel() const override;
    double lineIncrement() const override;
    void drawKnobSlotInRect(QPainter& painter, const QRectF& rect, bool highlight) override;
    void drawArrow(QPainter& painter, Arrow arrow, bool highlight) override;
    void drawKnob(QPainter& painter) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double trackLength() const;
    double knobWidth() const;

    unsigned m_numberOfIncrements = 0;
};

inline constexpr float TRVCoverFlowScrollerKnobMinimumWidth = 30;
