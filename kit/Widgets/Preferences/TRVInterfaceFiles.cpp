/*
 * Keeps a process-wide table of builders by name, guarded by one mutex, and runs a builder when
 * its file is loaded.
 */
#include "Preferences/TRVInterfaceFiles.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, TRVInterfaceFiles::Builder> builders;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

namespace TRVInterfaceFiles {

void registerBuilder(const QString& name, Builder builder)
{
    Registry& shared = registry();
    QMutexLocker locker(&shared.mutex);
    if (builder)
        shared.builders.insert(name, std::move(builder));
    else
        shared.builders.remove(name);
}

bool hasBuilder(const QString& name)
{
    Registry& shared = registry();
    QMutexLocker locker(&shared.mutex);
    return shared.builders.contains(name);
}

bool loadNibNamed(const QString& name, KeyValueCoding& owner, QObjectList* topLevelObjects)
{
    Builder builder;
    {
        Registry& shared = registry();
        QMutexLocker locker(&shared.mutex);
        // The builder is copied out under the lock, so replacing or removing the name meanwhile
        // cannot destroy it while it runs; an unknown name gives an empty one.
        builder = shared.builders.value(name);
    }
    if (!builder)
        return false;
    // The builder runs unlocked: it may load further files of its own.
    const QObjectList objects = builder(owner);
    // With a null topLevelObjects the list is dropped, but the objects are not deleted.
    if (topLevelObjects)
        *topLevelObjects = objects;
    return true;
}

} // namespace TRVInterfaceFiles
