#pragma once

#include "Controls/Button.h"
#include "Widgets/Controls/TRVSplitSubviewResizeButtonCell.h"

// A small grip that resizes the pane it sits in by dragging it sideways; its cell does the
// tracking. Vertical movement is ignored.
class TRVSplitSubviewResizeButton : public Button
{
    Q_OBJECT

public:
    explicit TRVSplitSubviewResizeButton(QWidget* parent = nullptr);

    std::shared_ptr<TRVSplitSubviewResizeButtonCell> resizeCell() const;
    // In a pane of the split view: image position 3 (right edge) in the first pane, 2 in the others.
    void awakeFromNib();

protected:
    std::shared_ptr<Cell> cellClass() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF m_lastGlobalPosition;
};
