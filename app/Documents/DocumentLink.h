#pragma once

#include <QString>

class QMimeData;
class QObject;

// What a document needs of a live link: the pasteboard the other application filled (the
// "LinkBackData" property list) and that the edited item goes back on, the document it is edited
// in, the names shown in the window title, sending the edit back and closing the link.
class DocumentLink
{
public:
    virtual ~DocumentLink() = default;

    virtual QMimeData* pasteboard() = 0;
    virtual QObject* representedObject() const = 0;
    virtual void setRepresentedObject(QObject* object) = 0;
    // The other application's name of the item, and that application's name.
    virtual QString sourceName() const = 0;
    virtual QString sourceApplicationName() const = 0;
    virtual bool sendEdit() = 0;
    virtual void closeLink() = 0;
};
