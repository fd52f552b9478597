/*
 * Sends feedback without a form: an address and a set of values go straight to the sender, and the
 * tests look at the request, the alert and the result passed to the callback. The fixture records
 * alerts instead of showing them, and its send() turns the asynchronous call into a plain bool by
 * running an event loop until the callback comes. The last test calls the sender directly, with a
 * presenter of its own that watches the connection while the alert is up.
 */
#include "Application/PreferencePanels/TRVFeedbackSender.h"
#include "Application/PreferencePanels/TRVFormPost.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include "Bundle/Bundle.h"
#include "UserDefaults/UserDefaults.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString feedbackSenderText(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("TRVFeedbackProviderAdditional"));
}

class TRVFeedbackSenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TRVFeedbackSender::setAlertPresenter([this](const QString& title, const QString& message) {
            titles.append(title);
            messages.append(message);
        });
    }
    void TearDown() override
    {
        TRVFeedbackSender::setAlertPresenter({});
        // The deadline is static, so the short one of the last test must not reach later tests.
        TRVHttpRequest::setRequestDeadline(0);
        UserDefaults::standardUserDefaults().removeObjectForKey(TRVFeedbackSender::emailAddressKey);
        UserDefaults::standardUserDefaults().removeObjectForKey(TRVFeedbackSender::sendMeACopyKey);
    }

    bool send(const QUrl& url, const TRVFeedbackSender::Feedback& feedback)
    {
        // A quit() before exec() has no effect, so the loop is entered just when the callback has
        // not come yet. Otherwise an immediate answer would cost the full 20 s.
        QEventLoop loop;
        std::optional<bool> result;
        TRVFeedbackSender::sendFeedback(url, feedback, [&](bool succeeded) {
            result = succeeded;
            loop.quit();
        });
        // Keeps a missing callback from hanging the test; the result is then still unset, which is
        // recorded as a failure and answered as false.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (!result)
            loop.exec();
        EXPECT_TRUE(result.has_value());
        return result.value_or(false);
    }

    QStringList titles;
    QStringList messages;
};

TEST_F(TRVFeedbackSenderTest, SuccessPostsTheFormAndShowsTheSuccessAlert)
{
    LoopbackHttpServer server(LoopbackHttpServer::okResponse("thanks"));
    const TRVFeedbackSender::Feedback feedback{QStringLiteral("[Stavelo] Idea"), QString(),
                                               QString::fromUtf8("Caf\xC3\xA9"), false, QStringLiteral("1.2")};
    EXPECT_TRUE(send(server.url(QStringLiteral("/feedback")), feedback));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().contains("\r\nUser-Agent: TRVFeedbackProvider\r\n"));
    EXPECT_EQ(LoopbackHttpServer::bodyOf(server.requests().first()),
              TRVFormPost::feedbackBody(feedback.subject, feedback.from, feedback.message, false, feedback.appVersion));
    EXPECT_EQ(titles, QStringList{feedbackSenderText("FEEDBACK_SUCCESS_TITLE")});
    EXPECT_EQ(messages, QStringList{feedbackSenderText("FEEDBACK_SUCCESS_MESSAGE")});
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey(TRVFeedbackSender::sendMeACopyKey));
}

TEST_F(TRVFeedbackSenderTest, NoServerOrNoEndpointShowsTheErrorAlert)
{
    QUrl closedPort;
    {
        // The server takes a port and gives it up at the end of the scope, which leaves an address
        // where nothing listens.
        LoopbackHttpServer gone(QByteArray{});
        closedPort = gone.url();
    }
    // An empty address must fail in the same way as a refused connection: callback with false, and
    // the error alert.
    for (const QUrl& url : {closedPort, QUrl()}) {
        titles.clear();
        EXPECT_FALSE(send(url, {}));
        EXPECT_EQ(titles, QStringList{feedbackSenderText("FEEDBACK_ERROR_TITLE")});
    }
    // Unlike titles, messages is not cleared between rounds, so this is the text for the empty
    // address.
    EXPECT_EQ(messages.last(), feedbackSenderText("FEEDBACK_ERROR_MESSAGE"));
}

// At the deadline the transfer ends first and the error alert follows: the connection is not
// held open until the user answers the alert.
TEST_F(TRVFeedbackSenderTest, AtTheDeadlineTheConnectionClosesWithoutWaitingForTheAlert)
{
    LoopbackHttpServer server(LoopbackHttpServer::okResponse(QByteArray(600, 't')));
    server.setTrickling(true);
    TRVHttpRequest::setRequestDeadline(1000);
    // Unset means that no alert came, false that the connection was still open when the alert's
    // loop ended.
    std::optional<bool> closedWhileShown;
    TRVFeedbackSender::setAlertPresenter([&](const QString& title, const QString&) {
        titles.append(title);
        // As a modal alert does, the presenter runs an event loop of its own until it is
        // answered; the server sees the connection close meanwhile, or not before the answer.
        QEventLoop alertLoop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &alertLoop, [&] {
            if (server.openConnections() == 0)
                alertLoop.quit();
        });
        poll.start(10);
        // If the connection stays open, the alert is answered after 5 s and the line after the
        // loop records false instead of waiting on.
        QTimer::singleShot(5000, &alertLoop, &QEventLoop::quit);
        alertLoop.exec();
        closedWhileShown = server.openConnections() == 0;
    });
    std::optional<bool> sent;
    TRVFeedbackSender::sendFeedback(server.url(QStringLiteral("/feedback")), {},
                                    [&](bool succeeded) { sent = succeeded; });
    // The 20 s cover the deadline of 1 s and the alert's 5 s with room to spare.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closedWhileShown.has_value(); }, 20000));
    // An unset optional does not equal false, so this also proves that the callback was called.
    EXPECT_EQ(sent, false);
    EXPECT_EQ(titles, QStringList{feedbackSenderText("FEEDBACK_ERROR_TITLE")});
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(closedWhileShown, true);
}

} // namespace
