/*
 * Reads the property list on a link's pasteboard and passes edits and closing on to its
 * connection. The guarded connection pointer also turns null when the connection is destroyed, so
 * a link may outlive it.
 */
#include "LiveLink/LinkBack.h"

#include "LiveLink/LinkBackConnection.h"
#include "LiveLink/LinkBackData.h"
#include "PropertyList/PropertyList.h"

LinkBack::LinkBack(const QString& serverName, const QString& itemKey, LinkBackConnection* connection)
    : m_serverName(serverName)
    , m_itemKey(itemKey)
    , m_connection(connection)
{
}

LinkBack::~LinkBack() = default;

QVariantMap LinkBack::linkBackData() const
{
    const QByteArray bytes = m_pasteboard.data(LinkBackData::pasteboardType);
    if (bytes.isEmpty())
        return {};
    const std::optional<QVariant> data = readPropertyList(bytes);
    if (!data || data->metaType() != QMetaType::fromType<QVariantMap>())
        return {};
    return data->toMap();
}

bool LinkBack::sendEdit()
{
    return m_connection && m_connection->sendEdited(*this);
}

void LinkBack::closeLink()
{
    if (LinkBackConnection* connection = m_connection) {
        // Cleared before the call, so the link already counts as closed and a repeated closeLink
        // does nothing.
        m_connection = nullptr;
        connection->closeLink(m_itemKey);
    }
}

bool LinkBack::isOpen() const
{
    return !m_connection.isNull();
}

void LinkBack::detach()
{
    m_connection = nullptr;
}
