/*
 * Drives alerts as a user would, by clicking their buttons or pressing Escape, and checks the code
 * each ending hands to the completion. The fixture holds one visible window and a results list:
 * beginSheet puts a sheet on the window, button finds what to click, and waitForResults runs the
 * event loop until the completion has added its code. Suppression choices live in the standard
 * user defaults, which outlast a single test, so they are reset before each fixture test. The last
 * tests cover the application-modal form, the alert's width and the one-shot block of a plain
 * dialog.
 */
#include "Alerts/SheetDidEndBlock.h"
#include "Alerts/TRVAlert.h"
#include "Alerts/TRVAlertSheet.h"
#include "Alerts/TRVAppKitSuppressAlertsAndWarnings.h"
#include "UserDefaults/UserDefaults.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int waitTimeoutMilliseconds = 5000;
const QString yes = QStringLiteral("Yes");
const QString no = QStringLiteral("No");
const QString other = QStringLiteral("Other");

class AlertSheetTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Without this, a box ticked in one test would keep a sheet with the same identifier from
        // showing in a later one.
        TRVAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(defaults());
        window.resize(500, 400);
        window.show();
    }

    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    // Begins a sheet on the window and records what its completion receives.
    void beginSheet(const QString& identifier, const QString& alternate = no, const QString& otherTitle = other)
    {
        // The 1 before the completion is the code a suppressed alert reports without showing; the
        // suppression test relies on it.
        TRVBeginAlertSheet(QStringLiteral("Remove the selected items?"), yes, alternate, otherTitle, &window,
                           identifier, 1, [this](TRVAlert*, int returnCode) { results.push_back(returnCode); });
    }

    // The alert on screen; one that has ended may wait for its deletion a little longer.
    TRVAlert* shownAlert() const
    {
        // The search starts at the window's children, so it finds sheets but not the
        // application-modal alert, which is given no window.
        for (TRVAlert* alert : window.findChildren<TRVAlert*>()) {
            if (alert->isVisible())
                return alert;
        }
        return nullptr;
    }

    QPushButton* button(const QString& title) const
    {
        // Needs a sheet on screen, since shownAlert is used without a null check. A title that
        // matches no button gives null.
        for (QPushButton* candidate : shownAlert()->buttons()) {
            if (candidate->text() == title)
                return candidate;
        }
        return nullptr;
    }

    bool waitForResults(std::size_t count)
    {
        // Waits for at least the given number, counted from the last clear, so a test that keeps
        // earlier results must ask for the running total.
        return QTest::qWaitFor([&] { return results.size() >= count; }, waitTimeoutMilliseconds);
    }

    QWidget window;
    // Codes in the order the completions ran; the completion captures the fixture, which therefore
    // has to outlive its sheets.
    std::vector<int> results;
};

} // namespace

TEST_F(AlertSheetTest, ButtonsGiveOneZeroAndMinusOne)
{
    struct Row {
        const char* ending;
        std::function<void(AlertSheetTest&)> end;
        int expected;
    };
    const Row rows[] = {
        {"first button", [](AlertSheetTest& test) { test.button(yes)->click(); }, 1},
        {"second button", [](AlertSheetTest& test) { test.button(no)->click(); }, 0},
        {"third button", [](AlertSheetTest& test) { test.button(other)->click(); }, -1},
        {"Escape", [](AlertSheetTest& test) { QTest::keyClick(test.shownAlert(), Qt::Key_Escape); }, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ending);
        // The rows share one fixture, so the last row's code would otherwise satisfy the wait at
        // once.
        results.clear();
        beginSheet({});
        TRVAlert* alert = shownAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_FALSE(alert->showsSuppressionButton());
        row.end(*this);
        ASSERT_TRUE(waitForResults(1));
        EXPECT_EQ(results, std::vector<int>{row.expected});
        // The next row looks up the visible alert by search, so this one has to be gone before
        // another sheet begins.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownAlert() == nullptr; }, waitTimeoutMilliseconds));
    }
}

TEST_F(AlertSheetTest, TheWindowTheSheetCoveredTakesTheKeyboardBack)
{
    // Where no window manager hands the focus back (or another window took it meanwhile), the
    // keys typed after the sheet would go nowhere.
    QWidget elsewhere;
    elsewhere.show();
    beginSheet({});
    // The other window must really be active before the click; otherwise the covered window could
    // be active all along and the final check would prove nothing.
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &elsewhere; }, waitTimeoutMilliseconds));
    button(yes)->click();
    ASSERT_TRUE(waitForResults(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, waitTimeoutMilliseconds));
}

TEST_F(AlertSheetTest, WithoutAnAlternateTitleTheOtherButtonIsSecondAndGivesZero)
{
    // The code follows the button's position, not the argument that named it: with no alternate
    // title, Other moves from third to second place and gives 0 instead of -1.
    beginSheet({}, QString(), other);
    ASSERT_EQ(shownAlert()->buttons().size(), 2);
    button(other)->click();
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(results, std::vector<int>{0});

    results.clear();
    beginSheet({}, QString(), QString());
    ASSERT_EQ(shownAlert()->buttons().size(), 1);
    button(yes)->click();
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(results, std::vector<int>{1});
}

TEST_F(AlertSheetTest, ATickedBoxSuppressesTheAlertUntilReset)
{
    const QString identifier = QStringLiteral("SVRemoveSelectedItemsIdentifier");
    beginSheet(identifier);
    ASSERT_TRUE(shownAlert()->showsSuppressionButton());
    shownAlert()->suppressionButton()->setChecked(true);
    // The tick is stored whichever button ends the sheet; here it is the second one, giving 0.
    button(no)->click();
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(results, std::vector<int>{0});
    const QVariantMap stored = defaults().dictionaryForKey(QStringLiteral("KWTAppKitSuppressedAlertsIdentifierDictionary"));
    ASSERT_TRUE(stored.contains(identifier));
    // The stored value means "show this alert", so a suppressed identifier maps to false rather
    // than true.
    EXPECT_FALSE(stored.value(identifier).toBool());

    // Suppressed: nothing shows and the caller's code comes back at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownAlert() == nullptr; }, waitTimeoutMilliseconds));
    beginSheet(identifier);
    // Checked without waiting, because a suppressed alert calls its completion before the begin
    // call returns. The 0 is from the first sheet and the 1 is the code passed in for suppression.
    EXPECT_EQ(results, (std::vector<int>{0, 1}));
    EXPECT_EQ(shownAlert(), nullptr);

    TRVAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(defaults());
    beginSheet(identifier);
    ASSERT_NE(shownAlert(), nullptr);
    // Still two codes: the sheet is showing again, so its completion runs only after the click
    // below adds the third.
    EXPECT_EQ(results.size(), 2u);
    button(yes)->click();
    ASSERT_TRUE(waitForResults(3));
}

TEST_F(AlertSheetTest, AnUntickedBoxStoresNothingAndAStoredYesShows)
{
    const QString identifier = QStringLiteral("SVDRemoveLabelsIdentifier");
    // An entry that exists but holds true must not count as suppressed; the value decides, not the
    // key's presence.
    TRVAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(defaults(), true, identifier);
    beginSheet(identifier);
    ASSERT_NE(shownAlert(), nullptr);
    button(other)->click();
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(results, std::vector<int>{-1});
    EXPECT_TRUE(TRVAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(defaults(), identifier));
    // An identifier with no entry at all also shows.
    EXPECT_TRUE(TRVAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(defaults(), QStringLiteral("Unseen")));
}

TEST_F(AlertSheetTest, ANilCompletionIsAllowedInEveryPath)
{
    const QString identifier = QStringLiteral("NilCompletion");
    // The null completion meets two paths: here the sheet is shown and ended by a click, and in
    // the second call it is suppressed and returns at once.
    TRVBeginAlertSheet(QStringLiteral("Message"), yes, no, {}, &window, identifier, 1, nullptr);
    ASSERT_NE(shownAlert(), nullptr);
    shownAlert()->suppressionButton()->setChecked(true);
    button(yes)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownAlert() == nullptr; }, waitTimeoutMilliseconds));
    EXPECT_FALSE(TRVAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(defaults(), identifier));
    TRVBeginAlertSheet(QStringLiteral("Message"), yes, no, {}, &window, identifier, 1, nullptr);
    EXPECT_EQ(shownAlert(), nullptr);
}

TEST_F(AlertSheetTest, UserNamesShowLiterallyInPlainText)
{
    // The name carries both markup and format placeholders. Substitution must insert it in a
    // single pass, since expanding the result again would consume the %@ inside the name, and the
    // labels must be plain text or the tags would turn into bold type.
    const QString name = QStringLiteral("<b>x</b> %@ %1$@");
    TRVBeginAlertSheet(QStringLiteral("Remove?"), yes, no, {}, &window, {}, 1, nullptr,
                       QStringLiteral("The barcode \u201C%@\u201D will be removed."), {name});
    TRVAlert* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText(), QStringLiteral("The barcode \u201C<b>x</b> %@ %1$@\u201D will be removed."));
    EXPECT_EQ(alert->informativeLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(alert->messageLabel()->textFormat(), Qt::PlainText);
    button(no)->click();
}

TEST_F(AlertSheetTest, TheModalFormMapsCodesTheSameWay)
{
    for (const auto& [title, expected] : {std::pair{yes, 1}, std::pair{no, 0}, std::pair{other, -1}}) {
        SCOPED_TRACE(title.toStdString());
        std::optional<int> result;
        // Queued before the alert begins, because the call below blocks in its own event loop and
        // the click can only come from inside it. The init-capture copies the title, as a
        // structured binding cannot be captured by name in C++17.
        QTimer::singleShot(0, [title = title] {
            auto* alert = qobject_cast<TRVAlert*>(QApplication::activeModalWidget());
            if (!alert)
                return;
            for (QPushButton* candidate : alert->buttons()) {
                if (candidate->text() == title)
                    candidate->click();
            }
        });
        // Never wait forever: end a modal alert that is still up after the timeout.
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [] {
            if (auto* alert = qobject_cast<TRVAlert*>(QApplication::activeModalWidget()))
                alert->reject();
        });
        safety.start(waitTimeoutMilliseconds);
        TRVBeginModalAlert(QStringLiteral("Quit?"), yes, no, other, {}, 1,
                           [&](TRVAlert*, int returnCode) { result = returnCode; });
        // No wait is needed here: the modal call returns only once the alert has ended and its
        // completion has run.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, expected);
    }
}

// Texts wrap within the screen; a word wider than the screen is cut off, the alert never is.
TEST_F(AlertSheetTest, AnAlertIsNoWiderThanItsScreen)
{
    TRVAlert* alert = new TRVAlert;
    // The alert deletes itself when it closes, so the pointer must not be used after the final
    // click.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setMessageText(QStringLiteral("Some files could not be written."));
    // A run of 2000 letters offers no place to wrap, so its natural width would stretch the alert
    // far past the screen.
    alert->setInformativeText(QString(2000, u'n') + QStringLiteral(".pdf: File name too long"));
    alert->addButtonWithTitle(QStringLiteral("OK"));
    alert->beginSheetModalForWindow(&window, {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    EXPECT_LE(alert->frameGeometry().width(), window.screen()->availableGeometry().width());
    // Limiting the width must not push the button outside the alert, where it could not be
    // clicked.
    EXPECT_TRUE(alert->rect().contains(alert->buttons().first()->geometry()));
    alert->buttons().first()->click();
}

TEST(SheetDidEndBlock, CallsTheBlockOnceWithTheResult)
{
    QWidget window;
    window.show();
    auto* sheet = new QDialog(&window);
    std::vector<int> results;
    TRVNSWindowExtension::beginSheetModalForWindowDidEndBlock(sheet, &window, [&](int code) { results.push_back(code); });
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(sheet->isVisible());
    sheet->done(7);
    // Reopening the same dialog and ending it with 8 shows that the block was dropped after its
    // first call; otherwise the results would be 7 and 8.
    sheet->open();
    sheet->done(8);
    EXPECT_EQ(results, std::vector<int>{7});
}
