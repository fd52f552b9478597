/*
 * Adapts a LinkBack to the DocumentLink interface, so that document code needs only the base
 * class.
 */
#pragma once

#include "Documents/DocumentLink.h"

#include <memory>

class LinkBack;

// A live link as the document sees it.
class LinkBackDocumentLink : public DocumentLink
{
public:
    explicit LinkBackDocumentLink(std::shared_ptr<LinkBack> link);

    QMimeData* pasteboard() override;
    QObject* representedObject() const override;
    void setRepresentedObject(QObject* object) override;
    QString sourceName() const override;
    QString sourceApplicationName() const override;
    bool sendEdit() override;
    void closeLink() override;

    const std::shared_ptr<LinkBack>& link() const { return m_link; }

private:
    // Shared ownership keeps the link alive for as long as this adapter exists.
    std::shared_ptr<LinkBack> m_link;
};
