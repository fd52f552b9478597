#pragma once

#include "Controls/SplitView.h"

class TRVSplitSubview;

// A split view that collapses and expands its panes from code. A pane gives its space to the
// sibling its siblingResizeMode names and gets it back, at the size it had, when it expands.
// The delegate constrains the dividers, may refuse collapsing and may name extra areas (the glass
// bar's grip) from which a divider is dragged as well.
class TRVSplitView : public SplitView
{
    Q_OBJECT

public:
    explicit TRVSplitView(QWidget* parent = nullptr);

    // The nearest split view of this class above the view, never the view itself.
    static TRVSplitView* enclosingTRVSplitView(const QWidget* view);

    bool hideDividersOfCollapsedSubviews() const { return m_hideDividersOfCollapsedSubviews; }
    void setHideDividersOfCollapsedSubviews(bool hide) { m_hideDividersOfCollapsedSubviews = hide; }

    void collapseSubview(TRVSplitSubview* subview);
    void expandSubview(TRVSplitSubview* subview);

private:
    int siblingIndexTakingSpace(int subviewIndex) const;
    bool delegateRefusesCollapsing(TRVSplitSubview* subview);

    bool m_hideDividersOfCollapsedSubviews = true;
};
