/*
 * Answers folder paths from Qt's standard locations, each looked up anew on every call; nothing is
 * created or cached here.
 */
#include "TRVNSFileManager_Extension.h"

#include <QDir>
#include <QStandardPaths>

namespace TRVNSFileManagerExtension {

namespace {

QString firstLocation(QStandardPaths::StandardLocation location)
{
    // The first entry is the user's own writable location. value(0) answers an empty string for an
    // empty list, where first() would assert.
    return QStandardPaths::standardLocations(location).value(0);
}

} // namespace

QString documentsDirectory()
{
    return firstLocation(QStandardPaths::DocumentsLocation);
}

QString preferencesDirectory()
{
    return firstLocation(QStandardPaths::GenericConfigLocation);
}

QString usersDirectory()
{
    return firstLocation(QStandardPaths::HomeLocation);
}

QString applicationSupportDirectory()
{
    return firstLocation(QStandardPaths::GenericDataLocation);
}

QString temporaryFolder()
{
    return QDir::tempPath();
}

} // namespace TRVNSFileManagerExtension
