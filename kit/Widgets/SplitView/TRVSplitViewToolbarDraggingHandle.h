#pragma once

#include <QWidget>

// The grip at one end of a glass bar: three short lines, upright when the split view's panes are
// side by side, flat otherwise. A drag that starts in the extra drag area the split view's
// delegate declares for a divider moves that divider; elsewhere the grip takes no clicks.
class TRVSplitViewToolbarDraggingHandle : public QWidget
{
    Q_OBJECT

public:
    static constexpr int numberOfLines = 3;
    static constexpr double lineWidth = 1;
    static constexpr double lineDistance = 4;

    explicit TRVSplitViewToolbarDraggingHandle(QWidget* parent = nullptr);

    bool isVertical() const { return m_isVertical; }
    void setVertical(bool vertical);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double alongSplitAxis(QPointF pointInSplitView) const;

    bool m_isVertical = false;
    int m_draggedDivider = -1;
    double m_grabOffset = 0;
};
