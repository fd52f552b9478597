/*
 * Lays out a clip view, two scrollers, rulers, a header, a corner view and four slots of extra
 * views around one document, and keeps the scrollers and the clip view in step. tile() works out
 * the frames from the contents rectangle, and runs again when a view is set, added or removed and
 * on a resize or layout request. Wheel turns and scroller moves call the clip view's
 * scrollToPoint(); its boundsChanged signal then makes reflectScrolledClipView() write the
 * scrollers back, under a flag that stops the loop.
 */
#include "ScrollView/TRVScrollView.h"

#include "KeyValueCoding/PlatformException.h"
#include "ScrollView/TRVClipView.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

// Dynamic property with the size given to setFrameSize(), fractions included, as a QWidget keeps
// only whole pixels.
const char* const frameSizeProperty = "TRVFrameSize";
// A line of the scrollers' arrows and of a wheel notch, in pixels, as in Qt's own scroll areas.
constexpr int scrollerLineStepPixels = 20;
// A usual notch is 15 degrees, and 15 × 8 = 120.
constexpr double wheelNotchEighthsOfADegree = 120;

} // namespace

TRVScrollView::TRVScrollView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_horizontalScroller(new QScrollBar(Qt::Horizontal, this))
    , m_verticalScroller(new QScrollBar(Qt::Vertical, this))
{
    // The scroll view places its own scrollers; Qt's stay hidden.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QScrollBar* scroller : {m_horizontalScroller, m_verticalScroller}) {
        scroller->setSingleStep(scrollerLineStepPixels);
        // Lets eventFilter() take the scrollers' wheel events.
        scroller->installEventFilter(this);
        connect(scroller, &QScrollBar::valueChanged, this, &TRVScrollView::onScrollerMoved);
    }
    setContentView(new TRVClipView);
}

TRVClipView* TRVScrollView::contentView() const
{
    // Null when the viewport is some other widget, so callers check the result.
    return qobject_cast<TRVClipView*>(viewport());
}

void TRVScrollView::setContentView(TRVClipView* contentView)
{
    // The scroll area owns its viewport: a replaced clip view is deleted, and its document view,
    // being a child, goes with it.
    setViewport(contentView);
    connect(contentView, &TRVClipView::boundsChanged, this, &TRVScrollView::reflectScrolledClipView);
    tile();
}

QWidget* TRVScrollView::documentView() const
{
    const TRVClipView* clip = contentView();
    return clip ? clip->documentView() : nullptr;
}

void TRVScrollView::setDocumentView(QWidget* documentView)
{
    if (TRVClipView* clip = contentView())
        clip->setDocumentView(documentView);
    // tile() does nothing without a document, so the first layout happens here, after the clip
    // view has taken the view.
    tile();
}

void TRVScrollView::checkPosition(int position)
{
    // The positions are treated as one run of numbers, because they index m_slots; callers check
    // before touching it, so a bad position changes nothing.
    if (position < HorizontalLeft || position > VerticalBottom)
        throw PlatformException(QStringLiteral("not an allowed position"),
                                QStringLiteral("Scroll view does not support specified slot position"));
}

void TRVScrollView::addView(QWidget* view, int position)
{
    checkPosition(position);
    // The order of adding is the order of layout: the first view lies at the slot's outer end,
    // later ones further inwards.
    m_slots[position].append(view);
    view->setParent(this);
    view->show();
    tile();
    update();
}

void TRVScrollView::removeView(QWidget* view, int position)
{
    checkPosition(position);
    m_slots[position].removeAll(view);
    // The frames are keyed by bare pointer, so an entry left behind could be found by a later
    // widget at the same address.
    m_frames.remove(view);
    // The removed view is left hidden and without a parent, so it is the caller's to keep or
    // delete. One that has since moved to another parent is not touched.
    if (view && view->parentWidget() == this) {
        view->hide();
        view->setParent(nullptr);
    }
    tile();
    update();
}

// The scroll view owns the new view; the previous one is deleted.
void TRVScrollView::replaceView(QPointer<QWidget>& held, QWidget* view, bool isShown)
{
    // The QPointer is null when there was no view or it was destroyed elsewhere, and deleting null
    // does nothing.
    delete held.data();
    held = view;
    if (view) {
        view->setParent(this);
        // setParent() has hidden the view; a ruler stays hidden while rulers are switched off.
        view->setVisible(isShown);
    }
    tile();
    update();
}

void TRVScrollView::setHeaderView(QWidget* headerView)
{
    replaceView(m_headerView, headerView, true);
    if (headerView)
        headerView->lower();
}

void TRVScrollView::setBottomRightCornerView(QWidget* cornerView)
{
    replaceView(m_bottomRightCornerView, cornerView, true);
}

void TRVScrollView::setHorizontalRulerView(QWidget* ruler)
{
    replaceView(m_horizontalRuler, ruler, m_rulersVisible);
}

void TRVScrollView::setVerticalRulerView(QWidget* ruler)
{
    replaceView(m_verticalRuler, ruler, m_rulersVisible);
}

void TRVScrollView::setRulersVisible(bool visible)
{
    // Remembered as well as applied, so that a ruler set later follows it.
    m_rulersVisible = visible;
    for (QWidget* ruler : {m_horizontalRuler.data(), m_verticalRuler.data()}) {
        if (ruler)
            ruler->setVisible(visible);
    }
    tile();
}

double TRVScrollView::rulerViewScale(Qt::Orientation orientation) const
{
    const TRVClipView* clip = contentView();
    return clip ? clip->scale(orientation) : 1.0;
}

QSizeF TRVScrollView::frameSize(const QWidget* view)
{
    const QVariant given = view->property(frameSizeProperty);
    return given.isValid() ? given.toSizeF() : QSizeF(view->size());
}

void TRVScrollView::setFrameSize(QWidget* view, QSizeF size)
{
    view->setProperty(frameSizeProperty, size);
    // The widget gets the rounded size while the property keeps the exact one: 20.4 × 10 resizes
    // to 20 × 10, and frameSize() still returns 20.4.
    view->resize(size.toSize());
}

QRectF TRVScrollView::frameOf(const QWidget* view) const
{
    // A view that setFrame() has not placed yet answers with its widget geometry.
    return m_frames.value(view, QRectF(view->geometry()));
}

void TRVScrollView::setFrame(QWidget* view, const QRectF& frame)
{
    // The exact frame is stored for later layout steps, since the widget's own is widened to whole
    // pixels: 10.5 to 20.5 becomes 10 to 21.
    m_frames.insert(view, frame);
    view->setGeometry(frame.toAlignedRect());
}

// Without a document view nothing is tiled, the scrollers keep their frames.
void TRVScrollView::tile()
{
    TRVClipView* clip = contentView();
    if (!clip || !clip->documentView())
        return;
    const QRectF inner(contentsRect());
    const double rulerHeight = hasHorizontalRuler() ? m_horizontalRuler->height() : 0;
    const double rulerWidth = hasVerticalRuler() ? m_verticalRuler->width() : 0;
    // The scrollers' room is taken off whether or not there is anything to scroll. If
    // scrollerWidth is 16, an inner area of 400 × 300 at (0, 0) with a 24-wide vertical ruler and
    // no horizontal one leaves 360 × 284 at x 24.
    QRectF content(inner.left() + rulerWidth, inner.top() + rulerHeight, inner.width() - rulerWidth - scrollerWidth,
                   inner.height() - rulerHeight - scrollerWidth);
    if (hasHorizontalRuler())
        setFrame(m_horizontalRuler, QRectF(content.x(), inner.top(), content.width(), rulerHeight));
    if (hasVerticalRuler())
        setFrame(m_verticalRuler, QRectF(inner.left(), content.y(), rulerWidth, content.height()));
    // These frames fix the scrollers' thickness, which the corner view and the slots read back
    // below. Their positions and lengths are provisional, as the header and the slot views still
    // take their share.
    setFrame(m_verticalScroller, QRectF(content.right(), content.y(), scrollerWidth, content.height()));
    setFrame(m_horizontalScroller, QRectF(content.x(), content.bottom(), content.width(), scrollerWidth));

    const double headerHeight = m_headerView ? frameSize(m_headerView).height() : 0;
    // The header spans the whole widget, not just the contents rectangle.
    if (m_headerView)
        setFrame(m_headerView, QRectF(0, 0, width(), headerHeight));
    if (headerHeight != 0) {
        // The header pushes the content down and keeps its bottom in place: with a 30-high header,
        // content from 0 to 284 becomes 30 to 284. The horizontal ruler moves down unchanged,
        // while the vertical one is also shortened to end with the content.
        content = QRectF(content.x(), content.y() + headerHeight, content.width(), content.height() - headerHeight);
        if (hasHorizontalRuler())
            setFrame(m_horizontalRuler, frameOf(m_horizontalRuler).translated(0, headerHeight));
        if (hasVerticalRuler())
            setFrame(m_verticalRuler, frameOf(m_verticalRuler).translated(0, headerHeight).adjusted(0, 0, 0, -headerHeight));
    }
    // The clip view's frame, as margins around Qt's viewport; its origin stays where it was.
    setViewportMargins(int(std::lround(content.left() - inner.left())), int(std::lround(content.top() - inner.top())),
                       int(std::lround(inner.right() - content.right())), int(std::lround(inner.bottom() - content.bottom())));
    // Keeps the exact content rectangle for the clip view; the margins above are rounded.
    m_frames.insert(clip, content);

    if (m_bottomRightCornerView) {
        const double scrollerHeight = frameOf(m_horizontalScroller).height();
        const double scrollerColumnWidth = frameOf(m_verticalScroller).width();
        // The corner is measured from the widget's own rectangle, one pixel in on each side if a
        // frame is drawn, so the header does not shift it.
        QRectF bounds(rect());
        if (frameShape() != QFrame::NoFrame)
            bounds.adjust(1, 1, -1, -1);
        setFrame(m_bottomRightCornerView, QRectF(bounds.right() - scrollerColumnWidth, bounds.bottom() - scrollerHeight,
                                                 scrollerColumnWidth, scrollerHeight));
    }
    // These come last because slots and scrollers share the edges of the final content rectangle.
    verTileWithContentRect(content);
    horTileWithContentRect(content);
}

void TRVScrollView::horTileWithContentRect(const QRectF& contentRect)
{
    const double scrollerHeight = frameOf(m_horizontalScroller).height();
    const QRectF left = m_slots[HorizontalLeft].isEmpty() ? QRectF() : tileSlotsFor(HorizontalLeft, contentRect);
    const QRectF right = m_slots[HorizontalRight].isEmpty() ? QRectF() : tileSlotsFor(HorizontalRight, contentRect);
    // The scroller gets what the slots leave: for content at x 24 and 360 wide, with 50 taken on
    // the left and 30 on the right, it starts at 74 and is 280 wide. Empty slots count as zero
    // width.
    setFrame(m_horizontalScroller, QRectF(contentRect.x() + left.width(), contentRect.bottom(),
                                          contentRect.width() - (left.width() + right.width()), scrollerHeight));
}

void TRVScrollView::verTileWithContentRect(const QRectF& contentRect)
{
    const double scrollerColumnWidth = frameOf(m_verticalScroller).width();
    const QRectF top = m_slots[VerticalTop].isEmpty() ? QRectF() : tileSlotsFor(VerticalTop, contentRect);
    const QRectF bottom = m_slots[VerticalBottom].isEmpty() ? QRectF() : tileSlotsFor(VerticalBottom, contentRect);
    // The same along the column: the top slot pushes the scroller down, and both slots shorten it.
    setFrame(m_verticalScroller, QRectF(contentRect.right(), contentRect.y() + top.height(), scrollerColumnWidth,
                                        contentRect.height() - (top.height() + bottom.height())));
}

// A cursor of whole points runs along the row or column; each view keeps its own size, those
// in the scroller row take the scroller's height.
QRectF TRVScrollView::tileSlotsFor(int position, const QRectF& contentRect)
{
    checkPosition(position);
    const double scrollerHeight = frameOf(m_horizontalScroller).height();
    QRectF united;
    double cursor = 0;
    switch (position) {
    // Left and top start at the near edge and run forwards; right and bottom start at the far edge
    // and run backwards. The default branch can only be VerticalBottom, since checkPosition() has
    // thrown for anything outside the range.
    case HorizontalLeft: cursor = std::trunc(contentRect.x()); break;
    case HorizontalRight: cursor = std::trunc(contentRect.right()); break;
    case VerticalTop: cursor = std::trunc(contentRect.y()); break;
    default: cursor = std::trunc(contentRect.bottom()); break;
    }
    for (const QPointer<QWidget>& view : m_slots[position]) {
        // A view destroyed elsewhere leaves a null entry in the slot, which takes no room.
        if (!view)
            continue;
        const QSizeF size = frameSize(view);
        QRectF frame;
        switch (position) {
        case HorizontalLeft:
            frame = QRectF(cursor, contentRect.bottom(), size.width(), scrollerHeight);
            // Truncating can make neighbours overlap by a fraction: after a 20.5-wide view at 10
            // the next one starts at 30, not 30.5.
            cursor = std::trunc(cursor + size.width());
            break;
        case HorizontalRight:
            frame = QRectF(cursor - size.width(), contentRect.bottom(), size.width(), scrollerHeight);
            // Running backwards, truncating leaves a gap instead: from 100 a 20.5-wide view starts
            // at 79.5, and the next one ends at 79.
            cursor = std::trunc(cursor - size.width());
            break;
        case VerticalTop:
            frame = QRectF(contentRect.right(), cursor, size.width(), size.height());
            cursor = std::trunc(cursor + size.height());
            break;
        default:
            frame = QRectF(contentRect.right(), cursor - size.height(), size.width(), size.height());
            cursor = std::trunc(cursor - size.height());
            break;
        }
        setFrame(view, frame);
        // Uniting with the initial null rectangle gives the frame itself, so the point (0, 0) does
        // not stretch the result. Callers use only its width or height.
        united = united.united(frame);
    }
    return united;
}

// The scroll area takes its own resize events without passing them to resizeEvent().
bool TRVScrollView::event(QEvent* event)
{
    // Qt's own handling runs first, so the layout made here is the one that stays.
    const bool handled = QAbstractScrollArea::event(event);
    // A ruler that changed its thickness asks for a new layout.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        tile();
    return handled;
}

// The clip view handles its own events; a wheel over it, or over the document view, scrolls.
bool TRVScrollView::viewportEvent(QEvent* event)
{
    // True stops the event here; false lets the clip view handle it. The base version is not
    // called, because it would pass resize, paint and mouse events to the scroll area's own
    // handlers.
    if (event->type() == QEvent::Wheel) {
        scrollWheel(*static_cast<QWheelEvent*>(event), Qt::Vertical);
        return true;
    }
    return false;
}

// The scrollers' own wheel handling would move them by whole pixels, which the clip view's
// whole-unit origin can round away at a high zoom; the scroll view scrolls for them.
bool TRVScrollView::eventFilter(QObject* watched, QEvent* event)
{
    // Wheel events over a scroller are consumed, so the scroll bar does not move itself as well.
    if (event->type() == QEvent::Wheel && (watched == m_horizontalScroller || watched == m_verticalScroller)) {
        scrollWheel(*static_cast<QWheelEvent*>(event), watched == m_horizontalScroller ? Qt::Horizontal : Qt::Vertical);
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// A touchpad's pixel delta moves by as many pixels; a wheel's angle moves by the desktop's lines
// per notch. Shift turns a vertical wheel sideways. The clip view's origin keeps to whole units of
// the document, so what a turn moves less than a unit is kept for the next one.
void TRVScrollView::scrollWheel(const QWheelEvent& wheel, Qt::Orientation scrollerUnderPointer)
{
    TRVClipView* clip = contentView();
    if (!clip || !clip->documentView())
        return;
    // A notch of 120 with 3 lines set on the desktop gives 1 × 3 × 20 = 60 pixels. The pixel delta
    // wins when a device reports both.
    QPointF pixels = !wheel.pixelDelta().isNull() ? QPointF(wheel.pixelDelta())
                                                  : QPointF(wheel.angleDelta()) / wheelNotchEighthsOfADegree
            * QApplication::wheelScrollLines() * scrollerLineStepPixels;
    const bool turnsSideways = (wheel.modifiers() & Qt::ShiftModifier) || scrollerUnderPointer == Qt::Horizontal;
    // Only a turn without a sideways part is turned; one that already has an x delta is used as it
    // is.
    if (turnsSideways && pixels.x() == 0)
        pixels = QPointF(pixels.y(), 0);
    if (pixels.isNull())
        return;
    // A positive delta turns towards the top or the left of the document.
    const QPointF origin = clip->bounds().topLeft();
    // At scale 8 a turn of −3 pixels from origin 10 wants 10.375, which rounds to 10 and leaves
    // 0.375. The next one wants 10.75, goes to 11 and leaves −0.25. Without the remainder such
    // small turns would never move the document.
    const QPointF wanted = origin + m_wheelRemainder
        - QPointF(pixels.x() / clip->scale(Qt::Horizontal), pixels.y() / clip->scale(Qt::Vertical));
    clip->scrollToPoint(wanted);
    // The bounds are read again after scrolling, so this is the difference between the wanted
    // origin and the constrained one.
    const QPointF left = wanted - clip->bounds().topLeft();
    // Beyond an end of the document nothing is kept.
    const auto kept = [](double remainder) { return std::abs(remainder) < 1 ? remainder : 0.0; };
    // With a last origin of 200, wanting 230 leaves 30, which is dropped, so a turn back takes
    // effect at once.
    m_wheelRemainder = QPointF(kept(left.x()), kept(left.y()));
}

// The clip view moves the document, so Qt's scrolling hook has nothing to do.
void TRVScrollView::scrollContentsBy(int, int) {}

void TRVScrollView::reflectScrolledClipView()
{
    const TRVClipView* clip = contentView();
    if (!clip)
        return;
    // Setting ranges and values emits valueChanged. Without the flag, the horizontal scroller's
    // signal would scroll the clip view while the vertical one still holds its old value.
    m_isReflecting = true;
    const QRectF bounds = clip->bounds();
    const QSizeF document = clip->documentSize();
    const auto setScroller = [](QScrollBar* scroller, double span, double origin, double scale, int pageStep) {
        // Scrollers count pixels: a span of 200 units at scale 2 gives 0 to 400, and a document
        // smaller than the clip gives 0 to 0. The range has to come before the value, which a
        // scroll bar clamps to its current range.
        scroller->setRange(0, int(std::lround(std::max(0.0, span) * scale)));
        scroller->setPageStep(pageStep);
        // A centred document has a negative origin, shown as 0.
        scroller->setValue(int(std::lround(std::max(0.0, origin) * scale)));
    };
    setScroller(m_horizontalScroller, document.width() - bounds.width(), bounds.x(), clip->scale(Qt::Horizontal),
                clip->width());
    setScroller(m_verticalScroller, document.height() - bounds.height(), bounds.y(), clip->scale(Qt::Vertical),
                clip->height());
    m_isReflecting = false;
}

void TRVScrollView::onScrollerMoved()
{
    TRVClipView* clip = contentView();
    if (m_isReflecting || !clip)
        return;
    // Both directions are read whichever scroller moved; a centred one reads 0, and the clip
    // view's constraint centres it again. The origin is rounded to whole units and written back:
    // value 3 at scale 2 asks for 1.5, gets 2, and the scroller ends at 4.
    clip->scrollToPoint(QPointF(m_horizontalScroller->value() / clip->scale(Qt::Horizontal),
                                m_verticalScroller->value() / clip->scale(Qt::Vertical)));
}
