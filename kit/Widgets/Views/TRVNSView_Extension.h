#pragma once

#include <QSizeF>

class QWidget;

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
// Makes scale() answer the given size: the old scale is undone first, then the view repaints.
void setScale(QWidget* view, QSizeF newScale);
// Brings the view back to scale (1, 1) in its window.
void resetScaling(QWidget* view);
// Multiplies the view's own factor by the size.
void scaleUnitSquareToSize(QWidget* view, QSizeF size);

// The resolution of the screen the view's window is on, or of the primary screen when the view
// is in no window or the window on no screen; in dots per inch, and divided by 72 per axis.
QSizeF effectiveScreenResolution(const QWidget* view);
QSizeF effectiveScreenResolutionScaleFactor(const QWidget* view);

} // namespace TRVNSViewExtension
