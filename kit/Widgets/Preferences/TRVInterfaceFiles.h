#pragma once

#include <QObjectList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class KeyValueCoding;

// Interface files built in code. A builder is registered under the file's name; loading the file
// runs it for an owner: it makes the views, connects the owner's outlets by key (setValueForKey, so
// an outlet the owner lacks fails as loudly as in a real interface file) and answers the top-level
// objects it made, which the caller then owns.
namespace TRVInterfaceFiles {

using Builder = std::function<QObjectList(KeyValueCoding& owner)>;

// Registers or replaces the builder of a name; an empty builder removes it.
void registerBuilder(const QString& name, Builder builder);
bool hasBuilder(const QString& name);

// Builds the named file for the owner. False, with nothing built, when no builder has that name.
bool loadNibNamed(const QString& name, KeyValueCoding& owner, QObjectList* topLevelObjects);

// A view as the value a builder connects to an owner's outlet.
inline QVariant outlet(QWidget* widget)
{
    return QVariant::fromValue<QWidget*>(widget);
}

} // namespace TRVInterfaceFiles
