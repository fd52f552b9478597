/*
 * Runs update checks against a local HTTP server and looks at what they leave behind: a status and
 * a date in the settings, and a call to the presenter when the answer is a newer version. The
 * check() helper makes the asynchronous request look like a plain call by running an event loop
 * until the callback arrives. The remaining tests call the endpoint rule, the version comparison
 * and the date format directly. The presenter and the request deadline are static, so the fixture
 * sets them back after each test.
 */
#include "Application/PreferencePanels/TRVCheckUpdate.h"
#include "Application/PreferencePanels/TRVHttpRequest.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include "UserDefaults/UserDefaults.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class TRVCheckUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        defaults().removeObjectForKey(TRVCheckUpdate::updateStatusKey);
        defaults().removeObjectForKey(TRVCheckUpdate::updateDateKey);
        // The callback captures the fixture, so TearDown() has to replace it before the fixture is
        // destroyed.
        TRVCheckUpdate::setNewerVersionPresenter([this] { ++alerts; });
    }
    void TearDown() override
    {
        TRVCheckUpdate::setNewerVersionPresenter({});
        // Undoes the short deadline of the trickling test, which would otherwise apply to later
        // requests.
        TRVHttpRequest::setRequestDeadline(0);
        defaults().removeObjectForKey(TRVCheckUpdate::updateStatusKey);
        defaults().removeObjectForKey(TRVCheckUpdate::updateDateKey);
    }

    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    // Runs one check and waits for its result.
    void check(const QUrl& url, const QString& running)
    {
        QEventLoop loop;
        bool done = false;
        TRVCheckUpdate::checkForUpdateWithURL(url, running, [&] {
            done = true;
            loop.quit();
        });
        // Gives up after 20 s. With the loop as its context, the timer is dropped when check()
        // returns earlier.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        // quit() has no effect on a loop that is not running. If the callback came before this
        // point, exec() would wait for the full 20 s, so it is skipped.
        if (!done)
            loop.exec();
        ASSERT_TRUE(done);
    }

    int alerts = 0;
};

// The offset has no colon: +0200 matches and +02:00 does not. Digits are checked for shape, not
// for range.
const QRegularExpression storedDate(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4}$)"));

struct AnswerCase
{
    const char* running;
    QByteArray response;   // full HTTP response; empty: no server listening
    const char* status;
    int alerts;
};

TEST_F(TRVCheckUpdateTest, AnswersGiveTheirStatusAndStoreTheDate)
{
    // 1.10 is newer than 1.9 because the parts compare as numbers. An empty or garbled body still
    // counts as an answer and gives LSUPStatus3, while the bytes after 2.0 in the eighth row turn
    // a version that looks newer into LSUPStatus2, as a 404 does.
    const AnswerCase cases[] = {
        {"1.9", LoopbackHttpServer::okResponse("2.0"), "LSUPStatus4", 1},
        {"1.9", LoopbackHttpServer::okResponse("1.9\n"), "LSUPStatus3", 0},
        {"2.0", LoopbackHttpServer::okResponse("1.9"), "LSUPStatus3", 0},
        {"1.9", LoopbackHttpServer::okResponse("1.10"), "LSUPStatus4", 1},
        {"1.10", LoopbackHttpServer::okResponse("1.9"), "LSUPStatus3", 0},
        {"1.9", LoopbackHttpServer::okResponse(""), "LSUPStatus3", 0},
        {"1.9", LoopbackHttpServer::okResponse("garbled<html>"), "LSUPStatus3", 0},
        {"1.9", LoopbackHttpServer::okResponse("2.0\xC3\xA9"), "LSUPStatus2", 0},
        {"1.9", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", "LSUPStatus2", 0},
        {"1.9", {}, "LSUPStatus2", 0},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.response.toStdString());
        // The rows share one fixture, so the count starts again for each; the date is removed so
        // that a match proves this row stored one.
        alerts = 0;
        defaults().removeObjectForKey(TRVCheckUpdate::updateDateKey);
        QUrl url;
        // Declared outside the branches so that the server lives through the check. The closed one
        // ends with its branch, which frees the port before the request is made.
        std::unique_ptr<LoopbackHttpServer> server;
        if (c.response.isEmpty()) {
            // A port that was free a moment ago: nothing answers there.
            auto closed = std::make_unique<LoopbackHttpServer>(QByteArray());
            url = closed->url(QStringLiteral("/version"));
        } else {
            server = std::make_unique<LoopbackHttpServer>(c.response);
            url = server->url(QStringLiteral("/version"));
        }
        check(url, QString::fromLatin1(c.running));
        EXPECT_EQ(defaults().stringForKey(TRVCheckUpdate::updateStatusKey), QString::fromLatin1(c.status));
        EXPECT_TRUE(storedDate.match(defaults().stringForKey(TRVCheckUpdate::updateDateKey)).hasMatch())
            << defaults().stringForKey(TRVCheckUpdate::updateDateKey).toStdString();
        EXPECT_EQ(alerts, c.alerts);
        if (server) {
            // Exactly one request, so a check does not ask twice, and the path reaches the server
            // unchanged.
            ASSERT_EQ(server->requests().size(), 1);
            EXPECT_TRUE(server->requests().first().startsWith("GET /version HTTP/1.1\r\n"));
        }
    }
}

TEST_F(TRVCheckUpdateTest, AnAnswerLargerThanTheCapIsNoAnswer)
{
    // Any run of nines would read as newer than 1.0, so no answer and no alert show that the
    // oversized body is dropped and not cut to the cap.
    LoopbackHttpServer server(LoopbackHttpServer::okResponse(QByteArray(TRVHttpRequest::maximumAnswerSize + 10, '9')));
    check(server.url(), QStringLiteral("1.0"));
    EXPECT_EQ(defaults().stringForKey(TRVCheckUpdate::updateStatusKey), TRVCheckUpdate::statusNoAnswer);
    EXPECT_EQ(alerts, 0);
}

// Each byte of an answer that trickles in restarts the transfer time-out; the request's deadline
// ends it all the same (the update check waits at most 20 s here).
TEST_F(TRVCheckUpdateTest, AnAnswerThatTricklesInEndsAtTheRequestsDeadline)
{
    LoopbackHttpServer server(LoopbackHttpServer::okResponse(QByteArray(600, '9')));
    server.setTrickling(true);
    // Set before the request starts and well below the 20 s of check(), so it is the deadline that
    // ends the request.
    TRVHttpRequest::setRequestDeadline(2000);
    check(server.url(), QStringLiteral("1.0"));
    EXPECT_EQ(defaults().stringForKey(TRVCheckUpdate::updateStatusKey), TRVCheckUpdate::statusNoAnswer);
    EXPECT_EQ(alerts, 0);
}

TEST_F(TRVCheckUpdateTest, EndpointsOtherThanHttpsOrLoopbackHttpAreRefusedBeforeConnecting)
{
    // The server would answer with a newer version, so a request that slipped through would show
    // in both the status and the request list.
    LoopbackHttpServer server(LoopbackHttpServer::okResponse("9.0"));
    const QString port = QString::number(server.url().port());
    // The refused ones are plain HTTP to a host that is not loopback, a name that merely begins
    // with localhost, FTP to loopback, and an empty address.
    for (const QString& address : {QStringLiteral("http://192.0.2.1:%1/").arg(port),
                                   QStringLiteral("http://localhost.example:%1/").arg(port),
                                   QStringLiteral("ftp://127.0.0.1:%1/").arg(port), QString()}) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_FALSE(TRVHttpRequest::isAllowedEndpoint(QUrl(address)));
        // A refused endpoint still calls back and stores a status, so callers waiting for the end
        // are not left hanging.
        check(QUrl(address), QStringLiteral("1.0"));
        EXPECT_EQ(defaults().stringForKey(TRVCheckUpdate::updateStatusKey), TRVCheckUpdate::statusNoAnswer);
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(TRVHttpRequest::isAllowedEndpoint(QUrl(QStringLiteral("https://updates.example.com/v"))));
    EXPECT_TRUE(TRVHttpRequest::isAllowedEndpoint(QUrl(QStringLiteral("http://[::1]:8080/v"))));
}

TEST_F(TRVCheckUpdateTest, VersionsCompareNumberByNumber)
{
    struct Case { const char* running; const char* answer; bool newer; };
    // A missing part equals zero, so 2.1 and 2.1.0 are the same. Surrounding white space is
    // ignored, 1.3beta still beats 1.2, and v2, which does not start with a digit, is not newer.
    const Case cases[] = {
        {"1.9", "2.0", true},   {"1.9", "1.9", false},   {"1.10", "1.9", false}, {"1.9", "1.10", true},
        {"2.1.3", "2.1.4", true}, {"2.1", "2.1.0", false}, {"1.0", "", false},    {"", "0.1", true},
        {"1.2", " 1.3\r\n", true}, {"1.2", "1.3beta", true}, {"1.2", "v2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRVCheckUpdate::isNewerVersion(QString::fromLatin1(c.running), QString::fromLatin1(c.answer)), c.newer)
            << c.running << " vs " << c.answer;
}

TEST_F(TRVCheckUpdateTest, TheDateIsStoredWithItsZoneOffset)
{
    // A fixed offset of 7200 s keeps the expected text independent of the machine's time zone.
    const QDateTime date(QDate(2017, 9, 1), QTime(14, 3, 22), Qt::OffsetFromUTC, 2 * 3600);
    EXPECT_EQ(TRVCheckUpdate::dateDescription(date), QStringLiteral("2017-09-01 14:03:22 +0200"));
    // -12600 s is three and a half hours west. The sign covers hours and minutes together, so
    // rounding the hours down to -4 would be wrong.
    const QDateTime west(QDate(2017, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, -(3 * 3600 + 30 * 60));
    EXPECT_EQ(TRVCheckUpdate::dateDescription(west), QStringLiteral("2017-01-02 03:04:05 -0330"));
}

} // namespace
