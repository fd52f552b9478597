#include "Application/PreferencePanels/TRVFeedbackSender.h"
#include "Application/PreferencePanels/TRVFormPost.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include "Bundle/Bundle.h"
#include "UserDefaults/UserDefaults.h"

#include <QEventLoop>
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
        UserDefaults::standardUserDefaults().removeObjectForKey(TRVFeedbackSender::emailAddressKey);
        UserDefaults::standardUserDefaults().removeObjectForKey(TRVFeedbackSender::sendMeACopyKey);
    }

    bool send(const QUrl& url, const TRVFeedbackSender::Feedback& feedback)
    {
        QEventLoop loop;
        std::optional<bool> result;
        TRVFeedbackSender::sendFeedback(url, feedback, [&](bool succeeded) {
            result = succeeded;
            loop.quit();
        });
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
        LoopbackHttpServer gone(QByteArray{});
        closedPort = gone.url();
    }
    for (const QUrl& url : {closedPort, QUrl()}) {
        titles.clear();
        EXPECT_FALSE(send(url, {}));
        EXPECT_EQ(titles, QStringList{feedbackSenderText("FEEDBACK_ERROR_TITLE")});
    }
    EXPECT_EQ(messages.last(), feedbackSenderText("FEEDBACK_ERROR_MESSAGE"));
}

} // namespace
