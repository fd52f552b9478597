/*
 * Drives the preference window by simulated key presses and checks where they lead: from pane to
 * pane, round the controls of a pane, into the sheet editor, and from a document window to the
 * preferences. Each test launches the application through the fixture and waits for its window to
 * be active, since the keys go to whichever widget has the focus. The shared label manager holds
 * exactly one sheet during a test, and its previous sheets are put back afterwards.
 */
#include "AppControllerFixture.h"

#include "../Printing/PrintFixtures.h"
#include "Application/LabelsPrefPanel.h"
#include "Documents/MyDocument.h"
#include "Labels/STVLabelManager.h"
#include "SplitView/TRVSplitViewToolbarButton.h"
#include "TabCycle.h"

#include <QApplication>
#include <QDialog>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PreferencesKeyboardTest : public AppControllerFixture
{
protected:
    void SetUp() override
    {
        AppControllerFixture::SetUp();
        // The remove button works on a selected sheet: there is one to select.
        m_savedSheets = std::exchange(STVLabelManager::sharedLabelManager().labels(), {});
        // The exchange above has already moved the real sheets out, so this replaces an empty
        // list. The sheet editor test also counts on there being exactly one.
        STVLabelManager::sharedLabelManager().labels() = {PrintFixtures::sheet(2, 3)};
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the sheets go back before the base fixture is torn
        // down.
        STVLabelManager::sharedLabelManager().labels() = m_savedSheets;
        AppControllerFixture::TearDown();
    }

    // The preference window, shown and active, with its first pane.
    TRVPreferenceWindowController* showPreferences()
    {
        launch(WithoutUntitledDocument);
        m_controller->showPreferences();
        TRVPreferenceWindowController* preferences = TRVPreferenceWindowController::sharedPreferenceWindowController();
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void. If activation fails, the calling test still runs on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(preferences->window()));
        return preferences;
    }
    static void type(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focus is looked up anew for each press, as the previous key may have moved it. The
        // window takes the key when no widget has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, key, modifiers);
    }

private:
    QList<std::shared_ptr<STVLabel>> m_savedSheets;
};

} // namespace

TEST_F(PreferencesKeyboardTest, ControlTabReachesEveryPaneAndTabEveryControlInIt)
{
    TRVPreferenceWindowController* preferences = showPreferences();
    QWidget* window = preferences->window();
    const QStringList panes = preferences->validPrefPaneIdentifiers();
    ASSERT_EQ(panes.size(), 5);
    // Starts at step 1 because the first pane is already showing. With five panes the expected
    // indexes are 1, 2, 3, 4 and 0, so the last press also checks the wrap to the first pane.
    for (qsizetype step = 1; step <= panes.size(); ++step) {
        const QString expected = panes.at(step % panes.size());
        SCOPED_TRACE(expected.toStdString());
        type(window, Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_TRUE(preferences->activePane());
        ASSERT_EQ(preferences->activePane()->identifier(), expected);
        QWidget* pane = preferences->activePane()->mainView();
        if (auto* labels = dynamic_cast<LabelsPrefPanel*>(preferences->activePane().get()))
            labels->tableView()->selectRow(0);
        // Changing the pane must bring the focus along: a focus left outside the new pane fails
        // here, before the Tab cycle is followed.
        ASSERT_TRUE(QApplication::focusWidget() && pane->isAncestorOf(QApplication::focusWidget()));
        const std::optional<QWidgetList> cycle = TestSupport::tabCycle();
        ASSERT_TRUE(cycle) << "Tab is caught or loses the focus";
        // Not fatal, so one run names every control of the pane that Tab misses.
        for (QWidget* control : TestSupport::usableControls(pane))
            EXPECT_TRUE(TestSupport::tabReaches(*cycle, control)) << control->metaObject()->className();
    }
}

TEST_F(PreferencesKeyboardTest, TheOtherPaneKeysGoRoundThePanesBackwardsAndForwards)
{
    TRVPreferenceWindowController* preferences = showPreferences();
    QWidget* window = preferences->window();
    // The presses build on each other, so their order matters: from the first pane back round to
    // the last, one further back, forward again, then round the end to the first.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
    } presses[] = {
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "UpdatePreferencePanel"},
        {Qt::Key_PageUp, Qt::ControlModifier, "MeasurementPreferencePanel"},
        {Qt::Key_PageDown, Qt::ControlModifier, "UpdatePreferencePanel"},
        {Qt::Key_PageDown, Qt::ControlModifier, "GeneralPreferencePanel"},
    };
    for (const auto& press : presses) {
        type(window, press.key, press.modifiers);
        ASSERT_TRUE(preferences->activePane());
        EXPECT_EQ(preferences->activePane()->identifier(), QString::fromLatin1(press.shown));
    }
}

TEST_F(PreferencesKeyboardTest, InTheLabelsPaneTabReachesPlusAndSpaceOpensTheSheetEditor)
{
    TRVPreferenceWindowController* preferences = showPreferences();
    QWidget* window = preferences->window();
    // Two steps from the first pane lead to the labels pane; the cast below fails if the order of
    // the panes changes.
    type(window, Qt::Key_Tab, Qt::ControlModifier);
    type(window, Qt::Key_Tab, Qt::ControlModifier);
    auto* labels = dynamic_cast<LabelsPrefPanel*>(preferences->activePane().get());
    ASSERT_TRUE(labels);
    // Stops as soon as the button has the focus, and after five presses at the latest, so a broken
    // Tab order fails the assertion below instead of looping forever.
    for (int press = 0; press < 5 && QApplication::focusWidget() != labels->addButton(); ++press)
        type(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), labels->addButton());
    type(window, Qt::Key_Space);
    // Reached only if the key click returns while the editor is open; an editor run in a blocking
    // loop would hold the test before Escape is sent.
    QDialog* editor = labels->labelEditorWindow();
    ASSERT_TRUE(editor && QTest::qWaitFor([editor] { return QApplication::activeWindow() == editor; }));
    type(editor, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([editor] { return !editor->isVisible(); }));
    // Still the one sheet from SetUp: leaving the editor with Escape must not add another.
    EXPECT_EQ(STVLabelManager::sharedLabelManager().labels().size(), 1);
}

// Where the desktop has no key of its own for the preferences, Control-comma opens them.
TEST_F(PreferencesKeyboardTest, ThePreferencesKeyOpensThePreferenceWindow)
{
    launch(WithUntitledDocument);
    auto* document = qobject_cast<MyDocument*>(m_controller->documents().first());
    ASSERT_TRUE(document);
    QWidget* documentWindow = document->window();
    documentWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(documentWindow));
    const QList<QKeySequence> standard = QKeySequence::keyBindings(QKeySequence::Preferences);
    // A platform may list several sequences for the preferences; the first key of the first one is
    // pressed.
    const QKeyCombination key =
        standard.isEmpty() ? QKeyCombination(Qt::ControlModifier, Qt::Key_Comma) : standard.first()[0];
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : documentWindow, key.key(),
                    key.keyboardModifiers());
    QWidget* preferences = TRVPreferenceWindowController::sharedPreferenceWindowController()->window();
    EXPECT_TRUE(QTest::qWaitFor([preferences] { return preferences->isVisible(); }));
    preferences->close();
}
