/*
 * Shows a canvas inside a centring clip view and checks where it lands and how it answers the
 * mouse. The fixture puts both views into a frameless scroll view and shows it; the tests then
 * read the clip view's bounds origin before and after a scroll, or send it a context menu event
 * and read what the canvas recorded.
 */
#include "ScrollView/TRVCenteringClipView.h"

#include "ScrollView/TRVScrollView.h"

#include <QContextMenuEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A canvas that records the context menus asked of it.
class Canvas : public QWidget
{
public:
    QList<QPoint> menuPositions;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        menuPositions.append(event->pos());
        event->accept();
    }
};

// A 500 x 300 clip view in a scroll view without a frame.
class CentringFixture
{
public:
    explicit CentringFixture(QSize document)
    {
        scrollView.setFrameShape(QFrame::NoFrame);
        scrollView.setContentView(clip);
        // The 15 points each scroller takes leave 500 x 300 for the clip view.
        scrollView.resize(515, 315);
        canvas->resize(document);
        scrollView.setDocumentView(canvas);
        scrollView.show();
    }

    TRVScrollView scrollView;
    TRVCenteringClipView* clip = new TRVCenteringClipView;
    Canvas* canvas = new Canvas;
};

} // namespace

TEST(TRVCenteringClipView, SmallDocumentsStayCentredWhateverTheScroll)
{
    struct Case {
        const char* name;
        QSize document;
        QPointF origin;
        QPointF afterScrolling;   // after an attempt to scroll to (400, 50)
    };
    // The origin is half of document minus clip size: (200 - 500) / 2 = -150 and (100 - 300) / 2 =
    // -100. An axis on which the document is smaller ignores the scroll; at 1000 wide, 400 lies
    // within the 500 that can be scrolled.
    const Case cases[] = {
        {"200 x 100", QSize(200, 100), QPointF(-150, -100), QPointF(-150, -100)},
        {"201 wide: round(-149.5)", QSize(201, 100), QPointF(-150, -100), QPointF(-150, -100)},
        {"1000 wide scrolls across", QSize(1000, 100), QPointF(0, -100), QPointF(400, -100)},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        CentringFixture fixture(example.document);
        EXPECT_EQ(fixture.clip->bounds().topLeft(), example.origin);
        fixture.clip->scrollToPoint(QPointF(400, 50));
        EXPECT_EQ(fixture.clip->bounds().topLeft(), example.afterScrolling);
    }
}

TEST(TRVCenteringClipView, ARightClickAroundTheCanvasOpensItsMenu)
{
    CentringFixture fixture(QSize(200, 100));
    ASSERT_EQ(fixture.canvas->geometry(), QRect(150, 100, 200, 100));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 30), fixture.clip->mapToGlobal(QPoint(20, 30)));
    QApplication::sendEvent(fixture.clip, &event);
    EXPECT_TRUE(event.isAccepted());
    // The canvas starts at (150, 100) in the clip view, so (20, 30) becomes (20 - 150, 30 - 100).
    EXPECT_EQ(fixture.canvas->menuPositions, (QList<QPoint>{QPoint(-130, -70)}));   // in the canvas's coordinates
}
