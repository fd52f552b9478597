#include "Views/CenterClipView.h"

#include "Views/TRVNSView_Extension.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// A clip view whose visible area is exactly the given size (no frame, no scroll bars taking room).
class ClipFixture
{
public:
    ClipFixture(QSize visible, QSize document)
    {
        clip.setFrameShape(QFrame::NoFrame);
        clip.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        clip.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        clip.resize(visible);
        documentView = new QWidget;
        documentView->resize(document);
        clip.setDocumentView(documentView);
        clip.show();
    }

    CenterClipView clip;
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
        ASSERT_EQ(fixture.clip.viewport()->size(), QSize(300, 200));
        EXPECT_EQ(fixture.clip.bounds(), QRectF(example.origin, QSizeF(300, 200)));
        EXPECT_EQ(fixture.documentView->pos(), (-example.origin).toPoint());
    }
}

TEST(CenterClipView, ALargerDocumentScrollsOnlyWithinItself)
{
    ClipFixture fixture(QSize(300, 200), QSize(500, 300));
    EXPECT_EQ(fixture.clip.horizontalScrollBar()->maximum(), 200);
    EXPECT_EQ(fixture.clip.verticalScrollBar()->maximum(), 100);

    struct Case {
        QPointF proposed;
        QPointF constrained;
    };
    const Case cases[] = {
        {QPointF(-40, -10), QPointF(0, 0)},
        {QPointF(350, 150), QPointF(200, 100)},
        {QPointF(120.4, 99.6), QPointF(120, 100)},
        {QPointF(200, 100), QPointF(200, 100)},
    };
    for (const Case& example : cases)
        EXPECT_EQ(fixture.clip.constrainScrollPoint(example.proposed), example.constrained);

    fixture.clip.scrollToPoint(QPointF(350, 30));
    EXPECT_EQ(fixture.clip.bounds().topLeft(), QPointF(200, 30));
    EXPECT_EQ(fixture.documentView->pos(), QPoint(-200, -30));
    EXPECT_EQ(fixture.clip.horizontalScrollBar()->value(), 200);

    fixture.clip.verticalScrollBar()->setValue(60);   // the user drags the scroll bar
    EXPECT_EQ(fixture.documentView->pos(), QPoint(-200, -60));
}

TEST(CenterClipView, GeometryChangesCentreAgain)
{
    ClipFixture fixture(QSize(300, 200), QSize(500, 300));
    fixture.clip.scrollToPoint(QPointF(150, 80));

    fixture.documentView->resize(100, 50);
    EXPECT_EQ(fixture.clip.bounds().topLeft(), QPointF(-100, -75));

    fixture.clip.resize(400, 250);
    EXPECT_EQ(fixture.clip.bounds().topLeft(), QPointF(-150, -100));

    // At scale 2 the 200 x 100 pixel document view is 100 x 50 units in a clip of 200 x 125 units.
    fixture.documentView->resize(200, 100);
    TRVNSViewExtension::setScale(fixture.clip.viewport(), QSizeF(2, 2));
    EXPECT_EQ(fixture.clip.bounds(), QRectF(-50, -38, 200, 125));
    EXPECT_EQ(fixture.documentView->pos(), QPoint(100, 76));
}
