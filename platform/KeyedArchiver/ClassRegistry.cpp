/*
 * Holds the process-wide table of archivable classes and answers questions about it under a
 * read-write lock. Entries are stored by class name, with a separate list for registration order
 * and a separate map of aliases for archived names. Lookups return copies, so a result stays valid
 * when an entry is replaced later.
 */
#include "KeyedArchiver/ClassRegistry.h"

ClassRegistry& ClassRegistry::shared()
{
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::registerClass(RegisteredClass entry)
{
    Q_ASSERT(!entry.className.isEmpty());
    Q_ASSERT(entry.archiveClassChain.value(0) == entry.className);
    Q_ASSERT(entry.archiveClassChain.last() == QLatin1String("NSObject"));
    QWriteLocker locker(&m_lock);
    // A class registered again keeps its first place in the order.
    if (!m_classes.contains(entry.className))
        m_order.append(entry.className);
    // The name is copied out first, because the entry that holds it is moved from in the next
    // statement.
    const QString name = entry.className;
    m_classes.insert(name, std::move(entry));
}

void ClassRegistry::setDecodeAlias(const QString& archivedName, const QString& className)
{
    QWriteLocker locker(&m_lock);
    m_aliases.insert(archivedName, className);
}

std::optional<RegisteredClass> ClassRegistry::classNamed(const QString& className) const
{
    QReadLocker locker(&m_lock);
    const auto found = m_classes.constFind(className);
    if (found == m_classes.constEnd())
        return std::nullopt;
    return found.value();
}

QString ClassRegistry::classNameForArchivedName(const QString& archivedName) const
{
    QReadLocker locker(&m_lock);
    // One step only: an alias that leads to another alias is not followed further.
    return m_aliases.value(archivedName, archivedName);
}

QStringList ClassRegistry::classNames() const
{
    QReadLocker locker(&m_lock);
    return m_order;
}

KeyedObject ClassRegistry::makeObject(const QString& className) const
{
    std::function<KeyedObject()> make;
    {
        QReadLocker locker(&m_lock);
        const auto found = m_classes.constFind(className);
        if (found == m_classes.constEnd())
            return nullptr;
        make = found->make;
    }
    // Called unlocked: a factory may consult the registry itself.
    return make ? make() : nullptr;
}

bool ClassRegistry::isKindOfClass(const QString& className, const QString& baseClassName) const
{
    // Equal names answer true even for a class that is not registered.
    if (className == baseClassName)
        return true;
    QReadLocker locker(&m_lock);
    const auto found = m_classes.constFind(className);
    return found != m_classes.constEnd() && found->archiveClassChain.contains(baseClassName);
}
