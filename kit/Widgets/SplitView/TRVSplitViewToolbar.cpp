/*
 * Lays out and paints a pane's bar with its buttons, separators and optional grip. Layout is
 * mostly lazy: setters that affect it clear m_previousBounds, and the next paintEvent() sees the
 * mismatch and calls recalculateItemPositions() before it draws the separators from
 * m_delimiterOffsets. Between paints, resizeEvent() shifts the children so that they keep to their
 * edges. Frames are computed upward from the bottom edge and converted to Qt's downward y in
 * setItemFrame(), so children should be placed through that method.
 */
#include "SplitView/TRVSplitViewToolbar.h"

#include "NotificationCenter/NotificationCenter.h"
#include "SplitView/TRVSplitSubview.h"
#include "SplitView/TRVSplitView.h"
#include "SplitView/TRVSplitViewToolbarButton.h"
#include "SplitView/TRVSplitViewToolbarDraggingHandle.h"
#include "Drawing/Gradient.h"
#include "TRVNSColor_Extension.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double buttonContentInsetPoints = 10;   // image inset, image-to-text distance and text inset

QColor grey(double level, double alpha = 1.0)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

QColor forWindow(const QColor& color, bool isActive)
{
    // Gradient, border and separators all take their colours through here, so they change together
    // when the window gains or loses activation.
    return isActive ? color : TRVNSColorExtension::highlightWithLevel(color, TRVSplitViewToolbar::colorHighlightLevel);
}

} // namespace

TRVSplitViewToolbar::TRVSplitViewToolbar(QWidget* parent)
    : QWidget(parent)
{
    // Replaces the default size Qt gives a new widget; the bar covers nothing until it is given a
    // geometry.
    setGeometry(0, 0, 0, 0);
}

TRVSplitViewToolbar::~TRVSplitViewToolbar() = default;

void TRVSplitViewToolbar::setItemFrame(QWidget* item, const QRectF& frame)
{
    // In a bar 24 high, a frame at y 0 with height 23 lands at top 1, leaving the uppermost row
    // free. toAlignedRect() then rounds outward, so a fractional frame grows rather than loses a
    // pixel.
    const double top = height() - frame.y() - frame.height();
    item->setGeometry(QRectF(frame.x(), top, frame.width(), frame.height()).toAlignedRect());
}

void TRVSplitViewToolbar::setAnchoredEdge(int edge)
{
    m_anchoredEdge = edge;
    // With edge 2 the border takes the bottom row, so the children present now are raised by one
    // to clear it.
    if (edge == 2) {
        for (QObject* child : children()) {
            if (auto* view = qobject_cast<QWidget*>(child))
                view->move(view->x(), view->y() - 1);
        }
    }
    // Only a bar that its pane already holds as its toolbar is moved. For edge 1, a pane 300 high
    // and a bar 24 high give y = 276.
    if (auto* pane = qobject_cast<TRVSplitSubview*>(parentWidget()); pane && pane->toolbar() == this)
        move(0, edge == 1 ? pane->height() - height() : 0);
}

void TRVSplitViewToolbar::setItemDelimiterEnabled(bool enabled)
{
    m_itemDelimiterEnabled = enabled;
    // A null rectangle differs from the bounds of a bar with any size, which forces a new layout
    // at the next paint; update() alone would repaint with the old offsets.
    m_previousBounds = QRect();
    update();
}

void TRVSplitViewToolbar::setContentAlign(int align)
{
    m_contentAlign = align;
    m_previousBounds = QRect();
    update();
}

QRectF TRVSplitViewToolbar::gripFrame() const
{
    // The pane's width is preferred to the bar's own; a pane 200 wide puts a right-hand grip at
    // 180.
    const TRVSplitSubview* pane = TRVSplitSubview::enclosingTRVSplitSubview(this);
    const double paneWidth = pane ? pane->width() : width();
    const double x = m_drawDraggingButtonOnRight ? paneWidth - horizontalDraggingHandleWidth : 0;
    return QRectF(x, 0, horizontalDraggingHandleWidth, height());
}

// A grip needs panes side by side, or a bar at the bottom; it is not made later when either
// changes. Either way the bar lays out again.
void TRVSplitViewToolbar::setDrawDraggingButton(bool draw)
{
    if (draw == m_drawDraggingButton)
        return;
    m_drawDraggingButton = draw;
    // The QPointer clears itself on deletion, so when no new grip is made the layout below sees
    // null and reserves no room.
    delete m_grip.data();
    const TRVSplitView* splitView = TRVSplitView::enclosingTRVSplitView(this);
    const bool isVertical = splitView && splitView->isVertical();
    if (draw && (isVertical || m_anchoredEdge == 1)) {
        m_grip = new TRVSplitViewToolbarDraggingHandle(this);
        m_grip->setVertical(isVertical);
        setItemFrame(m_grip, gripFrame());
        m_grip->show();
    }
    recalculateItemPositions();
    update();
}

void TRVSplitViewToolbar::setDrawDraggingButtonOnRight(bool onRight)
{
    m_drawDraggingButtonOnRight = onRight;
    // Storing the side is enough without a grip: the layout then reserves no room at either end,
    // and a grip made later reads the flag.
    if (!m_grip)
        return;
    setItemFrame(m_grip, gripFrame());
    recalculateItemPositions();
    update();
}

void TRVSplitViewToolbar::addItem(TRVSplitViewToolbarButton* button)
{
    const double imageWidth = button->image().isNull() ? 0 : button->image().deviceIndependentSize().width();
    const double titleWidth = button->titleWidth();
    const double minimumWidth = button->toolbarButtonWidth();
    // An image of 16 and a title of 30 give 3 * 10 + 46 = 76; the image alone gives max(28, 36) =
    // 36 with the default minimum. A button with neither gets its minimum width.
    double width = minimumWidth;
    if (imageWidth > 0 && titleWidth > 0)
        width = 3 * buttonContentInsetPoints + imageWidth + titleWidth;
    else if (imageWidth > 0)
        width = std::max(minimumWidth, 2 * buttonContentInsetPoints + imageWidth);
    else if (titleWidth > 0)
        width = 2 * buttonContentInsetPoints + titleWidth;
    width = std::max(width, minimumWidth);
    button->setParent(this);
    // One point of the bar's height is left for the border line. The x of 0 is provisional;
    // recalculateItemPositions() assigns the real position from this width.
    setItemFrame(button, QRectF(0, 0, width, m_height - 1));
    m_items.append(button);
    button->show();
}

void TRVSplitViewToolbar::removeItem(TRVSplitViewToolbarButton* button)
{
    m_items.removeAll(button);
    // Unparenting hides the button without deleting it, so from here on the caller owns it. A
    // button that has since moved to another parent is left alone.
    if (button && button->parentWidget() == this)
        button->setParent(nullptr);
}

void TRVSplitViewToolbar::removeAllItems()
{
    // Later, as the button that asks may be one of them.
    for (QObject* child : children()) {
        // This takes every child widget, the grip included, and not just those in m_items.
        if (auto* view = qobject_cast<QWidget*>(child)) {
            view->hide();
            view->deleteLater();
        }
    }
    // The grip still exists until the event loop deletes it, so the pointer is cleared by hand;
    // otherwise a layout before then would still reserve room for it.
    m_grip = nullptr;
    m_items.clear();
    update();
}

QList<TRVSplitViewToolbarButton*> TRVSplitViewToolbar::items() const
{
    QList<TRVSplitViewToolbarButton*> buttons;
    for (const QPointer<TRVSplitViewToolbarButton>& item : m_items) {
        // A button deleted elsewhere leaves a null entry in m_items, which is skipped here so that
        // callers get live pointers.
        if (item)
            buttons.append(item);
    }
    return buttons;
}

void TRVSplitViewToolbar::enable()
{
    // The notification names no sender, so nothing in it tells which bar was asked. The bar does
    // not touch its buttons itself.
    NotificationCenter::defaultCenter().postNotification(itemsEnableNotification, nullptr);
}

void TRVSplitViewToolbar::disable()
{
    NotificationCenter::defaultCenter().postNotification(itemsDisableNotification, nullptr);
}

bool TRVSplitViewToolbar::isInLastSubview() const
{
    const TRVSplitView* splitView = TRVSplitView::enclosingTRVSplitView(this);
    // The comparison is with the direct parent, so the bar must be an immediate child of the pane.
    return splitView && splitView->count() > 0 && parentWidget() == splitView->widget(splitView->count() - 1);
}

int TRVSplitViewToolbar::dividerIndexNearestToHandle() const
{
    const TRVSplitView* splitView = TRVSplitView::enclosingTRVSplitView(this);
    if (!splitView)
        return -1;
    // With three panes, bars in panes 0, 1 and 2 give dividers 0, 1 and 1. A lone pane gives 1 - 2
    // = -1, the same as no split view at all.
    if (isInLastSubview())
        return splitView->count() - 2;
    return splitView->indexOf(parentWidget());
}

bool TRVSplitViewToolbar::containsSubView(const QWidget* view) const
{
    return view && view->parentWidget() == this;
}

// Moves the buttons in the order they were added and rebuilds the separator offsets; widths stay
// as addItem() set them, and the grip itself is not moved.
void TRVSplitViewToolbar::recalculateItemPositions()
{
    const TRVSplitView* splitView = TRVSplitView::enclosingTRVSplitView(this);
    double gripRoom = splitView && splitView->isVertical() ? verticalDraggingHandleWidth : horizontalDraggingHandleWidth;
    if (!m_grip)
        gripRoom = 0;
    double left = m_drawDraggingButtonOnRight ? 0 : gripRoom;
    double right = m_drawDraggingButtonOnRight ? width() - gripRoom : width();
    m_delimiterOffsets.clear();
    const double delimiter = m_itemDelimiterEnabled ? itemDelimiterWidth : 0;
    // Counted from the bottom: edge 1 has its border on top, so buttons start at 0, while for edge
    // 2 they start above the border row.
    const double y = m_anchoredEdge == 1 ? 0 : 1;
    const QList<TRVSplitViewToolbarButton*> buttons = items();

    // Two cursors close in from the ends. In a bar 200 wide without a grip, a left button of 28
    // takes 0 to 28, has its separator at 28 and moves left to 29; a right button of 28 starts at
    // 172, with its separator at 171.
    if (m_contentAlign == 0) {
        for (TRVSplitViewToolbarButton* button : buttons) {
            const double buttonWidth = button->width();
            if (button->toolbarButtonAlign() == 0) {
                setItemFrame(button, QRectF(left, y, buttonWidth, button->height()));
                m_delimiterOffsets.append(std::ceil(left + buttonWidth));
                left += buttonWidth + delimiter;
            } else {
                const double x = right - buttonWidth;
                setItemFrame(button, QRectF(x, y, buttonWidth, button->height()));
                m_delimiterOffsets.append(std::ceil(x) - 1);
                right -= buttonWidth + delimiter;
            }
        }
    } else if (m_contentAlign == 1) {
        double total = 0;
        for (const TRVSplitViewToolbarButton* button : buttons)
            total += button->width() + delimiter;
        // Centring uses the whole bar and ignores the grip. Two buttons of 28 total 58 with
        // separators, so in a bar of 200 they start at 71 and 100, with separators at 70, 99 and
        // 128.
        left = std::ceil((width() - total) / 2);
        for (TRVSplitViewToolbarButton* button : buttons) {
            const double buttonWidth = button->width();
            // The first button also gets a separator on its leading side, so the group is closed
            // at both ends.
            if (m_delimiterOffsets.isEmpty())
                m_delimiterOffsets.append(std::ceil(left) - 1);
            setItemFrame(button, QRectF(left, y, buttonWidth, button->height()));
            m_delimiterOffsets.append(std::ceil(left + buttonWidth));
            left += std::ceil(buttonWidth) + delimiter;
        }
    }
}

void TRVSplitViewToolbar::drawItemDelimiter(QPainter& painter, bool isActive) const
{
    // The layout records offsets even when separators are off, so the flag has to be tested here
    // as well.
    if (!m_itemDelimiterEnabled)
        return;
    const double top = m_anchoredEdge == 1 ? 1 : 0;   // one point clear of the border line
    for (const double offset : m_delimiterOffsets) {
        const QRectF rect(offset, top, 1, height() - 1);
        auto stop = [isActive](QColor color, double location) {
            return Gradient::ColorStop {PlatformColor::fromColor(forWindow(color, isActive)), location};
        };
        // From the bottom edge up: 270 degrees in the bar's y-down space.
        Gradient({stop(grey(0.75, 0.1), 0.0), stop(grey(0.78, 0.5), 0.1), stop(grey(0.42, 1.0), 0.5),
                  stop(grey(0.78, 0.5), 0.9), stop(grey(0.75, 0.1), 1.0)})
            .drawInRect(painter, rect, 270);
    }
}

void TRVSplitViewToolbar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const bool isActive = window()->isActiveWindow();
    // Darker at the bottom: from the bottom edge up, 270 degrees in the bar's y-down space.
    painter.save();
    painter.setClipRect(event->rect());
    Gradient::gradientWithStartingColorEndingColor(PlatformColor::fromColor(forWindow(grey(0.75), isActive)),
                                                   PlatformColor::fromColor(forWindow(grey(0.95), isActive)))
        ->drawInRect(painter, QRectF(rect()), 270);
    painter.restore();
    // In a bar 24 high with edge 2 the line fills row 23. It is painted after the gradient, which
    // would otherwise cover it.
    const double borderTop = m_anchoredEdge == 2 ? height() - 1 : 0;
    painter.fillRect(QRectF(0, borderTop, width(), 1), forWindow(grey(0.5), isActive));
    // The layout has to run before drawItemDelimiter(), which reads the offsets it produces.
    // Comparing bounds avoids moving the children on every repaint.
    if (rect() != m_previousBounds)
        recalculateItemPositions();
    m_previousBounds = rect();
    drawItemDelimiter(painter, isActive);
}

// Right-side buttons and a right grip keep to the right edge, as their layout put them there.
void TRVSplitViewToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The first resize has no valid old size to measure a change from.
    if (!event->oldSize().isValid())
        return;
    const int widthChange = event->size().width() - event->oldSize().width();
    const int heightChange = event->size().height() - event->oldSize().height();
    for (QObject* child : children()) {
        auto* view = qobject_cast<QWidget*>(child);
        if (!view)
            continue;
        const auto* button = qobject_cast<TRVSplitViewToolbarButton*>(view);
        // The layout pass never places the grip, so this shift is what keeps a right-hand grip at
        // the edge as the bar widens. Centred buttons keep their x until the next layout.
        const bool keepsRight = view == m_grip ? m_drawDraggingButtonOnRight
                                               : button && m_contentAlign == 0 && button->toolbarButtonAlign() != 0;
        // Children keep their distance to the bottom edge, from which the bar counts.
        view->move(view->x() + (keepsRight ? widthChange : 0), view->y() + heightChange);
    }
}

void TRVSplitViewToolbar::changeEvent(QEvent* event)
{
    // The colours depend on whether the window is active, so a change of activation needs a
    // repaint.
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}
