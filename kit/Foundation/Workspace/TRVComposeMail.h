#pragma once

#include <QString>
#include <QStringList>

// A new mail in the user's own mail program with files attached, and the private folder the
// attachments are written to first.
namespace TRVComposeMail {

// How the files reached the user.
enum class Route { Portal, XdgEmail, Folder, None };

// $XDG_CACHE_HOME/Stavelo/Mail (~/.cache/Stavelo/Mail by default), made if need be and kept at
// mode 0700. Empty, with *errorMessage set, when the folder or its parent is a symbolic link, is
// not a folder or belongs to another user: others must neither plant names there nor read the files.
QString privateMailFolder(QString* errorMessage = nullptr);

// Opens a new mail with the files attached, in order: through xdg-desktop-portal's Email
// interface with one read-only descriptor per file; without a portal, through xdg-email with one
// --attach argument per file (never a command line); failing that, by showing the folder of the
// first file. No recipients, subject or body. Call on the main thread.
Route composeMailWithAttachments(const QStringList& filePaths);

} // namespace TRVComposeMail
