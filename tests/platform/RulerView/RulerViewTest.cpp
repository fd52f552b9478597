/*
 * Checks a ruler through the values it reports: pixel positions, step sizes, markers and its own
 * height. A small widget acts as the host that supplies the zoom, so a test can vary the scale
 * without a real scroll area. Units must be registered before a ruler accepts them, so the unit
 * test registers its own first.
 */
#include "RulerView/RulerView.h"

#include "RulerView/RulerViewHost.h"

#include <gtest/gtest.h>

namespace {

// A scroll area zoomed by a fixed factor.
class ZoomedArea : public QWidget, public RulerViewHost
{
public:
    explicit ZoomedArea(double zoom) : m_zoom(zoom) {}
    double rulerViewScale(Qt::Orientation) const override { return m_zoom; }

private:
    double m_zoom;
};

void registerTestUnits()
{
    RulerUnits::registerUnitWithNameAbbreviationUnitToPointsConversionFactorStepUpCycleStepDownCycle(
        QStringLiteral("TestMillimetres"), QStringLiteral("mm"), 2.835, {5.0f}, {0.5f, 0.2f});
    RulerUnits::registerUnitWithNameAbbreviationUnitToPointsConversionFactorStepUpCycleStepDownCycle(
        QStringLiteral("TestInches"), QStringLiteral("in"), 72.0, {2.0f}, {0.5f});
}

} // namespace

TEST(RulerView, CountsFromTheClientsEdgeAtTheZoom)
{
    ZoomedArea area(2);
    area.resize(400, 300);
    auto* client = new QWidget(&area);
    client->setGeometry(30, 40, 200, 100);
    RulerView horizontal(&area, Qt::Horizontal, &area);
    RulerView vertical(&area, Qt::Vertical, &area);
    horizontal.setClientView(client);
    vertical.setClientView(client);
    horizontal.move(0, 0);
    vertical.move(0, 0);
    // The client starts 30 pixels into the area, and only the distance from its edge is zoomed: 30
    // + 20 = 50.
    EXPECT_DOUBLE_EQ(horizontal.pixelForLocation(10), 30 + 10 * 2);
    // The client is y-up: the vertical ruler counts from its bottom edge upward.
    EXPECT_DOUBLE_EQ(vertical.pixelForLocation(0), 140);
    // The client's bottom edge is at 40 + 100 = 140, and going up subtracts, which gives 120.
    EXPECT_DOUBLE_EQ(vertical.pixelForLocation(10), 140 - 10 * 2);
}

TEST(RulerView, TakesOnlyRegisteredUnitsAndSpacesItsMarksByTheirCycles)
{
    registerTestUnits();
    for (const double zoom : {0.5, 1.0, 4.0}) {
        SCOPED_TRACE(zoom);
        ZoomedArea area(zoom);
        RulerView ruler(&area, Qt::Horizontal);
        ruler.setMeasurementUnits(QStringLiteral("TestMillimetres"));
        // An unknown name must leave the earlier unit in force.
        ruler.setMeasurementUnits(QStringLiteral("NoSuchUnit"));
        ASSERT_EQ(ruler.measurementUnits(), QStringLiteral("TestMillimetres"));
        const double pixelsPerUnit = 2.835 * zoom;
        // At zoom 0.5 a unit is about 1.42 pixels wide, so labels need a step of at least 28.3
        // units to stay 40 pixels apart.
        EXPECT_GE(ruler.labelStepInUnits() * pixelsPerUnit, 40);
        EXPECT_GE(ruler.tickStepInUnits() * pixelsPerUnit, 4);
        EXPECT_LE(ruler.tickStepInUnits(), ruler.labelStepInUnits());
    }
    ZoomedArea area(1);
    RulerView ruler(&area, Qt::Horizontal);
    ruler.setMeasurementUnits(QStringLiteral("TestInches"));
    EXPECT_DOUBLE_EQ(ruler.labelStepInUnits(), 1);   // an inch is 72 pixels: labels every inch
    // Halving goes on while marks stay 4 pixels apart: 0.0625 gives 4.5 pixels, the next half only
    // 2.25.
    EXPECT_DOUBLE_EQ(ruler.tickStepInUnits(), 0.0625);
}

TEST(RulerView, MarkersAreHeldOnceAndMakeRoomForThemselves)
{
    QWidget area;
    RulerView ruler(&area, Qt::Horizontal);
    EXPECT_EQ(ruler.height(), int(RulerView::defaultRuleThickness));
    auto marker = std::make_shared<RulerMarker>(&ruler, 12, QImage(8, 8, QImage::Format_ARGB32), QPointF(0, 0));
    ruler.addMarker(marker);
    ruler.addMarker(marker);
    EXPECT_EQ(ruler.rulerMarkers().size(), 1u);
    EXPECT_EQ(ruler.height(), int(RulerView::defaultRuleThickness + RulerView::markerAreaThickness));
    ruler.removeMarker(marker.get());
    EXPECT_TRUE(ruler.rulerMarkers().empty());
    EXPECT_EQ(ruler.height(), int(RulerView::defaultRuleThickness));
}
