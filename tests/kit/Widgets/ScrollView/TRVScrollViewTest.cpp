/*
 * Checks how a scroll view lays out its content, scrollers, slot views, rulers and header, and how
 * wheel events move the document. The layout tests start from a shown view with a known content
 * frame, change one thing and compare frames worked out by hand. The wheel test builds its own
 * view for each scale and row, sends events through the native window as the platform would, and
 * compares the document's movement with the scroller's value.
 */
#include "ScrollView/TRVScrollView.h"

#include "KeyValueCoding/PlatformException.h"
#include "ScrollView/TRVCenteringClipView.h"
#include "ScrollView/TRVClipView.h"
#include "Widgets/Views/TRVNSView_Extension.h"

#include <QApplication>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// After the standard tiling the content frame is (0, 0, 400, 300) with 15-point scrollers.
class ScrollFixture
{
public:
    ScrollFixture()
    {
        scrollView.setFrameShape(QFrame::NoFrame);
        // The size is the 400 x 300 content plus 15 for a scroller on each axis, and the document
        // is larger than that both ways.
        scrollView.resize(415, 315);
        auto* document = new QWidget;
        document->resize(1000, 1000);
        scrollView.setDocumentView(document);
        scrollView.show();
    }

    QWidget* slotView(QSizeF size)
    {
        auto* view = new QWidget;
        TRVScrollView::setFrameSize(view, size);
        return view;
    }

    TRVScrollView scrollView;
};

// A wheel turned with the pointer over a point of the widget, delivered as the platform does: the
// window finds the widget under the point, and the event climbs to its parents from there.
void turnWheel(QWidget* under, QPoint at, QPoint angleDelta, QPoint pixelDelta, Qt::KeyboardModifiers modifiers)
{
    QWidget* window = under->window();
    // The event carries its position in window coordinates, because the window and not the widget
    // receives it first.
    const QPoint position = under->mapTo(window, at);
    QWheelEvent wheel(position, window->mapToGlobal(position), pixelDelta, angleDelta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // Sending would take the event for one of the program's own, which goes to one widget only.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // windowHandle() is null until the top-level widget has a native window, so the scroll view
    // must be shown before this is called.
    QCoreApplication::instance()->notify(window->windowHandle(), &wheel);
}

} // namespace

TEST(TRVScrollView, SlotViewsShortenTheScrollers)
{
    ScrollFixture fixture;
    EXPECT_EQ(fixture.scrollView.contentView()->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(fixture.scrollView.frameOf(fixture.scrollView.horizontalScroller()), QRectF(0, 300, 400, 15));

    QWidget* zoomPopUp = fixture.slotView(QSizeF(90, 20));
    fixture.scrollView.addView(zoomPopUp, TRVScrollView::HorizontalRight);
    // The view sits at the right end of the scroller's strip, 400 - 90 = 310, and its height of 20
    // is cut to the strip's 15. The scroller keeps the 310 points to its left.
    EXPECT_EQ(fixture.scrollView.frameOf(zoomPopUp), QRectF(310, 300, 90, 15));
    EXPECT_EQ(zoomPopUp->geometry(), QRect(310, 300, 90, 15));
    EXPECT_EQ(fixture.scrollView.frameOf(fixture.scrollView.horizontalScroller()), QRectF(0, 300, 310, 15));
    fixture.scrollView.resize(515, 215);   // a shown scroll view tiles again when resized
    // The content is now 500 x 200, which puts the view at 500 - 90 = 410 across and 200 down.
    EXPECT_EQ(zoomPopUp->geometry(), QRect(410, 200, 90, 15));
    fixture.scrollView.resize(415, 315);

    fixture.scrollView.removeView(zoomPopUp, TRVScrollView::HorizontalRight);
    EXPECT_EQ(fixture.scrollView.frameOf(fixture.scrollView.horizontalScroller()), QRectF(0, 300, 400, 15));
    // Once removed from its slot, the view is deleted by the test itself.
    delete zoomPopUp;

    // The cursor is cut to whole points after each view: 20.5 wide leaves it at 20.
    QWidget* first = fixture.slotView(QSizeF(20.5, 15));
    QWidget* second = fixture.slotView(QSizeF(30, 15));
    fixture.scrollView.addView(first, TRVScrollView::HorizontalLeft);
    fixture.scrollView.addView(second, TRVScrollView::HorizontalLeft);
    EXPECT_EQ(fixture.scrollView.frameOf(first).x(), 0);
    EXPECT_EQ(fixture.scrollView.frameOf(second).x(), 20);
    // The second view ends at 20 + 30 = 50, so the scroller starts there and keeps 350 of the 400
    // points.
    EXPECT_EQ(fixture.scrollView.frameOf(fixture.scrollView.horizontalScroller()), QRectF(50, 300, 350, 15));

    QWidget* wide = fixture.slotView(QSizeF(40, 25));   // a vertical slot view keeps its own width
    fixture.scrollView.addView(wide, TRVScrollView::VerticalBottom);
    // The view stands at the bottom of the 300-point strip, 300 - 25 = 275, and sticks out past
    // the 15-point scroller. Its height alone is taken from the scroller.
    EXPECT_EQ(fixture.scrollView.frameOf(wide), QRectF(400, 275, 40, 25));
    EXPECT_EQ(fixture.scrollView.frameOf(fixture.scrollView.verticalScroller()), QRectF(400, 0, 15, 275));
}

TEST(TRVScrollView, AnUnknownSlotRaisesAndChangesNothing)
{
    ScrollFixture fixture;
    QWidget view;
    try {
        fixture.scrollView.addView(&view, 4);
        // Reached only when addView returns normally, so a missing exception fails the test
        // instead of passing unnoticed.
        FAIL() << "no exception";
    } catch (const PlatformException& exception) {
        EXPECT_EQ(exception.name(), QStringLiteral("not an allowed position"));
    }
    for (const auto* slot : {&fixture.scrollView.horLeftSlots(), &fixture.scrollView.horRightSlots(),
                             &fixture.scrollView.verTopSlots(), &fixture.scrollView.verBottomSlots()})
        EXPECT_TRUE(slot->isEmpty());
    // A null parent shows that the position was refused before the view was adopted.
    EXPECT_EQ(view.parentWidget(), nullptr);
}

TEST(TRVScrollView, HeaderMovesContentAndRulersDown)
{
    ScrollFixture fixture;
    auto* horizontalRuler = new QWidget;
    // Only the thickness of 20 counts in the layout; the length of 10 is replaced by the content's
    // length, as the frames below show.
    horizontalRuler->resize(10, 20);
    auto* verticalRuler = new QWidget;
    verticalRuler->resize(20, 10);
    fixture.scrollView.setHorizontalRulerView(horizontalRuler);
    fixture.scrollView.setVerticalRulerView(verticalRuler);
    fixture.scrollView.setRulersVisible(true);
    // A position other than the origin is set first, so that a reset by the later tiling would
    // show in the last check.
    fixture.scrollView.contentView()->scrollToPoint(QPointF(30, 40));
    EXPECT_EQ(fixture.scrollView.contentView()->geometry(), QRect(20, 20, 380, 280));
    EXPECT_EQ(fixture.scrollView.frameOf(verticalRuler), QRectF(0, 20, 20, 280));

    auto* header = new QWidget;
    header->resize(415, 24);
    fixture.scrollView.setHeaderView(header);
    EXPECT_EQ(header->geometry(), QRect(0, 0, 415, 24));
    // The content's top is the header's 24 plus the ruler's 20, and its height falls from 280 to
    // 256. The left edge and the width do not change.
    EXPECT_EQ(fixture.scrollView.contentView()->geometry(), QRect(20, 44, 380, 256));
    EXPECT_EQ(fixture.scrollView.frameOf(horizontalRuler), QRectF(20, 24, 380, 20));
    EXPECT_EQ(fixture.scrollView.frameOf(verticalRuler), QRectF(0, 44, 20, 256));
    EXPECT_EQ(fixture.scrollView.frameOf(fixture.scrollView.verticalScroller()), QRectF(400, 44, 15, 256));
    EXPECT_EQ(fixture.scrollView.contentView()->bounds().topLeft(), QPointF(30, 40));   // the scroll position stays
}

TEST(TRVScrollView, WithoutADocumentViewNothingIsTiled)
{
    TRVScrollView scrollView;
    scrollView.setFrameShape(QFrame::NoFrame);
    scrollView.resize(415, 315);
    scrollView.show();
    // Taken before the slot view is added: a tiling pass would shorten the scroller by the view's
    // 90 points and break the comparison below.
    const QRect before = scrollView.horizontalScroller()->geometry();
    auto* popUp = new QWidget;
    popUp->resize(90, 20);
    scrollView.addView(popUp, TRVScrollView::HorizontalRight);
    EXPECT_EQ(scrollView.horizontalScroller()->geometry(), before);
    // The view is still registered in its slot, although no layout has run.
    EXPECT_EQ(scrollView.horRightSlots().size(), 1);
}

// At 100 % and at 1600 % on a 100-dpi screen, where a pixel is far less than the clip view's unit.
TEST(TRVScrollView, AWheelOverTheDocumentTheClipOrAScrollerScrollsTheDocumentAndTheScroller)
{
    enum Under { DocumentView, ClipBesideTheDocument, VerticalScroller, HorizontalScroller };
    // Qt's scroll areas move 20 pixels a line, and a notch of the wheel the desktop's lines.
    const int notch = QApplication::wheelScrollLines() * 20;
    const struct {
        const char* name;
        QSizeF documentPoints;
        Under under;
        QPoint angleDelta;
        // A pixel delta decides the distance in place of the angle: ten moves of 7 give the
        // expected 70 pixels, while ten angles of 21 would make 210 / 120 = 1.75 notches.
        QPoint pixelDelta;
        Qt::KeyboardModifiers modifiers;
        int turns;
        // An axis with 0 must stay where it was. With three wheel lines, a notch is 60 pixels.
        QPoint scrolledPixels;   // how far the document moves up and left
    } rows[] = {
        {"a notch down over the document", {1000, 1000}, DocumentView, {0, -120}, {}, Qt::NoModifier, 1, {0, notch}},
        {"a notch down beside a narrow document", {10, 1000}, ClipBesideTheDocument, {0, -120}, {}, Qt::NoModifier, 1, {0, notch}},
        {"a notch down over the vertical scroller", {1000, 1000}, VerticalScroller, {0, -120}, {}, Qt::NoModifier, 1, {0, notch}},
        {"a notch down over the horizontal scroller", {1000, 1000}, HorizontalScroller, {0, -120}, {}, Qt::NoModifier, 1, {notch, 0}},
        {"a notch down with Shift goes sideways", {1000, 1000}, DocumentView, {0, -120}, {}, Qt::ShiftModifier, 1, {notch, 0}},
        {"a horizontal wheel", {1000, 1000}, DocumentView, {-120, 0}, {}, Qt::NoModifier, 1, {notch, 0}},
        {"ten small touchpad moves add up", {1000, 1000}, DocumentView, {0, -21}, {0, -7}, Qt::NoModifier, 10, {0, 70}},
    };
    // The second scale is about 22.2 pixels a point. A touchpad move of 7 pixels is then less than
    // a third of a unit and would vanish if each move were rounded by itself, so the remainders
    // have to be carried over.
    for (const double scale : {1.0, 16 * 100 / 72.0}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << " at scale " << scale);
            TRVScrollView scrollView;
            scrollView.setFrameShape(QFrame::NoFrame);
            scrollView.setContentView(new TRVCenteringClipView);
            scrollView.resize(415, 315);
            TRVClipView* clip = scrollView.contentView();
            TRVNSViewExtension::setScale(clip, QSizeF(scale, scale));
            auto* document = new QWidget;
            // The widget is sized in pixels, so the points are multiplied by the scale that the
            // clip view was given.
            document->resize((row.documentPoints * scale).toSize());
            scrollView.setDocumentView(document);
            scrollView.show();
            // Read after show(), when the view has been tiled and a narrow document centred.
            const QPoint before = document->pos();

            QWidget* under = document;
            QPoint at = document->mapFrom(clip, QPoint(200, 150));
            if (row.under == ClipBesideTheDocument) {
                // Guards the point used below: the 10-point document is 222 pixels wide at the
                // larger scale, which leaves about 89 pixels beside it in the 400-pixel clip view,
                // so x = 5 hits the clip view and not the document.
                ASSERT_GT(document->x(), 5);
                under = clip;
                at = QPoint(5, 150);
            } else if (row.under != DocumentView) {
                under = row.under == VerticalScroller ? scrollView.verticalScroller() : scrollView.horizontalScroller();
                at = under->rect().center();
            }
            for (int turn = 0; turn < row.turns; ++turn)
                turnWheel(under, at, row.angleDelta, row.pixelDelta, row.modifiers);

            // The clip view's origin keeps to whole units: within half a unit of the distance.
            const QPoint scrolled = before - document->pos();
            // The allowance is 1.5 pixels at scale 1 and about 12 at 22.2. There, a notch of 60
            // pixels is 2.7 units, which rounds to 3 units or 67 pixels, 7 too many but within the
            // limit.
            EXPECT_LE(std::abs(scrolled.x() - row.scrolledPixels.x()), scale / 2 + 1) << scrolled.x();
            EXPECT_LE(std::abs(scrolled.y() - row.scrolledPixels.y()), scale / 2 + 1) << scrolled.y();
            // Only an axis that scrolled is compared with its scroller: a centred narrow document
            // has a positive x, which is a margin and not a scrolled distance.
            if (row.scrolledPixels.x() != 0) {
                EXPECT_EQ(scrollView.horizontalScroller()->value(), -document->x());
            }
            if (row.scrolledPixels.y() != 0) {
                EXPECT_EQ(scrollView.verticalScroller()->value(), -document->y());
            }
        }
    }
}
