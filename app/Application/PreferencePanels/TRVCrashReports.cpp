/*
 * Writes a small report file when a fatal signal hits, and at a later start finds the newest such
 * file and tells whether it was already offered. installSignalHandler() prepares the path in a
 * static buffer, because a signal handler may call only async-signal-safe functions. The file name
 * links the two runs, so the writer and the finder must be given the same executable name and
 * folder. Offers are remembered as one time in the user defaults, which is compared with the
 * report's modification time.
 */
#include "Application/PreferencePanels/TRVCrashReports.h"

#include "Bundle/Bundle.h"
#include "UserDefaults/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace TRVCrashReports {

namespace {

// Filled before the handler is installed and never changed afterwards.
char reportPath[4096];
// Each of these ends the process by default, which the handler relies on when it raises the signal
// again.
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// write() may take only part of the text, so the rest is tried again; an error or a zero ends the
// attempt.
void writeText(int fd, const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void fatalSignalHandler(int signalNumber)
{
    const int fd = ::open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // The digits are filled in from the right by hand, since printf-style functions are not
        // async-signal-safe: for 11, '1' goes to index 10 and '1' to index 9, and the text starts
        // at 9.
        char number[12];
        int position = sizeof number - 1;
        number[position] = '\0';
        int value = signalNumber;
        do {
            number[--position] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 && position > 0);
        writeText(fd, "Crashed with signal ");
        writeText(fd, number + position);
        writeText(fd, "\n");
        ::close(fd);
    }
    // Let the signal end the process as it would have without us.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

} // namespace

std::array<qint32, 3> versionComponents(QStringView version)
{
    std::array<qint32, 3> components{0, 0, 0};
    qsizetype position = 0;
    for (qint32& component : components) {
        qsizetype end = position;
        // isDigit() also accepts digits of other scripts, hence the limit to ASCII.
        while (end < version.size() && version.at(end).isDigit() && version.at(end).unicode() < 128)
            ++end;
        if (end == position)
            break;
        bool ok = false;
        const int number = version.sliced(position, end - position).toInt(&ok);
        // A number too large for int counts as 0, but the parts after it are still read:
        // "99999999999.5" gives 0, 5, 0.
        component = ok ? number : 0;
        if (end >= version.size() || version.at(end) != u'.')
            break;
        position = end + 1;
    }
    return components;
}

QString logsDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Logs"));
}

QString executableName()
{
    const QString name = Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleExecutable")).toString();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

void installSignalHandler(const QString& directory, const QString& executableName)
{
    // The folder must exist beforehand, as the handler creates only the file.
    QDir().mkpath(directory);
    const QString name = QStringLiteral("%1_%2-%3.crash")
                             .arg(executableName,
                                  QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd-HHmmss")))
                             .arg(::getpid());
    const QByteArray path = QFile::encodeName(QDir(directory).filePath(name));
    // The path needs room for its terminating zero, so 4095 bytes fit; with a longer one no
    // handler is installed.
    if (path.size() >= static_cast<qsizetype>(sizeof reportPath))
        return;
    std::memcpy(reportPath, path.constData(), static_cast<size_t>(path.size()) + 1);

    struct sigaction action {};
    action.sa_handler = fatalSignalHandler;
    sigemptyset(&action.sa_mask);
    // The default action is back as soon as the handler is entered, so a second fault of the same
    // signal cannot run it again.
    action.sa_flags = SA_RESETHAND;
    for (int signalNumber : fatalSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

QString findCrashReportPath(const QString& executableName, const QString& directory)
{
    const QDir base(directory);
    QString newest;
    QDateTime newestDate;
    QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // The underscore keeps the name "App" from matching the reports of "AppHelper".
        if (!info.fileName().startsWith(executableName + u'_') || !info.fileName().endsWith(QLatin1String(".crash")))
            continue;
        const QDateTime date = info.lastModified();
        if (newest.isEmpty() || date > newestDate) {
            newest = path;
            newestDate = date;
        }
    }
    return newest;
}

bool hasCrashReportToOffer(const UserDefaults& defaults, const QString& reportPath)
{
    if (reportPath.isEmpty())
        return false;
    const QFileInfo info(reportPath);
    if (!info.exists())
        return false;
    const QDateTime reportDate = info.lastModified();
    const QDateTime lastOffered = QDateTime::fromMSecsSinceEpoch(
        qint64(defaults.doubleForKey(lastCrashReportDateKey) * 1000.0), Qt::UTC);
    // Strictly earlier: a report with exactly the stored time counts as offered. A stored 1500.25
    // is read as 1500250 milliseconds.
    return lastOffered < reportDate;
}

void noteCrashReportOffered(UserDefaults& defaults, const QDateTime& now)
{
    // Seconds since 1970 as a double: a single-precision float would round by up to two minutes.
    defaults.setDoubleForKey(double(now.toMSecsSinceEpoch()) / 1000.0, lastCrashReportDateKey);
    defaults.synchronize();
}

} // namespace TRVCrashReports

void TRVGetSystemVersionComponents(qint32* major, qint32* minor, qint32* patch)
{
    QString release = QSysInfo::productVersion();
    if (release.isEmpty() || !release.front().isDigit())   // "unknown" where os-release has no number
        release = QSysInfo::kernelVersion();
    // "22.04" gives 22, 4, 0; for "unknown" it is the kernel's version that is parsed.
    const std::array<qint32, 3> components = TRVCrashReports::versionComponents(release);
    if (major)
        *major = components[0];
    if (minor)
        *minor = components[1];
    if (patch)
        *patch = components[2];
}
