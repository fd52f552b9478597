/*
 * Lays a dark overlay over a window's content and fades it in, then fades it out and removes it.
 * Both directions go through startFade(), which drives one opacity effect on the overlay, so a
 * fade that begins while another runs takes over from it. No table of windows is kept: the overlay
 * is looked up among the children of the content widget, and a running fade-out is known by its
 * object name.
 */
#include "SheetPresentation/TRVSheetPresentation.h"

#include "SheetPresentation/TRVSheetPresentationView.h"

#include <QGraphicsOpacityEffect>
#include <QMainWindow>
#include <QPropertyAnimation>

namespace {

constexpr int fadeDurationMilliseconds = 1000;
const char* const fadeOutName = "TRVSheetPresentationFadeOut";

// Returns the animation unstarted, so that the caller can name it and connect to it before its
// first state change.
QPropertyAnimation* startFade(TRVSheetPresentationView* view, double from, double to)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    // Two fades running together would set the same opacity in turn. Stopping the old one also
    // fires the handlers connected to it.
    for (QPropertyAnimation* running : view->findChildren<QPropertyAnimation*>())
        running->stop();
    effect->setOpacity(from);
    auto* animation = new QPropertyAnimation(effect, "opacity", view);
    animation->setDuration(fadeDurationMilliseconds);
    animation->setStartValue(from);
    animation->setEndValue(to);
    return animation;
}

} // namespace

TRVSheetPresentation::TRVSheetPresentation() = default;

TRVSheetPresentation& TRVSheetPresentation::sharedSheetPresentation()
{
    // Made once, on first use, safely from any thread; it lives as long as the program.
    static TRVSheetPresentation* const shared = new TRVSheetPresentation;
    return *shared;
}

QWidget* TRVSheetPresentation::contentViewForWindow(QWidget* window)
{
    if (!window)
        return nullptr;
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window)) {
        if (QWidget* central = mainWindow->centralWidget())
            return central;
    }
    return window;
}

TRVSheetPresentationView* TRVSheetPresentation::presentationViewForWindow(QWidget* window)
{
    QWidget* contentView = contentViewForWindow(window);
    if (!contentView)
        return nullptr;
    const QList<TRVSheetPresentationView*> views =
        contentView->findChildren<TRVSheetPresentationView*>(Qt::FindDirectChildrenOnly);
    return views.isEmpty() ? nullptr : views.constLast();
}

void TRVSheetPresentation::prepareSheetPresentationForWindow(QWidget* window)
{
    if (!window || presentationViewForWindow(window) || !m_useHighlightEffect)
        return;
    auto* view = new TRVSheetPresentationView(contentViewForWindow(window));
    view->raise();
    view->show();
    startFade(view, 0.0, 1.0)->start(QAbstractAnimation::DeleteWhenStopped);
}

void TRVSheetPresentation::cleanUpSheetPresentationForWindow(QWidget* window)
{
    TRVSheetPresentationView* view = presentationViewForWindow(window);
    // A second clean-up during the fade-out returns here and lets it run on.
    if (!view || view->findChild<QPropertyAnimation*>(QLatin1String(fadeOutName)))
        return;
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    // The fade starts from the opacity reached so far: cleaned up while the fade-in is at 0.4, the
    // overlay goes from 0.4 to 0 without a jump, still over the full second.
    QPropertyAnimation* fadeOut = startFade(view, effect ? effect->opacity() : 1.0, 0.0);
    fadeOut->setObjectName(QLatin1String(fadeOutName));
    // Whether the fade ends or is stopped, the overlay goes; detach it at once so that the window
    // no longer finds it, and delete it once the animation has returned.
    QObject::connect(fadeOut, &QAbstractAnimation::stateChanged, view,
                     [view](QAbstractAnimation::State newState, QAbstractAnimation::State) {
                         if (newState != QAbstractAnimation::Stopped)
                             return;
                         view->hide();
                         view->setParent(nullptr);
                         view->deleteLater();
                     });
    fadeOut->start();
}
