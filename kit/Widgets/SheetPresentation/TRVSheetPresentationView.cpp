/*
 * Paints a 40 percent black film over its parent and watches the parent's resize events through an
 * event filter to stay the same size.
 */
#include "SheetPresentation/TRVSheetPresentationView.h"

#include <QAbstractAnimation>
#include <QEvent>
#include <QPainter>

TRVSheetPresentationView::TRVSheetPresentationView(QWidget* contentView)
    : QWidget(contentView)
{
    setGeometry(contentView->rect());
    contentView->installEventFilter(this);
}

TRVSheetPresentationView::~TRVSheetPresentationView()
{
    for (QAbstractAnimation* animation : findChildren<QAbstractAnimation*>()) {
        // stop() emits stateChanged, so the connections to the overlay are cut first.
        QObject::disconnect(animation, nullptr, this, nullptr);
        animation->stop();
    }
}

void TRVSheetPresentationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.save();
    painter.fillRect(rect(), QColor::fromRgbF(0.0, 0.0, 0.0, 0.4));
    painter.restore();
}

bool TRVSheetPresentationView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event goes on to the content widget; a true result would swallow it.
    return QWidget::eventFilter(watched, event);
}
