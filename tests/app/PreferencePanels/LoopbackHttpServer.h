#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

// An HTTP server on 127.0.0.1 inside the test process: it keeps every request it receives (head and
// body, as sent) and answers each with the canned response of the moment, at once or trickling.
class LoopbackHttpServer : public QObject
{
public:
    explicit LoopbackHttpServer(QByteArray response)
        : m_response(std::move(response))
    {
        m_server.listen(QHostAddress::LocalHost);
        m_port = m_server.serverPort();
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
                    if (headEnd < 0)
                        return;
                    qsizetype length = 0;
                    for (const QByteArray& line : buffer->left(headEnd).split('\n')) {
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    }
                    if (buffer->size() < headEnd + 4 + length)
                        return;
                    m_requests.append(*buffer);
                    buffer->clear();
                    if (m_trickling) {
                        trickle(socket);
                        return;
                    }
                    socket->write(m_response);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    // An answer with status 200 and the body.
    static QByteArray okResponse(const QByteArray& body) { return response("200 OK", body); }
    // An answer with status 500 and the body (a server's error page).
    static QByteArray serverErrorResponse(const QByteArray& body) { return response("500 Internal Server Error", body); }

    void setResponse(QByteArray answer) { m_response = std::move(answer); }
    // The head of each answer goes at once, its body one byte a second, as from a server that
    // never quite finishes.
    void setTrickling(bool trickling) { m_trickling = trickling; }
    // The connections a client still holds open.
    qsizetype openConnections() const
    {
        qsizetype open = 0;
        for (const QTcpSocket* socket : findChildren<QTcpSocket*>())
            open += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return open;
    }

    // Connections to the server's port are refused until acceptConnections() opens it again.
    void refuseConnections() { m_server.close(); }
    bool acceptConnections() { return m_server.listen(QHostAddress::LocalHost, m_port); }

    QUrl url(const QString& path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }

    const QList<QByteArray>& requests() const { return m_requests; }

    // The body of a received request.
    static QByteArray bodyOf(const QByteArray& request) { return request.mid(request.indexOf("\r\n\r\n") + 4); }

private:
    void trickle(QTcpSocket* socket)
    {
        auto sent = std::make_shared<qsizetype>(m_response.indexOf("\r\n\r\n") + 4);
        socket->write(m_response.left(*sent));
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, answer = m_response] {
            if (*sent >= answer.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(answer.mid((*sent)++, 1));
        });
        timer->start(1000);
    }

    static QByteArray response(const QByteArray& status, const QByteArray& body)
    {
        return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    QTcpServer m_server;
    quint16 m_port = 0;
    QByteArray m_response;
    bool m_trickling = false;
    QList<QByteArray> m_requests;
};
