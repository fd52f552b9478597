/*
 * Sends real HTTP requests over the loopback interface to check which outcomes httpIsValid
 * accepts. Each row starts its own StatusServer, and the call under test blocks on the same thread
 * that has to answer it. The reply therefore comes only because the call runs an event loop while
 * it waits. A refused connection and an empty URL must both give false.
 */
#include "TRVNSURL_Extension.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Answers every request with one fixed status line. It lives on the test's thread and is served
// by the event loop that the blocking request runs.
class StatusServer : public QTcpServer
{
public:
    explicit StatusServer(QByteArray statusLine)
        : m_statusLine(std::move(statusLine))
    {
        // No port is given, so the system picks a free one; the tests read it back with
        // serverPort().
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, &StatusServer::onNewConnection);
    }

private:
    void onNewConnection()
    {
        QTcpSocket* socket = nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.1 " + m_statusLine + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            // Closes only after the pending reply is written; the disconnected signal then deletes
            // the socket.
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QByteArray m_statusLine;
};

} // namespace

TEST(TRVNSURLExtension, AcceptsStatus200And405Only)
{
    const struct {
        const char* statusLine;
        bool valid;
    } rows[] = {{"200 OK", true}, {"405 Method Not Allowed", true}, {"404 Not Found", false}, {"500 Server Error", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.statusLine);
        StatusServer server(row.statusLine);
        ASSERT_TRUE(server.isListening());
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/page").arg(server.serverPort()));
        EXPECT_EQ(TRVNSURLExtension::httpIsValid(url), row.valid);
    }
}

TEST(TRVNSURLExtension, AnswersNoWhenNothingListens)
{
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        // The probe stops listening when this block ends, which leaves a port that was free a
        // moment ago and refuses connections.
        port = probe.serverPort();
    }
    EXPECT_FALSE(TRVNSURLExtension::httpIsValid(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
    EXPECT_FALSE(TRVNSURLExtension::httpIsValid(QUrl()));
}
