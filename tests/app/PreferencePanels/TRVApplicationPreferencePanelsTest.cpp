/*
 * Drives the general, measurement and update panes through their real controls and reads the
 * effects back from the shared settings. A pane is built by name, willSelect() loads the stored
 * values into its controls, and a click or an activated signal carries a change the other way,
 * into the settings and the shared objects that depend on them. Because settings, sheet dimming
 * and notifications are shared by the whole process, the fixture clears the keys around each test.
 * The update pane is also run against a small local HTTP server to see it refresh when a check
 * ends.
 */
#include "Application/PreferencePanels/TRVApplicationPreferencePanels.h"
#include "Application/PreferencePanels/TRVCheckUpdate.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include "Alerts/TRVAppKitSuppressAlertsAndWarnings.h"
#include "Bundle/Bundle.h"
#include "Measurement/TRVApplicationMeasurementCenter.h"
#include "NotificationCenter/Notification.h"
#include "NotificationCenter/NotificationCenter.h"
#include "SheetPresentation/TRVSheetPresentation.h"
#include "TRVUnitConversion.h"
#include "UserDefaults/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

UserDefaults& panelsDefaults()
{
    return UserDefaults::standardUserDefaults();
}

// Registers the interface files before a test builds a pane from them by name, and removes the
// stored choices both before and after, so that a test neither sees nor leaves any of the keys
// listed in clear().
class PreferencePanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TRVApplicationPreferencePanels::registerInterfaceFiles();
        clear();
    }
    void TearDown() override
    {
        clear();
        // Dimming is also held by the shared presentation object, so removing its key does not
        // undo a change made by a test.
        TRVSheetPresentation::sharedSheetPresentation().setUseHighlightEffect(true);
    }
    static void clear()
    {
        // The returned centre is not used; this makes sure it has been asked for before the unit
        // keys below are removed.
        TRVApplicationMeasurementCenter::informationCenter();
        for (const QString& key : {QStringLiteral("OpenEmptyDocument"), QStringLiteral("DefaultHighlightSheetsKey"),
                                   QStringLiteral("KWTSVExportPath"), TRVCheckUpdate::updateStatusKey,
                                   TRVCheckUpdate::updateDateKey})
            panelsDefaults().removeObjectForKey(key);
        // Covers the slots from TRVAppUnitPage to TRVAppUnitTextRuler inclusive. A slot numbered
        // outside that range would keep its stored unit from one test to the next.
        for (TRVAppUnitType slot = TRVAppUnitPage; slot <= TRVAppUnitTextRuler; ++slot)
            panelsDefaults().removeObjectForKey(TRVApplicationMeasurementCenter::defaultsKeyForAppUnitType(slot));
    }

    // Counts the posts of a name while it lives.
    struct PostCounter
    {
        // The callback captures this, so a counter has to stay where it was built and must not be
        // copied or moved.
        explicit PostCounter(const QString& name)
            : observer(NotificationCenter::defaultCenter().addObserver(name, nullptr, [this](const Notification& n) {
                  ++count;
                  objects.append(n.object);
                  userInfos.append(n.userInfo);
              }))
        {
        }
        int count = 0;
        // Bare sender addresses, owned elsewhere; together with userInfos they let a test rebuild
        // the notification after it was posted.
        QList<const void*> objects;
        QList<QVariantMap> userInfos;
        // Declared last, so it is built after the members its callback fills and destroyed before
        // them.
        NotificationObserver observer;
    };
};

TEST_F(PreferencePanelsTest, GeneralPaneRegistersItsDefaultsAndShowsThem)
{
    auto pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<GeneralPreferencePanel>(
        QStringLiteral("GeneralPreferencePanel"), QStringLiteral("GeneralPreferencePanel"));
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->identifier(), QStringLiteral("GeneralPreferencePanel"));
    EXPECT_EQ(pane->category(), QStringLiteral("Stavelo"));
    EXPECT_EQ(pane->categoryDisplayName(), QStringLiteral("Stavelo"));
    // clear() has removed this key and DefaultHighlightSheetsKey, so true for either one is a
    // registered default and not a stored choice.
    EXPECT_TRUE(panelsDefaults().boolForKey(QStringLiteral("OpenEmptyDocument")));
    EXPECT_FALSE(panelsDefaults().boolForKey(QStringLiteral("OpenLastEditedDoc")));
    EXPECT_EQ(panelsDefaults().integerForKey(QStringLiteral("AutoSaveTimer")), 0);
    EXPECT_EQ(panelsDefaults().integerForKey(QStringLiteral("KWTSVExportPath")), 0);
    EXPECT_TRUE(panelsDefaults().boolForKey(QStringLiteral("DefaultHighlightSheetsKey")));

    // Both values are the opposite of what is registered, so controls that ignored the settings
    // would fail below. The dimming key is left alone and must still show its default.
    panelsDefaults().setBoolForKey(false, QStringLiteral("OpenEmptyDocument"));
    panelsDefaults().setIntegerForKey(1, QStringLiteral("KWTSVExportPath"));
    pane->willSelect();
    auto* popUp = qobject_cast<QComboBox*>(pane->exportPathPopUp());
    ASSERT_TRUE(popUp);
    // Compares the tag kept as item data, not the item's position in the pop-up.
    EXPECT_EQ(popUp->currentData().toInt(), 1);
    EXPECT_FALSE(qobject_cast<QCheckBox*>(pane->openEmptyDocument())->isChecked());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(pane->highlightSheets())->isChecked());
}

TEST_F(PreferencePanelsTest, ExportPathChangeStoresTheTagAndPostsPrefsChangedOnce)
{
    auto pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<GeneralPreferencePanel>(
        QStringLiteral("GeneralPreferencePanel"), QStringLiteral("GeneralPreferencePanel"));
    ASSERT_TRUE(pane);
    pane->willSelect();
    PostCounter posts(QStringLiteral("PrefsChanged"));
    auto* popUp = qobject_cast<QComboBox*>(pane->exportPathPopUp());
    const int index = popUp->findData(1);
    ASSERT_GE(index, 0);
    popUp->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice made by the
    // user, so the signal is sent by hand to run the pane's action.
    Q_EMIT popUp->activated(index);
    EXPECT_EQ(panelsDefaults().integerForKey(QStringLiteral("KWTSVExportPath")), 1);
    EXPECT_EQ(posts.count, 1);
    // value(0) gives null for an empty list as well, so it is the count above that shows a post
    // arrived.
    EXPECT_EQ(posts.objects.value(0), nullptr);
}

TEST_F(PreferencePanelsTest, EitherCheckBoxStoresBothAndAppliesDimming)
{
    auto pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<GeneralPreferencePanel>(
        QStringLiteral("GeneralPreferencePanel"), QStringLiteral("GeneralPreferencePanel"));
    ASSERT_TRUE(pane);
    pane->willSelect();
    auto* openEmpty = qobject_cast<QCheckBox*>(pane->openEmptyDocument());
    auto* highlight = qobject_cast<QCheckBox*>(pane->highlightSheets());
    PostCounter posts(QStringLiteral("PrefsChanged"));

    // click() toggles the box and emits clicked(), so the pane's action runs; setChecked() further
    // down changes the box without emitting clicked().
    highlight->click();   // off
    EXPECT_FALSE(panelsDefaults().boolForKey(QStringLiteral("DefaultHighlightSheetsKey")));
    EXPECT_TRUE(panelsDefaults().boolForKey(QStringLiteral("OpenEmptyDocument")));
    EXPECT_FALSE(TRVSheetPresentation::sharedSheetPresentation().useHighlightEffect());

    // Clicking the other box stores both, so a box changed without its action is stored too.
    highlight->setChecked(true);
    openEmpty->click();   // off
    EXPECT_FALSE(panelsDefaults().boolForKey(QStringLiteral("OpenEmptyDocument")));
    EXPECT_TRUE(panelsDefaults().boolForKey(QStringLiteral("DefaultHighlightSheetsKey")));
    EXPECT_TRUE(TRVSheetPresentation::sharedSheetPresentation().useHighlightEffect());
    // Unlike the export pop-up, the two check boxes do not post PrefsChanged.
    EXPECT_EQ(posts.count, 0);
}

TEST_F(PreferencePanelsTest, StoredDimmingChoiceAppliesAtLaunch)
{
    panelsDefaults().setBoolForKey(false, QStringLiteral("DefaultHighlightSheetsKey"));
    // No pane is built here: the static call reads the stored choice by itself and hands it to the
    // shared presentation object.
    GeneralPreferencePanel::applyStoredHighlightSheets();
    EXPECT_FALSE(TRVSheetPresentation::sharedSheetPresentation().useHighlightEffect());
}

TEST_F(PreferencePanelsTest, ResetShowsSuppressedAlertsAgain)
{
    auto pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<GeneralPreferencePanel>(
        QStringLiteral("GeneralPreferencePanel"), QStringLiteral("GeneralPreferencePanel"));
    ASSERT_TRUE(pane);
    const QString alert = QStringLiteral("PanelsTestAlert");
    TRVAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(panelsDefaults(), false, alert);
    // The alert has to be hidden at this point, or the check after the reset would pass without
    // the reset doing anything.
    ASSERT_FALSE(TRVAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(panelsDefaults(), alert));
    pane->resetSuppressedAlerts();
    EXPECT_TRUE(TRVAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(panelsDefaults(), alert));
}

TEST_F(PreferencePanelsTest, MeasurementPopUpChangesOnlyItsOwnSlotAndPostsTheSlotChange)
{
    auto pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<MeasurementPreferencePanel>(
        QStringLiteral("MeasurementPreferencePanel"), QStringLiteral("MeasurementPreferencePanel"));
    ASSERT_TRUE(pane);
    auto* linePopup = qobject_cast<QComboBox*>(pane->lineUnitPopup());
    auto* textPopup = qobject_cast<QComboBox*>(pane->textUnitPopup());
    ASSERT_TRUE(linePopup && textPopup);
    ASSERT_EQ(linePopup->count(), 5);
    // The position of an item equals its unit number, which lets the rest of the test use an index
    // as a unit.
    for (TRVUnitType unit = 0; unit < 5; ++unit)
        EXPECT_EQ(linePopup->itemText(unit), TRVUnitName(unit));

    TRVApplicationMeasurementCenter& center = TRVApplicationMeasurementCenter::informationCenter();
    // The two slots get different units, so a pop-up that read the wrong slot would show the wrong
    // index. The text pop-up belongs to the TRVAppUnitFont slot.
    center.setMeasurementUnitTypeForQVRAppUnitType(3, TRVAppUnitLine);
    center.setMeasurementUnitTypeForQVRAppUnitType(0, TRVAppUnitFont);
    pane->willSelect();
    EXPECT_EQ(linePopup->currentIndex(), 3);
    EXPECT_EQ(textPopup->currentIndex(), 0);

    // Created after the two set-up calls above, so their changes are not counted and exactly one
    // post is left to expect.
    PostCounter posts(TRVApplicationMeasurementCenterTRVAppUnitDidChangedNotification);
    linePopup->setCurrentIndex(1);
    Q_EMIT linePopup->activated(1);
    EXPECT_EQ(center.measurementUnitTypeForQVRAppUnitType(TRVAppUnitLine), 1);
    EXPECT_EQ(center.measurementUnitTypeForQVRAppUnitType(TRVAppUnitFont), 0);
    EXPECT_EQ(textPopup->currentIndex(), 0);
    ASSERT_EQ(posts.count, 1);
    // The name is left empty, so the slot has to be found from the sender or the user info that
    // was recorded.
    EXPECT_EQ(TRVApplicationMeasurementCenter::appUnitTypeOfNotification(
                  Notification{QString(), posts.objects[0], posts.userInfos[0]}),
              TRVAppUnitLine);
}

TEST_F(PreferencePanelsTest, UpdatePaneShowsTheStoredStatusAndDate)
{
    auto pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<UpdatePreferencePanel>(
        QStringLiteral("UpdatePreferencePanel"), QStringLiteral("UpdatePreferencePanel"));
    ASSERT_TRUE(pane);
    EXPECT_FALSE(panelsDefaults().boolForKey(TRVCheckUpdate::checkAutomaticallyKey));
    pane->willSelect();
    auto* status = qobject_cast<QLabel*>(pane->statusField());
    auto* date = qobject_cast<QLabel*>(pane->lastSearchDate());
    ASSERT_TRUE(status && date);
    // With no status stored the pane shows the text of LSUPStatus1, and a dash in place of the
    // date.
    EXPECT_EQ(status->text(), Bundle::mainBundle().localizedString(QStringLiteral("LSUPStatus1"), QStringLiteral("Preferences")));
    EXPECT_EQ(date->text(), QStringLiteral("-"));

    panelsDefaults().setObjectForKey(TRVCheckUpdate::statusNewerVersion, TRVCheckUpdate::updateStatusKey);
    panelsDefaults().setObjectForKey(QStringLiteral("2017-09-01 14:03:22 +0200"), TRVCheckUpdate::updateDateKey);
    // The labels are filled from the settings when the pane is selected, so it is selected again
    // after the values change.
    pane->willSelect();
    EXPECT_EQ(status->text(), Bundle::mainBundle().localizedString(QStringLiteral("LSUPStatus4"), QStringLiteral("Preferences")));
    EXPECT_EQ(date->text(), QStringLiteral("2017-09-01 14:03:22 +0200"));
}

// The pane shows the result of a check that ends while it is on screen, whatever the server
// answered, and not the result from before the check.
TEST_F(PreferencePanelsTest, UpdatePaneOnScreenShowsTheResultOfACheckAsItEnds)
{
    // The row with a newer version would call the presenter, so one that does nothing takes its
    // place.
    TRVCheckUpdate::setNewerVersionPresenter([] {});
    // Runs on an early return from a failed ASSERT too. It is declared before the pane, so the
    // pane is destroyed first.
    const auto restorePresenter = qScopeGuard([] { TRVCheckUpdate::setNewerVersionPresenter({}); });
    auto pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<UpdatePreferencePanel>(
        QStringLiteral("UpdatePreferencePanel"), QStringLiteral("UpdatePreferencePanel"));
    ASSERT_TRUE(pane);
    auto* status = qobject_cast<QLabel*>(pane->statusField());
    auto* date = qobject_cast<QLabel*>(pane->lastSearchDate());
    ASSERT_TRUE(status && date);
    // From here on willSelect() is not called after a check ends, so the new texts have to come
    // from the pane's own refresh.
    pane->paneMainView()->show();
    const auto statusText = [](const char* key) {
        return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("Preferences"));
    };
    const QRegularExpression storedDate(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4}$)"));

    const struct
    {
        const char* name;
        QByteArray response; // empty: no server listening
        const char* status;
    } cases[] = {
        {"a newer version", LoopbackHttpServer::okResponse("2.0"), "LSUPStatus4"},
        {"the same version", LoopbackHttpServer::okResponse("1.9"), "LSUPStatus3"},
        {"no answer", {}, "LSUPStatus2"},
        {"an empty body", LoopbackHttpServer::okResponse(""), "LSUPStatus3"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // All rows share one pane and one store. Removing the last result and selecting the pane
        // again brings it back to LSUPStatus1, so a text left over from the row before cannot pass
        // for a new one.
        panelsDefaults().removeObjectForKey(TRVCheckUpdate::updateStatusKey);
        panelsDefaults().removeObjectForKey(TRVCheckUpdate::updateDateKey);
        pane->willSelect();
        ASSERT_EQ(status->text(), statusText("LSUPStatus1"));
        // A port that was free a moment ago answers nothing.
        auto server = std::make_unique<LoopbackHttpServer>(row.response);
        // The address is taken while the server still exists. For the row without an answer the
        // server is then destroyed, which frees its port.
        const QUrl url = server->url();
        if (row.response.isEmpty())
            server.reset();
        bool ended = false;
        TRVCheckUpdate::checkForUpdateWithURL(url, QStringLiteral("1.9"), [&ended] { ended = true; });
        // qWaitFor() runs the event loop, which the request and the local server both need to make
        // progress.
        ASSERT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 20000));
        EXPECT_EQ(status->text(), statusText(row.status));
        EXPECT_EQ(date->text(), panelsDefaults().stringForKey(TRVCheckUpdate::updateDateKey));
        // The label and the stored date could be equal because both are empty, so the shape is
        // checked as well.
        EXPECT_TRUE(storedDate.match(date->text()).hasMatch()) << date->text().toStdString();
    }

    // Check Now shows the stored result at once, then the new one when the check ends.
    panelsDefaults().setObjectForKey(TRVCheckUpdate::statusUpToDate, TRVCheckUpdate::updateStatusKey);
    // The old date also serves as a marker: checkForUpdateNow() takes no callback, so the end of
    // the check is seen when this text changes.
    panelsDefaults().setObjectForKey(QStringLiteral("2017-09-01 14:03:22 +0200"), TRVCheckUpdate::updateDateKey);
    // An emptied label shows that the text found next was written by checkForUpdateNow() itself.
    status->clear();
    pane->checkForUpdateNow();
    EXPECT_EQ(status->text(), statusText("LSUPStatus3"));
    EXPECT_EQ(date->text(), QStringLiteral("2017-09-01 14:03:22 +0200"));
    ASSERT_TRUE(QTest::qWaitFor([date] { return date->text() != QStringLiteral("2017-09-01 14:03:22 +0200"); }, 20000));
    EXPECT_TRUE(storedDate.match(date->text()).hasMatch()) << date->text().toStdString();
    // The answer to this check is not under the test's control, so the label is compared with the
    // status that was stored, which doubles as the key of its text.
    EXPECT_EQ(status->text(),
              statusText(panelsDefaults().stringForKey(TRVCheckUpdate::updateStatusKey).toLatin1().constData()));
}

} // namespace
