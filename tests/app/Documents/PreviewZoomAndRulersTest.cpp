/*
 * Drives a document's preview zoom, rulers and canvas size through the same commands its window
 * uses: the zoom pop-up, the context menu and the ruler menu item. The fixture gives each test a
 * clean document with one barcode, its window built at screen factor 1 with millimetres as line
 * unit. Expected scales are the screen factor times the percentage over 100. The screen factor,
 * the line units and the current-document provider are shared outside the document, so what a test
 * changes there has to be put back.
 */
#include "Documents/MyDocument.h"

#include "Application/AppController.h"
#include "EntryFixtures.h"
#include "Measurement/TRVApplicationMeasurementCenter.h"
#include "RulerView/RulerView.h"
#include "Rulers/TRVRulerMarker.h"
#include "ScrollView/TRVClipView.h"
#include "ScrollView/TRVScrollView.h"
#include "TRVUnitConversion.h"
#include "Views/STVBarcodeView.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QScopeGuard>

#include <cmath>

#include <gtest/gtest.h>

using namespace EntryFixtures;

namespace {

// A document with one barcode, its window on a screen of the given density (in multiples of 72 dpi).
class PreviewZoomAndRulersTest : public ::testing::Test
{
protected:
    // The document member exists before this runs, but its window is built only after the units,
    // the screen factor and the barcode are in place. Clearing the change count comes last, so
    // that an edited document later on is the work of the test itself.
    void SetUp() override
    {
        AppController::initialize();
        DocumentModel::registerClass();
        setScreenFactor(1);
        TRVApplicationMeasurementCenter::informationCenter().setMeasurementUnitTypeForQVRAppUnitType(TRVMillimeterUnit, TRVAppUnitLine);
        barcode = code128(QStringLiteral("one"), QStringLiteral("1"));
        document.documentModel()->realDataRoot()->addObjects({barcode});
        document.makeWindowControllers();
        document.updateChangeCount(Document::ChangeType::ChangeCleared);
    }
    // The factor is a static setting that outlives the document, so an empty function takes the
    // fixture's one out again.
    void TearDown() override { MyDocument::setScreenResolutionFactor({}); }

    static void setScreenFactor(double factor)
    {
        // The lambda holds its own copy of the factor, because it is called after this function
        // has returned. It ignores the widget and gives both axes the same density.
        MyDocument::setScreenResolutionFactor([factor](const QWidget*) { return QSizeF(factor, factor); });
    }
    // Reads the horizontal scale only; the canvas test checks both width and height.
    double scale() { return document.previewScrollView()->contentView()->scale(Qt::Horizontal); }
    void zoomTo(int percent)
    {
        // The percentage must be the data of one of the pop-up's items: findData gives -1 for
        // others, which would clear the selection. The handler is called by hand because choosing
        // the index that is already current emits no index change, and zooming twice to the same
        // step has to reach the document too.
        QComboBox* popup = document.zoomPopupButton();
        popup->setCurrentIndex(popup->findData(percent));
        document.zoomFactorPopupChanged(popup);
    }
    // Builds a stand-alone item carrying the command's name and its tag, owned by the caller. The
    // tag matters for zoom items, where it is the percentage; the ruler item leaves it at 0.
    static std::unique_ptr<QAction> menuItem(const QString& action, int tag = 0)
    {
        auto item = std::make_unique<QAction>(QStringLiteral("item"));
        MenuItem::setAction(item.get(), action);
        MenuItem::setTag(item.get(), tag);
        return item;
    }

    // SetUp shares the barcode with the document's model; the pointer kept here lets tests select
    // that same object.
    MyDocument document;
    std::shared_ptr<KWTGenericBarcode> barcode;
};

} // namespace

TEST_F(PreviewZoomAndRulersTest, TheZoomIsRealSizeOnTheScreenAndAbsolute)
{
    // The third row, for example, expects 2 × 50 / 100 = 1. The rows run on one document, so each
    // starts from the scale the last one left.
    const struct {
        double screenFactor;
        int percent;
        double scale;
    } rows[] = {{1, 100, 1}, {2, 100, 2}, {2, 50, 1}, {1, 200, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.percent);
        setScreenFactor(row.screenFactor);
        zoomTo(row.percent);
        EXPECT_DOUBLE_EQ(scale(), row.scale);
        // If the zoom were multiplied onto the current scale, the second row would reach 4 here
        // instead of staying at 2.
        zoomTo(row.percent);
        EXPECT_DOUBLE_EQ(scale(), row.scale);   // twice is once
    }
}

TEST_F(PreviewZoomAndRulersTest, AContextMenuItemZoomsByItsTagAndSelectsThePopUpItem)
{
    // The pop-up is not touched: the tag of 400 alone has to give a scale of 4 and move the
    // pop-up's selection along.
    const auto item = menuItem(MyDocument::zoomFactorPopupChangedAction, 400);
    document.performAction(item.get());
    EXPECT_DOUBLE_EQ(scale(), 4);
    EXPECT_EQ(document.zoomPopupButton()->currentData().toInt(), 400);
}

// The check mark sits on the zoom the user chose, whatever the screen adds to the scale: in the
// preview's context menu and in the zoom pop-up.
TEST_F(PreviewZoomAndRulersTest, TheCheckMarkSitsOnTheChosenZoomOnAnyScreen)
{
    PreviewDocumentCommands::setCurrentDocumentProvider([this]() -> PreviewDocumentCommands* { return &document; });
    // The provider captures this fixture, so it must be gone before the fixture is. The guard also
    // clears it when an ASSERT leaves the test early.
    const auto noProvider = qScopeGuard([] { PreviewDocumentCommands::setCurrentDocumentProvider({}); });
    document.selectEntrys({barcode});
    for (const double dotsPerInch : {100.0, 96.0, 72.0}) {
        for (const int percent : {100, 400}) {
            SCOPED_TRACE(testing::Message() << dotsPerInch << " dpi, " << percent << " %");
            // At 96 dpi the factor is 96 / 72 = 1.33, so 400 % gives a scale of about 5.33. The
            // check mark must still be found at 400 %, not looked up from the scale.
            setScreenFactor(dotsPerInch / 72.0);
            zoomTo(percent);
            const QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
            const std::unique_ptr<QMenu> menu = document.previewView()->menuForEvent(&event);
            ASSERT_TRUE(menu);
            // The menu is never popped up, so the signal that comes with showing it is sent by
            // hand before the check marks are read.
            Q_EMIT menu->aboutToShow();
            QStringList checked;
            for (QAction* item : menu->actions())
                if (QMenu* zoomMenu = item->menu())
                    for (QAction* zoomItem : zoomMenu->actions())
                        if (zoomItem->isChecked())
                            checked << zoomItem->text();
            // Comparing the whole list demands exactly one check mark: none, or a second one on
            // another step, fails as well.
            EXPECT_EQ(checked, QStringList{QStringLiteral("%1%").arg(percent)});
            EXPECT_EQ(document.zoomPopupButton()->currentData().toInt(), percent);
        }
    }
}

// The pop-up has the context menu's steps, written alike, so that it always shows the menu's zoom.
TEST_F(PreviewZoomAndRulersTest, EachContextMenuStepSelectsItsPopUpItem)
{
    PreviewDocumentCommands::setCurrentDocumentProvider([this]() -> PreviewDocumentCommands* { return &document; });
    const auto noProvider = qScopeGuard([] { PreviewDocumentCommands::setCurrentDocumentProvider({}); });
    const QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    const std::unique_ptr<QMenu> menu = document.previewView()->menuForEvent(&event);
    ASSERT_TRUE(menu);
    // These actions belong to the menu, which has to stay alive until the loop over them is done.
    QList<QAction*> steps;
    for (QAction* item : menu->actions())
        if (QMenu* zoomMenu = item->menu())
            steps = zoomMenu->actions();
    QComboBox* popup = document.zoomPopupButton();
    // Equal counts make the match complete in both directions; the loop alone would not notice an
    // extra pop-up item.
    ASSERT_EQ(popup->count(), steps.size());
    for (QAction* step : steps) {
        SCOPED_TRACE(step->text().toStdString());
        step->trigger();
        EXPECT_EQ(popup->currentData().toInt(), MenuItem::tag(step));
        EXPECT_EQ(popup->currentText(), step->text());
        // The tag is a percentage and the screen factor is 1 here, so a tag of 400 means a scale
        // of 4.
        EXPECT_DOUBLE_EQ(scale(), MenuItem::tag(step) / 100.0);
    }
}

TEST_F(PreviewZoomAndRulersTest, TheRulerItemNamesWhatItWillDo)
{
    const auto item = menuItem(MyDocument::toogleRulerVisibilityAction);
    // Sets the starting state explicitly, so that the toggle below is known to hide the rulers.
    document.previewScrollView()->setRulersVisible(true);
    EXPECT_TRUE(document.validateMenuItem(item.get()));
    EXPECT_EQ(item->text(), QStringLiteral("Hide Ruler"));
    document.performAction(item.get());
    EXPECT_FALSE(document.previewScrollView()->rulersVisible());
    // Validation is what writes the title, so the item is validated again after the command before
    // its text is read.
    document.validateMenuItem(item.get());
    EXPECT_EQ(item->text(), QStringLiteral("Show Ruler"));
}

TEST_F(PreviewZoomAndRulersTest, SelectingABarcodeOnADenserScreenZoomsAgainAndMarksTheDocumentChanged)
{
    // The window was built at factor 1 and the change count cleared, so the scale of 2 and the
    // edited state both have to come from the steps in this test.
    setScreenFactor(2);
    document.selectEntrys({barcode});
    EXPECT_DOUBLE_EQ(scale(), 2);
    EXPECT_TRUE(document.isDocumentEdited());
}

TEST_F(PreviewZoomAndRulersTest, BothRulersFollowTheLineUnit)
{
    EXPECT_EQ(document.horizontalRulerView()->measurementUnits(), QStringLiteral("TRVUnitMillimeterType"));
    EXPECT_EQ(document.verticalRulerView()->measurementUnits(), QStringLiteral("TRVUnitMillimeterType"));
    // Nothing is called on the document: changing the unit in the shared centre must reach both
    // rulers by itself.
    TRVApplicationMeasurementCenter::informationCenter().setMeasurementUnitTypeForQVRAppUnitType(TRVInchUnit, TRVAppUnitLine);
    EXPECT_EQ(document.horizontalRulerView()->measurementUnits(), QStringLiteral("TRVUnitInchType"));
    EXPECT_EQ(document.verticalRulerView()->measurementUnits(), QStringLiteral("TRVUnitInchType"));
    TRVApplicationMeasurementCenter::informationCenter().setMeasurementUnitTypeForQVRAppUnitType(TRVMillimeterUnit, TRVAppUnitLine);
}

TEST_F(PreviewZoomAndRulersTest, TheEdgeMarkersStandAtTheFramesEdgesAndStayPut)
{
    // The right edge is 20 + 100 = 120. The frame's y grows upwards, so the top marker stands at
    // 10 + 50 = 60 and the bottom one at 10.
    document.updateRulerViewForFrame(QRectF(20, 10, 100, 50));
    EXPECT_DOUBLE_EQ(document.leftMarker()->markerLocation(), 20);
    EXPECT_DOUBLE_EQ(document.rightMarker()->markerLocation(), 120);
    EXPECT_DOUBLE_EQ(document.topMarker()->markerLocation(), 60);
    EXPECT_DOUBLE_EQ(document.bottomMarker()->markerLocation(), 10);
    const struct {
        const std::shared_ptr<TRVRulerMarker>& marker;
        RulerView* ruler;
        const char* edge;
    } rows[] = {{document.leftMarker(), document.horizontalRulerView(), "Left Edge"},
                {document.rightMarker(), document.horizontalRulerView(), "Right Edge"},
                {document.topMarker(), document.verticalRulerView(), "Top Edge"},
                {document.bottomMarker(), document.verticalRulerView(), "Bottom Edge"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.edge);
        EXPECT_EQ(row.marker->representedObject().toString(), QString::fromLatin1(row.edge));
        EXPECT_FALSE(row.marker->isRemovable());
        EXPECT_FALSE(row.marker->isMovable());
        EXPECT_EQ(row.marker->ruler(), row.ruler);
        // The comparison is by pointer: this very marker must be on its ruler once, neither
        // missing nor added again.
        EXPECT_EQ(std::count(row.ruler->rulerMarkers().begin(), row.ruler->rulerMarkers().end(), row.marker), 1);
    }
}

// On a 100-dpi screen the vertical ruler's labels, three-digit and negative ones among them, stand
// whole inside the ruler and clear of every tick, at 50 % and at 400 %.
TEST_F(PreviewZoomAndRulersTest, VerticalRulerLabelsStandWholeInsideTheRulerClearOfTheTicks)
{
    setScreenFactor(100.0 / 72.0);
    document.selectEntrys({barcode});
    document.previewScrollView()->setRulersVisible(true);
    QWidget* window = document.window();
    window->resize(1000, 700);
    window->show();
    RulerView* ruler = document.verticalRulerView();
    for (const TRVUnitType unit : {TRVPointUnit, TRVMillimeterUnit}) {
        TRVApplicationMeasurementCenter::informationCenter().setMeasurementUnitTypeForQVRAppUnitType(unit, TRVAppUnitLine);
        for (const int percent : {50, 400}) {
            SCOPED_TRACE(testing::Message() << "unit " << unit << " at " << percent << " %");
            zoomTo(percent);
            // Each pass paints the ruler and then delivers the events that painting posted, so
            // that its thickness has settled before anything is measured.
            for (int pass = 0; pass < 3; ++pass) {   // drawn, measured, grown
                ruler->grab();
                QCoreApplication::processEvents();
            }
            const QRectF bounds(ruler->rect());
            const RulerView::HashMarksAndLabels marks = ruler->hashMarksAndLabelsInRect(bounds);
            // Keeps the loop below from passing merely because there are no labels to check.
            ASSERT_GE(marks.labels.size(), 2u);
            const QFontMetricsF metrics(ruler->labelFont());
            bool hasLongLabel = false;
            for (const RulerView::Label& label : marks.labels) {
                SCOPED_TRACE(label.text.toStdString());
                hasLongLabel = hasLongLabel || label.text.size() >= 3;
                EXPECT_TRUE(bounds.contains(label.rect));
                EXPECT_LE(label.rect.right(), ruler->drawnRuleThickness());
                EXPECT_GE(label.rect.width(), metrics.horizontalAdvance(label.text));
                EXPECT_GE(label.rect.height(), metrics.height());
                // A straight tick makes a rectangle without height or width, which QRectF never
                // counts as intersecting. Half a pixel on each side gives it an area: a tick from
                // (0, 10) to (8, 10) becomes 9 wide and 1 high. Normalizing first covers ticks
                // drawn from right to left or upwards.
                for (const QLineF& tick : marks.ticks)
                    EXPECT_FALSE(QRectF(tick.p1(), tick.p2()).normalized().adjusted(-0.5, -0.5, 0.5, 0.5).intersects(label.rect));
            }
            // Only this combination is required to show a label of three characters or more, which
            // proves that the wide case was really measured.
            if (unit == TRVPointUnit && percent == 50) {
                EXPECT_TRUE(hasLongLabel);   // "-128", "256": their room is the ruler's thickness
            }
        }
    }
    TRVApplicationMeasurementCenter::informationCenter().setMeasurementUnitTypeForQVRAppUnitType(TRVMillimeterUnit, TRVAppUnitLine);
}

TEST_F(PreviewZoomAndRulersTest, HiddenRulersAreSavedAndStayHiddenOnReopening)
{
    // The rulers are shown first, so the toggle leaves them hidden whatever state the window
    // started in.
    document.previewScrollView()->setRulersVisible(true);
    document.toogleRulerVisibility(nullptr);
    QString error;
    const QByteArray data = document.dataOfType(MyDocument::typeName, &error);
    const QVariant saved = document.documentModel()->objectForKey(DocumentModel::rulersVisibleKey);
    // A missing key would also read as false, so the type is checked to prove that a value was
    // really stored.
    EXPECT_EQ(saved.typeId(), QMetaType::Bool);
    EXPECT_FALSE(saved.toBool());

    MyDocument opened;
    ASSERT_TRUE(opened.readFromData(data, MyDocument::typeName, &error)) << error.toStdString();
    // The window is built after the data is read, so the rulers must take their state from the
    // saved document.
    opened.makeWindowControllers();
    EXPECT_FALSE(opened.previewScrollView()->rulersVisible());
    // This window is not shown, so isVisible would be false in either case; isHidden asks about
    // the ruler itself.
    EXPECT_TRUE(opened.horizontalRulerView()->isHidden());
    EXPECT_TRUE(opened.verticalRulerView()->isHidden());
}

TEST_F(PreviewZoomAndRulersTest, TheCanvasIsAsManyPixelsWideAsItsPointsAtTheZoom)
{
    document.selectEntrys({barcode});
    // The size in points is taken before zooming. Factor 2 at 150 % makes 3 pixels a point, and
    // fractions round up: 70.5 points would need 212 pixels.
    const QSizeF points = document.previewView()->bounds().size();
    setScreenFactor(2);
    zoomTo(150);
    EXPECT_EQ(document.previewView()->width(), int(std::ceil(points.width() * 3)));
    EXPECT_EQ(document.previewView()->height(), int(std::ceil(points.height() * 3)));
    // The right marker stands on the canvas's right edge.
    RulerView* ruler = document.horizontalRulerView();
    // Canvas and ruler are mapped to the window they share, and the difference is the canvas edge
    // in the ruler's own coordinates.
    const double canvasRight = document.previewView()->mapTo(document.window(), QPoint(document.previewView()->width(), 0)).x()
                               - ruler->mapTo(document.window(), QPoint(0, 0)).x();
    // One pixel of tolerance covers the canvas's rounding up to whole pixels.
    EXPECT_NEAR(ruler->pixelForLocation(document.rightMarker()->markerLocation()), canvasRight, 1.0);
}
