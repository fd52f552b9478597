#pragma once

#include "SplitView/TRVSplitViewToolbarDraggingHandle.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class TRVSplitViewToolbarButton;

// The glass bar at the foot (or head) of a split pane: a light gradient with a border line,
// buttons laid out from either end or centred with one-point separators between them, and
// optionally a grip at one end through which the nearest divider is dragged. Positions along
// the bar's height follow the bar's own convention, counted up from its bottom edge.
class TRVSplitViewToolbar : public QWidget
{
    Q_OBJECT

public:
    static constexpr double defaultToolbarHeight = 24;
    static constexpr double itemDelimiterWidth = 1;
    static constexpr double verticalDraggingHandleWidth = 17;
    static constexpr double horizontalDraggingHandleWidth = 20;
    static constexpr double colorHighlightLevel = 0.42;
    static inline const QString itemsEnableNotification = QStringLiteral("ToolbarItemsEnableNotification");
    static inline const QString itemsDisableNotification = QStringLiteral("ToolbarItemsDisableNotification");

    explicit TRVSplitViewToolbar(QWidget* parent = nullptr);
    ~TRVSplitViewToolbar() override;

    double toolbarHeight() const { return m_height; }
    // Takes effect for buttons added and bars installed afterwards.
    void setToolbarHeight(double height) { m_height = height; }
    // 1 keeps to the bottom with the border along the top; 2 keeps to the top with the border
    // along the bottom; other values keep to the top with the border along the top.
    int anchoredEdge() const { return m_anchoredEdge; }
    void setAnchoredEdge(int edge);
    bool itemDelimiterEnabled() const { return m_itemDelimiterEnabled; }
    void setItemDelimiterEnabled(bool enabled);
    // 0 buttons by their own side, 1 centred, other values no layout.
    int contentAlign() const { return m_contentAlign; }
    void setContentAlign(int align);
    bool drawDraggingButton() const { return m_drawDraggingButton; }
    void setDrawDraggingButton(bool draw);
    bool drawDraggingButtonOnRight() const { return m_drawDraggingButtonOnRight; }
    void setDrawDraggingButtonOnRight(bool onRight);
    TRVSplitViewToolbarDraggingHandle* draggingHandle() const { return m_grip; }

    // Sizes the button and adds it; the bar lays out again at its next drawing after a change.
    void addItem(TRVSplitViewToolbarButton* button);
    void removeItem(TRVSplitViewToolbarButton* button);
    void removeAllItems();
    QList<TRVSplitViewToolbarButton*> items() const;
    // The separators' x positions of the last layout.
    QList<double> delimiterOffsets() const { return m_delimiterOffsets; }

    void enable();
    void disable();

    bool isInLastSubview() const;
    // The divider the grip drags: the one before the last pane, else the one after the bar's pane.
    int dividerIndexNearestToHandle() const;
    void recalculateItemPositions();
    bool containsSubView(const QWidget* view) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Places a child by a frame counted up from the bar's bottom edge.
    void setItemFrame(QWidget* item, const QRectF& frame);
    QRectF gripFrame() const;
    void drawItemDelimiter(QPainter& painter, bool isActive) const;

    double m_height = defaultToolbarHeight;
    int m_anchoredEdge = 1;
    bool m_itemDelimiterEnabled = true;
    int m_contentAlign = 0;
    bool m_drawDraggingButton = false;
    bool m_drawDraggingButtonOnRight = true;
    QList<QPointer<TRVSplitViewToolbarButton>> m_items;
    QList<double> m_delimiterOffsets;
    QRect m_previousBounds;
    QPointer<TRVSplitViewToolbarDraggingHandle> m_grip;
};
