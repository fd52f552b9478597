#pragma once

#include <QWidget>

#include <limits>

class SplitView;

// A pane of the platform split view with its own limits: its extent along the split axis (read and
// set), a minimum, a maximum (none: infinity), whether it may collapse, and its place among the
// panes. Outside a split view it has no extent and changes nothing.
class SplitPane : public QWidget
{
    Q_OBJECT

public:
    explicit SplitPane(QWidget* parent = nullptr);

    SplitView* splitView() const;
    // The pane's index among the split view's panes; -1 outside one.
    int index() const;

    double paneSize() const;
    void setPaneSize(double size);
    double minimumPaneSize() const { return m_minimumPaneSize; }
    void setMinimumPaneSize(double size) { m_minimumPaneSize = size; }
    double maximumPaneSize() const { return m_maximumPaneSize; }
    void setMaximumPaneSize(double size) { m_maximumPaneSize = size; }
    bool canCollapse() const { return m_canCollapse; }
    void setCanCollapse(bool canCollapse) { m_canCollapse = canCollapse; }
    // Gives the pane's space to the following pane (the preceding one for the last pane).
    void collapse();

private:
    double m_minimumPaneSize = 0;
    double m_maximumPaneSize = std::numeric_limits<double>::infinity();
    bool m_canCollapse = false;
};
