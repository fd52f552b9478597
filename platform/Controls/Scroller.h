#pragma once

#include <QWidget>

// A horizontal scroller: a value from 0 to 1 shown by a knob whose length is a proportion of the
// slot, arrow buttons at the ends and pages beside the knob. A press on an arrow or a page moves
// the value and sends the action; dragging the knob moves the value with the pointer and sends the
// action at each step. While the action runs, hitPart() tells which part was hit. Subclasses
// replace the part geometry, the hit test and the drawing.
class Scroller : public QWidget
{
    Q_OBJECT

public:
    // The platform's numbering of the parts.
    enum Part {
        NoPart = 0,
        DecrementPage = 1,
        Knob = 2,
        IncrementPage = 3,
        DecrementLine = 4,
        IncrementLine = 5,
        KnobSlot = 6,
    };
    enum Arrow { IncrementArrow = 0, DecrementArrow = 1 };

    explicit Scroller(QWidget* parent = nullptr);

    // Kept in single precision, clamped to 0…1.
    double floatValue() const { return m_floatValue; }
    void setFloatValue(double value);
    // The knob's share of the slot, clamped to 0…1.
    double knobProportion() const { return m_knobProportion; }
    void setKnobProportion(double proportion);
    Part hitPart() const { return m_hitPart; }

    // In the widget's coordinates (y down).
    virtual QRectF rectForPart(Part part) const;
    virtual Part testPart(QPointF point) const;

Q_SIGNALS:
    void actionSent();

protected:
    // How far the knob moves from value 0 to value 1.
    virtual double knobTravel() const;
    // How much a press on an arrow moves the value.
    virtual double lineIncrement() const { return 0.1; }

    virtual void drawKnobSlotInRect(QPainter& painter, const QRectF& rect, bool highlight);
    virtual void drawArrow(QPainter& painter, Arrow arrow, bool highlight);
    virtual void drawKnob(QPainter& painter);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void sendAction();

    float m_floatValue = 0;
    double m_knobProportion = 0;
    Part m_hitPart = NoPart;
    double m_dragStartX = 0;
    double m_dragStartValue = 0;
};
