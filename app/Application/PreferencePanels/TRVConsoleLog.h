#pragma once

#include <QString>

// The application's own console log. Every Qt message of a run goes, as one line
// "<date> <time> <name>[<pid>] <message>", into "console.log" in the logs folder, and on to the
// handler that was there before. Starting a run keeps the file of the run before as
// "console.previous.log", so the crash reporter can send the lines of the run that crashed.
namespace TRVConsoleLog {

inline const QString currentLogName = QStringLiteral("console.log");
inline const QString previousLogName = QStringLiteral("console.previous.log");
// A run writes no more than this, so a chatty run cannot fill the disk.
constexpr qint64 maximumLogSize = 1024 * 1024;

// Keeps the last run's log, starts a new one (readable by the user only) and installs the message
// handler. False, with nothing installed, when the folder or the file cannot be made.
bool installMessageHandler(const QString& directory, const QString& applicationName);
// Puts back the handler that was there before and closes the file.
void uninstallMessageHandler();

// The log of the run before this one.
QString previousRunLogPath(const QString& directory);

// The console lines of the last run in a log: from the first line that contains the application
// name followed by "[" to the end, joined with "\n"; "" when the file cannot be read or no line
// matches.
QString consoleLog(const QString& logPath, const QString& applicationName);

} // namespace TRVConsoleLog
