#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// Plays the client application of the live link: frames its own messages (4-byte big-endian length,
// then a binary property list) and waits for the server's answers while the event loop runs.
class LinkBackTestClient
{
public:
    bool connectToServer(const QString& socketPath);
    void sendRaw(const QByteArray& bytes);
    void send(const QVariantMap& message);
    // An edit request for item carrying a "LinkBackData" property list with that application data.
    void requestEdit(const QString& item, const QByteArray& appData, const QVariantMap& moreFields = {});

    // The next message from the server; nothing when none comes or the server hangs up first.
    std::optional<QVariantMap> receive();
    // Whether the server hangs up.
    bool waitForHangUp();
    // Goes away without a word, as a client that quits or crashes does.
    void hangUp() { m_socket.abort(); }

private:
    QLocalSocket m_socket;
    QByteArray m_buffer;
};

// Runs the event loop until the condition holds or a generous safety limit has passed.
bool spinEventsUntil(const std::function<bool()>& condition);
