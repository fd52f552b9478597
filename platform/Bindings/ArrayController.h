#pragma once

#include "KeyValueCoding/KeyValueCoding.h"

#include <QList>
#include <QVariantList>

#include <memory>

// A controller of a list of objects (kvcVariant) and of which of them are selected. Its key
// "selection" answers a proxy through which bound controls read and write the selected objects:
// "selection.<key path>" reads the value all selected objects share, or a marker (BindingMarker)
// when they disagree, when nothing is selected or when one of them does not have the key; a value
// set through it goes into every selected object that has the key and skips the others.
// Hold it in a std::shared_ptr: the proxy refers back to it.
class ArrayController : public KeyValueCoding, public std::enable_shared_from_this<ArrayController>
{
public:
    STV_KEY_VALUE_CODING(ArrayController)

    QVariantList content() const { return m_content; }
    // The new content is selected entirely.
    void setContent(const QVariantList& content);
    // Indexes into the content, ascending; out-of-range ones are dropped.
    QList<qsizetype> selectionIndexes() const { return m_selectionIndexes; }
    void setSelectionIndexes(const QList<qsizetype>& indexes);
    QVariantList selectedObjects() const;

    // The selection proxy (kvcVariant), for key paths that start with "selection".
    QVariant selection() const;
    QVariant selectionValueForKeyPath(const QString& keyPath) const;
    // Problems of single objects (a key they lack, a nil they refuse) are logged, never thrown.
    void setSelectionValueForKeyPath(const QVariant& value, const QString& keyPath);

private:
    QVariantList m_content;
    QList<qsizetype> m_selectionIndexes;
};
