/*
 * Runs the feedback form against a loopback server, from the defaults that fill its fields to the
 * request it posts and the alert that tells the outcome. The fixture writes an Info dictionary
 * with the server's address, and each test builds a provider over it and gives the modal session a
 * runner. That runner either works the window while the dialog call is under way or returns at
 * once, leaving the form open for the test to work. Sending is asynchronous, so the tests pump the
 * event loop until an alert title is recorded or a connection closes. TearDown resets the static
 * hooks and the stored defaults.
 */
#include "Application/PreferencePanels/TRVFeedbackProvider.h"
#include "Application/PreferencePanels/TRVFeedbackSender.h"
#include "Application/PreferencePanels/TRVFormPost.h"
#include "Application/PreferencePanels/TRVHttpRequest.h"
#include "Application/PreferencePanels/TRVModalSession.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include "Bundle/Bundle.h"
#include "UserDefaults/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Expected texts come from the string table, so the comparisons hold in whichever language it is
// read.
QString feedbackProviderText(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("TRVFeedbackProviderAdditional"));
}

// Finds a button by its present caption. The Send button changes its caption while sending and
// could not be found as FEEDBACK_SEND then, so tests that need it later keep the pointer from
// before the click.
QPushButton* buttonTitled(QDialog& window, const char* key)
{
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == feedbackProviderText(key))
            return button;
    }
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // with the missing key and null goes back.
    ADD_FAILURE() << key;
    return nullptr;
}

// A form whose Info dictionary points at a loopback server.
class TRVFeedbackProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile info(folder.filePath(QStringLiteral("Info.plist")));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        // Written at run time because the address comes from the server, which exists by now as a
        // member of the fixture. The prefix ends in a space, since the subject is joined straight
        // to it.
        info.write("{\n    \"TRVFeedbackProviderCGIURL\" = \"" + server.url(QStringLiteral("/feedback")).toString().toUtf8()
                   + "\";\n    \"TRVFeedbackSubjectPrefix\" = \"[Stavelo] \";\n"
                     "    \"CFBundleShortVersionString\" = \"1.2\";\n}\n");
        // Closing flushes the text, so that a Bundle opened on the folder afterwards finds the
        // whole dictionary.
        info.close();
        TRVFeedbackProvider::registerInterfaceFile();
        // The titles alone are kept, as they are enough to tell success from error.
        TRVFeedbackSender::setAlertPresenter([this](const QString& title, const QString&) { alertTitles.append(title); });
    }
    void TearDown() override
    {
        TRVFeedbackSender::setAlertPresenter({});
        TRVModalSession::setRunner({});
        // Two of the tests set a short deadline, which is static and would otherwise apply to the
        // tests that follow.
        TRVHttpRequest::setRequestDeadline(0);
        // A send stores the address and the copy switch in the standard defaults. With both keys
        // removed the registered defaults apply again, which the test of the empty form relies on.
        UserDefaults::standardUserDefaults().removeObjectForKey(TRVFeedbackSender::emailAddressKey);
        UserDefaults::standardUserDefaults().removeObjectForKey(TRVFeedbackSender::sendMeACopyKey);
    }

    // The count is the total since alertTitles was last cleared, so the second send of a round
    // waits for 2. Running out of time is no failure in itself, and a count of 0 handles just the
    // events of the final round.
    void waitForAlerts(qsizetype count, int milliseconds = 20000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (alertTitles.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }

    QTemporaryDir folder;
    LoopbackHttpServer server{LoopbackHttpServer::okResponse("thanks")};
    QStringList alertTitles;
};

TEST_F(TRVFeedbackProviderTest, FormShowsTheStoredFieldsAndPostsWhatTheUserEntered)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObjectForKey(QStringLiteral("ada@example.org"), TRVFeedbackSender::emailAddressKey);
    defaults.setBoolForKey(false, TRVFeedbackSender::sendMeACopyKey);
    const Bundle bundle(folder.path());
    TRVFeedbackProvider provider(bundle);
    provider.init();
    auto* subject = qobject_cast<QComboBox*>(provider.subjectField());
    auto* address = qobject_cast<QLineEdit*>(provider.emailAdress());
    auto* message = qobject_cast<QPlainTextEdit*>(provider.messageText());
    auto* sendCopy = qobject_cast<QCheckBox*>(provider.sendMeACopyButton());
    ASSERT_TRUE(subject && address && message && sendCopy);
    // Message and subject are given leftovers before the dialog runs; the runner then expects an
    // empty message and subject 0, which shows that opening the form resets them.
    message->setPlainText(QStringLiteral("left from an earlier form"));
    subject->setCurrentIndex(2);

    // Non-ASCII letters and a line break test the encoding of the message. The literal is split
    // after \x9F because e is a hexadecimal digit and would be taken into the escape.
    const QString typed = QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e\nline 2");
    // Counted because the expectations inside the runner would go unchecked if it were not called
    // at all.
    int runs = 0;
    TRVModalSession::setRunner([&](QDialog& window) {
        ++runs;
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(address->text(), QStringLiteral("ada@example.org"));
        EXPECT_FALSE(sendCopy->isChecked());
        EXPECT_EQ(message->toPlainText(), QString());
        EXPECT_EQ(subject->currentIndex(), 0);
        // The subject box is editable, so a text outside its list must be sent as typed.
        subject->setEditText(QStringLiteral("Printing labels"));
        address->setText(QStringLiteral("grace@example.org"));
        message->setPlainText(typed);
        sendCopy->setChecked(true);
        QPushButton* send = buttonTitled(window, "FEEDBACK_SEND");
        // The click starts the request and returns before the answer is in, so the sending state
        // can be checked on the next line.
        send->click();
        // Until the answer is in, the form stays and shows that it is sending; a second press sends
        // nothing.
        EXPECT_EQ(send->text(), feedbackProviderText("FEEDBACK_SENDING"));
        send->click();
        EXPECT_TRUE(window.isVisible());
    });
    provider.runFeedbackProviderDialog();
    EXPECT_EQ(runs, 1);
    // The runner has returned by now with the send still under way; the answer arrives here and
    // closes the window.
    waitForAlerts(1);
    EXPECT_FALSE(provider.feedbackWindow()->isVisible());

    // A single request, although Send was pressed twice.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().startsWith("POST /feedback HTTP/1.1\r\n"));
    EXPECT_TRUE(server.requests().first().contains("\r\nUser-Agent: TRVFeedbackProvider\r\n"));
    // Subject prefix and version 1.2 come from the Info dictionary, the other values from what the
    // runner entered.
    EXPECT_EQ(LoopbackHttpServer::bodyOf(server.requests().first()),
              TRVFormPost::feedbackBody(QStringLiteral("[Stavelo] Printing labels"), QStringLiteral("grace@example.org"),
                                        typed, true, QStringLiteral("1.2")));
    EXPECT_EQ(alertTitles, QStringList{feedbackProviderText("FEEDBACK_SUCCESS_TITLE")});
    // The address and the switch are kept for the next form; the message is not.
    EXPECT_EQ(defaults.stringForKey(TRVFeedbackSender::emailAddressKey), QStringLiteral("grace@example.org"));
    EXPECT_TRUE(defaults.boolForKey(TRVFeedbackSender::sendMeACopyKey));
    EXPECT_EQ(message->toPlainText(), QString());
}

TEST_F(TRVFeedbackProviderTest, CancelSendsNothingAndAnEmptyFormIsStillSent)
{
    const Bundle bundle(folder.path());
    TRVFeedbackProvider provider(bundle);
    provider.init();
    auto* message = qobject_cast<QPlainTextEdit*>(provider.messageText());
    ASSERT_TRUE(message);
    TRVModalSession::setRunner([&](QDialog& window) {
        message->setPlainText(QStringLiteral("never mind"));
        buttonTitled(window, "FEEDBACK_CANCEL")->click();
        EXPECT_FALSE(window.isVisible());
    });
    provider.runFeedbackProviderDialog();
    // Cancelling an idle form discards its message, in contrast to cancelling a send, which keeps
    // it.
    EXPECT_EQ(message->toPlainText(), QString());
    waitForAlerts(0);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(alertTitles.isEmpty());

    // Registered defaults: no address, a copy wanted.
    TRVModalSession::setRunner([](QDialog& window) { buttonTitled(window, "FEEDBACK_SEND")->click(); });
    // The same provider is run a second time, so the form has to be usable again after a cancel.
    provider.runFeedbackProviderDialog();
    waitForAlerts(1);
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray body = LoopbackHttpServer::bodyOf(server.requests().first());
    // In a form part the first two line ends close the headers and the third follows the value, so
    // three in a row mean an empty value.
    EXPECT_TRUE(body.contains("name=\"from\"\r\n\r\n\r\n"));
    EXPECT_TRUE(body.contains("name=\"message\"\r\n\r\n\r\n"));
    EXPECT_TRUE(body.contains("name=\"sendmeacopy\"\r\n\r\nYES\r\n"));
    // The subject was left alone, so the entry selected on opening is sent, with the prefix before
    // it.
    EXPECT_TRUE(body.contains("name=\"subject\"\r\n\r\n[Stavelo] " + feedbackProviderText("FEEDBACK_SUBJECT_QUESTION").toUtf8() + "\r\n"));
}

TEST_F(TRVFeedbackProviderTest, AFailedSendKeepsTheFormAsTheUserLeftItAndSendsItAgain)
{
    struct FailedAnswer {
        const char* what;
        QByteArray response;
        bool refused;
    };
    // A success status is not enough: an answer with an empty body counts as failed too. The empty
    // response in the third case makes the server close the connection without answering.
    const FailedAnswer failedAnswers[] = {
        {"a server error page", LoopbackHttpServer::serverErrorResponse("<html>Internal Server Error</html>"), false},
        {"a 2xx answer without a body", LoopbackHttpServer::okResponse(""), false},
        {"the connection closed without an answer", QByteArray(), false},
        {"a refused connection", LoopbackHttpServer::okResponse("thanks"), true},
    };
    const Bundle bundle(folder.path());
    const QString typed = QStringLiteral("First paragraph.\n\nSecond paragraph, much longer than the first.");
    const QByteArray sentBody = TRVFormPost::feedbackBody(QStringLiteral("[Stavelo] Printing labels"), QStringLiteral("grace@example.org"),
                                                          typed, false, QStringLiteral("1.2"));
    // A runner that returns at once leaves the window open, so the test can fill in and send the
    // form after the dialog call.
    TRVModalSession::setRunner([](QDialog&) {});
    for (const FailedAnswer& failed : failedAnswers) {
        SCOPED_TRACE(failed.what);
        alertTitles.clear();
        server.setResponse(failed.response);
        if (failed.refused)
            server.refuseConnections();
        // A new provider for each case, so no state of an earlier failure is left in the form.
        TRVFeedbackProvider provider(bundle);
        provider.init();
        provider.runFeedbackProviderDialog();
        auto* window = qobject_cast<QDialog*>(provider.feedbackWindow());
        auto* subject = qobject_cast<QComboBox*>(provider.subjectField());
        auto* address = qobject_cast<QLineEdit*>(provider.emailAdress());
        auto* message = qobject_cast<QPlainTextEdit*>(provider.messageText());
        auto* sendCopy = qobject_cast<QCheckBox*>(provider.sendMeACopyButton());
        ASSERT_TRUE(window && subject && address && message && sendCopy);
        subject->setEditText(QStringLiteral("Printing labels"));
        address->setText(QStringLiteral("grace@example.org"));
        message->setPlainText(typed);
        sendCopy->setChecked(false);
        QPushButton* send = buttonTitled(*window, "FEEDBACK_SEND");
        send->click();
        waitForAlerts(1);

        EXPECT_EQ(alertTitles, QStringList{feedbackProviderText("FEEDBACK_ERROR_TITLE")});
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(subject->currentText(), QStringLiteral("Printing labels"));
        EXPECT_EQ(address->text(), QStringLiteral("grace@example.org"));
        EXPECT_EQ(message->toPlainText(), typed);
        EXPECT_FALSE(sendCopy->isChecked());
        EXPECT_TRUE(send->isEnabled());
        EXPECT_EQ(send->text(), feedbackProviderText("FEEDBACK_SEND"));

        // Pressing Send again sends the same form.
        server.setResponse(LoopbackHttpServer::okResponse("thanks"));
        // The server has to listen again before Send is pressed, or the second attempt would be
        // refused as well.
        if (failed.refused) {
            ASSERT_TRUE(server.acceptConnections());
        }
        // Earlier rounds and the failed attempt may have left requests in the list, so the new one
        // is counted from here.
        const qsizetype requestsBefore = server.requests().size();
        send->click();
        // Two titles in this round: the error from the first press and the success from the
        // second.
        waitForAlerts(2);
        EXPECT_EQ(alertTitles.value(1), feedbackProviderText("FEEDBACK_SUCCESS_TITLE"));
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(message->toPlainText(), QString());
        ASSERT_EQ(server.requests().size(), requestsBefore + 1);
        EXPECT_EQ(LoopbackHttpServer::bodyOf(server.requests().last()), sentBody);
    }
}

// A server that answers at once and then sends a byte a second would keep the form sending for
// as long as it likes: at the request's deadline the form is back, the message as typed.
TEST_F(TRVFeedbackProviderTest, AnAnswerStillTricklingAtTheDeadlineGivesTheFormBack)
{
    // The wait below allows 2000 + 8000 = 10000 ms, which leaves room for a slow machine.
    constexpr int deadlineMilliseconds = 2000;
    // At one byte a second, 600 bytes take about ten minutes, so the answer cannot be complete by
    // the deadline.
    server.setResponse(LoopbackHttpServer::okResponse(QByteArray(600, 't')));
    server.setTrickling(true);
    TRVHttpRequest::setRequestDeadline(deadlineMilliseconds);
    const Bundle bundle(folder.path());
    TRVFeedbackProvider provider(bundle);
    provider.init();
    TRVModalSession::setRunner([](QDialog&) {});
    provider.runFeedbackProviderDialog();
    auto* window = qobject_cast<QDialog*>(provider.feedbackWindow());
    auto* message = qobject_cast<QPlainTextEdit*>(provider.messageText());
    ASSERT_TRUE(window && message);
    const QString typed = QStringLiteral("The labels print twice.");
    message->setPlainText(typed);
    QPushButton* send = buttonTitled(*window, "FEEDBACK_SEND");
    send->click();
    // Well before the 30 s that each trickled byte grants the transfer anew.
    waitForAlerts(1, deadlineMilliseconds + 8000);

    EXPECT_EQ(alertTitles, QStringList{feedbackProviderText("FEEDBACK_ERROR_TITLE")});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(message->toPlainText(), typed);
    EXPECT_TRUE(message->isEnabled());
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(send->text(), feedbackProviderText("FEEDBACK_SEND"));
    // The form is given back without a second attempt of its own.
    EXPECT_EQ(server.requests().size(), 1);
}

// While the form is sending, Cancel, Escape and the close box end the send at once and give the
// form back with the message; it can then be sent again.
TEST_F(TRVFeedbackProviderTest, CancelEscapeOrTheCloseBoxEndASendAndKeepTheMessage)
{
    // Each way acts on a form that is sending. For the close box, close() must answer false: the
    // window refuses to close and the send is ended instead.
    const struct
    {
        const char* what;
        std::function<void(QDialog& window)> cancel;
    } ways[] = {
        {"the Cancel button", [](QDialog& window) { buttonTitled(window, "FEEDBACK_CANCEL")->click(); }},
        {"Escape",
         [](QDialog& window) {
             // The key goes to the focused field, as it would from a keyboard, and reaches the
             // dialog from there; with no focus it goes to the window directly.
             QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, Qt::Key_Escape);
         }},
        {"the close box", [](QDialog& window) { EXPECT_FALSE(window.close()); }},
    };
    const Bundle bundle(folder.path());
    const QString typed = QStringLiteral("First paragraph.\n\nSecond paragraph.");
    TRVModalSession::setRunner([](QDialog&) {});
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        alertTitles.clear();
        server.setResponse(LoopbackHttpServer::okResponse(QByteArray(600, 't')));
        server.setTrickling(true);
        TRVFeedbackProvider provider(bundle);
        provider.init();
        provider.runFeedbackProviderDialog();
        auto* window = qobject_cast<QDialog*>(provider.feedbackWindow());
        auto* message = qobject_cast<QPlainTextEdit*>(provider.messageText());
        ASSERT_TRUE(window && message);
        message->setPlainText(typed);
        QPushButton* send = buttonTitled(*window, "FEEDBACK_SEND");
        const qsizetype requestsBefore = server.requests().size();
        send->click();
        // The server has the form and has begun its answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() > requestsBefore; }, 10000));
        // The trickled answer keeps the send unfinished here. Were it over, the next step would
        // cancel an idle form, which closes the window.
        ASSERT_EQ(send->text(), feedbackProviderText("FEEDBACK_SENDING"));

        way.cancel(*window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(message->toPlainText(), typed);
        EXPECT_TRUE(message->isEnabled());
        EXPECT_TRUE(send->isEnabled());
        EXPECT_EQ(send->text(), feedbackProviderText("FEEDBACK_SEND"));
        // The request has ended: the connection is closed, and no result alert follows.
        EXPECT_TRUE(QTest::qWaitFor([this] { return server.openConnections() == 0; }, 10000));
        waitForAlerts(0);
        EXPECT_TRUE(alertTitles.isEmpty());

        // A short answer sent in one go lets the repeated send finish.
        server.setTrickling(false);
        server.setResponse(LoopbackHttpServer::okResponse("thanks"));
        send->click();
        waitForAlerts(1);
        EXPECT_EQ(alertTitles, QStringList{feedbackProviderText("FEEDBACK_SUCCESS_TITLE")});
        EXPECT_FALSE(window->isVisible());
        // Two more than before: the cancelled request and its repetition. The first of them is at
        // index requestsBefore, and both must carry the same body.
        ASSERT_EQ(server.requests().size(), requestsBefore + 2);
        EXPECT_EQ(LoopbackHttpServer::bodyOf(server.requests().last()),
                  LoopbackHttpServer::bodyOf(server.requests().at(requestsBefore)));
    }
}

// A form destroyed while it sends, as when the application quits meanwhile, takes its request
// along: the connection closes and no result alert follows, not even at the deadline.
TEST_F(TRVFeedbackProviderTest, AFormDestroyedWhileSendingEndsItsRequest)
{
    constexpr int deadlineMilliseconds = 1500;
    server.setResponse(LoopbackHttpServer::okResponse(QByteArray(600, 't')));
    server.setTrickling(true);
    TRVHttpRequest::setRequestDeadline(deadlineMilliseconds);
    const Bundle bundle(folder.path());
    TRVModalSession::setRunner([](QDialog&) {});
    {
        // The inner scope ends with the request still under way and destroys the provider at that
        // point.
        TRVFeedbackProvider provider(bundle);
        provider.init();
        provider.runFeedbackProviderDialog();
        auto* window = qobject_cast<QDialog*>(provider.feedbackWindow());
        ASSERT_TRUE(window);
        buttonTitled(*window, "FEEDBACK_SEND")->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return server.requests().size() == 1; }, 10000));
    }
    EXPECT_TRUE(QTest::qWaitFor([this] { return server.openConnections() == 0; }, 10000));
    // Running out of time is the expected course here: 1500 + 2000 = 3500 ms goes past the
    // deadline, so an alert raised at that moment would still be caught.
    waitForAlerts(1, deadlineMilliseconds + 2000);
    EXPECT_TRUE(alertTitles.isEmpty()) << alertTitles.join(QLatin1Char(' ')).toStdString();
}

} // namespace
