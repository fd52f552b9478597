/*
 * Copies Qt log messages into a file for the current run and keeps the file of the run before.
 * installMessageHandler() moves the old log aside, opens a new one and puts messageHandler() in
 * front of the earlier handler; consoleLog() reads a log back. One shared state, guarded by a
 * mutex, holds the file descriptor and the handler that messages are passed on to.
 */
#include "Application/PreferencePanels/TRVConsoleLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <fcntl.h>
#include <unistd.h>

namespace TRVConsoleLog {

namespace {

struct LogState
{
    QMutex mutex;
    int fd = -1;
    qint64 written = 0;
    QByteArray linePrefix;   // " <name>[<pid>] "
    QtMessageHandler previousHandler = nullptr;
};

LogState& state()
{
    static LogState logState;
    return logState;
}

// Goes on after a partial write and gives up silently on an error.
void writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype remaining = bytes.size();
    while (remaining > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(remaining));
        if (written <= 0)
            return;
        data += written;
        remaining -= written;
    }
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogState& log = state();
    QtMessageHandler previous = nullptr;
    {
        // The earlier handler is copied under the lock but called after its release: the mutex is
        // not recursive, so a message logged by that handler would otherwise deadlock.
        QMutexLocker locker(&log.mutex);
        previous = log.previousHandler;
        const QByteArray line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8()
            + log.linePrefix + message.toUtf8() + '\n';
        // Written straight to the file, unbuffered, so the lines before a crash are on disk.
        if (log.fd >= 0 && log.written + line.size() <= maximumLogSize) {
            // A line that would pass the limit is dropped whole, while a shorter later one may
            // still fit.
            writeAll(log.fd, line);
            log.written += line.size();
        }
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

bool installMessageHandler(const QString& directory, const QString& applicationName)
{
    if (!QDir().mkpath(directory))
        return false;
    const QDir folder(directory);
    const QString currentPath = folder.filePath(currentLogName);
    const QString previousPath = folder.filePath(previousLogName);
    if (QFile::exists(currentPath)) {
        // QFile::rename() does not overwrite, so the older log must go first.
        QFile::remove(previousPath);
        QFile::rename(currentPath, previousPath);
    }
    // Mode 0600 limits the file to its owner, and O_CLOEXEC keeps it from programs this process
    // starts.
    const int fd = ::open(QFile::encodeName(currentPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;

    LogState& log = state();
    QMutexLocker locker(&log.mutex);
    if (log.fd >= 0)
        ::close(log.fd);
    log.fd = fd;
    log.written = 0;
    log.linePrefix = ' ' + applicationName.toUtf8() + '[' + QByteArray::number(QCoreApplication::applicationPid()) + "] ";
    const QtMessageHandler previous = qInstallMessageHandler(messageHandler);
    // On a second install the returned handler is messageHandler itself; keeping it would make it
    // call itself without end.
    if (previous != messageHandler)
        log.previousHandler = previous;
    return true;
}

void uninstallMessageHandler()
{
    LogState& log = state();
    QMutexLocker locker(&log.mutex);
    // A null previousHandler brings back Qt's default handler.
    qInstallMessageHandler(log.previousHandler);
    log.previousHandler = nullptr;
    if (log.fd >= 0)
        ::close(log.fd);
    log.fd = -1;
}

QString previousRunLogPath(const QString& directory)
{
    return QDir(directory).filePath(previousLogName);
}

QString consoleLog(const QString& logPath, const QString& applicationName)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.read(maximumLogSize)).split(u'\n');
    const QString marker = applicationName + u'[';
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The result starts at the first line with the marker, such as "App["; a log without one
        // gives an empty string.
        if (lines.at(i).contains(marker))
            return lines.mid(i).join(u'\n');
    }
    return {};
}

} // namespace TRVConsoleLog
