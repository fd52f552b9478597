/*
 * Turns the bytes of one client's socket into messages and keeps the links they open. Arriving
 * bytes gather in m_buffer, whole frames are cut off and checked, and edit requests are served,
 * held or refused as the server's state says. Answers go out as frames through write(). The buffer
 * size and the connection itself are counted in totals shared with the server's other connections,
 * and leaveServer() takes both back. Damaged input, a passed byte limit and a disconnect all end
 * in drop(), after which nothing more is read or written.
 */
#include "LiveLink/LinkBackConnection.h"

#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "LiveLink/LinkBack.h"
#include "LiveLink/LinkBackData.h"
#include "LiveLink/LinkBackServer.h"
#include "PropertyList/PropertyList.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QMimeData>
#include <QtEndian>

#include <algorithm>

namespace {

const QString messageKey = QStringLiteral("message");
const QString itemKey = QStringLiteral("item");
const QString pasteboardKey = QStringLiteral("pasteboard");
const QString typeKey = QStringLiteral("type");
const QString dataKey = QStringLiteral("data");
const QString sourceNameKey = QStringLiteral("sourceName");
const QString sourceApplicationNameKey = QStringLiteral("sourceApplicationName");

const QString editMessage = QStringLiteral("edit");
const QString editedMessage = QStringLiteral("edited");
const QString closeMessage = QStringLiteral("close");

constexpr qsizetype lengthPrefixBytes = 4;

bool isOfType(const QVariant& value, QMetaType type)
{
    // The exact type is compared because QVariant converts freely: the number 5 would otherwise
    // pass as the string "5".
    return value.metaType() == type;
}

bool isMissingOrString(const QVariant& value)
{
    return !value.isValid() || isOfType(value, QMetaType::fromType<QString>());
}

// The pasteboard of a message, or nothing when an element is not a {type, data} pair.
std::unique_ptr<QMimeData> pasteboardFromMessage(const QVariant& value)
{
    if (!isOfType(value, QMetaType::fromType<QVariantList>()))
        return nullptr;
    auto pasteboard = std::make_unique<QMimeData>();
    // One bad element rejects the whole list, while an empty list gives an empty pasteboard, not
    // null. When a type occurs twice, the later data wins.
    for (const QVariant& element : value.toList()) {
        if (!isOfType(element, QMetaType::fromType<QVariantMap>()))
            return nullptr;
        const QVariantMap item = element.toMap();
        const QVariant type = item.value(typeKey);
        const QVariant data = item.value(dataKey);
        if (!isOfType(type, QMetaType::fromType<QString>()) || type.toString().isEmpty()
            || !isOfType(data, QMetaType::fromType<QByteArray>()))
            return nullptr;
        pasteboard->setData(type.toString(), data.toByteArray());
    }
    return pasteboard;
}

} // namespace

LinkBackConnection::LinkBackConnection(QLocalSocket* socket, LinkBackServer* server)
    : QObject(server)
    , m_socket(socket)
    , m_server(server)
{
    socket->setParent(this);
    // Paired with the decrement in leaveServer(); the flag records that it is still owed.
    ++server->m_openConnections;
    m_countedByServer = true;
    connect(socket, &QLocalSocket::readyRead, this, &LinkBackConnection::onReadyRead);
    connect(socket, &QLocalSocket::disconnected, this, &LinkBackConnection::onDisconnected);
    // Bytes that came before readyRead was connected raise no signal here, so they are read at
    // once instead of waiting for more to arrive.
    if (socket->bytesAvailable() > 0)
        onReadyRead();
}

LinkBackConnection::~LinkBackConnection()
{
    // Links may be held by others and outlive the connection, so they are detached here. The
    // delegate is not told; that happens in drop().
    leaveServer();
    for (const std::shared_ptr<LinkBack>& link : std::as_const(m_links))
        link->detach();
}

QByteArray LinkBackConnection::frameMessage(const QVariantMap& message)
{
    const QByteArray body = writeBinaryPropertyList(message);
    QByteArray frame(lengthPrefixBytes, Qt::Uninitialized);
    // The length counts the body without the prefix: a body of 300 bytes is preceded by 00 00 01
    // 2C.
    qToBigEndian(static_cast<quint32>(body.size()), frame.data());
    return frame + body;
}

bool LinkBackConnection::sendEdited(const LinkBack& link)
{
    // A link that was closed or dropped is no longer in m_links, so its edit is not sent. True
    // means the message was queued, not that the client has received it.
    if (m_dropped || !m_links.contains(link.itemKey()))
        return false;
    QVariantList pasteboard;
    for (const QString& type : link.pasteboard()->formats())
        pasteboard.append(QVariantMap{{typeKey, type}, {dataKey, link.pasteboard()->data(type)}});
    write({{messageKey, editedMessage}, {itemKey, link.itemKey()}, {pasteboardKey, pasteboard}});
    return true;
}

void LinkBackConnection::sendClose(const QString& item)
{
    write({{messageKey, closeMessage}, {itemKey, item}});
}

void LinkBackConnection::closeLink(const QString& item)
{
    // The local pointer keeps the link alive until the end. LinkBack::closeLink passes its own key
    // by reference, so the link must not die before sendClose has used it.
    const std::shared_ptr<LinkBack> link = m_links.take(item);
    if (!link)
        return;
    link->detach();
    sendClose(item);
}

bool LinkBackConnection::waitForQueuedMessagesWritten(const QDeadlineTimer& deadline)
{
    // A dropped connection has no client left to write to.
    if (m_dropped)
        return true;
    // One wait may write only part of the queue, so it repeats until nothing is left, the client
    // is gone or the deadline has passed.
    while (m_socket->bytesToWrite() > 0) {
        if (m_socket->state() != QLocalSocket::ConnectedState || deadline.hasExpired())
            return false;
        m_socket->waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 0)));
    }
    return true;
}

void LinkBackConnection::write(const QVariantMap& message)
{
    if (!m_dropped)
        m_socket->write(frameMessage(message));
}

void LinkBackConnection::accountBufferedBytes()
{
    if (!m_countedByServer || !m_server)
        return;
    // Only the change since the last call is added: growing from 100 to 250 bytes adds 150, and
    // cutting off a frame so that 50 remain subtracts 200. It must run after each change of
    // m_buffer while the connection is counted.
    m_server->m_bufferedBytes += qint64(m_buffer.size()) - m_accountedBytes;
    m_accountedBytes = m_buffer.size();
}

void LinkBackConnection::leaveServer()
{
    if (!m_countedByServer)
        return;
    // Cleared first, so the call from the destructor after a drop subtracts nothing twice. When
    // the server is being destroyed its guarded pointer is already null, and its counters are left
    // alone.
    m_countedByServer = false;
    if (!m_server)
        return;
    // The accounted amount is subtracted, not the buffer's size, because drop() has emptied the
    // buffer by now.
    m_server->m_bufferedBytes -= m_accountedBytes;
    m_accountedBytes = 0;
    --m_server->m_openConnections;
}

void LinkBackConnection::onReadyRead()
{
    if (m_dropped || !m_server)
        return;
    const qint64 arriving = m_socket->bytesAvailable();
    // Checked before the bytes are copied out of the socket. With a limit of 1000 and 900 buffered
    // by all clients, 100 more are taken but 150 end this connection, whichever client buffered
    // the rest.
    if (m_server->m_bufferedBytes + arriving > m_server->m_limits.bufferedBytes) {
        qWarning("Live link: a connection was ended: its %lld bytes would take the bytes buffered for all clients "
                 "beyond %lld",
                 static_cast<long long>(m_buffer.size() + arriving),
                 static_cast<long long>(m_server->m_limits.bufferedBytes));
        drop();
        return;
    }
    m_buffer.append(m_socket->readAll());
    accountBufferedBytes();
    // One read may bring several frames or only part of one. m_dropped is tested again each round
    // because handling a message can lead to the connection's end.
    while (!m_dropped && m_buffer.size() >= lengthPrefixBytes) {
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
        // Tested as soon as the prefix is there, so an oversized body is not gathered first.
        if (length > LinkBackServer::maximumMessageLength) {
            qWarning("Live link: a client sent a message of %u bytes; the connection is closed", length);
            drop();
            return;
        }
        // The rest of the frame comes with a later readyRead: a length of 300 needs 304 bytes in
        // the buffer, and with 200 the prefix simply stays for the next call.
        if (m_buffer.size() < lengthPrefixBytes + qsizetype(length))
            return;
        // The body is copied and its frame removed before it is handled, so the buffer already
        // starts at the next frame when the delegate runs.
        const QByteArray body = m_buffer.mid(lengthPrefixBytes, length);
        m_buffer.remove(0, lengthPrefixBytes + length);
        // An emptied buffer gives its memory back; a partly filled one keeps it for what follows.
        if (m_buffer.isEmpty())
            m_buffer.clear();
        accountBufferedBytes();
        if (!handleMessage(body)) {
            qWarning("Live link: a client sent a damaged message; the connection is closed");
            drop();
            return;
        }
    }
}

// Returns false only for a damaged message, which ends the connection. A well-formed request that
// is refused still returns true, and the client gets a close message for that item alone.
bool LinkBackConnection::handleMessage(const QByteArray& body)
{
    const std::optional<QVariant> message = readBinaryPropertyList(body);
    if (!message || !isOfType(*message, QMetaType::fromType<QVariantMap>()))
        return false;
    const QVariantMap fields = message->toMap();
    const QVariant kind = fields.value(messageKey);
    const QVariant item = fields.value(itemKey);
    if (!isOfType(kind, QMetaType::fromType<QString>()) || !isOfType(item, QMetaType::fromType<QString>())
        || item.toString().isEmpty())
        return false;
    if (kind.toString() == editMessage) {
        // Built here only to check it. handleEditRequest builds it again from the same fields and
        // relies on this check having passed.
        std::unique_ptr<QMimeData> pasteboard = pasteboardFromMessage(fields.value(pasteboardKey));
        if (!pasteboard || !isMissingOrString(fields.value(sourceNameKey))
            || !isMissingOrString(fields.value(sourceApplicationNameKey)))
            return false;
        handleEditRequest(item.toString(), fields);
    } else if (kind.toString() == closeMessage) {
        handleClose(item.toString());
    }
    // Other messages are from a later version of the protocol and are ignored.
    return true;
}

// Reached from a new message and again from the server when held requests are released, so the
// state, the open links and the limit are examined anew each time.
void LinkBackConnection::handleEditRequest(const QString& item, const QVariantMap& fields)
{
    if (m_dropped || !m_server || !m_server->delegate())
        return;
    switch (m_server->m_requestHandling) {
    case LinkBackServer::RequestHandling::Serve: break;
    case LinkBackServer::RequestHandling::Refuse: sendClose(item); return;
    case LinkBackServer::RequestHandling::Hold:
        // A second request for an item held already would only bring the same window forward.
        if (isHeld(item))
            return;
        // Held requests for new items count as if open. With a limit of 10, 7 open and 3 held,
        // another new item is refused, but a request for one of the 7 is still held.
        if (!m_links.contains(item) && m_links.size() + heldNewLinkCount() >= m_server->limits().linksPerConnection) {
            qWarning("Live link: an edit request was refused: the client has %d items open or waiting for editing "
                     "already",
                     int(m_links.size() + heldNewLinkCount()));
            sendClose(item);
            return;
        }
        m_server->m_heldRequests.append({this, item, fields});
        return;
    }
    // A repeated request brings back the existing link as it is; the pasteboard and names in the
    // new message are not used.
    if (const std::shared_ptr<LinkBack> link = m_links.value(item)) {
        m_server->delegate()->linkBackClientDidRequestEdit(link);
        return;
    }
    if (m_links.size() >= m_server->limits().linksPerConnection) {
        qWarning("Live link: an edit request was refused: the client has %d items open for editing already",
                 int(m_links.size()));
        sendClose(item);
        return;
    }
    std::unique_ptr<QMimeData> pasteboard = pasteboardFromMessage(fields.value(pasteboardKey));
    QString errorMessage;
    // Everything is checked before a link is made, so a refused item leaves no entry in m_links.
    if (!acceptsAppData(*pasteboard, &errorMessage)) {
        qWarning("Live link: an edit request was refused: %s", qPrintable(errorMessage));
        sendClose(item);
        return;
    }
    // The constructor is private and open to this class as a friend, which std::make_shared could
    // not use.
    std::shared_ptr<LinkBack> link(new LinkBack(m_server->serverName(), item, this));
    link->m_sourceName = fields.value(sourceNameKey).toString();
    link->m_sourceApplicationName = fields.value(sourceApplicationNameKey).toString();
    for (const QString& type : pasteboard->formats())
        link->pasteboard()->setData(type, pasteboard->data(type));
    // Inserted before the delegate is called, so that sendEdit or closeLink from inside the
    // callback finds the link.
    m_links.insert(item, link);
    m_server->delegate()->linkBackClientDidRequestEdit(link);
}

void LinkBackConnection::handleClose(const QString& item)
{
    // The client no longer wants the item edited.
    withdrawHeldRequests(item);
    const std::shared_ptr<LinkBack> link = m_links.take(item);
    if (!link)
        return;
    // Detached before the delegate hears of it, so the link reads as closed there and a closeLink
    // sends nothing back to the client.
    link->detach();
    if (m_server && m_server->delegate())
        m_server->delegate()->linkBackDidClose(link);
}

bool LinkBackConnection::isHeld(const QString& item) const
{
    if (!m_server)
        return false;
    return std::any_of(
        m_server->m_heldRequests.cbegin(), m_server->m_heldRequests.cend(),
        [&](const LinkBackServer::HeldRequest& held) { return held.connection == this && held.item == item; });
}

qsizetype LinkBackConnection::heldNewLinkCount() const
{
    if (!m_server)
        return 0;
    // Counting requests counts items, because a second request for a held item is not added.
    return std::count_if(m_server->m_heldRequests.cbegin(), m_server->m_heldRequests.cend(),
                         [&](const LinkBackServer::HeldRequest& held) {
                             return held.connection == this && !m_links.contains(held.item);
                         });
}

void LinkBackConnection::withdrawHeldRequests(const QString& item)
{
    if (!m_server)
        return;
    m_server->m_heldRequests.removeIf([&](const LinkBackServer::HeldRequest& held) {
        // An empty item withdraws all of this connection's requests. It cannot be mistaken for a
        // client's item, as handleMessage rejects empty names.
        return held.connection == this && (item.isEmpty() || held.item == item);
    });
}

// Checks in three steps, each giving its own error: the pasteboard holds a property list, the list
// holds application data, and the data unarchives to an object of an allowed class.
bool LinkBackConnection::acceptsAppData(const QMimeData& pasteboard, QString* errorMessage) const
{
    const QByteArray bytes = pasteboard.data(LinkBackData::pasteboardType);
    const std::optional<QVariant> linkBackData = readPropertyList(bytes, errorMessage);
    if (!linkBackData)
        return false;
    const std::optional<QByteArray> appData = LinkBackData::appDataOfLinkBackData(*linkBackData, errorMessage);
    if (!appData)
        return false;
    const QStringList allowed = m_server->allowedClasses();
    const std::optional<QVariant> root = KeyedUnarchiver::unarchivedObject(*appData, allowed, errorMessage);
    if (!root)
        return false;
    if (isKeyedObject(*root)) {
        const QString className = root->value<KeyedObject>()->archiveClassName();
        for (const QString& allowedClass : allowed) {
            // A subclass of an allowed class is accepted too.
            if (ClassRegistry::shared().isKindOfClass(className, allowedClass))
                return true;
        }
    }
    if (errorMessage)
        *errorMessage = QStringLiteral("the application data holds no object of an allowed class");
    return false;
}

void LinkBackConnection::onDisconnected()
{
    drop();
}

void LinkBackConnection::drop()
{
    if (m_dropped)
        return;
    // Set first, because abort() below can emit disconnected and so call drop() again.
    m_dropped = true;
    m_buffer.clear();
    withdrawHeldRequests();
    leaveServer();
    // The links are moved out before the delegate is called, so callbacks find none in m_links and
    // the loop runs over a table they cannot change.
    const QHash<QString, std::shared_ptr<LinkBack>> links = std::exchange(m_links, {});
    for (const std::shared_ptr<LinkBack>& link : links) {
        link->detach();
        if (m_server && m_server->delegate())
            m_server->delegate()->linkBackDidClose(link);
    }
    m_socket->abort();
    // Deletion waits for the event loop, since the socket's signal and the loop in onReadyRead may
    // still be running on this object.
    deleteLater();
}
