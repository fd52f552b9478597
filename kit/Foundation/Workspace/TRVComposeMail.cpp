/*
 * Hands files to the user's mail program by trying three routes in turn, and keeps a private cache
 * folder for such files. composeMailWithAttachments asks the desktop portal first and waits for
 * its answer; if that fails, it starts xdg-email and returns, leaving the outcome to signal
 * handlers on the process. When xdg-email is missing, will not start or fails, the folder of the
 * first file is opened instead. Each path ends in one call of the completion, if there is one. The
 * folder functions stand apart from this chain: they create and check the folder, and delete its
 * old files.
 */
#include "Workspace/TRVComposeMail.h"

#include "Workspace/TRVNSWorkspace_Extension.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TRVComposeMail {

namespace {

// A folder of the user's own, made with mode 0700 when missing; never followed through a link.
bool isOwnFolder(const QString& path, bool makePrivate, QString* errorMessage)
{
    // mkdir runs first and EEXIST counts as success, so there is no gap between a test for the
    // folder and its creation. It makes one level only, so the parent has to exist already.
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (errorMessage)
            *errorMessage = QStringLiteral("The folder %1 cannot be made.").arg(path);
        return false;
    }
    // lstat describes the name itself, so a symbolic link fails the S_ISDIR test even when it
    // points to a folder of this user.
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("%1 is not a folder of this user.").arg(path);
        return false;
    }
    // Covers a folder that was there before with wider rights: 0755 & 0777 is not 0700, so it is
    // narrowed. With makePrivate false the mode is left as found.
    if (makePrivate && (status.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        if (errorMessage)
            *errorMessage = QStringLiteral("The folder %1 cannot be made private.").arg(path);
        return false;
    }
    return true;
}

// Returns true only when the portal answers with a normal reply. Every false leaves the caller
// free to try the next route, as no completion is called here.
bool composeThroughPortal(const QStringList& filePaths)
{
    // QtDBus can only marshal the descriptor list inside the options' variant once its type is
    // registered, so this has to come before the call.
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QList<QDBusUnixFileDescriptor> descriptors;
    for (const QString& path : filePaths) {
        // O_NOFOLLOW makes the open fail when the last part of the path is a link, and O_CLOEXEC
        // keeps the descriptor out of programs started meanwhile. One file that cannot be opened
        // gives up the whole route, so no mail is made with only some of the attachments.
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0)
            return false;
        descriptors.append(QDBusUnixFileDescriptor(descriptor));   // keeps its own duplicate
        ::close(descriptor);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Email"), QStringLiteral("ComposeEmail"));
    QVariantMap options;
    options.insert(QStringLiteral("attachment_fds"), QVariant::fromValue(descriptors));
    call << QString() << options;
    // Blocks the calling thread for up to 10000 ms. A timeout or an error comes back as a message
    // of another type and so counts as failure.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// What xdg-email's exit status means (xdg-email(1), "Exit Codes").
QString xdgEmailFailure(int exitStatus)
{
    switch (exitStatus) {
    case 1: return QStringLiteral("xdg-email found an error in its command line.");
    case 2: return QStringLiteral("xdg-email did not find one of the files.");
    case 3: return QStringLiteral("xdg-email found no mail program to use.");
    case 4: return QStringLiteral("The mail program could not be started.");
    case 5: return QStringLiteral("xdg-email may not read one of the files.");
    default: return QStringLiteral("xdg-email ended with status %1.").arg(exitStatus);
    }
}

// Shows the folder of the first file, the last way to the files; the completion learns why no
// mail was composed.
void showFolderInstead(const QStringList& filePaths, const QString& reason, const ComposeCompletion& completion)
{
    // Needs at least one path, which composeMailWithAttachments ensures by returning early on an
    // empty list. Files in other folders are not shown.
    const QString folder = QFileInfo(filePaths.first()).absolutePath();
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Success here means that xdg-open was started, not that a window appeared; its exit status is
    // not watched.
    const bool shown = !opener.isEmpty() && QProcess::startDetached(opener, {QUrl::fromLocalFile(folder).toString()});
    if (completion)
        completion(shown ? Route::Folder : Route::None, reason);
}

// The end of what the process wrote to its error output, for the reason of a failure: its last
// line is what xdg-email says.
constexpr qsizetype keptMailErrorOutputBytes = 4096;

QString lastLineOfErrorOutput(const QByteArray& output)
{
    // Splitting empty output still gives one empty element, so last() is valid and the result is
    // an empty string. Trimming first keeps a final newline from making the last line empty.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    return QString::fromLocal8Bit(lines.last().trimmed()).left(300);
}

// Starts xdg-email and watches its exit without blocking: a mail program it starts may run on.
// The process has no parent, so that quitting the application never kills it; it is deleted when
// it ends.
void composeThroughXdgEmail(const QStringList& filePaths, const ComposeCompletion& completion)
{
    // Without an address the arguments are never refused, so the branch below is taken when the
    // program is missing. Two files a and b give --utf8 --attach a --attach b.
    const std::optional<QStringList> arguments =
        TRVNSWorkspaceExtension::mailCommandArguments(std::nullopt, std::nullopt, std::nullopt, filePaths);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!arguments || program.isEmpty()) {
        showFolderInstead(filePaths, QStringLiteral("xdg-email was not found."), completion);
        return;
    }
    auto* process = new QProcess;
    // Shared by both handlers that append to it, and freed with their connections when the process
    // object is deleted.
    auto errorOutput = std::make_shared<QByteArray>();
    // Standard output passes on to this application's own, while standard error stays readable for
    // the failure reason.
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, errorOutput] {
        errorOutput->append(process->readAllStandardError());
        // Drops the oldest bytes: with 5000 collected, the first 904 go and the last 4096 stay,
        // which keeps the final line that is reported.
        if (errorOutput->size() > keptMailErrorOutputBytes)
            errorOutput->remove(0, errorOutput->size() - keptMailErrorOutputBytes);
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, errorOutput, filePaths, completion](int exitCode, QProcess::ExitStatus exitStatus) {
                         // Picks up what arrived after the last readyRead signal, before the
                         // reason is built from it.
                         errorOutput->append(process->readAllStandardError());
                         // Deletion is deferred because this runs inside a signal of the process
                         // itself.
                         process->deleteLater();
                         if (exitStatus == QProcess::NormalExit && exitCode == 0) {
                             if (completion)
                                 completion(Route::XdgEmail, QString());
                             return;
                         }
                         QString reason = exitStatus == QProcess::NormalExit
                             ? xdgEmailFailure(exitCode)
                             : QStringLiteral("xdg-email stopped unexpectedly.");
                         if (const QString said = lastLineOfErrorOutput(*errorOutput); !said.isEmpty())
                             reason += u'\n' + said;
                         showFolderInstead(filePaths, reason, completion);
                     });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, filePaths, completion](QProcess::ProcessError error) {
            // Other errors, such as a crash, are followed by finished, which reports them;
            // handling them here too would call the completion twice. After FailedToStart no
            // finished signal comes, so this handler has to delete the process and fall back
            // itself.
            if (error != QProcess::FailedToStart)
                return;
            process->deleteLater();
            showFolderInstead(filePaths,
                              QStringLiteral("xdg-email could not be started: %1").arg(process->errorString()),
                              completion);
        });
    // Started after the handlers are connected, so that an early failure is not missed.
    process->start(program, *arguments);
}

} // namespace

// The environment is read again on each call. An empty or relative XDG_CACHE_HOME gives way to
// .cache in the home folder.
QString privateMailFolder(QString* errorMessage)
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    const QString application = cache + QStringLiteral("/Stavelo");
    const QString mail = application + QStringLiteral("/Mail");
    // The parent is made and checked before the child, since each check makes a single level. Only
    // Mail is forced to 0700; the application folder keeps its mode.
    if (!isOwnFolder(application, false, errorMessage) || !isOwnFolder(mail, true, errorMessage))
        return {};
    return mail;
}

void removeFilesOlderThan(const QString& folder, std::chrono::seconds age)
{
    // Every name is looked up and removed relative to the folder itself, so a folder swapped for a
    // link meanwhile leads nowhere else.
    const int folderDescriptor =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderDescriptor < 0)
        return;
    // From here the listing owns the descriptor and closedir closes it; only when fdopendir fails
    // must it be closed by hand.
    DIR* listing = ::fdopendir(folderDescriptor);
    if (!listing) {
        ::close(folderDescriptor);
        return;
    }
    // With an age of 259200 seconds and a clock at 1000000, the limit is 740800: a file changed at
    // 740799 goes, one changed at 740800 stays.
    const std::time_t oldest = std::time(nullptr) - std::time_t(age.count());
    // Names are collected first and removed after the loop, so the folder does not change while
    // readdir walks it. They are copied because readdir may reuse its entry.
    QList<QByteArray> old;
    while (const dirent* entry = ::readdir(listing)) {
        struct stat status = {};
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0
            || ::fstatat(folderDescriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(status.st_mode))
            continue;
        if (status.st_mtime < oldest)
            old.append(QByteArray(entry->d_name));
    }
    for (const QByteArray& name : std::as_const(old))
        ::unlinkat(folderDescriptor, name.constData(), 0);
    ::closedir(listing);
}

void composeMailWithAttachments(const QStringList& filePaths, ComposeCompletion completion)
{
    // An empty list is not treated as a failure: the completion gets None with no reason, and no
    // mail program is opened.
    if (filePaths.isEmpty()) {
        if (completion)
            completion(Route::None, QString());
        return;
    }
    if (composeThroughPortal(filePaths)) {
        if (completion)
            completion(Route::Portal, QString());
        return;
    }
    composeThroughXdgEmail(filePaths, completion);
}

} // namespace TRVComposeMail
