#pragma once

#include "RulerView/RulerMarker.h"
#include "RulerView/RulerUnits.h"

#include <QFont>
#include <QLineF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

// A ruler beside a scroll area's content: tick marks and labels in a registered unit at the
// content's zoom, and markers at locations of the client view. A horizontal ruler counts from the
// client's left edge to the right; the client's geometry is y-up, so a vertical ruler counts from
// the client's bottom edge upward. The ruler's thickness is its rule's plus room for markers; the
// rule grows beyond its set thickness where its labels need more room beside the short ticks.
class RulerView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double defaultRuleThickness = 16;
    static constexpr double markerAreaThickness = 10;

    // What the rule draws, in the ruler's pixels: tick marks as lines of one pixel's width, and each
    // label with the rectangle its text fills. Labels stand where no tick passes.
    struct Label
    {
        QRectF rect;
        QString text;
    };
    struct HashMarksAndLabels
    {
        std::vector<QLineF> ticks;
        std::vector<Label> labels;
        // The rule's thickness that gives every label of the range its room.
        double ruleThicknessForLabels = 0;
    };

    // scrollView may implement RulerViewHost for the zoom.
    RulerView(QWidget* scrollView, Qt::Orientation orientation, QWidget* parent = nullptr);
    ~RulerView() override;

    Qt::Orientation orientation() const { return m_orientation; }
    QWidget* scrollView() const { return m_scrollView; }

    QWidget* clientView() const { return m_clientView; }
    virtual void setClientView(QWidget* clientView);

    // The name of a registered unit; an unknown name leaves the unit as it was.
    QString measurementUnits() const { return m_unit.name; }
    void setMeasurementUnits(const QString& unitName);
    const RulerUnit& unit() const { return m_unit; }

    double ruleThickness() const { return m_ruleThickness; }
    virtual void setRuleThickness(double thickness);
    // The rule as drawn: the set thickness, or more where the labels drawn last needed it.
    double drawnRuleThickness() const { return std::max(m_ruleThickness, m_ruleThicknessForLabels); }
    // The drawn rule and, while there are markers, the room they take.
    virtual double widgetThickness() const;

    const std::vector<std::shared_ptr<RulerMarker>>& rulerMarkers() const { return m_markers; }
    virtual void addMarker(const std::shared_ptr<RulerMarker>& marker);
    virtual void removeMarker(const RulerMarker* marker);
    virtual void setMarkers(const std::vector<std::shared_ptr<RulerMarker>>& markers);

    // Pixels per point along the ruler.
    double scale() const;
    // Where a location of the client view lies along the ruler, in the ruler's pixels.
    double pixelForLocation(double location) const;
    // The mark and label distances (in units) at the current zoom.
    double labelStepInUnits() const;
    double tickStepInUnits() const;
    // The rule's marks and labels for the rectangle at the present zoom and unit.
    HashMarksAndLabels hashMarksAndLabelsInRect(const QRectF& rect) const;
    // The font of the labels.
    QFont labelFont() const;

protected:
    // Draws the rule; subclasses draw their own marks instead.
    virtual void drawHashMarksAndLabelsInRect(QPainter& painter, const QRectF& rect);
    virtual void drawMarkersInRect(QPainter& painter, const QRectF& rect);
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyThickness();
    // The client's zero point along the ruler, in the ruler's pixels.
    double clientOriginPixel() const;

    QPointer<QWidget> m_scrollView;
    QPointer<QWidget> m_clientView;
    Qt::Orientation m_orientation;
    RulerUnit m_unit;
    double m_ruleThickness = defaultRuleThickness;
    double m_ruleThicknessForLabels = 0;
    std::vector<std::shared_ptr<RulerMarker>> m_markers;
};
