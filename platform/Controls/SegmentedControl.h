#pragma once

#include "Controls/Control.h"
#include "Controls/SegmentedCell.h"

// A row of segments drawn by a segmented cell; a click on an enabled segment selects it by the
// cell's tracking mode and sends the action once.
class SegmentedControl : public Control
{
    Q_OBJECT

public:
    explicit SegmentedControl(QWidget* parent = nullptr);

    std::shared_ptr<SegmentedCell> segmentedCell() const;

protected:
    std::shared_ptr<Cell> cellClass() const override;
    bool startTracking(QPointF point) override;
    bool performClick(QPointF point) override;

private:
    int m_pressedSegment = -1;
};
