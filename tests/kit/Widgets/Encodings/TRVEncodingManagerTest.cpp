/*
 * Checks that the list of enabled text encodings, the panel that edits it and the pop-ups that
 * offer it stay in step. The fixture works on the shared manager: it reverts the list before a
 * test, then counts the change notifications the test causes. An edit goes from a panel cell or a
 * manager method into the user defaults and from there shows up in pop-ups that already exist.
 * Tests that need a stored list or a broken panel of their own build a separate manager over
 * defaults in a temporary folder.
 */
#include "Widgets/Encodings/TRVEncodingManager.h"
#include "Widgets/Encodings/TRVEncodingPopUpButton.h"

#include "TestSupport.h"

#include "NotificationCenter/NotificationCenter.h"
#include "Preferences/TRVInterfaceFiles.h"
#include "UserDefaults/UserDefaults.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace TRVStringEncodings;

namespace {

constexpr StringEncoding managerShiftJISEntry = 0x80000A01;
constexpr StringEncoding isoLatin2Entry = 9;

class TRVEncodingManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reverting posts the notification too, so it comes before the observer is added; the
        // other way round m_posts would not start from zero.
        manager().revertToDefault();
        m_posts = 0;
        m_observer = NotificationCenter::defaultCenter().addObserver(TRVEncodingManager::encodingsListChangedNotification,
                                                                    nullptr, [this](const Notification&) { ++m_posts; });
    }
    void TearDown() override
    {
        // The shared manager and its panel outlive the test, so an open panel would still be
        // visible in the next one.
        if (QWidget* panel = manager().panel())
            panel->hide();
    }

    static TRVEncodingManager& manager() { return TRVEncodingManager::sharedInstance(); }
    static QStringList titles(const QComboBox& popUp)
    {
        QStringList result;
        for (int i = 0; i < popUp.count(); ++i)
            result.append(popUp.itemText(i));
        return result;
    }
    static QListWidget& matrix()
    {
        // Opens the panel before asking for its cells, so a test need not have shown it first.
        manager().showPanel();
        auto* list = qobject_cast<QListWidget*>(manager().encodingMatrix());
        EXPECT_TRUE(list);
        return *list;
    }

    int m_posts = 0;
    NotificationObserver m_observer;
};

} // namespace

TEST_F(TRVEncodingManagerTest, StartsFromTheBuiltInListUnlessOneIsStored)
{
    const QTemporaryDir folder;
    UserDefaults defaults(folder.path());
    EXPECT_EQ(TRVEncodingManager(defaults).enabledEncodings(), builtInEncodings());
    EXPECT_EQ(builtInEncodings().size(), 7);   // six of the list, and ASCII for the C locale
    // The second entry is 2147486209, too large for a signed 32-bit integer, so the values are
    // stored as 64-bit ones.
    defaults.setObjectForKey(QVariantList{qint64(UTF8StringEncoding), qint64(managerShiftJISEntry)},
                             TRVEncodingManager::encodingsKey);
    EXPECT_EQ(TRVEncodingManager(defaults).enabledEncodings(), QList<StringEncoding>({UTF8StringEncoding, managerShiftJISEntry}));
}

TEST_F(TRVEncodingManagerTest, BuildsPopUpsFromTheEnabledList)
{
    TRVEncodingPopUpButton popUp;
    // An encoding that is not enabled comes last and is selected.
    popUp.setEncodingDefaultEntry(isoLatin2Entry, false);
    QStringList expected;
    for (const StringEncoding encoding : builtInEncodings())
        expected.append(localizedNameOfStringEncoding(encoding));
    // Ten entries in all: the seven built-in ones, the extra encoding, an entry with an empty
    // title and the customise item.
    expected << localizedNameOfStringEncoding(isoLatin2Entry) << QString() << QStringLiteral("Customize Encodings List…");
    EXPECT_EQ(titles(popUp), expected);
    EXPECT_EQ(popUp.selectedEncoding(), isoLatin2Entry);

    // With the default entry it selects "Automatic" instead, and adds nothing.
    popUp.setEncodingDefaultEntry(isoLatin2Entry, true);
    EXPECT_EQ(popUp.currentText(), QStringLiteral("Automatic"));
    // Again ten: "Automatic" takes the place the extra encoding had before.
    EXPECT_EQ(popUp.count(), builtInEncodings().size() + 3);
    EXPECT_EQ(popUp.selectedEncoding(), TRVEncodingManager::noEncoding);

    // This encoding is in the enabled list, so asking for the default entry does not move the
    // selection to "Automatic".
    popUp.setEncodingDefaultEntry(managerShiftJISEntry, true);
    EXPECT_EQ(popUp.selectedEncoding(), managerShiftJISEntry);
    popUp.selectItemAtIndex(popUp.count() - 1);   // never the customise item
    EXPECT_EQ(popUp.selectedEncoding(), managerShiftJISEntry);
}

TEST_F(TRVEncodingManagerTest, TheCustomiseItemOpensThePanelAndKeepsTheChoice)
{
    TRVEncodingPopUpButton popUp;
    popUp.setEncodingDefaultEntry(UTF8StringEncoding, false);
    popUp.setFocus();
    QTest::keyClick(&popUp, Qt::Key_End);   // chooses the last item, as a click on it does
    // The customise item is an action and not a value: the pop-up goes back to the encoding it
    // had.
    EXPECT_EQ(popUp.selectedEncoding(), UTF8StringEncoding);
    ASSERT_TRUE(manager().panel());
    EXPECT_TRUE(manager().panel()->isVisible());
}

TEST_F(TRVEncodingManagerTest, PanelEditsTheListAndPopUpsFollow)
{
    QListWidget& cells = matrix();
    // Rows match allAvailableStringEncodings() one to one; latin2Row below uses an index in that
    // list as a row number.
    ASSERT_EQ(cells.count(), allAvailableStringEncodings().size());
    int checked = 0;
    for (int row = 0; row < cells.count(); ++row) {
        const bool enabled = builtInEncodings().contains(cells.item(row)->data(Qt::UserRole).toULongLong());
        EXPECT_EQ(cells.item(row)->checkState() == Qt::Checked, enabled) << row;
        checked += enabled ? 1 : 0;
    }
    // The loop only sees encodings that have a row; the total also catches a built-in one without
    // a row.
    EXPECT_EQ(checked, builtInEncodings().size());

    TRVEncodingPopUpButton popUp;
    popUp.setEncodingDefaultEntry(managerShiftJISEntry, false);

    // Clicking a box stores the checked encodings in panel order, and pop-ups keep their choice.
    const int latin2Row = int(allAvailableStringEncodings().indexOf(isoLatin2Entry));
    // Changing the check state in code makes the list widget report a changed item, just as a
    // click on the box does.
    cells.item(latin2Row)->setCheckState(Qt::Checked);
    EXPECT_EQ(m_posts, 1);
    const QVariantList stored = UserDefaults::standardUserDefaults().arrayForKey(TRVEncodingManager::encodingsKey);
    EXPECT_EQ(stored.size(), builtInEncodings().size() + 1);
    EXPECT_TRUE(manager().enabledEncodings().contains(isoLatin2Entry));
    EXPECT_EQ(popUp.findData(QVariant::fromValue<quint64>(isoLatin2Entry)) >= 0, true);
    EXPECT_EQ(popUp.selectedEncoding(), managerShiftJISEntry);

    manager().clearAll();
    EXPECT_TRUE(manager().enabledEncodings().isEmpty());
    // The cells are the same objects as before, so the open panel is updated in place.
    EXPECT_EQ(cells.item(0)->checkState(), Qt::Unchecked);
    // The pop-up keeps its encoding as an extra item, then the customise item.
    EXPECT_EQ(titles(popUp), QStringList({localizedNameOfStringEncoding(managerShiftJISEntry), QString(),
                                          QStringLiteral("Customize Encodings List…")}));

    manager().selectAll();
    EXPECT_EQ(manager().enabledEncodings(), allAvailableStringEncodings());
    EXPECT_EQ(cells.item(cells.count() - 1)->checkState(), Qt::Checked);

    manager().revertToDefault();
    // Reverting removes the stored value instead of storing the built-in list, so the key has no
    // object afterwards.
    EXPECT_FALSE(UserDefaults::standardUserDefaults().objectForKey(TRVEncodingManager::encodingsKey).isValid());
    EXPECT_EQ(manager().enabledEncodings(), builtInEncodings());
    EXPECT_EQ(cells.item(latin2Row)->checkState(), Qt::Unchecked);
    // One post for each of the four changes: the ticked box, clearing, selecting all and
    // reverting. Clearing and selecting all change many boxes but still post once.
    EXPECT_EQ(m_posts, 4);
    EXPECT_EQ(popUp.selectedEncoding(), managerShiftJISEntry);
}

TEST_F(TRVEncodingManagerTest, WithoutItsPanelThePopUpsKeepWorking)
{
    const QTemporaryDir folder;
    UserDefaults defaults(folder.path());
    // Built before the builder is replaced, because constructing a manager registers the panel's
    // builder again. The name hides the fixture's manager() here.
    TRVEncodingManager manager(defaults);
    // With an empty builder there is no panel to load, and showPanel() has to return without one.
    TRVInterfaceFiles::registerBuilder(TRVEncodingManager::panelInterfaceFileName, {});
    manager.showPanel();
    EXPECT_EQ(manager.panel(), nullptr);
    // A new manager puts the builder back.
    TRVEncodingManager restoring(defaults);
    // The registry is shared by the whole process, so the builder must be back for tests that open
    // the panel later.
    EXPECT_TRUE(TRVInterfaceFiles::hasBuilder(TRVEncodingManager::panelInterfaceFileName));
}
