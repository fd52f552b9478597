#include "Widgets/Views/TRVNSView_Extension.h"

#include "TRVNSScreen_Extension.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <functional>

namespace {

constexpr char boundsScaleProperty[] = "TRVBoundsScale";

bool isUsableFactor(QSizeF size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

QSizeF multiplied(QSizeF a, QSizeF b)
{
    return QSizeF(a.width() * b.width(), a.height() * b.height());
}

constexpr int overlayFadeMilliseconds = 500;

// The children drawn inside the view, in stacking order; parented windows are drawn apart.
QList<QWidget*> subviews(const QWidget* view)
{
    QList<QWidget*> result;
    for (QObject* child : view->children()) {
        QWidget* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow())
            result.append(widget);
    }
    return result;
}

TRVNSViewExtension::OverlayHooks* overlayHooks(QWidget* overlay)
{
    return dynamic_cast<TRVNSViewExtension::OverlayHooks*>(overlay);
}

// Fades the widget's opacity between the two values, then drops the effect so that the widget
// draws normally again, and calls finished. A widget with an effect of its own keeps it and is
// not faded.
void fade(QWidget* widget, double from, double to, const std::function<void()>& finished)
{
    if (widget->graphicsEffect()) {
        if (finished)
            finished();
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    // Not a child of the effect: the effect is deleted when the animation has finished.
    auto* animation = new QPropertyAnimation(effect, "opacity");
    animation->setDuration(overlayFadeMilliseconds);
    animation->setStartValue(from);
    animation->setEndValue(to);
    QObject::connect(animation, &QAbstractAnimation::finished, widget,
                     [widget, guardedEffect = QPointer<QGraphicsOpacityEffect>(effect), finished] {
                         if (guardedEffect && widget->graphicsEffect() == guardedEffect)
                             widget->setGraphicsEffect(nullptr);
                         if (finished)
                             finished();
                     });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Gives the view the own factor that makes its scale in its window the given one. The factor is
// set, never multiplied into the old one: undoing a scale by its reciprocal leaves a rounding
// error, and a caller comparing the scale with the one it asked for would see a change that is none.
void setOwnFactorForScale(QWidget* view, QSizeF windowScale)
{
    Q_ASSERT(view && isUsableFactor(windowScale));
    if (!view || !isUsableFactor(windowScale))
        return;
    const QSizeF ancestors = view->isWindow() ? QSizeF(1, 1) : TRVNSViewExtension::scale(view->parentWidget());
    view->setProperty(boundsScaleProperty,
                      QSizeF(windowScale.width() / ancestors.width(), windowScale.height() / ancestors.height()));
}

} // namespace

namespace TRVNSViewExtension {

QSizeF boundsScale(const QWidget* view)
{
    const QVariant stored = view ? view->property(boundsScaleProperty) : QVariant();
    return stored.isValid() ? stored.toSizeF() : QSizeF(1, 1);
}

QSizeF scale(const QWidget* view)
{
    QSizeF result(1, 1);
    for (const QWidget* widget = view; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
        result = multiplied(result, boundsScale(widget));
    return result;
}

void scaleUnitSquareToSize(QWidget* view, QSizeF size)
{
    // A zero or negative factor cannot be undone; zoom values are always positive.
    Q_ASSERT(view && isUsableFactor(size));
    if (!view || !isUsableFactor(size))
        return;
    view->setProperty(boundsScaleProperty, multiplied(boundsScale(view), size));
}

void resetScaling(QWidget* view)
{
    setOwnFactorForScale(view, QSizeF(1, 1));
}

void setScale(QWidget* view, QSizeF newScale)
{
    setOwnFactorForScale(view, newScale);
    if (view)
        view->update();
}

QSizeF effectiveScreenResolution(const QWidget* view)
{
    const QWindow* window = view ? view->window()->windowHandle() : nullptr;
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return TRVNSScreenExtension::effectiveScreenResolution(screen);
}

QSizeF effectiveScreenResolutionScaleFactor(const QWidget* view)
{
    return effectiveScreenResolution(view) / 72.0;
}

void bwBringToFront(QWidget* view)
{
    if (view && view->parentWidget() && !view->isWindow())
        view->raise();
}

int compareViews(const QWidget* first, const QWidget* second, const QWidget* front)
{
    if (first == front)
        return 1;
    if (second == front)
        return -1;
    return 0;
}

QList<QWidget*> descendantsKindOfClass(const QWidget* view, const QMetaObject* kind)
{
    QList<QWidget*> result;
    if (!view)
        return result;
    for (QWidget* child : subviews(view)) {
        if (!kind || child->metaObject()->inherits(kind))
            result.append(child);
        result.append(descendantsKindOfClass(child, kind));
    }
    return result;
}

QImage imageWithSubviews(QWidget* view)
{
    if (!view || view->size().isEmpty())
        return QImage();
    const qreal pixelRatio = view->devicePixelRatioF();
    QImage image(view->size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QRect OverlayHooks::adjustedFrameForOverlay(const QWidget* /*overlay*/) const
{
    const auto* view = dynamic_cast<const QWidget*>(this);
    return view ? view->geometry() : QRect();
}

QRect adjustedFrameForOverlay(const QWidget* view, const QWidget* overlay)
{
    if (!view)
        return QRect();
    if (const auto* hooks = dynamic_cast<const OverlayHooks*>(view))
        return hooks->adjustedFrameForOverlay(overlay);
    return view->geometry();
}

void addOverlayView(QWidget* view, QWidget* overlay, qintptr ordered, bool /*attachToMouse*/)
{
    QWidget* parent = view ? view->parentWidget() : nullptr;
    // A widget cannot become a sibling of itself or of one of its descendants.
    if (!parent || view->isWindow() || !overlay || overlay == view || overlay->isAncestorOf(view))
        return;
    if (OverlayHooks* hooks = overlayHooks(overlay))
        hooks->viewWillBecomeOverlay();

    // Changing the parent hides a widget; one its owner hid on purpose stays hidden.
    const bool hiddenOnPurpose = overlay->testAttribute(Qt::WA_WState_ExplicitShowHide) && overlay->isHidden();
    overlay->setParent(parent);
    if (ordered == overlayOrderedAbove) {
        const QList<QWidget*> siblings = subviews(parent);
        const qsizetype above = siblings.indexOf(view) + 1;
        if (above < siblings.size() && siblings[above] != overlay)
            overlay->stackUnder(siblings[above]);
        else
            overlay->raise();
    } else {
        overlay->stackUnder(view);
    }
    if (parent->isVisible())
        fade(overlay, 0.0, 1.0, nullptr);
    if (!hiddenOnPurpose)
        overlay->show();

    if (OverlayHooks* hooks = overlayHooks(overlay))
        hooks->viewDidBecomeOverlay();
}

void removeOverlayView(QWidget* /*view*/, QWidget* overlay)
{
    QWidget* parent = overlay ? overlay->parentWidget() : nullptr;
    if (!parent || overlay->isWindow())
        return;
    if (OverlayHooks* hooks = overlayHooks(overlay))
        hooks->viewWillResignOverlay();

    if (overlay->isVisible()) {
        // The overlay leaves its parent now; a picture of it fades out in its place.
        auto* picture = new QLabel(parent);
        picture->setPixmap(overlay->grab());
        picture->setGeometry(overlay->geometry());
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->stackUnder(overlay);
        picture->show();
        fade(picture, 1.0, 0.0, [picture] { picture->deleteLater(); });
    }
    overlay->setParent(nullptr);

    if (OverlayHooks* hooks = overlayHooks(overlay))
        hooks->viewDidResignOverlay();
}

} // namespace TRVNSViewExtension
