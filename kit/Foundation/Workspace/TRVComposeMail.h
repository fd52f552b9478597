#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// A new mail in the user's own mail program with files attached, and the private folder the
// attachments are written to first.
namespace TRVComposeMail {

// How the files reached the user.
enum class Route { Portal, XdgEmail, Folder, None };

// $XDG_CACHE_HOME/Stavelo/Mail (~/.cache/Stavelo/Mail by default), made if need be and kept at
// mode 0700. Empty, with *errorMessage set, when the folder or its parent is a symbolic link, is
// not a folder or belongs to another user: others must neither plant names there nor read the files.
QString privateMailFolder(QString* errorMessage = nullptr);

// How long attachments stay in the private folder: the mail program has long read them by then.
inline constexpr std::chrono::hours attachmentsKeptFor{3 * 24};
// Removes what the folder holds, subfolders apart, that was last changed longer ago than `age`. A
// link is removed itself, never followed, and nothing outside the folder is touched.
void removeFilesOlderThan(const QString& folder, std::chrono::seconds age = attachmentsKeptFor);

// What became of the files: the route that took them and, where no mail was composed (Folder or
// None), why, in a sentence for the user.
using ComposeCompletion = std::function<void(Route route, const QString& failureReason)>;

// Opens a new mail with the files attached, in order: through xdg-desktop-portal's Email
// interface with one read-only descriptor per file; without a portal, through xdg-email with one
// --attach argument per file (never a command line); failing that, by showing the folder of the
// first file. No recipients, subject or body. Call on the main thread; it returns at once, and the
// completion runs on the main thread when the outcome is known: xdg-email is watched until it
// exits, which its mail program may make a while.
void composeMailWithAttachments(const QStringList& filePaths, ComposeCompletion completion = {});

} // namespace TRVComposeMail
