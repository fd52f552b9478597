#pragma once

#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

class LinkBackConnection;

// One linked item: a client application asked this server to edit it. The link keeps what the
// client sent on its pasteboard (the "LinkBackData" property list, maybe a PDF); the server's
// document writes the edited item into the same pasteboard and calls sendEdit(). The represented
// object is the document that edits the item; the link does not own it.
//
// Links are made by LinkBackServer when an edit request arrives and live as long as someone holds
// them. Main thread only.
class LinkBack
{
public:
    LinkBack(const LinkBack&) = delete;
    LinkBack& operator=(const LinkBack&) = delete;
    ~LinkBack();

    QObject* representedObject() const { return m_representedObject; }
    void setRepresentedObject(QObject* object) { m_representedObject = object; }

    // The name the server was published under ("Stavelo").
    QString serverName() const { return m_serverName; }
    // The client's name for the item; a second request with the same name reaches the same link.
    QString itemKey() const { return m_itemKey; }
    // What the client calls the item and itself, for window titles; empty when it did not say.
    QString sourceName() const { return m_sourceName; }
    QString sourceApplicationName() const { return m_sourceApplicationName; }

    // The link pasteboard: the client's types when the request came, the server's after an edit.
    QMimeData* pasteboard() { return &m_pasteboard; }
    const QMimeData* pasteboard() const { return &m_pasteboard; }
    // The "LinkBackData" property list on the pasteboard; empty when it is missing or damaged.
    QVariantMap linkBackData() const;

    // Sends every type on the pasteboard, in order, to the client. False when the link is closed.
    bool sendEdit();
    // Ends the link and tells the client; the server's delegate is not called.
    void closeLink();
    bool isOpen() const;

private:
    friend class LinkBackConnection;
    LinkBack(const QString& serverName, const QString& itemKey, LinkBackConnection* connection);
    // The client ended the link or went away.
    void detach();

    QString m_serverName;
    QString m_itemKey;
    QString m_sourceName;
    QString m_sourceApplicationName;
    QMimeData m_pasteboard;
    QPointer<QObject> m_representedObject;
    QPointer<LinkBackConnection> m_connection;
};
