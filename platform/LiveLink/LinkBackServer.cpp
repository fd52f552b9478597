/*
 * Publishes live-link servers as local sockets in a per-user folder and turns accepted connections
 * into LinkBackConnection objects. A process-wide table owns the published servers by name:
 * publishing adds one once it listens, and retracting deletes it. An arriving connection must come
 * from the same user and fit the connection limit. Edit requests then follow the server's mode,
 * which can hold them in a list until serveRequests() answers them or stopTakingRequests() refuses
 * them.
 */
#include "LiveLink/LinkBackServer.h"

#include "LiveLink/LinkBackConnection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <utility>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString socketFolderName = QStringLiteral("stavelo-livelink");

QHash<QString, LinkBackServer*>& publishedServers()
{
    static QHash<QString, LinkBackServer*> servers;
    return servers;
}

bool fail(QString* errorMessage, const QString& message)
{
    if (errorMessage)
        *errorMessage = message;
    return false;
}

// Whether the process at the other end of a connected local socket runs as our user. The kernel
// records the peer's credentials when it connects, so the peer cannot lie about them.
bool peerIsSameUser(int socketDescriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // A shorter answer would leave part of the structure zero, so the length must match before the
    // user is compared.
    if (getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return false;
    return credentials.uid == geteuid();
}

// A server name becomes a file name in the socket folder: no separators, no dot names.
bool isPlainName(const QString& name)
{
    // A zero character would end the path early in the system calls, so it is refused along with
    // the separator.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

LinkBackServer::LinkBackServer(const QString& serverName, LinkBackServerDelegate* delegate,
                               const QStringList& allowedClasses)
    : m_serverName(serverName)
    , m_delegate(delegate)
    , m_allowedClasses(allowedClasses)
{
}

LinkBackServer::~LinkBackServer()
{
    // The connections tell the delegate about their open links only while the server runs.
    m_delegate = nullptr;
    close();
}

bool LinkBackServer::publishServerWithName(const QString& serverName, LinkBackServerDelegate* delegate,
                                           const QStringList& allowedClasses, QString* errorMessage)
{
    if (publishedServers().contains(serverName))
        return fail(errorMessage, QStringLiteral("a server named \"%1\" is published already").arg(serverName));
    auto server = std::make_unique<LinkBackServer>(serverName, delegate, allowedClasses);
    // On failure the unique pointer deletes the server, and the name stays free for another try.
    if (!server->publish(errorMessage))
        return false;
    publishedServers().insert(serverName, server.release());
    return true;
}

LinkBackServer* LinkBackServer::serverNamed(const QString& serverName)
{
    return publishedServers().value(serverName);
}

void LinkBackServer::retractServerWithName(const QString& serverName)
{
    // An unknown name yields null, and deleting null does nothing.
    delete publishedServers().take(serverName);
}

QString LinkBackServer::socketFolder(QString* errorMessage)
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative path or one that is no folder is passed over for Qt's runtime location.
    if (base.isEmpty() || !QDir::isAbsolutePath(base) || !QFileInfo(base).isDir())
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);   // a private folder of ours
    if (base.isEmpty()) {
        fail(errorMessage, QStringLiteral("there is no runtime folder for the live-link socket"));
        return {};
    }
    const QString folder = QDir(base).filePath(socketFolderName);
    const QByteArray path = QFile::encodeName(folder);
    // An existing folder is accepted at this point because its type and owner are examined next.
    if (mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        fail(errorMessage, QStringLiteral("cannot make the live-link folder %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        return {};
    }
    // The folder must be a real folder of ours that nobody else can enter; a link or someone else's
    // folder is never used.
    struct stat status{};
    // lstat looks at the entry itself, so a symbolic link fails the folder test even when it
    // points to a folder of ours.
    if (lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) {
        fail(errorMessage, QStringLiteral("the live-link folder %1 is not a folder of this user").arg(folder));
        return {};
    }
    // Rights of group or others are taken away: mode 0755 becomes 0700, while a folder at 0700 is
    // left untouched.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 && chmod(path.constData(), S_IRWXU) != 0) {
        fail(errorMessage, QStringLiteral("the live-link folder %1 cannot be closed to other users").arg(folder));
        return {};
    }
    return folder;
}

QString LinkBackServer::socketPathForServerName(const QString& serverName)
{
    const QString folder = socketFolder();
    if (folder.isEmpty() || !isPlainName(serverName))
        return {};
    return QDir(folder).filePath(serverName);
}

bool LinkBackServer::publish(QString* errorMessage)
{
    if (!isPlainName(m_serverName))
        return fail(errorMessage, QStringLiteral("\"%1\" cannot name a live-link server").arg(m_serverName));
    const QString folder = socketFolder(errorMessage);
    if (folder.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(m_serverName);

    // A socket that answers belongs to a running server; one that does not is left from a crash.
    QLocalSocket probe;
    // Connecting is the test, since the mere presence of the socket file does not show that a
    // process still listens on it.
    probe.connectToServer(path);
    if (probe.waitForConnected(0) || probe.state() == QLocalSocket::ConnectedState)
        return fail(errorMessage, QStringLiteral("another live-link server is published as \"%1\"").arg(m_serverName));
    probe.abort();
    // A leftover file would make listen() fail because the path is in use. It may be removed only
    // after the probe found no one answering.
    QLocalServer::removeServer(path);

    // The option takes effect when listen() makes the socket, so it has to come first.
    setSocketOptions(QLocalServer::UserAccessOption);
    if (!listen(path))
        return fail(errorMessage, QStringLiteral("cannot publish the live-link server: %1").arg(errorString()));
    return true;
}

bool LinkBackServer::waitForQueuedMessagesWritten(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    bool isWritten = true;
    // All connections share one deadline: with 500 ms, a first one that takes 300 leaves 200 for
    // the others. The call stands left of && so that each connection is still tried after one has
    // failed.
    for (QObject* child : children())
        if (auto* connection = dynamic_cast<LinkBackConnection*>(child))
            isWritten = connection->waitForQueuedMessagesWritten(deadline) && isWritten;
    return isWritten;
}

void LinkBackServer::holdRequests()
{
    m_requestHandling = RequestHandling::Hold;
}

void LinkBackServer::serveRequests()
{
    // The mode changes before the held requests are handed back; under Hold they would only be put
    // on the list again.
    m_requestHandling = RequestHandling::Serve;
    handleHeldRequests();
}

void LinkBackServer::stopTakingRequests()
{
    // Set before the held requests are handled, so each is answered with a close message to its
    // client while a delegate is set.
    m_requestHandling = RequestHandling::Refuse;
    // The connections open stay, to write what they queued.
    close();
    handleHeldRequests();
}

void LinkBackServer::handleHeldRequests()
{
    // The list is emptied before the loop, so a callback that adds or withdraws requests does not
    // change what is being walked. An entry whose connection is gone is skipped.
    for (const HeldRequest& held : std::exchange(m_heldRequests, {}))
        if (held.connection)
            held.connection->handleEditRequest(held.item, held.fields);
}

void LinkBackServer::incomingConnection(quintptr socketDescriptor)
{
    const int descriptor = static_cast<int>(socketDescriptor);
    if (!peerIsSameUser(descriptor)) {
        qWarning("Live link: a connection from another user was refused");
        ::close(descriptor);
        return;
    }
    // Connections leave this count when they are dropped, not only when they are deleted, so one
    // awaiting deletion takes no place.
    if (m_openConnections >= m_limits.connections) {
        qWarning("Live link: a connection was refused: %d connections are open already", m_openConnections);
        ::close(descriptor);
        return;
    }
    auto* socket = new QLocalSocket;
    // Until the socket has taken the descriptor it belongs to this method, which must close it on
    // each early return.
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        ::close(descriptor);
        return;
    }
    // The connection becomes a child of the server and takes over the socket, so no pointer is
    // kept here.
    new LinkBackConnection(socket, this);
}
