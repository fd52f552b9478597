#pragma once

#include <QPixmap>
#include <QWidget>

// A borderless, see-through window that shows a picture of another window turned about its vertical
// axis, in perspective, while a flip runs. Like a single-sided card, the picture is not drawn while
// it faces away from the viewer.
class TRVFlipWindow : public QWidget
{
public:
    // The flip window's frame is the pictured window's frame grown by this on every side, so the
    // turning picture and its shadow fit.
    static constexpr int margin = 100;
    // The viewer's distance from the picture's plane, in points.
    static constexpr double perspectiveDistance = 850;

    TRVFlipWindow(const QPixmap& snapshot, const QRect& windowFrame, bool shadowed);

    // The angle of the turn in radians: 0 faces the viewer, pi faces away.
    double angle() const { return m_angle; }
    void setAngle(double angle);
    // Whether the picture faces the viewer at the present angle.
    bool isFacingViewer() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_snapshot;
    double m_angle = 0;
};
