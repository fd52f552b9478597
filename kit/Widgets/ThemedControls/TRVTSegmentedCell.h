#pragma once

#include "Controls/SegmentedCell.h"
#include "Themes/TRVThemedObject.h"

// A segmented cell whose look comes from its theme: an outline (rounded for the rounded style,
// square for the small square style) that clips the segments, a gradient per segment, separator
// lines, and each segment's image and label. Only the rounded (1) and small square (6) styles are
// taken. When its key names no theme the platform segmented cell draws it.
class TRVTSegmentedCell : public SegmentedCell, public TRVThemedObject
{
public:
    static QString archiveName() { return QStringLiteral("TRVTSegmentedCell"); }
    QString archiveClassName() const override { return archiveName(); }
    std::shared_ptr<Cell> copy() const override { return std::make_shared<TRVTSegmentedCell>(*this); }
    // The platform's keys, then the theme key (written even when there is none).
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    // Takes styles 1 and 6; any other is refused with a warning and the style stays.
    void setSegmentStyle(int style) override;
    // Whether a segment has a label that is not empty.
    bool hasText() const;

    // Inset for the drop shadow when the theme applies shadows.
    QRectF drawingRectForBounds(const QRectF& bounds) const override;
    void drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    void drawSegmentInFrame(QPainter& painter, int index, const QRectF& frame, QWidget* controlView) const override;
    // The segment's image and label, centred as one group; nothing without a theme.
    void drawInteriorForSegment(QPainter& painter, int index, const QRectF& frame) const;
};
