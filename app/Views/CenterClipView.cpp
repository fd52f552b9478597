/*
 * Scrolls one document widget inside a viewport and centres it on each axis where it is smaller
 * than the visible area. m_origin holds the top left of that area in unscaled units, and the
 * viewport's scale turns it into widget pixels. Resizes, scale changes and scroll bar moves lead
 * through scrollToPoint, which constrains the origin, to applyOrigin, which sets the bars and
 * moves the widget. Setting the bars can raise the same events again, so m_isApplying blocks
 * re-entry and m_isRecenterPending remembers a centring that was held back.
 */
#include "Views/CenterClipView.h"

#include "Views/TRVNSView_Extension.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Whole units, halves away from zero, worked in single precision as the platform's geometry is.
double roundedHalfSpan(double documentLength, double clipLength)
{
    // Negative when the document is the smaller one: 101 in a clip of 200 gives -49.5, rounded to
    // -50.
    return double(std::round((float(documentLength) - float(clipLength)) / 2.0f));
}

} // namespace

CenterClipView::CenterClipView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
}

void CenterClipView::setDocumentView(QWidget* documentView)
{
    // Without this return, setting the same widget again would delete it and then go on using it.
    if (documentView == m_documentView)
        return;
    if (m_documentView) {
        m_documentView->removeEventFilter(this);
        delete m_documentView.data();
    }
    m_documentView = documentView;
    if (documentView) {
        documentView->setParent(viewport());
        documentView->installEventFilter(this);
        // setParent hides a widget, so it has to be shown again.
        documentView->show();
    }
    centerDocument();
}

double CenterClipView::viewportScale(Qt::Orientation orientation) const
{
    const QSizeF scale = TRVNSViewExtension::boundsScale(viewport());
    return orientation == Qt::Horizontal ? scale.width() : scale.height();
}

QRectF CenterClipView::bounds() const
{
    const QSize pixels = viewport()->size();
    return QRectF(m_origin, QSizeF(pixels.width() / viewportScale(Qt::Horizontal), pixels.height() / viewportScale(Qt::Vertical)));
}

QSizeF CenterClipView::documentSize() const
{
    // The document view is drawn through the viewport's scale, so its widget size is the scaled size.
    const QSize pixels = m_documentView->size();
    return QSizeF(pixels.width() / viewportScale(Qt::Horizontal), pixels.height() / viewportScale(Qt::Vertical));
}

void CenterClipView::centerDocument()
{
    if (!m_documentView)
        return;
    if (m_isApplying) {
        // Showing or hiding a scroll bar resizes the viewport while the origin is being applied.
        m_isRecenterPending = true;
        return;
    }
    const QRectF clip = bounds();
    const QSizeF document = documentSize();
    QPointF origin = clip.topLeft();
    // An axis on which the document fills the clip keeps its origin here, and scrollToPoint then
    // clamps it.
    if (document.width() < clip.width())
        origin.setX(roundedHalfSpan(document.width(), clip.width()));
    if (document.height() < clip.height())
        origin.setY(roundedHalfSpan(document.height(), clip.height()));
    scrollToPoint(origin);
}

QPointF CenterClipView::constrainScrollPoint(QPointF proposedOrigin) const
{
    if (!m_documentView)
        return proposedOrigin;
    const QRectF clip = bounds();
    const QSizeF document = documentSize();
    const auto constrained = [](double proposed, double documentLength, double clipLength) {
        const float span = float(documentLength) - float(clipLength);
        // A negative span is handled before std::clamp, whose upper bound must not lie below its
        // lower one. With a document of 500 and a clip of 300 the span is 200, so a proposed 250
        // becomes 200.
        if (span < 0)
            return double(std::round(span / 2.0f));
        return double(std::round(std::clamp(float(proposed), 0.0f, span)));
    };
    return QPointF(constrained(proposedOrigin.x(), document.width(), clip.width()),
                   constrained(proposedOrigin.y(), document.height(), clip.height()));
}

void CenterClipView::scrollToPoint(QPointF origin)
{
    m_origin = constrainScrollPoint(origin);
    applyOrigin();
}

// Places the document view for m_origin and lets the scroll bars show the scrollable range.
void CenterClipView::applyOrigin()
{
    if (!m_documentView || m_isApplying)
        return;
    m_isApplying = true;
    const double scaleX = viewportScale(Qt::Horizontal);
    const double scaleY = viewportScale(Qt::Vertical);
    const QRectF clip = bounds();
    const QSizeF document = documentSize();
    const auto setBar = [](QScrollBar* bar, double span, double origin, double scale, int pageStep) {
        // The range comes first because setValue clamps to it. At scale 2 a span of 200 gives the
        // range 0 to 400; the negative origin of a centred document leaves the bar at 0.
        bar->setRange(0, int(std::lround(std::max(0.0, span) * scale)));
        bar->setPageStep(pageStep);
        bar->setValue(int(std::lround(std::max(0.0, origin) * scale)));
    };
    setBar(horizontalScrollBar(), document.width() - clip.width(), m_origin.x(), scaleX, viewport()->width());
    setBar(verticalScrollBar(), document.height() - clip.height(), m_origin.y(), scaleY, viewport()->height());
    m_documentView->move(QPoint(int(std::lround(-m_origin.x() * scaleX)), int(std::lround(-m_origin.y() * scaleY))));
    m_isApplying = false;
    // One more pass settles the bars; a viewport that keeps flipping between two sizes stops there.
    if (m_isRecenterPending && m_recenterDepth < 2) {
        // Cleared before the nested pass, so that pass can record a resize of its own; the depth
        // limits the nesting to two passes.
        m_isRecenterPending = false;
        ++m_recenterDepth;
        centerDocument();
        --m_recenterDepth;
    }
    m_isRecenterPending = false;
}

void CenterClipView::scrollContentsBy(int, int)
{
    if (m_isApplying || !m_documentView)
        return;
    // The bars' absolute values count, not the deltas. On a centred axis the bar stands at 0, and
    // constrainScrollPoint turns that back into the centred origin.
    const QPointF proposed(horizontalScrollBar()->value() / viewportScale(Qt::Horizontal),
                           verticalScrollBar()->value() / viewportScale(Qt::Vertical));
    scrollToPoint(proposed);
}

bool CenterClipView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_documentView && event->type() == QEvent::Resize)
        centerDocument();
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool CenterClipView::viewportEvent(QEvent* event)
{
    const bool handled = QAbstractScrollArea::viewportEvent(event);
    // A new size or scale of the clip changes the size of its bounds.
    if (event->type() == QEvent::Resize || event->type() == QEvent::DynamicPropertyChange)
        centerDocument();
    return handled;
}
