#pragma once

#include <QWidget>

// A level indicator. The kit uses its rating style: a row of stars from the minimum to the maximum,
// as many filled as the value, which the user sets by clicking a star (left of the first: none)
// while it is editable. A rating indicator always draws highlighted, so its stars keep their
// colour in an inactive or read-only form; indicators of other styles are not highlighted.
class LevelIndicator : public QWidget
{
    Q_OBJECT

public:
    enum LevelIndicatorStyle {
        RelevancyLevelIndicatorStyle = 0,
        ContinuousCapacityLevelIndicatorStyle = 1,
        DiscreteCapacityLevelIndicatorStyle = 2,
        RatingLevelIndicatorStyle = 3
    };

    explicit LevelIndicator(QWidget* parent = nullptr);

    LevelIndicatorStyle levelIndicatorStyle() const { return m_style; }
    void setLevelIndicatorStyle(LevelIndicatorStyle style);
    double minValue() const { return m_minValue; }
    void setMinValue(double minValue);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double maxValue);
    // Kept within the minimum and the maximum.
    double doubleValue() const { return m_value; }
    int integerValue() const { return int(m_value); }
    void setDoubleValue(double value);
    bool isEditable() const { return m_isEditable; }
    void setEditable(bool isEditable) { m_isEditable = isEditable; }

    bool isHighlighted() const { return m_style == RatingLevelIndicatorStyle; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // The user set a new value.
    void actionSent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int stepCount() const;
    QRectF stepRect(int step) const;

    LevelIndicatorStyle m_style = RelevancyLevelIndicatorStyle;
    double m_minValue = 0;
    double m_maxValue = 5;
    double m_value = 0;
    bool m_isEditable = false;
};
