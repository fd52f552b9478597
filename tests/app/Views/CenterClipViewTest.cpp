/*
 * Checks how a clip view places its document: centred along a direction where the document is
 * smaller than the clip, and limited to the document's edges where it is larger. ClipFixture
 * assembles scroll view, clip view and document view, and the tests then change sizes, scroll
 * position or scale. The clip's bounds origin and the document view's position are two sides of
 * one state, the position being the negated origin, multiplied by the scale when there is one.
 */
#include "Views/CenterClipView.h"

#include "ScrollView/TRVScrollView.h"
#include "Widgets/Views/TRVNSView_Extension.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// A scroll view whose clip view is exactly the given size (no frame; the 15-point scrollers beside it).
class ClipFixture
{
public:
    // Adds 15 points for the scrollers, so the clip itself ends up with the visible size.
    ClipFixture(QSize visible, QSize document)
    {
        scrollView.setFrameShape(QFrame::NoFrame);
        scrollView.setContentView(clip);
        scrollView.resize(visible + QSize(15, 15));
        documentView = new QWidget;
        documentView->resize(document);
        scrollView.setDocumentView(documentView);
        // Qt holds back the resize events of a hidden widget until it is shown, so geometry is
        // read after this call.
        scrollView.show();
    }

    TRVScrollView scrollView;
    CenterClipView* clip = new CenterClipView;
    QWidget* documentView = nullptr;
};

} // namespace

TEST(CenterClipView, ASmallerDocumentSitsCentred)
{
    struct Case {
        const char* name;
        QSize document;
        QPointF origin;   // the clip's bounds origin; the document view sits at its negative
    };
    const Case cases[] = {
        {"100 x 50 in 300 x 200", QSize(100, 50), QPointF(-100, -75)},
        // (101 - 300) / 2 = -99.5 and (51 - 200) / 2 = -74.5: halves round away from zero.
        {"odd spans", QSize(101, 51), QPointF(-100, -75)},
        {"wider than the clip: centred only vertically", QSize(500, 50), QPointF(0, -75)},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        ClipFixture fixture(QSize(300, 200), example.document);
        ASSERT_EQ(fixture.clip->size(), QSize(300, 200));
        // For 100 x 50 in 300 x 200 the origin is (100 - 300) / 2 = -100 and (50 - 200) / 2 = -75.
        // A negative origin moves the document inwards.
        EXPECT_EQ(fixture.clip->bounds(), QRectF(example.origin, QSizeF(300, 200)));
        EXPECT_EQ(fixture.documentView->pos(), (-example.origin).toPoint());
    }
}

TEST(CenterClipView, ALargerDocumentScrollsOnlyWithinItself)
{
    ClipFixture fixture(QSize(300, 200), QSize(500, 300));
    // The scroller ranges are the document less the clip: 500 - 300 and 300 - 200.
    EXPECT_EQ(fixture.scrollView.horizontalScroller()->maximum(), 200);
    EXPECT_EQ(fixture.scrollView.verticalScroller()->maximum(), 100);

    struct Case {
        QPointF proposed;
        QPointF constrained;
    };
    // Below zero goes to 0, beyond the range goes to the maximum, fractions round to whole points,
    // and the far corner itself stays as it is.
    const Case cases[] = {
        {QPointF(-40, -10), QPointF(0, 0)},
        {QPointF(350, 150), QPointF(200, 100)},
        {QPointF(120.4, 99.6), QPointF(120, 100)},
        {QPointF(200, 100), QPointF(200, 100)},
    };
    for (const Case& example : cases)
        EXPECT_EQ(fixture.clip->constrainScrollPoint(example.proposed), example.constrained);

    // x is limited to 200 while y = 30 lies in range. Bounds, document view and scroller all have
    // to agree afterwards.
    fixture.clip->scrollToPoint(QPointF(350, 30));
    EXPECT_EQ(fixture.clip->bounds().topLeft(), QPointF(200, 30));
    EXPECT_EQ(fixture.documentView->pos(), QPoint(-200, -30));
    EXPECT_EQ(fixture.scrollView.horizontalScroller()->value(), 200);

    fixture.scrollView.verticalScroller()->setValue(60);   // the user drags the scroller
    EXPECT_EQ(fixture.documentView->pos(), QPoint(-200, -60));
}

TEST(CenterClipView, GeometryChangesCentreAgain)
{
    ClipFixture fixture(QSize(300, 200), QSize(500, 300));
    fixture.clip->scrollToPoint(QPointF(150, 80));

    // The document now fits, so the earlier scroll position of (150, 80) gives way to centring.
    fixture.documentView->resize(100, 50);
    EXPECT_EQ(fixture.clip->bounds().topLeft(), QPointF(-100, -75));

    // Less the scrollers the clip is 400 x 250, so the origin becomes (100 - 400) / 2 = -150 and
    // (50 - 250) / 2 = -100.
    fixture.scrollView.resize(415, 265);
    EXPECT_EQ(fixture.clip->bounds().topLeft(), QPointF(-150, -100));

    // At scale 2 the 200 x 100 pixel document view is 100 x 50 units in a clip of 200 x 125 units.
    fixture.documentView->resize(200, 100);
    TRVNSViewExtension::setScale(fixture.clip, QSizeF(2, 2));
    // (50 - 125) / 2 = -37.5 rounds to -38. The position is in pixels, so the origin is doubled:
    // 100 and 76.
    EXPECT_EQ(fixture.clip->bounds(), QRectF(-50, -38, 200, 125));
    EXPECT_EQ(fixture.documentView->pos(), QPoint(100, 76));
}
