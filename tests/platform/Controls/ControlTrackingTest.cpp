/*
 * Sends mouse, enter and leave events to controls and checks what the cell's state becomes and how
 * often the action is sent. Whole clicks go through QTest, while a helper sends single presses,
 * moves and releases where a test has to look at the control in between. The signal spies count
 * from their creation on, so later expectations in a test include the earlier clicks. A last test
 * covers the window state and its override.
 */
#include "Controls/Button.h"
#include "Controls/PopUpButton.h"
#include "Controls/SegmentedControl.h"
#include "Controls/WindowState.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sends the event directly, so its effect is there as soon as the call returns. The buttons
// argument tells what is still held after the event, which is nothing on a release and the left
// button otherwise.
void sendMouse(QWidget& widget, QEvent::Type type, QPointF position)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget.mapToGlobal(position), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(ControlTracking, AClickSendsTheActionOnceAndAReleaseOutsideNothing)
{
    Button button;
    button.resize(80, 24);
    QSignalSpy actions(&button, &Control::actionSent);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(actions.count(), 1);

    sendMouse(button, QEvent::MouseButtonPress, {40, 12});
    EXPECT_TRUE(button.cell()->isHighlighted());
    // x = 200 is outside the 80 wide button. Dragging out takes the highlight away while the mouse
    // is still held, and the release there adds no action, so the count stays 1.
    sendMouse(button, QEvent::MouseMove, {200, 12});
    EXPECT_FALSE(button.cell()->isHighlighted());
    sendMouse(button, QEvent::MouseButtonRelease, {200, 12});
    EXPECT_EQ(actions.count(), 1);

    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(actions.count(), 1);
}

TEST(ControlTracking, EnterAndLeaveReachTheCell)
{
    Button button;
    button.resize(80, 24);
    // The event is made by hand with local, scene and global positions, so the test does not
    // depend on where the real cursor is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.cell()->isMouseInside());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.cell()->isMouseInside());
}

TEST(ControlTracking, CheckBoxAndRadioClicksSetTheirState)
{
    Button checkBox;
    checkBox.resize(80, 24);
    checkBox.buttonCell()->setButtonType(ButtonCell::SwitchButton);
    QTest::mouseClick(&checkBox, Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_EQ(checkBox.cell()->state(), Cell::OnState);
    QTest::mouseClick(&checkBox, Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_EQ(checkBox.cell()->state(), Cell::OffState);

    Button radio;
    radio.resize(80, 24);
    radio.buttonCell()->setButtonType(ButtonCell::RadioButton);
    QTest::mouseClick(&radio, Qt::LeftButton, {}, QPoint(10, 12));
    // A second click leaves a radio button on, where the check box above went back to off.
    QTest::mouseClick(&radio, Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_EQ(radio.cell()->state(), Cell::OnState);
}

TEST(ControlTracking, PopUpMenuItemsCarryRepresentedObjectsAndChoosingOneSelectsIt)
{
    PopUpButton popUp;
    popUp.resize(120, 24);
    const std::shared_ptr<PopUpButtonCell> cell = popUp.popUpButtonCell();
    cell->addItemWithTitle(QStringLiteral("One"), 1);
    cell->addItemWithTitle(QStringLiteral("Two"), 2);
    // The first item added became the selected one without a call to select it.
    EXPECT_EQ(cell->indexOfSelectedItem(), 0);
    QSignalSpy actions(&popUp, &Control::actionSent);
    // The press opens the menu and returns, so the test can go on and trigger an item while the
    // menu is up.
    sendMouse(popUp, QEvent::MouseButtonPress, {60, 12});
    ASSERT_TRUE(popUp.openMenu());
    const QList<QAction*> items = popUp.openMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    // The menu action carries the value given as the second argument of addItemWithTitle.
    EXPECT_EQ(items[1]->data(), QVariant(2));
    items[1]->trigger();
    // Ends the press that opened the menu. The choice has already sent the action, and the release
    // must not send it a second time.
    sendMouse(popUp, QEvent::MouseButtonRelease, {60, 12});
    EXPECT_EQ(cell->titleOfSelectedItem(), QStringLiteral("Two"));
    EXPECT_EQ(actions.count(), 1);
    popUp.openMenu()->close();

    // A pull-down keeps its first item as its title and selects nothing.
    cell->setPullsDown(true);
    EXPECT_EQ(cell->displayedTitle(), QStringLiteral("One"));
}

TEST(ControlTracking, SegmentClicksSelectByTrackingMode)
{
    SegmentedControl control;
    control.resize(90, 24);
    const std::shared_ptr<SegmentedCell> cell = control.segmentedCell();
    // Three segments share a width of 90, so each is 30 wide: the clicks at 45, 75 and 15 fall
    // into segments 1, 2 and 0.
    cell->setSegmentCount(3);
    cell->segment(2).isEnabled = false;
    QSignalSpy actions(&control, &Control::actionSent);
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(45, 12));
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(75, 12));   // disabled: nothing
    EXPECT_EQ(cell->selectedSegment(), 1);
    EXPECT_EQ(actions.count(), 1);
    cell->setTrackingMode(SegmentedCell::SegmentSwitchTrackingSelectAny);
    // With this mode a click adds to the selection: segment 0 joins segment 1, which stays
    // selected.
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(15, 12));
    EXPECT_TRUE(cell->isSelectedForSegment(0));
    EXPECT_TRUE(cell->isSelectedForSegment(1));
    EXPECT_EQ(actions.count(), 2);
}

TEST(WindowState, OverrideSignalsAndPinsTheState)
{
    QWidget window;
    WindowState state(&window);
    QSignalSpy changes(&state, &WindowState::windowStateChanged);
    // The window is never shown, so without an override it is not the key window.
    EXPECT_FALSE(state.isKeyWindow());
    state.setOverride(true);
    EXPECT_TRUE(state.isKeyWindow());
    EXPECT_TRUE(state.isMainWindow());
    // Key and main state changed together, yet there is one signal for the override.
    EXPECT_EQ(changes.count(), 1);
    // An empty optional takes the override away, which is a change too and signals once more.
    state.setOverride(std::nullopt);
    EXPECT_EQ(changes.count(), 2);
}
