#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <memory>

class LinkBack;
class LinkBackServer;
class QDeadlineTimer;
class QLocalSocket;
class QMimeData;

// One client's connection to the server: reads its framed messages, keeps its open links by item
// and writes the server's answers. Ends itself, closing its links, when the client goes away or
// sends something damaged.
class LinkBackConnection : public QObject
{
public:
    LinkBackConnection(QLocalSocket* socket, LinkBackServer* server);
    ~LinkBackConnection() override;

    // A frame: the 4-byte big-endian length and the binary property list of the message.
    static QByteArray frameMessage(const QVariantMap& message);

    bool sendEdited(const LinkBack& link);
    void sendClose(const QString& itemKey);
    // The server side ends the link: the client is told, the delegate is not.
    void closeLink(const QString& itemKey);
    // Messages are queued and written while the event loop runs. Writes what is queued now,
    // waiting until the deadline at most; false when some is left unwritten then.
    bool waitForQueuedMessagesWritten(const QDeadlineTimer& deadline);

private:
    // Hands held edit requests back to handleEditRequest.
    friend class LinkBackServer;

    void onReadyRead();
    void onDisconnected();
    bool handleMessage(const QByteArray& body);
    void handleEditRequest(const QString& itemKey, const QVariantMap& fields);
    void handleClose(const QString& itemKey);
    // Whether an edit request of the connection for that item waits in the server.
    bool isHeld(const QString& itemKey) const;
    // The items the server holds requests for that would each make a link.
    qsizetype heldNewLinkCount() const;
    void withdrawHeldRequests(const QString& itemKey = {});
    bool acceptsAppData(const QMimeData& pasteboard, QString* errorMessage) const;
    void drop();
    void write(const QVariantMap& message);
    // Tells the server how much this connection buffers now.
    void accountBufferedBytes();
    // Leaves the server's counts: once, when the connection is dropped or goes.
    void leaveServer();

    QLocalSocket* m_socket = nullptr;   // owned through the QObject tree
    QPointer<LinkBackServer> m_server;
    QByteArray m_buffer;
    qint64 m_accountedBytes = 0;
    bool m_countedByServer = false;
    QHash<QString, std::shared_ptr<LinkBack>> m_links;
    bool m_dropped = false;
};
