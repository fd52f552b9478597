/*
 * Replaces the clip view's origin rule, each direction by itself: a smaller document gets a
 * negative origin that centres it, a larger one a clamped origin. Geometry changes recentre
 * through scrollToPoint(), which applies the same rule again.
 */
#include "ScrollView/TRVCenteringClipView.h"

#include <QApplication>
#include <QContextMenuEvent>

#include <algorithm>
#include <cmath>

namespace {

// Worked in single precision, as the platform's geometry is.
double constrainedAlong(double proposed, double documentLength, double clipLength)
{
    // A 100-unit document in a 300-unit clip has a span of −200 and an origin of −100, leaving 100
    // units empty on each side; a 500-unit document may scroll from 0 to 200.
    const float span = float(documentLength) - float(clipLength);
    if (span < 0)
        return double(std::round(span / 2.0f));
    return double(std::round(std::clamp(float(proposed), 0.0f, span)));
}

} // namespace

void TRVCenteringClipView::centerDocument()
{
    if (!documentView())
        return;
    const QRectF clip = bounds();
    const QSizeF document = documentSize();
    QPointF origin = clip.topLeft();
    if (clip.width() > document.width())
        origin.setX(constrainedAlong(0, document.width(), clip.width()));
    if (clip.height() > document.height())
        origin.setY(constrainedAlong(0, document.height(), clip.height()));
    // Called even if neither direction was centred, so that a larger document is clamped again and
    // boundsChanged goes out.
    scrollToPoint(origin);
}

QPointF TRVCenteringClipView::constrainScrollPoint(QPointF proposedOrigin) const
{
    if (!documentView())
        return proposedOrigin;
    const QRectF clip = bounds();
    const QSizeF document = documentSize();
    return QPointF(constrainedAlong(proposedOrigin.x(), document.width(), clip.width()),
                   constrainedAlong(proposedOrigin.y(), document.height(), clip.height()));
}

void TRVCenteringClipView::geometryDidChange()
{
    centerDocument();
}

void TRVCenteringClipView::contextMenuEvent(QContextMenuEvent* event)
{
    QWidget* document = documentView();
    if (!document) {
        event->ignore();
        return;
    }
    QContextMenuEvent forwarded(event->reason(), document->mapFrom(this, event->pos()), event->globalPos(),
                                event->modifiers());
    QApplication::sendEvent(document, &forwarded);
    // An event the document refuses stays unaccepted here too.
    event->setAccepted(forwarded.isAccepted());
}
