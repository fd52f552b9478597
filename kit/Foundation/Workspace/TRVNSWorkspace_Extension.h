#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

// Desktop services for the application: composing an e-mail in the user's mail program and starting
// the application at login. Mail goes through xdg-email; login items are XDG autostart entries
// ($XDG_CONFIG_HOME/autostart/*.desktop, freedesktop.org Desktop Application Autostart
// Specification). Showing or hiding a dock icon at run time has no counterpart on Linux desktops
// and is not offered.
namespace TRVNSWorkspaceExtension {

// The arguments of xdg-email for a message: every text is one argument of its own and reaches the
// mail program unchanged. A missing or empty subject or body is left out (xdg-email refuses empty
// ones); a missing or empty address gives a message without recipient. None when the address begins
// with "-", which the program could take for an option.
std::optional<QStringList> mailCommandArguments(const std::optional<QString>& address,
                                                const std::optional<QString>& subject,
                                                const std::optional<QString>& body, const QStringList& attachments);
// Starts xdg-email with those arguments; true when the program was started. Failures are logged
// and answered false; nothing is shown to the user.
bool emailToSubjectBodyAttachments(const std::optional<QString>& address, const std::optional<QString>& subject,
                                   const std::optional<QString>& body, const QStringList& attachments);

// The user's autostart folder: $XDG_CONFIG_HOME/autostart, ~/.config/autostart by default.
QString autostartFolder();
// Whether an autostart entry of the user starts the program at that path.
bool isAppRegisteredAsLoginItem(const QString& applicationPath = QCoreApplication::applicationFilePath());
// Adds an autostart entry for the program unless one starts it already. Fails silently when the
// folder cannot be written.
void addAppAsLoginItem(const QString& applicationPath = QCoreApplication::applicationFilePath());
// Removes every autostart entry of the user that starts the program at that path.
void removeAppFromLoginItem(const QString& applicationPath = QCoreApplication::applicationFilePath());

// The value of an Exec key that runs these arguments, quoted and escaped as the Desktop Entry
// Specification says (the quoting of arguments, then the escapes of string values, "%%" for "%").
QString desktopEntryExecValue(const QStringList& arguments);
// The arguments of an Exec value as written in a file; none when its quoting is broken.
std::optional<QStringList> desktopEntryExecArguments(const QString& value);

} // namespace TRVNSWorkspaceExtension
