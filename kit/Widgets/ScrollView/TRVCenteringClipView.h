#pragma once

#include "ScrollView/TRVClipView.h"

// A clip view that keeps a document smaller than itself centred in that direction, and scrolls
// a larger one only within the document. A context menu asked for in the empty area around the
// document is the document view's own.
class TRVCenteringClipView : public TRVClipView
{
    Q_OBJECT

public:
    using TRVClipView::TRVClipView;

    // Centres the document in each direction in which it is smaller than the bounds.
    void centerDocument();
    // Centred where the document is smaller, otherwise kept within the document; whole units,
    // halves away from zero.
    QPointF constrainScrollPoint(QPointF proposedOrigin) const override;

protected:
    void geometryDidChange() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
