#pragma once

#include "RulerView/RulerViewHost.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>

class QScrollBar;
class QWheelEvent;
class TRVClipView;

// A scroll view with always-shown scrollers that makes room beside them for small accessory
// views in four slots: 0 at the left and 1 at the right end of the horizontal scroller row
// (slot 1's first view rightmost), 2 at the top and 3 at the bottom of the vertical scroller
// column (slot 3's first view lowest). A header view may run above the content, which moves
// down by its height with the rulers and the vertical scroller; a corner view fills the corner
// between the scrollers. The content view is a clip view holding the document view.
class TRVScrollView : public QAbstractScrollArea, public RulerViewHost
{
    Q_OBJECT

public:
    enum SlotPosition { HorizontalLeft = 0, HorizontalRight = 1, VerticalTop = 2, VerticalBottom = 3 };
    // The thickness of the legacy scrollers.
    static constexpr double scrollerWidth = 15;

    explicit TRVScrollView(QWidget* parent = nullptr);

    TRVClipView* contentView() const;
    // The scroll view owns the clip view from now on.
    void setContentView(TRVClipView* contentView);
    QWidget* documentView() const;
    void setDocumentView(QWidget* documentView);

    QScrollBar* horizontalScroller() const { return m_horizontalScroller; }
    QScrollBar* verticalScroller() const { return m_verticalScroller; }

    // A position other than 0 to 3 raises PlatformException "not an allowed position" and changes nothing.
    void addView(QWidget* view, int position);
    void removeView(QWidget* view, int position);
    const QList<QPointer<QWidget>>& horLeftSlots() const { return m_slots[HorizontalLeft]; }
    const QList<QPointer<QWidget>>& horRightSlots() const { return m_slots[HorizontalRight]; }
    const QList<QPointer<QWidget>>& verTopSlots() const { return m_slots[VerticalTop]; }
    const QList<QPointer<QWidget>>& verBottomSlots() const { return m_slots[VerticalBottom]; }

    QWidget* headerView() const { return m_headerView; }
    void setHeaderView(QWidget* headerView);
    QWidget* bottomRightCornerView() const { return m_bottomRightCornerView; }
    void setBottomRightCornerView(QWidget* cornerView);

    // Rulers above and left of the content, shown while rulersVisible; their thickness is their
    // height (horizontal) or width (vertical).
    QWidget* horizontalRulerView() const { return m_horizontalRuler; }
    void setHorizontalRulerView(QWidget* ruler);
    QWidget* verticalRulerView() const { return m_verticalRuler; }
    void setVerticalRulerView(QWidget* ruler);
    bool rulersVisible() const { return m_rulersVisible; }
    void setRulersVisible(bool visible);
    // The rulers count at the clip view's zoom.
    double rulerViewScale(Qt::Orientation orientation) const override;

    // A view's size in points: its own, or the fractional one given here.
    static QSizeF frameSize(const QWidget* view);
    static void setFrameSize(QWidget* view, QSizeF size);
    // The frame tiling last gave the view, in points.
    QRectF frameOf(const QWidget* view) const;

    void tile();
    void horTileWithContentRect(const QRectF& contentRect);
    void verTileWithContentRect(const QRectF& contentRect);
    QRectF tileSlotsFor(int position, const QRectF& contentRect);

protected:
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    static void checkPosition(int position);
    void replaceView(QPointer<QWidget>& held, QWidget* view, bool isShown);
    void setFrame(QWidget* view, const QRectF& frame);
    bool hasHorizontalRuler() const { return m_rulersVisible && m_horizontalRuler; }
    bool hasVerticalRuler() const { return m_rulersVisible && m_verticalRuler; }
    void reflectScrolledClipView();
    void onScrollerMoved();
    // Scrolls the clip view by a wheel's or a touchpad's turn; over the horizontal scroller a
    // vertical wheel turns it.
    void scrollWheel(const QWheelEvent& wheel, Qt::Orientation scrollerUnderPointer);

    QScrollBar* m_horizontalScroller;
    QScrollBar* m_verticalScroller;
    QList<QPointer<QWidget>> m_slots[4];
    QPointer<QWidget> m_headerView;
    QPointer<QWidget> m_bottomRightCornerView;
    QPointer<QWidget> m_horizontalRuler;
    QPointer<QWidget> m_verticalRuler;
    bool m_rulersVisible = false;
    bool m_isReflecting = false;
    // What the clip view's whole-unit origin left of the wheel's turns so far, in document units.
    QPointF m_wheelRemainder;
    QHash<const QWidget*, QRectF> m_frames;
};
