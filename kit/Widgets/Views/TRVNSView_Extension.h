#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSizeF>
#include <QWidget>
#include <QtGlobal>

// An absolute scale for views, for zooming: a view draws its content scaled by its own factor
// (boundsScale), and factors multiply down the widget tree. setScale gives the view a scale
// relative to its window, whatever its ancestors' scales, so that a real-size zoom holds.
// The factor is kept on the widget as the dynamic property "TRVBoundsScale"; a view that must
// re-lay out when it changes handles QEvent::DynamicPropertyChange. Main thread only.
namespace TRVNSViewExtension {

// The view's own factor, which its painting applies (QPainter::scale); (1, 1) when unscaled.
QSizeF boundsScale(const QWidget* view);
// The size one unit square of the view has in its window: its own factor times its ancestors'.
QSizeF scale(const QWidget* view);
// Makes scale() answer exactly the given size, whatever the view's old factor, then repaints it.
void setScale(QWidget* view, QSizeF newScale);
// Brings the view back to scale (1, 1) in its window.
void resetScaling(QWidget* view);
// Multiplies the view's own factor by the size.
void scaleUnitSquareToSize(QWidget* view, QSizeF size);

// The resolution of the screen the view's window is on, or of the primary screen when the view
// is in no window or the window on no screen; in dots per inch, and divided by 72 per axis.
QSizeF effectiveScreenResolution(const QWidget* view);
QSizeF effectiveScreenResolutionScaleFactor(const QWidget* view);

// Puts the view last among its siblings, so that it is drawn over them (QWidget::raise).
// A view without a parent, a window among them, is left alone.
void bwBringToFront(QWidget* view);
// The ordering that bringing a view to the front sorts siblings by: 1 (descending) when the first
// view is the one brought to the front, -1 (ascending) when the second is, else 0. A stable sort
// of the siblings by it puts that view last and keeps the others in their order.
int compareViews(const QWidget* first, const QWidget* second, const QWidget* front);

// Every descendant widget of the view, not the view itself, whose class is the given one or a
// subclass of it; every descendant when the class is null. Depth-first, each child before its own
// descendants, children in stacking order. Windows parented to a view are not its descendants.
// The meta-object form sees only classes that declare Q_OBJECT; the template form sees any class.
QList<QWidget*> descendantsKindOfClass(const QWidget* view, const QMetaObject* kind = nullptr);
template<class Kind>
QList<Kind*> descendantsKindOfClass(const QWidget* view)
{
    QList<Kind*> result;
    for (QWidget* descendant : descendantsKindOfClass(view, nullptr)) {
        if (Kind* matching = dynamic_cast<Kind*>(descendant))
            result.append(matching);
    }
    return result;
}

// The view drawn with its children into an image of its size (at its device pixel ratio).
// Whatever the view and its children leave unpainted stays transparent.
QImage imageWithSubviews(QWidget* view);

// A widget that wants to know when it becomes or stops being an overlay implements these.
class OverlayHooks
{
public:
    virtual ~OverlayHooks() = default;
    virtual void viewWillBecomeOverlay() {}
    virtual void viewDidBecomeOverlay() {}
    virtual void viewWillResignOverlay() {}
    virtual void viewDidResignOverlay() {}
    // The frame to give an overlay of this widget: by default the widget's own frame (its geometry
    // in its parent), whatever the overlay.
    virtual QRect adjustedFrameForOverlay(const QWidget* overlay) const;
};

// The view's adjustedFrameForOverlay when it implements OverlayHooks, else its own frame.
QRect adjustedFrameForOverlay(const QWidget* view, const QWidget* overlay);

// Ordering of an overlay relative to the view it is added to.
constexpr qintptr overlayOrderedAbove = 1;
constexpr qintptr overlayOrderedBelow = -1;

// Makes the overlay a sibling of the view, directly above it for overlayOrderedAbove and directly
// below it for any other value, fading it in over half a second when the parent is on screen.
// The parent takes ownership. The overlay's hooks run before and right after it is added
// (the fade is then still running). Nothing happens for a view without a parent or an overlay
// that is the view or one of its ancestors. attachToMouse is accepted and has no effect.
void addOverlayView(QWidget* view, QWidget* overlay, qintptr ordered, bool attachToMouse = false);
// Takes the overlay out of its parent at once, leaving a fading picture of it behind for half a
// second when the parent is on screen; the caller owns the overlay afterwards. Its hooks run
// before and right after. Nothing happens for an overlay without a parent.
void removeOverlayView(QWidget* view, QWidget* overlay);

} // namespace TRVNSViewExtension
