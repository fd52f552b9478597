#pragma once

#include "LiveLink/LinkBackServerDelegate.h"

#include <QList>
#include <QLocalServer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class LinkBackConnection;

// The live-link server: a local socket named after the server in a folder of the user's runtime
// folder ($XDG_RUNTIME_DIR, else a private folder that Qt makes), which must be owned by the user
// and closed to everyone else (mode 0700). Only connections from processes of the same user are
// accepted (the kernel's peer credentials); others are closed at once.
//
// Messages in both directions: a 4-byte big-endian length, then that many bytes of a binary property
// list (a dictionary):
//   "message"    "edit" (client asks to edit an item), "edited" (server sends the edited item back)
//                or "close" (either side ends the link)
//   "item"       the client's name of the item (a string)
//   "pasteboard" for "edit" and "edited": an array of {"type": string, "data": data}, in order
//   "sourceName", "sourceApplicationName"
//                optional in "edit": what the client calls the item and itself (strings)
// An edit request must carry a "LinkBackData" property list whose application data is a keyed archive
// of one object of an allowed class; other requests are answered with "close". Damaged messages and
// messages longer than maximumMessageLength end the connection and its links.
//
// Only the user's own programs can connect, but one that misbehaves must not exhaust the memory:
// the bytes of unfinished messages buffered across all connections, the connections open at once
// and the links (each an edit window) one connection has open are bounded. What would go beyond
// is refused with a warning: the connection that would buffer too much is ended, a connection
// too many is closed at once, and an edit request for one item too many is answered with "close".
class LinkBackServer : public QLocalServer
{
public:
    static constexpr qint64 maximumMessageLength = 64 * 1024 * 1024;
    // Room for two messages of the largest size at once.
    static constexpr qint64 maximumBufferedBytes = 2 * maximumMessageLength;
    static constexpr int maximumConnections = 16;
    static constexpr int maximumLinksPerConnection = 16;

    struct Limits
    {
        qint64 bufferedBytes = maximumBufferedBytes;
        int connections = maximumConnections;
        int linksPerConnection = maximumLinksPerConnection;
    };

    LinkBackServer(const QString& serverName, LinkBackServerDelegate* delegate, const QStringList& allowedClasses);
    ~LinkBackServer() override;

    // Publishes the process's server under that name with that delegate (not owned). Archives in
    // edit requests may only hold the allowed classes (registered with the class registry). False,
    // with *errorMessage set, when the socket folder is unsafe or another server has the name.
    static bool publishServerWithName(const QString& serverName, LinkBackServerDelegate* delegate,
                                      const QStringList& allowedClasses, QString* errorMessage = nullptr);
    static LinkBackServer* serverNamed(const QString& serverName);
    static void retractServerWithName(const QString& serverName);

    // The folder of the servers' sockets, made when missing; empty with *errorMessage set when it
    // cannot be made safe.
    static QString socketFolder(QString* errorMessage = nullptr);
    // Where a client connects to the server of that name.
    static QString socketPathForServerName(const QString& serverName);

    bool publish(QString* errorMessage = nullptr);
    QString serverName() const { return m_serverName; }
    LinkBackServerDelegate* delegate() const { return m_delegate; }
    QStringList allowedClasses() const { return m_allowedClasses; }
    // The named limits unless set otherwise (tests set small ones).
    Limits limits() const { return m_limits; }
    void setLimits(const Limits& limits) { m_limits = limits; }
    // What is in use now: the connections open and the bytes they have buffered.
    int openConnectionCount() const { return m_openConnections; }
    qint64 bufferedByteCount() const { return m_bufferedBytes; }
    // The connections write their messages while the event loop runs, and a server that goes
    // takes its sockets with it: before it goes for good (the application quits), this writes
    // what they queued (edits and closes), waiting at most that long. False when some message
    // could not be written in that time.
    bool waitForQueuedMessagesWritten(int milliseconds);
    // While the application saves the documents it was told to save before quitting, a window
    // opened for a request would stop the quit, and a request refused would be lost if the quit
    // stops: clients still connect and send, and their edit requests are held instead of reaching
    // the delegate. serveRequests() hands the held requests to the delegate in the order they
    // came and serves later ones as before; stopTakingRequests() answers them with "close".
    void holdRequests();
    void serveRequests();
    qsizetype heldRequestCount() const { return m_heldRequests.size(); }
    // The application is about to quit: from now on no client connects, and an edit request is
    // answered with "close" instead of reaching the delegate, whose window the quit would not
    // close. The wait above, and any event loop until the server goes, read what clients send.
    void stopTakingRequests();

protected:
    void incomingConnection(quintptr socketDescriptor) override;

private:
    friend class LinkBackConnection;

    enum class RequestHandling { Serve, Hold, Refuse };
    struct HeldRequest
    {
        QPointer<LinkBackConnection> connection;
        QString item;
        QVariantMap fields;
    };

    // Hands the held requests to their connections again, to be handled as the server now does.
    void handleHeldRequests();

    QString m_serverName;
    LinkBackServerDelegate* m_delegate = nullptr;
    QStringList m_allowedClasses;
    Limits m_limits;
    // Kept by the connections.
    int m_openConnections = 0;
    qint64 m_bufferedBytes = 0;
    RequestHandling m_requestHandling = RequestHandling::Serve;
    QList<HeldRequest> m_heldRequests;
};
