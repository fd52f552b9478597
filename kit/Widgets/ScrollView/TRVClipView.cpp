/*
 * Keeps one scroll origin in document units and moves the document widget to match. Scrolling, a
 * resize of the clip or the document, a dynamic property change and a new document all end in
 * scrollToPoint(), which constrains the origin through a virtual call, moves the widget and emits
 * boundsChanged.
 */
#include "ScrollView/TRVClipView.h"

#include "Widgets/Views/TRVNSView_Extension.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

TRVClipView::TRVClipView(QWidget* parent)
    : QWidget(parent)
{
    setBackgroundRole(QPalette::Dark);
    setAutoFillBackground(true);
}

void TRVClipView::setDocumentView(QWidget* documentView)
{
    // Setting the same view again must not reach the delete below.
    if (documentView == m_documentView)
        return;
    if (m_documentView) {
        m_documentView->removeEventFilter(this);
        delete m_documentView.data();
    }
    m_documentView = documentView;
    if (documentView) {
        documentView->setParent(this);
        documentView->installEventFilter(this);
        // setParent() hides a widget, so it has to be shown again.
        documentView->show();
    }
    geometryDidChange();
}

double TRVClipView::scale(Qt::Orientation orientation) const
{
    const QSizeF viewScale = TRVNSViewExtension::boundsScale(this);
    return orientation == Qt::Horizontal ? viewScale.width() : viewScale.height();
}

QRectF TRVClipView::bounds() const
{
    // A clip 400 pixels wide at scale 2 shows 200 units.
    return QRectF(m_origin, QSizeF(width() / scale(Qt::Horizontal), height() / scale(Qt::Vertical)));
}

// The document view is drawn through the clip's scale, so its widget size is the scaled size.
QSizeF TRVClipView::documentSize() const
{
    if (!m_documentView)
        return {};
    return QSizeF(m_documentView->width() / scale(Qt::Horizontal), m_documentView->height() / scale(Qt::Vertical));
}

QPointF TRVClipView::constrainScrollPoint(QPointF proposedOrigin) const
{
    if (!m_documentView)
        return proposedOrigin;
    const QRectF clip = bounds();
    const QSizeF document = documentSize();
    const auto constrained = [](double proposed, double documentLength, double clipLength) {
        // A span of at least 0 pins a smaller document to origin 0.
        const float span = std::max(0.0f, float(documentLength) - float(clipLength));
        return double(std::round(std::clamp(float(proposed), 0.0f, span)));
    };
    return QPointF(constrained(proposedOrigin.x(), document.width(), clip.width()),
                   constrained(proposedOrigin.y(), document.height(), clip.height()));
}

void TRVClipView::scrollToPoint(QPointF origin)
{
    m_origin = constrainScrollPoint(origin);
    applyOrigin();
}

void TRVClipView::applyOrigin()
{
    if (m_documentView) {
        // Back from units to pixels, with the sign turned: origin 50 at scale 2 puts the widget at
        // −100.
        m_documentView->move(QPoint(int(std::lround(-m_origin.x() * scale(Qt::Horizontal))),
                                    int(std::lround(-m_origin.y() * scale(Qt::Vertical)))));
    }
    // Emitted even when the origin stayed the same, since the size or scale behind the scroll
    // range may have changed.
    Q_EMIT boundsChanged();
}

void TRVClipView::geometryDidChange()
{
    scrollToPoint(m_origin);
}

bool TRVClipView::eventFilter(QObject* watched, QEvent* event)
{
    // Only a resize counts; moves come from applyOrigin() itself.
    if (watched == m_documentView && event->type() == QEvent::Resize)
        geometryDidChange();
    return QWidget::eventFilter(watched, event);
}

void TRVClipView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    geometryDidChange();
}

bool TRVClipView::event(QEvent* event)
{
    // Any dynamic property change leads to a new pass, not just the scale's; an unrelated one only
    // constrains the same origin again.
    const bool handled = QWidget::event(event);
    // A new scale changes the size of the bounds.
    if (event->type() == QEvent::DynamicPropertyChange)
        geometryDidChange();
    return handled;
}
