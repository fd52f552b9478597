/*
 * Talks to a server over a local socket while pumping the Qt event loop itself, so that a server
 * living in the same thread can answer during the wait. Outgoing dictionaries are framed by send
 * and written by sendRaw; incoming bytes collect in m_buffer until receive can cut one whole frame
 * off its front. A connection must be made first, and the waits all go through spinEventsUntil,
 * which gives up at its deadline.
 */
#include "LinkBackTestClient.h"

#include "LiveLink/LinkBackData.h"
#include "PropertyList/PropertyList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtEndian>

bool spinEventsUntil(const std::function<bool()>& condition)
{
    // A safety limit only: the server answers at once.
    const QDeadlineTimer deadline(10'000);
    // The condition is tested before the deadline, so one that already holds succeeds without
    // processing an event.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

bool LinkBackTestClient::connectToServer(const QString& socketPath)
{
    m_socket.connectToServer(socketPath);
    // Unconnected ends the wait too, so that a refused connection fails at once instead of at the
    // deadline; the test after it tells the two outcomes apart.
    return spinEventsUntil([this] { return m_socket.state() == QLocalSocket::ConnectedState
                                           || m_socket.state() == QLocalSocket::UnconnectedState; })
           && m_socket.state() == QLocalSocket::ConnectedState;
}

void LinkBackTestClient::sendRaw(const QByteArray& bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

void LinkBackTestClient::send(const QVariantMap& message)
{
    const QByteArray body = writeBinaryPropertyList(message);
    // The length counts the body alone: 300 bytes of body are preceded by 00 00 01 2C.
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), frame.data());
    sendRaw(frame + body);
}

void LinkBackTestClient::requestEdit(const QString& item, const QByteArray& appData, const QVariantMap& moreFields)
{
    const QVariantMap linkBackData{{QStringLiteral("serverName"), QStringLiteral("Stavelo")},
                                   {QStringLiteral("appData"), appData}};
    const QVariantList pasteboard{QVariantMap{{QStringLiteral("type"), QStringLiteral("LinkBackData")},
                                              {QStringLiteral("data"), writeBinaryPropertyList(linkBackData)}}};
    // The extra fields go in first, so the three inserted below win over any of the same name.
    QVariantMap message = moreFields;
    message.insert(QStringLiteral("message"), QStringLiteral("edit"));
    message.insert(QStringLiteral("item"), item);
    message.insert(QStringLiteral("pasteboard"), pasteboard);
    send(message);
}

std::optional<QVariantMap> LinkBackTestClient::receive()
{
    // The whole frame's length including its prefix, 304 for a body of 300 bytes, or -1 while the
    // prefix itself is incomplete.
    const auto frameLength = [this]() -> qsizetype {
        if (m_buffer.size() < 4)
            return -1;
        return 4 + qsizetype(qFromBigEndian<quint32>(m_buffer.constData()));
    };
    spinEventsUntil([&] {
        // Read before the state is tested, so that an answer followed at once by a hang-up is
        // still picked up.
        m_buffer += m_socket.readAll();
        return (frameLength() >= 0 && m_buffer.size() >= frameLength())
               || m_socket.state() == QLocalSocket::UnconnectedState;
    });
    const qsizetype length = frameLength();
    if (length < 0 || m_buffer.size() < length)
        return std::nullopt;
    const std::optional<QVariant> message = readBinaryPropertyList(QByteArrayView(m_buffer).sliced(4, length - 4));
    // Bytes of a following message stay for the next call. A frame whose body cannot be parsed is
    // dropped as well, which keeps the stream in step.
    m_buffer.remove(0, length);
    if (!message)
        return std::nullopt;
    return message->toMap();
}

bool LinkBackTestClient::waitForHangUp()
{
    return spinEventsUntil([this] {
        // Whatever arrives before the hang-up is kept for a later receive.
        m_buffer += m_socket.readAll();
        return m_socket.state() == QLocalSocket::UnconnectedState;
    });
}
