#pragma once

#include <QDateTime>
#include <QString>

class UserDefaults;

// Crash reports of this application. A handler for the fatal signals writes a report file named
// "<executable>_<launch time>-<pid>.crash" into the reports folder and then lets the signal take its
// course; the next start finds the newest report and offers it once.
namespace TRVCrashReports {

inline const QString lastCrashReportDateKey = QStringLiteral("TRVCrashReporterLastCrashReportDate");

// The folder of the application's crash reports and console logs: "Logs" in its data folder.
QString logsDirectory();
// The name reports and console lines carry: the main bundle's "CFBundleExecutable", else the
// application's name.
QString executableName();

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT. The report path is made
// here, so the handler itself only calls open(2), write(2) and close(2).
void installSignalHandler(const QString& directory, const QString& executableName);

// The newest "<name>_*.crash" file below the directory (subfolders included), or an empty string.
QString findCrashReportPath(const QString& executableName, const QString& directory);

// True when there is a report newer than the last one offered.
bool hasCrashReportToOffer(const UserDefaults& defaults, const QString& reportPath);
// Notes that the reports up to now have been offered (whatever the user answered).
void noteCrashReportOffered(UserDefaults& defaults, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace TRVCrashReports
