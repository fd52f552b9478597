#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <array>

class UserDefaults;

// The running system's version: the operating system's release ("12" from os-release, where a
// system has no release number the kernel's, "6.1.0-13-amd64") as major, minor and patch numbers,
// 0 for a part it does not give. A null pointer is skipped.
void TRVGetSystemVersionComponents(qint32* major, qint32* minor, qint32* patch);

// Crash reports of this application. A handler for the fatal signals writes a report file named
// "<executable>_<launch time>-<pid>.crash" into the reports folder and then lets the signal take its
// course; the next start finds the newest report and offers it once.
// The reporter's own names map here: TRVCrashReporterFindTenFiveCrashReportPath and
// pathAndNameOfCrashReportFile are findCrashReportPath (reports are dated on every system version),
// applicationName is executableName, consoleLog is TRVConsoleLog::consoleLog.
namespace TRVCrashReports {

// The leading "major.minor.patch" numbers of a version text ("6.1.0-13-amd64" gives 6, 1, 0);
// 0 for a part that is missing or not a number.
std::array<qint32, 3> versionComponents(QStringView version);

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
