#pragma once

#include "KeyedArchiver/KeyedCoding.h"

#include <QHash>
#include <QReadWriteLock>
#include <QStringList>

#include <optional>

// One entry of the class registry.
struct RegisteredClass
{
    QString className;                 // as archives name it: "EAN13"
    QString displayNameKey;            // key of the display name in its string table; may be empty
    QStringList archiveClassChain;     // the class, its superclasses, ending in "NSObject"
    std::function<KeyedObject()> make; // a new object in its default state; empty for abstract classes
    KeyedDecodeFunction decode;        // builds an object from an archive; empty if none can be read
};

// The one list of classes by name: factories, display-name keys and archive class chains. It is
// also the keyed unarchiver's allow-list: an archive may only name classes registered here (plus
// the platform's value classes). Safe to use from any thread.
class ClassRegistry
{
public:
    static ClassRegistry& shared();

    // Adds a class, or replaces the entry of the same name. The chain must begin with the class
    // name and end with "NSObject".
    void registerClass(RegisteredClass entry);
    // Archives naming archivedName are decoded as className (for class names of earlier versions,
    // such as "NumberContainer" for "TRVNumberContainer").
    void setDecodeAlias(const QString& archivedName, const QString& className);

    std::optional<RegisteredClass> classNamed(const QString& className) const;
    // className itself unless an alias maps it.
    QString classNameForArchivedName(const QString& archivedName) const;
    // Registered names, in registration order.
    QStringList classNames() const;
    // A new object of the class in its default state, or null for an unknown or abstract class.
    KeyedObject makeObject(const QString& className) const;
    // Whether className is baseClassName or one of its registered subclasses.
    bool isKindOfClass(const QString& className, const QString& baseClassName) const;

private:
    mutable QReadWriteLock m_lock;
    QStringList m_order;
    QHash<QString, RegisteredClass> m_classes;
    QHash<QString, QString> m_aliases;
};
