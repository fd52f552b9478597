/*
 * Checks the ready-made edge markers against one table: each row pairs a marker made for the same
 * ruler with the image origin it must report and two sample pixels. The loop then compares ruler,
 * location, origin, image size and the opacity of both pixels.
 */
#include "Rulers/TRVRulerMarker.h"

#include "RulerView/RulerView.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(TRVRulerMarker, EachEdgeMarkerIsATriangleWhoseOriginPointsAtTheEdge)
{
    QWidget scrollView;
    RulerView ruler(&scrollView, Qt::Horizontal);
    const struct {
        const char* name;
        std::shared_ptr<TRVRulerMarker> marker;
        QPointF origin;
        QPoint filled;   // a pixel inside the triangle (image rows top down)
        QPoint clear;    // a pixel outside it
    } rows[] = {
        {"left", TRVRulerMarker::leftEdgeRulerMarkerForRulerView(&ruler), QPointF(0, 0), QPoint(1, 1), QPoint(6, 6)},
        {"right", TRVRulerMarker::rightEdgeRulerMarkerForRulerView(&ruler), QPointF(7, 0), QPoint(6, 1), QPoint(1, 6)},
        {"top", TRVRulerMarker::topEdgeRulerMarkerForRulerView(&ruler), QPointF(8, 8), QPoint(1, 1), QPoint(6, 6)},
        {"bottom", TRVRulerMarker::bottomEdgeRulerMarkerForRulerView(&ruler), QPointF(8, 0), QPoint(1, 6), QPoint(6, 1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.marker->ruler(), &ruler);
        EXPECT_EQ(row.marker->markerLocation(), 0);
        EXPECT_EQ(row.marker->imageOrigin(), row.origin);
        EXPECT_EQ(row.marker->image().size(), QSize(8, 8));
        // The two alphas show on which side of the diagonal the triangle lies: for "left", (1, 1)
        // is painted and (6, 6) is empty, so an image turned the wrong way fails.
        EXPECT_EQ(row.marker->image().pixelColor(row.filled).alpha(), 255);
        EXPECT_EQ(row.marker->image().pixelColor(row.clear).alpha(), 0);
    }
}
