#include "WindowFlip/TRVNSWindow_Extension.h"

#include "WindowFlip/NSWindowFlipperDelegate.h"
#include "WindowFlip/TRVFlipWindow.h"

#include <QAction>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QKeySequence>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr double slowMotionShift = 2;
constexpr double slowMotionShiftControl = 8;

// Ease in and out as the cubic Bézier curve (0.42, 0) (0.58, 1) of CSS and Core Animation.
QEasingCurve easeInEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

#if QT_CONFIG(xcb)
// The screen number of $DISPLAY (":0.1" is screen 1); 0 when it names none.
int x11ScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon + 1);
    return colon >= 0 && dot > colon ? std::atoi(display.constData() + dot + 1) : 0;
}

// A compositing manager owns the selection "_NET_WM_CM_S<screen>" (Extended Window Manager Hints).
bool x11CompositingManagerRuns()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11ScreenNumber());
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool runs = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return runs;
}
#endif

} // namespace

namespace TRVNSWindowExtension {

QPointF midpoint(const QWidget* window)
{
    const QRectF frame = window->frameGeometry();
    return QPointF(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2);
}

void setMidpoint(QWidget* window, QPointF midpoint)
{
    // Shift the client area by as much as the frame must move: a window not yet shown has no known
    // decoration, and moving its frame would leave it off-centre by the decoration once shown.
    const QPoint offset = (midpoint - TRVNSWindowExtension::midpoint(window)).toPoint();
    window->setGeometry(window->geometry().translated(offset));
}

void addCloseShortcuts(QWidget* window)
{
    auto* close = new QAction(window);
    close->setShortcuts(QList<QKeySequence>{QKeySequence(Qt::Key_Escape)} + QKeySequence::keyBindings(QKeySequence::Close));
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
}

void flipToWindowWithDurationShadowed(QWidget* window, QWidget* toWindow, double duration, bool shadowed)
{
    flipWithArguments(window, FlipArguments(toWindow, duration, shadowed));
}

void flipToWindowAdjustWindowFrameWithDurationShadowed(QWidget* window, QWidget* toWindow, bool adjustWindowFrame,
                                                       double duration, bool shadowed)
{
    if (adjustWindowFrame && toWindow)
        toWindow->setGeometry(window->geometry());
    flipToWindowWithDurationShadowed(window, toWindow, duration, shadowed);
}

double flipDuration(double duration, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ShiftModifier))
        return duration;
    return duration * ((modifiers & Qt::ControlModifier) ? slowMotionShiftControl : slowMotionShift);
}

bool platformAllowsFlipAnimation()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QStringLiteral("wayland")) || platform == QStringLiteral("offscreen"))
        return true;
#if QT_CONFIG(xcb)
    if (platform == QStringLiteral("xcb"))
        return x11CompositingManagerRuns();
#endif
    return false;
}

void flipWithArguments(QWidget* window, const FlipArguments& arguments)
{
    QWidget* toWindow = arguments.toWindow();
    if (!window || !toWindow || toWindow == window)
        return;
    setMidpoint(toWindow, midpoint(window));
    const int milliseconds = int(std::lround(
        flipDuration(arguments.duration(), QGuiApplication::queryKeyboardModifiers()) * 1000));

    if (!platformAllowsFlipAnimation()) {
        auto* delegate = new NSWindowFlipperDelegate(window, toWindow, nullptr, nullptr);
        QTimer::singleShot(milliseconds, delegate, [delegate] { delegate->animationDidStopFinished(true); });
        return;
    }

    auto* fromFlipWindow = new TRVFlipWindow(window->grab(), window->frameGeometry(), arguments.shadowed());
    auto* toFlipWindow = new TRVFlipWindow(toWindow->grab(), toWindow->frameGeometry(), arguments.shadowed());
    // The target starts turned away, so, single-sided, it is not seen until it has turned half-way.
    toFlipWindow->setAngle(std::numbers::pi);
    toFlipWindow->show();
    fromFlipWindow->show();
    window->hide();
    toWindow->setWindowOpacity(0);
    toWindow->show();
    toWindow->raise();

    auto* delegate = new NSWindowFlipperDelegate(window, toWindow, fromFlipWindow, toFlipWindow);
    auto* turn = new QVariantAnimation(delegate);
    turn->setStartValue(0.0);
    turn->setEndValue(1.0);
    turn->setDuration(milliseconds);
    turn->setEasingCurve(easeInEaseOut());
    // Both pictures turn half a revolution in the same time: the receiver from facing the viewer to
    // facing away, the target from facing away to facing the viewer.
    QObject::connect(turn, &QVariantAnimation::valueChanged, delegate, [delegate](const QVariant& value) {
        const double halfTurns = value.toDouble() * std::numbers::pi;
        if (auto* from = static_cast<TRVFlipWindow*>(delegate->fromFlipWindow()))
            from->setAngle(halfTurns);
        if (auto* to = static_cast<TRVFlipWindow*>(delegate->toFlipWindow()))
            to->setAngle(std::numbers::pi + halfTurns);
    });
    QObject::connect(turn, &QAbstractAnimation::finished, delegate,
                     [delegate] { delegate->animationDidStopFinished(true); });
    turn->start();
}

} // namespace TRVNSWindowExtension
