#pragma once

#include "Controls/Cell.h"

#include <QImage>
#include <QList>

// A segmented control's cell: its segments, each with a label, image, width (0: an equal share of
// what fixed widths leave), tag and selected and enabled flags, and how clicks select them. Without
// a theme each segment draws as a bevel of the desktop's push button.
class SegmentedCell : public Cell
{
public:
    enum SegmentSwitchTracking { SegmentSwitchTrackingSelectOne = 0, SegmentSwitchTrackingSelectAny = 1,
                                 SegmentSwitchTrackingMomentary = 2 };
    enum SegmentStyle { SegmentStyleAutomatic = 0, SegmentStyleRounded = 1, SegmentStyleTexturedRounded = 2,
                        SegmentStyleRoundRect = 3, SegmentStyleTexturedSquare = 4, SegmentStyleCapsule = 5,
                        SegmentStyleSmallSquare = 6 };
    // How a segment's image fits its segment: 0 scaled down keeping proportions (the default).
    enum ImageScaling { ImageScaleProportionallyDown = 0, ImageScaleAxesIndependently = 1, ImageScaleNone = 2,
                        ImageScaleProportionallyUpOrDown = 3 };
    struct Segment {
        QString label;
        QImage image;
        double width = 0;
        int tag = 0;
        QString toolTip;
        bool isSelected = false;
        bool isEnabled = true;
        int imageScaling = ImageScaleProportionallyDown;
        friend bool operator==(const Segment&, const Segment&) = default;
    };

    SegmentedCell();

    static QString archiveName() { return QStringLiteral("NSSegmentedCell"); }
    QString archiveClassName() const override { return archiveName(); }
    std::shared_ptr<Cell> copy() const override { return std::make_shared<SegmentedCell>(*this); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    int segmentCount() const { return int(m_segments.size()); }
    // Adds empty segments or drops the last ones.
    void setSegmentCount(int count);
    const Segment& segment(int index) const;
    Segment& segment(int index);
    int segmentStyle() const { return m_segmentStyle; }
    virtual void setSegmentStyle(int style) { m_segmentStyle = style; }
    SegmentSwitchTracking trackingMode() const { return m_trackingMode; }
    void setTrackingMode(SegmentSwitchTracking mode) { m_trackingMode = mode; }

    // The most recently selected segment, or -1.
    int selectedSegment() const { return m_selectedSegment; }
    void setSelectedSegment(int index);
    void setSelectedForSegment(bool isSelected, int index);
    bool isSelectedForSegment(int index) const;
    // A click on the segment, selecting by the tracking mode; false for a disabled or missing one.
    bool clickSegment(int index);

    QRectF rectForSegment(int index, const QRectF& bounds) const;
    // The segment under the point, or -1.
    int segmentAtPoint(QPointF point, const QRectF& bounds) const;

    void drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    virtual void drawSegmentInFrame(QPainter& painter, int index, const QRectF& frame, QWidget* controlView) const;

private:
    QList<Segment> m_segments;
    SegmentSwitchTracking m_trackingMode = SegmentSwitchTrackingSelectOne;
    int m_segmentStyle = SegmentStyleAutomatic;
    int m_selectedSegment = -1;
};
