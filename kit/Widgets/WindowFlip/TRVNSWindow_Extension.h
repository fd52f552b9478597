#pragma once

#include "WindowFlip/FlipArguments.h"

#include <QPointF>

class QWidget;

// A window's centre, its closing keys, and turning one window into another with a card flip: the
// shown window turns away about its vertical axis while the other turns into view in its place.
namespace TRVNSWindowExtension {

// The centre of the window's frame.
QPointF midpoint(const QWidget* window);
// Moves the window so that its frame's centre is the point; its size stays.
void setMidpoint(QWidget* window, QPointF midpoint);
// Escape and the platform's Close keys close the window while it is active.
void addCloseShortcuts(QWidget* window);

void flipToWindowWithDurationShadowed(QWidget* window, QWidget* toWindow, double duration, bool shadowed);
// With adjustWindowFrame the target first takes the receiver's frame.
void flipToWindowAdjustWindowFrameWithDurationShadowed(QWidget* window, QWidget* toWindow, bool adjustWindowFrame,
                                                       double duration, bool shadowed);
// Centres the target on the receiver, hides the receiver and shows the target, active, once the
// turn has taken its time. The turn is drawn in perspective where the platform can show
// see-through windows; elsewhere the receiver stays until the target replaces it.
void flipWithArguments(QWidget* window, const FlipArguments& arguments);

// The time a flip takes with these keys held: twice as long with Shift, eight times with Shift and
// Control (for watching it slowly); Control alone changes nothing.
double flipDuration(double duration, Qt::KeyboardModifiers modifiers);
// Whether the platform shows see-through windows, which the drawn turn needs: Wayland always, X11
// while a compositing manager runs, and the offscreen platform of tests.
bool platformAllowsFlipAnimation();

} // namespace TRVNSWindowExtension
