#pragma once

#include "LiveLink/LinkBackServerDelegate.h"

#include <QLocalServer>
#include <QString>
#include <QStringList>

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
class LinkBackServer : public QLocalServer
{
public:
    static constexpr qint64 maximumMessageLength = 64 * 1024 * 1024;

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

protected:
    void incomingConnection(quintptr socketDescriptor) override;

private:
    friend class LinkBackConnection;

    QString m_serverName;
    LinkBackServerDelegate* m_delegate = nullptr;
    QStringList m_allowedClasses;
};
