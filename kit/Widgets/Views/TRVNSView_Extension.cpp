#include "Views/TRVNSView_Extension.h"

#include "TRVNSScreen_Extension.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cmath>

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
    const QSizeF present = scale(view);
    scaleUnitSquareToSize(view, QSizeF(1.0 / present.width(), 1.0 / present.height()));
}

void setScale(QWidget* view, QSizeF newScale)
{
    resetScaling(view);
    scaleUnitSquareToSize(view, newScale);
    if (view)
        view->update();
}

QSizeF effectiveScreenResolution(const QWidget* view)
{
    const QWindow* window = view ? view->window()->windowHandle() : nullptr;
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return TRVExtension::effectiveScreenResolution(screen);
}

QSizeF effectiveScreenResolutionScaleFactor(const QWidget* view)
{
    return effectiveScreenResolution(view) / 72.0;
}

} // namespace TRVNSViewExtension
