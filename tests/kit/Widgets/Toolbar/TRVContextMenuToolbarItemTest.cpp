/*
 * Drives the toolbar item that carries a menu, and the buttons and cells beneath it, with
 * synthetic mouse events, and checks whether a menu opens or an action is sent, and when. The
 * fixture shows a real window with a toolbar whose delegate makes the items; the tests without it
 * work on bare items, buttons and cells. Mouse events are delivered directly, but the menu's
 * outcome is settled only once the event loop runs, so those tests wait before they look. Layout
 * is checked by grabbing widgets and finding the rows that hold image or text.
 */
#include "Toolbar/TRVContextMenuToolbarItem.h"

#include "Controls/Button.h"
#include "Toolbar/TRVActionResponder.h"
#include "Toolbar/TRVContextMenuButton.h"
#include "Toolbar/TRVContextMenuButtonCell.h"
#include "Toolbar/TRVDelayedPopUpButton.h"
#include "Toolbar/TRVDelayedPopUpButtonCell.h"
#include "Toolbar/TRVNewContextMenuButtonCell.h"
#include "Toolbar/TRVToolbar.h"
#include "Toolbar/TRVToolbarDelegate.h"
#include "UserDefaults/UserDefaults.h"

#include "TestSupport.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <utility>

namespace {

QImage squareImage(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // The colour matters: paintedRows recognises the image by it. Dark blue is (0, 0, 128), inside
    // the limits used there.
    image.fill(Qt::darkBlue);
    return image;
}

// A widget answering one action, counting what it was sent.
class Responder : public QWidget, public TRVActionResponder
{
public:
    // Answers exactly one action. While answered is unset, an action with a name gets no answer.
    bool respondsToAction(const QString& action) const override { return action == answered; }
    void performAction(const QString& action, QObject*) override { performed << action; }
    QString answered;
    QStringList performed;
};

class MenuItemDelegate : public TRVToolbarDelegate
{
public:
    QStringList toolbarAllowedItemIdentifiers(const TRVToolbar&) const override { return {QStringLiteral("Menu")}; }
    QStringList toolbarDefaultItemIdentifiers(const TRVToolbar&) const override { return {QStringLiteral("Menu")}; }
    TRVToolbarItem* toolbarItemForItemIdentifier(TRVToolbar&, const QString& identifier, bool) override
    {
        // "Plain" is in neither list above; it is made only when a test asks for it with
        // setItemIdentifiers. It gives an ordinary item to compare with.
        if (identifier == QLatin1String("Plain")) {
            auto* plain = new TRVToolbarItem(identifier);
            plain->setLabel(QStringLiteral("Add"));
            plain->setImage(squareImage(64));
            return plain;
        }
        auto* item = new TRVContextMenuToolbarItem(identifier);
        item->setLabel(QStringLiteral("Add"));
        // The item is handed the delegate's own menu, so the tests can watch that menu object for
        // whatever the item opens.
        item->setMenu(&menu);
        // At 64 pixels the image is larger than both toolbar sizes, so the 32 and 24 seen in the
        // tests come from scaling.
        item->setImage(squareImage(64));
        return item;
    }
    QMenu menu;
};

void sendMouse(QWidget* widget, QEvent::Type type, QPoint position)
{
    // A release names the left button as its cause but reports no button as still held, as Qt does
    // for real events. Position is local to the widget, and sendEvent returns after the widget has
    // handled the event.
    QMouseEvent event(type, position, widget->mapToGlobal(position), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class TRVContextMenuToolbarItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A configuration stored by an earlier run must be gone before the toolbar is made, or it
        // could replace the default items and sizes the tests expect.
        UserDefaults::standardUserDefaults().removeObjectForKey(
            TRVToolbar::configurationDefaultsKey(QStringLiteral("MenuBar")));
        delegate.menu.addAction(QStringLiteral("EAN-13"));
        // In the corner of the screen there is room below the button. Qt moves a popup that would
        // not fit on the screen, which would upset the expected position.
        window.move(0, 0);
        toolbar = new TRVToolbar(QStringLiteral("MenuBar"), &window);
        toolbar->setDelegate(&delegate);
        window.addToolBar(toolbar);
        window.resize(400, 200);
        window.show();
        // Mapping to global coordinates and opening popups need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { delegate.menu.hide(); }
    TRVContextMenuToolbarItem* item() const
    {
        // The cast holds because the delegate makes a TRVContextMenuToolbarItem for "Menu".
        return static_cast<TRVContextMenuToolbarItem*>(toolbar->itemWithIdentifier(QStringLiteral("Menu")));
    }

    // Declared before the window, so it is destroyed after it: the toolbar and its items use the
    // delegate and its menu until they go.
    MenuItemDelegate delegate;
    QMainWindow window;
    TRVToolbar* toolbar = nullptr;
};

} // namespace

TEST_F(TRVContextMenuToolbarItemTest, PressOpensTheMenuAtOnceBelowTheButton)
{
    TRVDelayedPopUpButton* button = item()->button();
    EXPECT_EQ(button->size(), QSize(32, 32));
    QSignalSpy actions(button, &Control::actionSent);
    sendMouse(button, QEvent::MouseButtonPress, QPoint(10, 10));
    // The press has been handled, but the menu appears only after events have run.
    QTest::qWait(20);
    ASSERT_TRUE(delegate.menu.isVisible());
    const QPoint origin = button->mapTo(&window, QPoint(0, 0));
    // The menu starts 1 to the right of the button's left edge and 5.5 below its bottom, in window
    // coordinates. For a button at y = 4 that is 41.5, which toPoint rounds to 42.
    const QPointF expected = QPointF(origin) + QPointF(1, 32 + 5.5);
    EXPECT_EQ(item()->popupCell()->menuPositionForFrameInView(QRectF(button->rect()), button), expected);
    EXPECT_EQ(delegate.menu.pos(), window.mapToGlobal(expected.toPoint()));
    // A press that opens the menu sends no action.
    EXPECT_EQ(actions.count(), 0);
}

TEST_F(TRVContextMenuToolbarItemTest, ClickAlreadyReleasedSendsTheActionWhenThereIsOne)
{
    Responder target;
    target.answered = QStringLiteral("doIt:");
    item()->setTarget(&target);
    item()->setAction(QStringLiteral("doIt:"));
    TRVDelayedPopUpButton* button = item()->button();
    sendMouse(button, QEvent::MouseButtonPress, QPoint(10, 10));
    // Both events arrive before the event loop runs again, so the button is already up when the
    // item decides between menu and action.
    sendMouse(button, QEvent::MouseButtonRelease, QPoint(10, 10));
    QTest::qWait(20);
    EXPECT_EQ(target.performed, QStringList{QStringLiteral("doIt:")});
    EXPECT_FALSE(delegate.menu.isVisible());
}

TEST_F(TRVContextMenuToolbarItemTest, SmallSizeSwapsInTheSmallImageAndBack)
{
    EXPECT_EQ(item()->image().deviceIndependentSize(), QSizeF(32, 32));
    toolbar->setSizeMode(TRVToolbar::SizeModeSmall);
    EXPECT_EQ(item()->image().deviceIndependentSize(), QSizeF(24, 24));
    // The regular image is kept at 32 while the small one is shown, so switching back needs no new
    // image from the caller.
    EXPECT_EQ(item()->regularImage().deviceIndependentSize(), QSizeF(32, 32));
    toolbar->setSizeMode(TRVToolbar::SizeModeRegular);
    EXPECT_EQ(item()->image().deviceIndependentSize(), QSizeF(32, 32));
}

namespace {

// The rows of a picture of the widget that hold image pixels (dark blue) and text pixels (dark grey to black).
struct PaintedRows
{
    // A value of -1 means that no such pixel was found. Top and bottom are both inclusive.
    int imageTop = -1, imageBottom = -1, textTop = -1, textBottom = -1;
};
PaintedRows paintedRows(QWidget* widget)
{
    const QImage picture = widget->grab().toImage();
    PaintedRows rows;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            const bool isImage = colour.blue() > 100 && colour.red() < 40 && colour.green() < 40;
            // Dark pixels count as text only below the last image row seen so far, which works
            // because the scan runs from top to bottom. Dark pixels above or beside the image are
            // ignored, and a picture without an image reports no text.
            const bool isText = !isImage && colour.lightness() < 90 && rows.imageBottom >= 0 && y > rows.imageBottom;
            if (isImage) {
                // The top keeps the first row found, while the bottom is overwritten until the
                // last.
                rows.imageTop = rows.imageTop < 0 ? y : rows.imageTop;
                rows.imageBottom = y;
            } else if (isText) {
                rows.textTop = rows.textTop < 0 ? y : rows.textTop;
                rows.textBottom = y;
            }
        }
    }
    return rows;
}

} // namespace

// At either size, with or without labels, the button shows the image of that size, and its image
// and label stand where a plain item of the same label and image draws them.
TEST_F(TRVContextMenuToolbarItemTest, TheButtonAndItsLabelLineUpWithAPlainItemAtEitherSize)
{
    // The order matters: the plain item is fetched below as the action at index 1.
    toolbar->setItemIdentifiers({QStringLiteral("Menu"), QStringLiteral("Plain")});
    for (const auto& [mode, display] : {std::pair(TRVToolbar::SizeModeSmall, TRVToolbar::DisplayModeIconAndLabel),
                                        std::pair(TRVToolbar::SizeModeRegular, TRVToolbar::DisplayModeIconAndLabel),
                                        std::pair(TRVToolbar::SizeModeSmall, TRVToolbar::DisplayModeIconOnly)}) {
        SCOPED_TRACE(testing::Message() << "size " << int(mode) << ", display " << int(display));
        toolbar->setSizeMode(mode);
        toolbar->setDisplayMode(display);
        // Size and display changes are finished by queued events, so measuring before these are
        // delivered could see the old layout.
        ASSERT_TRUE(TestSupport::deliverQueuedEvents());
        const int side = mode == TRVToolbar::SizeModeSmall ? 24 : 32;
        TRVDelayedPopUpButton* button = item()->button();
        EXPECT_EQ(button->size(), QSize(side, side));
        EXPECT_EQ(item()->image().deviceIndependentSize(), QSizeF(side, side));
        QWidget* plain = toolbar->widgetForAction(toolbar->actions().value(1));
        ASSERT_TRUE(plain);
        // The picture is taken of the button's parent, since the label is drawn there and not
        // inside the button, which is only as large as its image.
        QWidget* host = button->parentWidget();
        // Rows are counted from the top of each widget, so comparing them means something only if
        // both widgets start at the same height.
        EXPECT_EQ(host->mapTo(toolbar, QPoint()).y(), plain->mapTo(toolbar, QPoint()).y());
        const PaintedRows menuRows = paintedRows(host);
        const PaintedRows plainRows = paintedRows(plain);
        // Both rows are inclusive, hence the 1: an image in rows 4 to 27 is 24 high.
        EXPECT_EQ(plainRows.imageBottom - plainRows.imageTop + 1, side);
        EXPECT_EQ(menuRows.imageTop, plainRows.imageTop);
        EXPECT_EQ(menuRows.imageBottom, plainRows.imageBottom);
        if (display == TRVToolbar::DisplayModeIconAndLabel) {
            EXPECT_GT(plainRows.textTop, plainRows.imageBottom);
        }
        // Compared in each display mode: when neither widget draws text, both sides are -1 and
        // still agree.
        EXPECT_EQ(menuRows.textTop, plainRows.textTop);
        EXPECT_EQ(menuRows.textBottom, plainRows.textBottom);
    }
}

TEST_F(TRVContextMenuToolbarItemTest, TextOnlyShowsTheLabelWithTheMenuAsSubmenu)
{
    toolbar->setDisplayMode(TRVToolbar::DisplayModeLabelOnly);
    ASSERT_NE(item()->menuFormRepresentation(), nullptr);
    EXPECT_EQ(item()->menuFormRepresentation()->text(), QStringLiteral("Add"));
    // The submenu must be the same QMenu object as the item's, not a copy with equal entries.
    EXPECT_EQ(item()->menuFormRepresentation()->menu(), &delegate.menu);
    const auto* shown = toolbar->findChild<QToolButton*>(QStringLiteral("Menu"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), QStringLiteral("Add"));
    EXPECT_EQ(shown->menu(), &delegate.menu);
}

TEST(TRVContextMenuToolbarItem, WithoutDelegateEnabledWhenTargetOrFirstResponderAnswers)
{
    const struct
    {
        const char* name;
        bool hasTarget;
        bool answers;
        bool enabled;
    } cases[] = {
        {"target answers", true, true, true},
        {"target does not answer", true, false, false},
        {"first responder answers", false, true, true},
        {"first responder does not answer", false, false, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        Responder window;
        // Only one of the two widgets is given the action. Without a target it is the window,
        // which the item can reach only through its button's parent.
        Responder target;
        (each.hasTarget ? target : window).answered = each.answers ? QStringLiteral("act:") : QString();
        TRVContextMenuToolbarItem item(QStringLiteral("Menu"));
        item.button()->setParent(&window);
        item.setAction(QStringLiteral("act:"));
        if (each.hasTarget)
            item.setTarget(&target);
        // Called after target and action are set, because the result depends on both.
        item.validate();
        EXPECT_EQ(item.isEnabled(), each.enabled);
    }
}

TEST(TRVContextMenuButton, ActsAtThePressEvenWhenReleasedOutside)
{
    TRVContextMenuButton button;
    button.resize(22, 20);
    QSignalSpy actions(&button, &Control::actionSent);
    sendMouse(&button, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_EQ(actions.count(), 1);
    // The point lies far outside the 22 by 20 button. The count stays at 1, so the release neither
    // sends a second action nor takes back the first.
    sendMouse(&button, QEvent::MouseButtonRelease, QPoint(200, 200));
    EXPECT_EQ(actions.count(), 1);
}

// Acting at the press belongs to the cell: in a plain button it does so too, and a plain button
// cell in the same button still waits for a release inside.
TEST(TRVNewContextMenuButtonCell, ActsAtThePressInAPlainButtonEvenWhenReleasedOutside)
{
    const struct
    {
        const char* name;
        std::shared_ptr<Cell> cell;
        // The plain ButtonCell is the control case: with 0 actions at the press it shows that the
        // cell, not the button, causes the early action.
        int actionsAtThePress;
    } cases[] = {{"TRVNewContextMenuButtonCell", std::make_shared<TRVNewContextMenuButtonCell>(), 1},
                 {"TRVContextMenuButtonCell", std::make_shared<TRVContextMenuButtonCell>(), 1},
                 {"ButtonCell", std::make_shared<ButtonCell>(), 0}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        Button button;
        button.setCell(each.cell);
        button.resize(22, 20);
        QSignalSpy actions(&button, &Control::actionSent);
        sendMouse(&button, QEvent::MouseButtonPress, QPoint(5, 5));
        EXPECT_EQ(actions.count(), each.actionsAtThePress);
        sendMouse(&button, QEvent::MouseButtonRelease, QPoint(200, 200));
        // The same number as before: the menu cells do not act twice, and the plain cell sends
        // nothing for a release outside.
        EXPECT_EQ(actions.count(), each.actionsAtThePress);
    }
}

TEST(TRVContextMenuButtonCell, TypePicksTheLookAndAnUnknownTypeClearsTheImage)
{
    const struct
    {
        int type;
        bool bordered;
        bool bezeled;
        // Types 0 and 1 share these flags, and type 2 drops border and bezel but keeps the image.
        // The unknown type 7 stays bordered and bezeled and loses its image.
        bool hasImage;
    } cases[] = {{0, true, true, true}, {1, true, true, true}, {2, false, false, true}, {7, true, true, false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.type);
        TRVContextMenuButtonCell cell;
        // A new cell already has an image, so its absence after type 7 shows that setType removed
        // it.
        EXPECT_FALSE(cell.image().isNull());
        cell.setType(each.type);
        EXPECT_EQ(cell.isBordered(), each.bordered);
        EXPECT_EQ(cell.isBezeled(), each.bezeled);
        EXPECT_EQ(!cell.image().isNull(), each.hasImage);
    }
}
