/*
 * Compares multipart bodies byte for byte with literals, then sends one over HTTP to a loopback
 * server and reads back what arrived. The feedback body starts with its own Content-Type line,
 * while the crash body starts at the first boundary and takes its type from the request headers.
 * The network tests depend on a running event loop, since the handlers they wait for are called
 * from it.
 */
#include "Application/PreferencePanels/TRVFormPost.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(TRVFormPostTest, FeedbackBodyIsTheMultipartFormWithItsOwnHeaderLine)
{
    // "Grüße" in UTF-8 is 47 72 C3 BC C3 9F 65.
    const QByteArray expected =
        "Content-Type: multipart/form-data; boundary=0xKhTmLbOuNdArY\r\n\r\n"
        "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"subject\"\r\n\r\n[Stavelo] Bug\r\n"
        "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"from\"\r\n\r\n\r\n"
        "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nGr\xC3\xBC\xC3\x9F" "e\nline 2\r\n"
        "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"sendmeacopy\"\r\n\r\nNO\r\n"
        "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"appversion\"\r\n\r\n1.10\r\n"
        "--0xKhTmLbOuNdArY--\r\n";
    // The literal is split after \x9F because a hex escape swallows all hex digits that follow,
    // and the "e" is one. The null sender still gets its part, with an empty value.
    EXPECT_EQ(TRVFormPost::feedbackBody(QStringLiteral("[Stavelo] Bug"), QString(),
                                        QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e\nline 2"), false, QStringLiteral("1.10")),
              expected);
    EXPECT_TRUE(TRVFormPost::feedbackBody({}, {}, {}, true, {}).contains("name=\"sendmeacopy\"\r\n\r\nYES\r\n"));
}

TEST(TRVFormPostTest, CrashReportBodyBeginsWithTheReportPartThenTheDescription)
{
    // The dash is the three bytes E2 80 94. Line breaks inside a value stay a bare LF, while the
    // framing around it uses CRLF.
    EXPECT_EQ(TRVFormPost::crashReportBody(QString::fromUtf8("Signal 11 \xE2\x80\x94 SIGSEGV"), QStringLiteral("Printing\nlabels")),
              QByteArray("--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"crashlog\"\r\n\r\n"
                         "Signal 11 \xE2\x80\x94 SIGSEGV\r\n"
                         "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"description\"\r\n\r\n"
                         "Printing\nlabels\r\n--0xKhTmLbOuNdArY--\r\n"));
    // Null strings drop no part: both stay, each with an empty value line.
    EXPECT_EQ(TRVFormPost::crashReportBody(QString(), QString()),
              QByteArray("--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"crashlog\"\r\n\r\n"
                         "\r\n--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"description\"\r\n\r\n"
                         "\r\n--0xKhTmLbOuNdArY--\r\n"));
}

TEST(TRVFormPostTest, PostReachesTheServerWithItsHeadersAndExactBody)
{
    LoopbackHttpServer server(LoopbackHttpServer::okResponse("OK"));
    const QByteArray body = TRVFormPost::crashReportBody(QString::fromUtf8("\xC3\xA9t\xC3\xA9"), QString());
    std::optional<QByteArray> answer;
    // A flag of its own is needed because an empty answer is also what a failed request delivers.
    bool done = false;
    QEventLoop loop;
    ASSERT_TRUE(TRVHttpRequest::send(server.url(QStringLiteral("/crash")), "POST",
                                     TRVFormPost::headers("TRVCrashReporter"), body,
                                     [&](std::optional<QByteArray> data) {
        answer = data;
        done = true;
        loop.quit();
    }));
    // Bounds the wait to 20 seconds; on a timeout done stays false and the assertion after the
    // loop ends the test.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    // A quit() before exec() has no effect, so entering the loop after the handler has run would
    // wait for the timer.
    if (!done)
        loop.exec();
    ASSERT_TRUE(done);
    EXPECT_EQ(answer, std::optional<QByteArray>("OK"));
    // Fatal, because first() on an empty list is undefined.
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray request = server.requests().first();
    EXPECT_TRUE(request.startsWith("POST /crash HTTP/1.1\r\n"));
    EXPECT_TRUE(request.contains("\r\nUser-Agent: TRVCrashReporter\r\n"));
    EXPECT_TRUE(request.contains("\r\nContent-Type: multipart/form-data; boundary=0xKhTmLbOuNdArY\r\n"));
    EXPECT_EQ(LoopbackHttpServer::bodyOf(request), body);
}

// A refused address queues its failure; aborting the request before it runs keeps the handler
// from running, as for a request on its way.
TEST(TRVFormPostTest, ARefusedRequestRunsItsHandlerUnlessAbortedFirst)
{
    for (const bool aborted : {false, true}) {
        SCOPED_TRACE(aborted ? "aborted" : "left alone");
        int calls = 0;
        // Preset to a value so that the std::nullopt of a failure can be told from a handler that
        // never ran.
        std::optional<QByteArray> answer = QByteArray("none yet");
        TRVHttpRequest::Request request =
            TRVHttpRequest::send(QUrl(QStringLiteral("http://example.org/crash")), "POST",
                                 TRVFormPost::headers("TRVCrashReporter"), {}, [&](std::optional<QByteArray> data) {
                                     ++calls;
                                     answer = data;
                                 });
        // The request tests false in both rounds, yet abort() on it must still cancel the queued
        // handler.
        EXPECT_FALSE(request);
        if (aborted)
            request.abort();
        // Runs the event loop, which is where a queued handler would be called.
        QTest::qWait(50);
        EXPECT_EQ(calls, aborted ? 0 : 1);
        if (!aborted) {
            EXPECT_EQ(answer, std::nullopt);
        }
    }
}

} // namespace
