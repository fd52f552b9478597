#include "ScrollView/TRVScrollView.h"

#include "KeyValueCoding/PlatformException.h"
#include "ScrollView/TRVClipView.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// After the standard tiling the content frame is (0, 0, 400, 300) with 15-point scrollers.
class ScrollFixture
{
public:
    ScrollFixture()
    {
        scrollView.setFrameShape(QFrame::NoFrame);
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

} // namespace

TEST(TRVScrollView, SlotViewsShortenTheScrollers)
{
    ScrollFixture fixture;
    EXPECT_EQ(fixture.scrollView.contentView()->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(fixture.scrollView.frameOf(fixture.scrollView.horizontalScroller()), QRectF(0, 300, 400, 15));

    QWidget* zoomPopUp = fixture.slotView(QSizeF(90, 20));
    fixture.scrollView.addView(zoomPopUp, TRVScrollView::HorizontalRight);
    EXPECT_EQ(fixture.scrollView.frameOf(zoomPopUp), QRectF(310, 300, 90, 15));
    EXPECT_EQ(zoomPopUp->geometry(), QRect(310, 300, 90, 15));
    EXPECT_EQ(fixture.scrollView.frameOf(fixture.scrollView.horizontalScroller()), QRectF(0, 300, 310, 15));
    fixture.scrollView.resize(515, 215);   // a shown scroll view tiles again when resized
    EXPECT_EQ(zoomPopUp->geometry(), QRect(410, 200, 90, 15));
    fixture.scrollView.resize(415, 315);

    fixture.scrollView.removeView(zoomPopUp, TRVScrollView::HorizontalRight);
    EXPECT_EQ(fixture.scrollView.frameOf(fixture.scrollView.horizontalScroller()), QRectF(0, 300, 400, 15));
    delete zoomPopUp;

    // The cursor is cut to whole points after each view: 20.5 wide leaves it at 20.
    QWidget* first = fixture.slotView(QSizeF(20.5, 15));
    QWidget* second = fixture.slotView(QSizeF(30, 15));
    fixture.scrollView.addView(first, TRVScrollView::HorizontalLeft);
    fixture.scrollView.addView(second, TRVScrollView::HorizontalLeft);
    EXPECT_EQ(fixture.scrollView.frameOf(first).x(), 0);
    EXPECT_EQ(fixture.scrollView.frameOf(second).x(), 20);
    EXPECT_EQ(fixture.scrollView.frameOf(fixture.scrollView.horizontalScroller()), QRectF(50, 300, 350, 15));

    QWidget* wide = fixture.slotView(QSizeF(40, 25));   // a vertical slot view keeps its own width
    fixture.scrollView.addView(wide, TRVScrollView::VerticalBottom);
    EXPECT_EQ(fixture.scrollView.frameOf(wide), QRectF(400, 275, 40, 25));
    EXPECT_EQ(fixture.scrollView.frameOf(fixture.scrollView.verticalScroller()), QRectF(400, 0, 15, 275));
}

TEST(TRVScrollView, AnUnknownSlotRaisesAndChangesNothing)
{
    ScrollFixture fixture;
    QWidget view;
    try {
        fixture.scrollView.addView(&view, 4);
        FAIL() << "no exception";
    } catch (const PlatformException& exception) {
        EXPECT_EQ(exception.name(), QStringLiteral("not an allowed position"));
    }
    for (const auto* slot : {&fixture.scrollView.horLeftSlots(), &fixture.scrollView.horRightSlots(),
                             &fixture.scrollView.verTopSlots(), &fixture.scrollView.verBottomSlots()})
        EXPECT_TRUE(slot->isEmpty());
    EXPECT_EQ(view.parentWidget(), nullptr);
}

TEST(TRVScrollView, HeaderMovesContentAndRulersDown)
{
    ScrollFixture fixture;
    auto* horizontalRuler = new QWidget;
    horizontalRuler->resize(10, 20);
    auto* verticalRuler = new QWidget;
    verticalRuler->resize(20, 10);
    fixture.scrollView.setHorizontalRulerView(horizontalRuler);
    fixture.scrollView.setVerticalRulerView(verticalRuler);
    fixture.scrollView.setRulersVisible(true);
    fixture.scrollView.contentView()->scrollToPoint(QPointF(30, 40));
    EXPECT_EQ(fixture.scrollView.contentView()->geometry(), QRect(20, 20, 380, 280));
    EXPECT_EQ(fixture.scrollView.frameOf(verticalRuler), QRectF(0, 20, 20, 280));

    auto* header = new QWidget;
    header->resize(415, 24);
    fixture.scrollView.setHeaderView(header);
    EXPECT_EQ(header->geometry(), QRect(0, 0, 415, 24));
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
    const QRect before = scrollView.horizontalScroller()->geometry();
    auto* popUp = new QWidget;
    popUp->resize(90, 20);
    scrollView.addView(popUp, TRVScrollView::HorizontalRight);
    EXPECT_EQ(scrollView.horizontalScroller()->geometry(), before);
    EXPECT_EQ(scrollView.horRightSlots().size(), 1);
}
