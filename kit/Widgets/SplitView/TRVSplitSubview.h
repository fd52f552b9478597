#pragma once

#include "SplitView/TRVSplitViewToolbar.h"

#include <QPointer>
#include <QWidget>

class TRVSplitView;

// A pane of a split view with its layout rules: whether it collapses, which sibling takes its
// space (siblingResizeMode 0 the preceding pane, 1 the following one, other values none), its
// minimum extent along the split axis and whether it resizes with the split view. It may carry a
// glass bar at its foot. The pane is transparent. When it is resized, the bar keeps to its
// anchored edge and the other children keep their distances to the pane's four edges, unless
// the pane has a layout; the bar then takes its strip from the layout's margin.
class TRVSplitSubview : public QWidget
{
    Q_OBJECT

public:
    explicit TRVSplitSubview(QWidget* parent = nullptr);
    ~TRVSplitSubview() override;

    static TRVSplitSubview* enclosingTRVSplitSubview(const QWidget* view);

    bool resizesWithSplitView() const { return m_resizesWithSplitView; }
    void setResizesWithSplitView(bool resizes) { m_resizesWithSplitView = resizes; }
    bool isCollapsible() const { return m_isCollapsible; }
    void setIsCollapsible(bool collapsible) { m_isCollapsible = collapsible; }
    int siblingResizeMode() const { return m_siblingResizeMode; }
    void setSiblingResizeMode(int mode) { m_siblingResizeMode = mode; }
    double minSize() const { return m_minSize; }
    void setMinSize(double minSize) { m_minSize = minSize; }
    double maxSize() const { return m_maxSize; }
    void setMaxSize(double maxSize) { m_maxSize = maxSize; }
    TRVSplitViewToolbar* toolbar() const { return m_toolbar; }
    // The pane owns its bar; a previous one is removed.
    void setToolbar(TRVSplitViewToolbar* toolbar);

    // NO outside a split view.
    bool isCollapsed() const;
    void setIsCollapsed(bool collapsed);
    TRVSplitSubview* splitSubviewToExpand() const;
    // Collapses or expands a collapsible pane; beeps for any other.
    void toggleCollapse();

    // A glass bar at the foot of the pane; the last child gives up the strip it needs.
    void installToolbar();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeToolbar();

    bool m_resizesWithSplitView = true;
    bool m_isCollapsible = false;
    int m_siblingResizeMode = 0;
    double m_minSize = 0;
    double m_maxSize = 0;
    QPointer<TRVSplitViewToolbar> m_toolbar;
};
