/*
 * Passes each DocumentLink call on to the LinkBack given at construction, so a document can work
 * with a live link without knowing its class. The link must not be null, because each call goes
 * straight through it.
 */
#include "Application/LinkBackDocumentLink.h"

#include "LiveLink/LinkBack.h"

LinkBackDocumentLink::LinkBackDocumentLink(std::shared_ptr<LinkBack> link)
    : m_link(std::move(link))
{
}

QMimeData* LinkBackDocumentLink::pasteboard() { return m_link->pasteboard(); }
QObject* LinkBackDocumentLink::representedObject() const { return m_link->representedObject(); }
void LinkBackDocumentLink::setRepresentedObject(QObject* object) { m_link->setRepresentedObject(object); }
QString LinkBackDocumentLink::sourceName() const { return m_link->sourceName(); }
QString LinkBackDocumentLink::sourceApplicationName() const { return m_link->sourceApplicationName(); }
bool LinkBackDocumentLink::sendEdit() { return m_link->sendEdit(); }
void LinkBackDocumentLink::closeLink() { m_link->closeLink(); }
