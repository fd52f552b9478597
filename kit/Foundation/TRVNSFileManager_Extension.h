#pragma once

#include <QString>

// The current user's standard folders; an empty string when the system names none.
namespace TRVNSFileManagerExtension {

QString documentsDirectory();
// The user's settings folder ($XDG_CONFIG_HOME, ~/.config).
QString preferencesDirectory();
// The user's home folder.
QString usersDirectory();
// The per-user application data folder ($XDG_DATA_HOME, ~/.local/share).
QString applicationSupportDirectory();
QString temporaryFolder();

} // namespace TRVNSFileManagerExtension
