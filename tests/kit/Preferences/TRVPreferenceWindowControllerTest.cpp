/*
 * Runs the preference window as a whole: panes are added to a controller, the first request for
 * its window shows the first pane or the icon grid, and later selections swap the content. The
 * fixture registers a view builder for each of the five panes before a test and releases the
 * shared controller after it. Panes and the logging delegate write to the same list, so the order
 * of their hooks is compared as one sequence. Window frames and toolbar arrangements are kept in
 * the user defaults, which outlive a controller, so leftovers have to be cleared before a test
 * that depends on them.
 */
#include "Preferences/TRVInterfaceFiles.h"
#include "Preferences/TRVPrefPaneIconView.h"
#include "Preferences/TRVPreferencePanel.h"
#include "Preferences/TRVPreferenceWindowController.h"
#include "Toolbar/TRVToolbar.h"

#include "Windows/TRVWindow.h"

#include "UserDefaults/UserDefaults.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using Controller = TRVPreferenceWindowController;

// Part of the defaults key under which the window frame is saved. One test spells that key out as
// "NSWindow Frame " followed by this name.
const QString autosaveName = QStringLiteral("StaveloPreferenceWindowController");

// The application's five panes, in the order it adds them, with the sizes of their views.
struct PaneSpec {
    // Serves both as the name of the interface file and as the identifier of the pane.
    const char* identifier;
    const char* label;
    // The builder gives the view this size, and the content area of the window is expected to take
    // it over, for example 300 x 120 for the first pane.
    QSize viewSize;
};
constexpr PaneSpec paneSpecs[] = {
    {"GeneralPreferencePanel", "General", {300, 120}},
    {"DefaultParameter", "Defaults", {420, 260}},
    {"LabelsPrefPanel", "Labels", {360, 200}},
    {"MeasurementPreferencePanel", "Measurement", {320, 180}},
    {"UpdatePreferencePanel", "Update", {340, 150}},
};

// A pane that writes down every selection hook it receives.
class LoggingPane : public TRVPreferencePanel
{
public:
    // The list is borrowed, not owned, and must outlive the pane. The fixture's log does, because
    // TearDown() releases the controller before the fixture's members are destroyed.
    LoggingPane(QStringList* log, QString label)
        : m_log(log)
        , m_label(std::move(label))
    {
    }

    QString label() const override { return m_label; }
    // The category and its display name differ, so a test can tell which of the two the controller
    // returned.
    QString category() const override { return QStringLiteral("Stavelo"); }
    QString categoryDisplayName() const override { return QStringLiteral("Stavelo panes"); }
    void willSelect() override { note("willSelect"); }
    void didSelect() override { note("didSelect"); }
    void willUnselect() override { note("willUnselect"); }
    void didUnselect() override { note("didUnselect"); }

private:
    // An entry is the identifier, a space and the hook, such as "GeneralPreferencePanel
    // willSelect". The tests compare these strings literally.
    void note(const char* hook) { *m_log << identifier() + u' ' + QLatin1String(hook); }

    QStringList* m_log;
    QString m_label;
};

// Adds its own messages to the list the panes write to, marked with "delegate", so their place
// between the pane hooks shows. It can also refuse one pane.
class LoggingDelegate : public TRVPreferenceWindowControllerDelegate
{
public:
    explicit LoggingDelegate(QStringList* log)
        : m_log(log)
    {
    }

    // Names the three messages overridden below. Keep the two in step when another override is
    // added.
    bool respondsTo(Message message) const override
    {
        return message == Message::willSelectPreferencePane || message == Message::didUnselectPreferencePane
            || message == Message::shouldLoadPreferencePane;
    }
    bool shouldLoadPreferencePane(const QString& identifier) override { return identifier != refused; }
    void willSelectPreferencePane(const QString& identifier) override { *m_log << "delegate willSelect " + identifier; }
    void didUnselectPreferencePane(const QString& identifier) override { *m_log << "delegate didUnselect " + identifier; }

    // Identifier of the one pane that may not load. A test sets it before it adds that pane.
    QString refused;

private:
    QStringList* m_log;
};

// Moves the update pane to a category of its own and names only that category.
class CategoryDelegate : public TRVPreferenceWindowControllerDelegate
{
public:
    bool respondsTo(Message message) const override
    {
        return message == Message::categoryForPreferencePaneDefaultCategory || message == Message::displayNameForCategory;
    }
    // Returning the default it was handed leaves the other panes in the category they name
    // themselves.
    QString categoryForPreferencePaneDefaultCategory(const QString& identifier, const QString& defaultCategory) override
    {
        return identifier == QStringLiteral("UpdatePreferencePanel") ? QStringLiteral("Network") : defaultCategory;
    }
    std::optional<QString> displayNameForCategory(const QString& category) override
    {
        if (category == QStringLiteral("Network"))
            return QStringLiteral("Internet");
        // No value means that the delegate has no name for this category; the controller then uses
        // the pane's own, here "Stavelo panes".
        return std::nullopt;
    }
};

// Gives each test the five builders, a cleared window frame and an empty log. A test calls
// makeController() itself, so it can prepare the defaults before the controller reads them.
class TRVPreferenceWindowControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const PaneSpec& spec : paneSpecs) {
            const QSize size = spec.viewSize;
            // The size is captured by value because the builder runs later, when a pane is created
            // and the loop variables are gone.
            TRVInterfaceFiles::registerBuilder(QString::fromLatin1(spec.identifier), [size](KeyValueCoding& owner) {
                auto* view = new QWidget;
                view->resize(size);
                // Gives the pane something that can take the keyboard focus, which the test of the
                // Control-Tab keys needs. The view owns the line edit as its parent.
                new QLineEdit(view);
                owner.setValueForKey(QVariant::fromValue<QWidget*>(view), QStringLiteral("paneMainView"));
                return QObjectList{view};
            });
        }
        // Otherwise a window moved in an earlier test would decide where this one opens.
        UserDefaults::standardUserDefaults().removeObjectForKey(Controller::frameDefaultsKey(autosaveName));
    }

    // While a shared controller exists, a further init call returns null, so a controller left
    // over here would make makeController() fail in the next test.
    void TearDown() override { Controller::releaseSharedPreferenceWindowController(); }

    // The controller as the application makes it, with its five panes added in order.
    Controller* makeController(bool usesConfigurationPane = false)
    {
        // Works only while no shared controller exists, so a test that calls makeController()
        // twice must release the first one in between.
        Controller* controller = Controller::initWithAutosaveNameWindowStyleMask(
            autosaveName, Controller::TitledWindowMask | Controller::ClosableWindowMask | Controller::MiniaturizableWindowMask);
        EXPECT_TRUE(controller);
        controller->setUsesConfigurationPane(usesConfigurationPane);
        for (const PaneSpec& spec : paneSpecs) {
            const QString identifier = QString::fromLatin1(spec.identifier);
            // The arguments after the identifier go to the constructor of LoggingPane. Creating
            // and adding panes leaves no entry in the log, since only the selection hooks are
            // written down.
            auto pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<LoggingPane>(identifier, identifier, &log,
                                                                                       QString::fromLatin1(spec.label));
            EXPECT_TRUE(controller->addPaneWithIdentifier(pane, identifier));
        }
        return controller;
    }

    static QStringList toolbarItems(const Controller& controller)
    {
        QStringList identifiers;
        // Each action carries its item identifier as object name, so the result is the toolbar
        // from left to right, separators included.
        for (const QAction* item : controller.toolbar()->actions())
            identifiers << item->objectName();
        return identifiers;
    }

    static QSize contentSize(TRVWindow* window)
    {
        // Carries out a pending layout now; without it the central widget could still report the
        // size from before the last change.
        window->layout()->activate();
        return window->centralWidget()->size();
    }

    QStringList log;
};

} // namespace

TEST_F(TRVPreferenceWindowControllerTest, PanesKeepTheirOrderAndTheToolbarShowsOnlyThem)
{
    Controller* controller = makeController();
    const QStringList identifiers = {"GeneralPreferencePanel", "DefaultParameter", "LabelsPrefPanel",
                                     "MeasurementPreferencePanel", "UpdatePreferencePanel"};
    // Adding a pane numbers it by its position: 0 for the general pane up to 4 for the update
    // pane.
    for (qsizetype i = 0; i < identifiers.size(); ++i)
        EXPECT_EQ(controller->prefPaneWithIdentifier(identifiers.at(i))->sortOrder(), quint64(i));
    EXPECT_EQ(controller->validPrefPaneIdentifiers(), identifiers);

    TRVWindow* window = controller->window();
    EXPECT_EQ(toolbarItems(*controller), identifiers);
    EXPECT_EQ(controller->toolbar()->objectName(), QStringLiteral("TRVPPToolbar"));
    EXPECT_EQ(controller->toolbarSelectableItemIdentifiers(), identifiers);

    // The first request shows the first pane.
    EXPECT_EQ(controller->activePane(), controller->prefPaneWithIdentifier("GeneralPreferencePanel"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("General"));
    EXPECT_EQ(controller->selectedToolbarItemIdentifier(), QStringLiteral("GeneralPreferencePanel"));
    EXPECT_EQ(log, (QStringList{"GeneralPreferencePanel willSelect", "GeneralPreferencePanel didSelect"}));
    // A second request returns the same window instead of building another.
    EXPECT_EQ(controller->window(), window);
}

TEST_F(TRVPreferenceWindowControllerTest, ConfigurationPaneLeadsTheToolbarWithShowAllAndASeparator)
{
    Controller* controller = makeController(true);
    const QStringList panes = controller->validPrefPaneIdentifiers();
    EXPECT_EQ(controller->toolbarDefaultItemIdentifiers(), QStringList({"TRVPPToolbarShowAll", "NSToolbarSeparatorItem"}) + panes);
    EXPECT_EQ(controller->toolbarAllowedItemIdentifiers(), controller->toolbarDefaultItemIdentifiers());
    // Unlike the default list, this one leaves out the separator, which cannot be selected.
    EXPECT_EQ(controller->toolbarSelectableItemIdentifiers(), QStringList{"TRVPPToolbarShowAll"} + panes);

    TRVWindow* window = controller->window();
    EXPECT_EQ(toolbarItems(*controller), controller->toolbarDefaultItemIdentifiers());
    const QList<QAction*> items = controller->toolbar()->actions();
    EXPECT_TRUE(items.at(0)->isCheckable());
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("Show All"));
    EXPECT_TRUE(items.at(1)->isSeparator());
    EXPECT_FALSE(items.at(1)->isCheckable());

    // The leading Show-All item shows the grid.
    EXPECT_EQ(window->centralWidget(), controller->iconView());
    // The grid counts as no pane at all, so activePane() is null and the window title falls back
    // to "Preferences".
    EXPECT_FALSE(controller->activePane());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Preferences"));
    EXPECT_FALSE(window->canZoom());
    EXPECT_EQ(controller->selectedToolbarItemIdentifier(), QStringLiteral("TRVPPToolbarShowAll"));
}

TEST_F(TRVPreferenceWindowControllerTest, SwitchingPanesSendsTheHooksInOrderAndReselectingSendsNone)
{
    Controller* controller = makeController();
    LoggingDelegate delegate(&log);
    controller->setDelegate(&delegate);
    // Requesting the window selects the first pane, which writes hooks of its own. They are
    // cleared so that the log holds the switch alone.
    controller->window();
    log.clear();

    EXPECT_TRUE(controller->selectPaneWithIdentifier("MeasurementPreferencePanel"));
    // The old pane is asked to leave before the new one is announced, and both "will" steps come
    // before any "did". Where the delegate is told too, it hears of the step just before the pane
    // does.
    EXPECT_EQ(log, (QStringList{
                       "GeneralPreferencePanel willUnselect",
                       "delegate willSelect MeasurementPreferencePanel",
                       "MeasurementPreferencePanel willSelect",
                       "delegate didUnselect GeneralPreferencePanel",
                       "GeneralPreferencePanel didUnselect",
                       "MeasurementPreferencePanel didSelect",
                   }));
    EXPECT_EQ(controller->selectedToolbarItemIdentifier(), QStringLiteral("MeasurementPreferencePanel"));
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Measurement"));

    log.clear();
    // Selecting the pane already shown counts as success and an unknown identifier as failure, but
    // neither sends a hook or changes the active pane.
    EXPECT_TRUE(controller->selectPaneWithIdentifier("MeasurementPreferencePanel"));
    EXPECT_FALSE(controller->selectPaneWithIdentifier("NoSuchPane"));
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();
    EXPECT_EQ(controller->activePane(), controller->prefPaneWithIdentifier("MeasurementPreferencePanel"));
}

TEST_F(TRVPreferenceWindowControllerTest, ToolbarAndGridClicksSelectPanes)
{
    Controller* controller = makeController();
    TRVWindow* window = controller->window();
    // Without the configuration pane the toolbar has no leading items, so index 4 is the fifth
    // pane, the update pane.
    controller->toolbar()->actions().at(4)->trigger();
    EXPECT_EQ(controller->activePane()->identifier(), QStringLiteral("UpdatePreferencePanel"));

    // The grid can be shown this way even though this controller has no Show-All item.
    EXPECT_TRUE(controller->selectIconViewPane());
    EXPECT_EQ(window->centralWidget(), controller->iconView());
    EXPECT_FALSE(controller->activePane());
    TRVPrefPaneIconView* grid = controller->iconView();
    // Without grouping the icons are in title order: Defaults, General, Labels, Measurement, Update.
    const QPoint labels = grid->imageFrameForIconInCategoryWithIndexAtIndex(0, 2).center().toPoint();
    QTest::mouseClick(grid, Qt::LeftButton, {}, labels);
    EXPECT_EQ(controller->activePane()->identifier(), QStringLiteral("LabelsPrefPanel"));
    EXPECT_EQ(window->centralWidget(), controller->activePane()->mainView());
}

TEST_F(TRVPreferenceWindowControllerTest, ContentSwapKeepsTheTopEdgeAndFitsTheView)
{
    Controller* controller = makeController();
    TRVWindow* window = controller->window();
    window->show();
    // Lets the events from showing the window arrive before the geometry is taken as the starting
    // point.
    QCoreApplication::processEvents();
    EXPECT_EQ(contentSize(window), QSize(300, 120));
    const QRect before = window->geometry();

    controller->selectPaneWithIdentifier("DefaultParameter");
    QCoreApplication::processEvents();
    // The window grows downwards: its top left corner stays, and its height changes by the
    // difference of the two views, 260 - 120 = 140. The frame around the content cancels out in
    // that difference.
    EXPECT_EQ(window->geometry().topLeft(), before.topLeft());
    EXPECT_EQ(window->geometry().height() - before.height(), 260 - 120);
    EXPECT_EQ(contentSize(window), QSize(420, 260));

    // Zooming a pane without a standard size changes nothing.
    EXPECT_EQ(controller->windowWillUseStandardFrameDefaultFrame(QRect(0, 0, 800, 600)), window->geometry());
}

TEST_F(TRVPreferenceWindowControllerTest, SavedFrameRestoresItsTopLeftWithThePaneSize)
{
    // The first four numbers are x, y, width and height. Only 130 and 90 are taken over: the saved
    // 999 x 777 gives way to the 300 x 120 of the first pane. The string must be stored before the
    // window is requested.
    UserDefaults::standardUserDefaults().setObjectForKey(QStringLiteral("130 90 999 777 0 0 800 600 "),
                                                         Controller::frameDefaultsKey(autosaveName));
    Controller* controller = makeController();
    TRVWindow* window = controller->window();
    EXPECT_EQ(window->geometry().topLeft(), QPoint(130, 90));
    EXPECT_EQ(contentSize(window), QSize(300, 120));
}

TEST_F(TRVPreferenceWindowControllerTest, MovedWindowIsSavedAndRestoredAtTheNextLaunch)
{
    TRVWindow* window = makeController()->window();
    window->show();
    window->setGeometry(QRect(QPoint(70, 40), window->geometry().size()));
    // The move is saved in response to window events, so these have to be delivered before the
    // defaults are read.
    QCoreApplication::processEvents();
    // The key is written out here instead of being asked from the controller, so a change of its
    // spelling, which would lose saved positions, fails this test.
    const QStringList fields = UserDefaults::standardUserDefaults()
                                   .stringForKey(QStringLiteral("NSWindow Frame StaveloPreferenceWindowController"))
                                   .split(u' ');
    // The four fields read next must exist; without this check a short string would be indexed
    // past its end.
    ASSERT_GE(fields.size(), 4);
    EXPECT_EQ(QRect(fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt()), window->geometry());

    // Stands for quitting the application: the controller goes, while the saved frame stays in the
    // defaults for the next one.
    Controller::releaseSharedPreferenceWindowController();
    EXPECT_EQ(makeController()->window()->geometry().topLeft(), QPoint(70, 40));
}

TEST_F(TRVPreferenceWindowControllerTest, MissingOrDamagedSavedFrameCentresTheWindow)
{
    // In order: no value, an empty string, no numbers, too few fields, a width that is no number,
    // a negative width, a value that is not finite, one far beyond the range of int, and a value
    // that is not a string.
    const QVariant damaged[] = {QVariant(), QVariant(QStringLiteral("")), QVariant(QStringLiteral("garbage")),
                                QVariant(QStringLiteral("10 20 30")), QVariant(QStringLiteral("10 20 abc 40")),
                                QVariant(QStringLiteral("10 20 -5 40")), QVariant(QStringLiteral("nan 0 10 10")),
                                QVariant(QStringLiteral("1e300 0 10 10")), QVariant(42)};
    for (const QVariant& stored : damaged) {
        SCOPED_TRACE(stored.toString().toStdString());
        // An invalid QVariant stands for a missing key, so the key is removed instead of written.
        if (stored.isValid())
            UserDefaults::standardUserDefaults().setObjectForKey(stored, Controller::frameDefaultsKey(autosaveName));
        else
            UserDefaults::standardUserDefaults().removeObjectForKey(Controller::frameDefaultsKey(autosaveName));
        TRVWindow* window = makeController()->window();
        const QPoint screenCentre = window->screen()->availableGeometry().center();
        // Centres are whole pixels, so odd and even sizes can differ by one in each direction. The
        // sum of both differences may therefore reach 2.
        EXPECT_LE((window->geometry().center() - screenCentre).manhattanLength(), 2);
        // Each pass needs a fresh controller that reads the value just stored, and
        // makeController() needs the previous one gone.
        Controller::releaseSharedPreferenceWindowController();
    }
}

TEST_F(TRVPreferenceWindowControllerTest, TheSharedInstanceIsMadeOnceAndAlwaysWithItsWindow)
{
    Controller* controller = makeController();
    EXPECT_EQ(Controller::sharedPreferenceWindowController(), controller);
    // A second init answers null even with another name, and the existing controller keeps its own
    // name.
    EXPECT_EQ(Controller::initWithAutosaveName(QStringLiteral("Other")), nullptr);
    EXPECT_EQ(Controller::sharedPreferenceWindowController(), controller);
    EXPECT_EQ(controller->autosaveName(), autosaveName);

    Controller::releaseSharedPreferenceWindowController();
    // With no controller left, asking for the shared one makes it, complete with window and grid
    // but without any panes added by the test.
    Controller* madeOnUse = Controller::sharedPreferenceWindowController();
    ASSERT_TRUE(madeOnUse);
    EXPECT_TRUE(madeOnUse->window());
    EXPECT_TRUE(madeOnUse->iconView());
    EXPECT_EQ(Controller::sharedPreferenceWindowController(), madeOnUse);
}

TEST_F(TRVPreferenceWindowControllerTest, DuplicateOrRefusedPaneIsNotAdded)
{
    Controller* controller = makeController();
    LoggingDelegate delegate(&log);
    delegate.refused = QStringLiteral("Refused");
    controller->setDelegate(&delegate);

    // Same identifier as a pane already added but another label, so the last check can tell that
    // the first pane was kept and not replaced.
    auto duplicate = TRVPreferencePanel::paneWithNibNameAndIndentifier<LoggingPane>(
        "GeneralPreferencePanel", "GeneralPreferencePanel", &log, QStringLiteral("Again"));
    EXPECT_FALSE(controller->addPaneWithIdentifier(duplicate, "GeneralPreferencePanel"));
    auto refused = TRVPreferencePanel::paneWithNibNameAndIndentifier<LoggingPane>(
        "GeneralPreferencePanel", "Refused", &log, QStringLiteral("Refused"));
    // The five accepted panes are numbered 0 to 4, so a value of 99 that survives shows that a
    // refused pane is left untouched.
    refused->setSortOrder(99);
    EXPECT_FALSE(controller->addPaneWithIdentifier(refused, "Refused"));
    EXPECT_EQ(refused->sortOrder(), 99u);
    EXPECT_EQ(controller->prefPanes().size(), 5);
    // The grid has its own list of icons, which must not gain an entry for a pane that was turned
    // away.
    EXPECT_EQ(controller->iconView()->icons().size(), 5);
    EXPECT_EQ(controller->prefPaneWithIdentifier("GeneralPreferencePanel")->label(), QStringLiteral("General"));
}

TEST_F(TRVPreferenceWindowControllerTest, ClosingTheWindowUnselectsButKeepsThePane)
{
    Controller* controller = makeController();
    TRVWindow* window = controller->window();
    window->show();
    log.clear();
    window->close();
    EXPECT_EQ(log, (QStringList{"GeneralPreferencePanel willUnselect", "GeneralPreferencePanel didUnselect"}));
    // Closing sends the two unselect hooks but does not clear the active pane, so the window can
    // open again with the same content.
    EXPECT_EQ(controller->activePane()->identifier(), QStringLiteral("GeneralPreferencePanel"));
    log.clear();
    controller->window()->show();
    // Showing the window again sends no select hooks, as the pane never stopped being the active
    // one.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(TRVPreferenceWindowControllerTest, EscapeAndTheCloseCommandCloseTheWindow)
{
    Controller* controller = makeController();
    TRVWindow* window = controller->window();
    // Both keys act on the same window, so the second pass reopens what the first one closed. The
    // unselect hooks are expected both times, although reopening sends no select hooks in between.
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        window->show();
        window->activateWindow();
        // The keys are meant for the active window, and activation can take a while, so the test
        // waits for it instead of assuming it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        log.clear();
        QTest::keyClick(window, key.key(), key.keyboardModifiers());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(log, (QStringList{"GeneralPreferencePanel willUnselect", "GeneralPreferencePanel didUnselect"}));
    }
}

// As the tabs of a tabbed window: the keys go round the panes in toolbar order, and the keyboard
// goes on in the pane shown.
TEST_F(TRVPreferenceWindowControllerTest, ControlTabAndControlPageKeysGoRoundThePanesInOrder)
{
    Controller* controller = makeController();
    TRVWindow* window = controller->window();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const Qt::KeyboardModifiers back = Qt::ControlModifier | Qt::ShiftModifier;
    // Each row starts from the pane the row before it reached, so the order matters. The fifth
    // press goes past the end, from the update pane to the general one, and the sixth goes back
    // across the same gap. Shift with Tab can arrive as Key_Backtab or as Key_Tab, so both forms
    // are listed.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
    } presses[] = {
        {Qt::Key_Tab, Qt::ControlModifier, "DefaultParameter"},
        {Qt::Key_Tab, Qt::ControlModifier, "LabelsPrefPanel"},
        {Qt::Key_PageDown, Qt::ControlModifier, "MeasurementPreferencePanel"},
        {Qt::Key_Tab, Qt::ControlModifier, "UpdatePreferencePanel"},
        {Qt::Key_Tab, Qt::ControlModifier, "GeneralPreferencePanel"},
        {Qt::Key_Backtab, back, "UpdatePreferencePanel"},
        {Qt::Key_Tab, back, "MeasurementPreferencePanel"},
        {Qt::Key_PageUp, Qt::ControlModifier, "LabelsPrefPanel"},
        {Qt::Key_PageDown, Qt::ControlModifier, "MeasurementPreferencePanel"},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.shown);
        // Sends the key where real typing would go, to the focused widget inside the pane, and to
        // the window if nothing has the focus. A line edit must therefore not swallow these keys.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, press.key, press.modifiers);
        ASSERT_TRUE(controller->activePane());
        EXPECT_EQ(controller->activePane()->identifier(), QString::fromLatin1(press.shown));
        const QWidget* paneView = controller->activePane()->mainView();
        // After the switch the focus must lie within the new pane, not on a widget of the hidden
        // one. Otherwise the next key would go to the wrong place.
        EXPECT_TRUE(QApplication::focusWidget() && paneView->isAncestorOf(QApplication::focusWidget()));
    }
}

TEST_F(TRVPreferenceWindowControllerTest, CategoriesComeFromTheDelegateThenThePane)
{
    Controller* controller = makeController();
    // Without a delegate the name comes from the pane.
    EXPECT_EQ(controller->categoryDisplayNameForIdentifier("GeneralPreferencePanel"), QStringLiteral("Stavelo panes"));
    CategoryDelegate delegate;
    controller->setDelegate(&delegate);
    EXPECT_EQ(controller->categoryForIdentifier("UpdatePreferencePanel"), QStringLiteral("Network"));
    EXPECT_EQ(controller->categoryDisplayNameForIdentifier("UpdatePreferencePanel"), QStringLiteral("Internet"));
    EXPECT_EQ(controller->categoryForIdentifier("GeneralPreferencePanel"), QStringLiteral("Stavelo"));
    // The delegate answers this category with no value, so the pane's name still holds after the
    // delegate is set.
    EXPECT_EQ(controller->categoryDisplayNameForIdentifier("GeneralPreferencePanel"), QStringLiteral("Stavelo panes"));
    QStringList categories = controller->categories();
    // Sorted because the order of the categories is not part of what is checked. The four panes
    // that stay in "Stavelo" yield one entry together.
    categories.sort();
    EXPECT_EQ(categories, (QStringList{"Network", "Stavelo"}));
}

TEST_F(TRVPreferenceWindowControllerTest, OnlyTheConfigurationPaneLetsTheUserArrangeTheToolbarBehindShowAll)
{
    // The arrangement is saved under the toolbar's name, so one left from an earlier run would
    // change the starting order.
    UserDefaults::standardUserDefaults().removeObjectForKey(TRVToolbar::configurationDefaultsKey(QStringLiteral("TRVPPToolbar")));
    {
        Controller* plain = makeController();
        plain->window();
        EXPECT_FALSE(static_cast<TRVToolbar*>(plain->toolbar())->allowsUserCustomization());
        // Makes room for the second controller, since only one can exist at a time.
        TRVPreferenceWindowController::releaseSharedPreferenceWindowController();
    }
    Controller* controller = makeController(true);
    controller->window();
    auto* toolbar = static_cast<TRVToolbar*>(controller->toolbar());
    ASSERT_TRUE(toolbar->allowsUserCustomization());
    // Neither call may succeed: Show All cannot be removed, and a pane item cannot be moved to
    // index 1, in front of the separator.
    toolbar->removeItemAtIndex(0);
    toolbar->moveItem(3, 1);
    EXPECT_EQ(toolbar->itemIdentifiers().mid(0, 2), (QStringList{"TRVPPToolbarShowAll", "NSToolbarSeparatorItem"}));
    // Index 2 is the first place behind the separator, so this move is allowed: the second pane's
    // item passes the first one's.
    toolbar->moveItem(3, 2);
    const QStringList arranged = toolbar->itemIdentifiers();
    EXPECT_NE(arranged, controller->toolbarDefaultItemIdentifiers());
    // The moved pane item still selects its pane.
    toolbar->actions().at(2)->trigger();
    // The item is looked up by its new position, which shows that it is tied to its identifier and
    // not to its place in the toolbar.
    EXPECT_EQ(controller->activePane()->identifier(), arranged.at(2));
    // Removes the arrangement this test saved, so later tests and runs begin with the default
    // order.
    UserDefaults::standardUserDefaults().removeObjectForKey(TRVToolbar::configurationDefaultsKey(QStringLiteral("TRVPPToolbar")));
}
