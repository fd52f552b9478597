/*
 * Checks the scroller's value arithmetic, its geometry, its mouse handling, its drawing and its
 * colour table. The number of increments drives nearly all of it: n increments mean n + 1
 * positions, which sets the knob's share of the track and the distance of one step. The tests
 * therefore set the increments first, then the value, and read back rectangles, hit parts or
 * pixels. Without increments the scroller has nothing to scroll and neither draws nor reacts.
 */
#include "CoverFlow/TRVCoverFlowScroller.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(TRVCoverFlowScroller, GivesBackEveryWholeValueItWasSet)
{
    TRVCoverFlowScroller scroller;
    for (const unsigned increments : {1u, 4u, 99u, 100u, 101u, 1000u}) {
        SCOPED_TRACE(increments);
        scroller.setNumberOfIncrements(increments);
        // The upper bound is included, since n increments have the values 0 to n; a fraction that
        // rounded down on the way back would lose a step here.
        for (qint64 value = 0; value <= qint64(increments); ++value) {
            scroller.setIntegerValue(value);
            ASSERT_EQ(scroller.integerValue(), value);
        }
    }
    // The published example: three of four steps.
    scroller.setNumberOfIncrements(4);
    scroller.setIntegerValue(3);
    EXPECT_FLOAT_EQ(float(scroller.floatValue()), 0.76f);

    scroller.setNumberOfIncrements(0);
    scroller.setIntegerValue(5);
    EXPECT_EQ(scroller.integerValue(), 0);
    // With no increments any value reads as 0 and the knob takes the full proportion.
    EXPECT_EQ(scroller.knobProportion(), 1.0);
}

TEST(TRVCoverFlowScroller, PlacesTheKnobInWholeStepsAndNoNarrowerThan30)
{
    TRVCoverFlowScroller scroller;
    // The track leaves out 21 at each end: 442 − 2 · 21 = 400. One increment makes two positions,
    // so the knob gets half of it, 200.
    scroller.resize(442, 16); // a track of 400
    scroller.setNumberOfIncrements(1);
    EXPECT_EQ(scroller.knobProportion(), 0.5);
    EXPECT_EQ(scroller.rectForPart(Scroller::Knob), QRectF(21, 0, 200, 16));
    scroller.setIntegerValue(1);
    EXPECT_EQ(scroller.rectForPart(Scroller::Knob), QRectF(442 - 21 - 200, 0, 200, 16));

    scroller.setNumberOfIncrements(99); // 400 / 100 = 4, widened to 30
    scroller.setIntegerValue(10);
    // The widened knob has only 400 − 30 = 370 left to travel, split into 99 steps: value 10 puts
    // it at about 58.4.
    EXPECT_EQ(scroller.rectForPart(Scroller::Knob), QRectF(21 + 10 * (400 - 30) / 99.0f, 0, 30, 16));

    // The slot runs 15 under each arrow, so these rectangles overlap.
    EXPECT_EQ(scroller.rectForPart(Scroller::KnobSlot), QRectF(15, 0, 412, 16));
    EXPECT_EQ(scroller.rectForPart(Scroller::DecrementLine), QRectF(0, 0, 30, 16));
    EXPECT_EQ(scroller.rectForPart(Scroller::IncrementLine), QRectF(412, 0, 30, 16));
    EXPECT_EQ(scroller.rectForPart(Scroller::IncrementPage), QRectF());
}

TEST(TRVCoverFlowScroller, HitsArrowsAndKnobButNeverTheSlot)
{
    TRVCoverFlowScroller scroller;
    scroller.resize(442, 16);
    scroller.setNumberOfIncrements(4);
    scroller.setIntegerValue(0);
    EXPECT_EQ(scroller.testPart({5, 8}), Scroller::DecrementLine);
    EXPECT_EQ(scroller.testPart({437, 8}), Scroller::IncrementLine);
    // Four increments make a knob of 400 / 5 = 80, from 21 to 101 at value 0, so x 40 is on it.
    EXPECT_EQ(scroller.testPart({40, 8}), Scroller::Knob);
    EXPECT_EQ(scroller.testPart({300, 8}), Scroller::NoPart); // the slot
    scroller.setIntegerValue(4);
    EXPECT_EQ(scroller.testPart({29, 8}), Scroller::NoPart); // inside the left arrow's notch, knob away
    scroller.setIntegerValue(0);

    QSignalSpy actions(&scroller, &Scroller::actionSent);
    QList<Scroller::Part> parts;
    // The part is read while the signal is being sent, because it is back to NoPart once the click
    // is over.
    QObject::connect(&scroller, &Scroller::actionSent, [&] { parts.append(scroller.hitPart()); });
    QTest::mouseClick(&scroller, Qt::LeftButton, {}, QPoint(300, 8));
    EXPECT_EQ(actions.count(), 0);
    QTest::mouseClick(&scroller, Qt::LeftButton, {}, QPoint(437, 8));
    EXPECT_EQ(parts, QList<Scroller::Part>{Scroller::IncrementLine});
    EXPECT_EQ(scroller.hitPart(), Scroller::NoPart);

    // Dragging the knob moves the value with the pointer, step by step.
    parts.clear();
    scroller.setIntegerValue(0);
    QTest::mousePress(&scroller, Qt::LeftButton, {}, QPoint(40, 8));
    // One step is (400 − 80) / 4 = 80 wide. The pointer travels 165, a little over two steps,
    // which must give the value 2.
    const QPointF dragged(40 + 2 * (400 - 80) / 4 + 5, 8);
    QMouseEvent move(QEvent::MouseMove, dragged, scroller.mapToGlobal(dragged), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&scroller, &move);
    QTest::mouseRelease(&scroller, Qt::LeftButton, {}, QPoint(40 + 2 * (400 - 80) / 4 + 5, 8));
    ASSERT_FALSE(parts.isEmpty());
    EXPECT_EQ(parts.last(), Scroller::Knob);
    EXPECT_EQ(scroller.integerValue(), 2);
}

TEST(TRVCoverFlowScroller, DrawsNothingWithoutIncrements)
{
    TRVCoverFlowScroller scroller;
    scroller.resize(200, 16);
    scroller.setAttribute(Qt::WA_NoSystemBackground);
    QImage blank(scroller.size(), QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    QImage drawn = blank;
    // Empty render flags leave out the window background that render() draws by default, so only
    // the scroller's own painting can change the image.
    scroller.render(&drawn, {}, {}, QWidget::RenderFlags());
    EXPECT_EQ(drawn, blank);
    EXPECT_EQ(scroller.testPart({5, 8}), Scroller::NoPart);

    scroller.setNumberOfIncrements(3);
    drawn = blank;
    scroller.render(&drawn, {}, {}, QWidget::RenderFlags());
    EXPECT_NE(drawn, blank);
}

TEST(TRVCoverFlowScroller, NamesItsEighteenColours)
{
    EXPECT_EQ(TRVCoverFlowScroller::namedColor(QStringLiteral("TRVCoverFlowScrollerPressedBackgroundTopColor")),
              QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
    EXPECT_EQ(TRVCoverFlowScroller::namedColor(QStringLiteral("TRVCoverFlowScrollerInactiveSlotBackgroundColor")),
              QColor::fromRgbF(1, 1, 1, 0.2f));
    // A name outside the table gives an invalid colour, not a substitute.
    EXPECT_FALSE(
        TRVCoverFlowScroller::namedColor(QStringLiteral("TRVCoverFlowScrollerPressedSlotInsetColor")).isValid());
}
