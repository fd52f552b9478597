#include "SheetPresentation/TRVSheetPresentationView.h"

#include <QEvent>
#include <QPainter>

TRVSheetPresentationView::TRVSheetPresentationView(QWidget* contentView)
    : QWidget(contentView)
{
    setGeometry(contentView->rect());
    contentView->installEventFilter(this);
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
    return QWidget::eventFilter(watched, event);
}
