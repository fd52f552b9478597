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

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TRVComposeMail {

namespace {

// A folder of the user's own, made with mode 0700 when missing; never followed through a link.
bool isOwnFolder(const QString& path, bool makePrivate, QString* errorMessage)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (errorMessage)
            *errorMessage = QStringLiteral("The folder %1 cannot be made.").arg(path);
        return false;
    }
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("%1 is not a folder of this user.").arg(path);
        return false;
    }
    if (makePrivate && (status.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        if (errorMessage)
            *errorMessage = QStringLiteral("The folder %1 cannot be made private.").arg(path);
        return false;
    }
    return true;
}

bool composeThroughPortal(const QStringList& filePaths)
{
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QList<QDBusUnixFileDescriptor> descriptors;
    for (const QString& path : filePaths) {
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
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

QString privateMailFolder(QString* errorMessage)
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    const QString application = cache + QStringLiteral("/Stavelo");
    const QString mail = application + QStringLiteral("/Mail");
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
    DIR* listing = ::fdopendir(folderDescriptor);
    if (!listing) {
        ::close(folderDescriptor);
        return;
    }
    const std::time_t oldest = std::time(nullptr) - std::time_t(age.count());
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

Route composeMailWithAttachments(const QStringList& filePaths)
{
    if (filePaths.isEmpty())
        return Route::None;
    if (composeThroughPortal(filePaths))
        return Route::Portal;
    if (TRVNSWorkspaceExtension::emailToSubjectBodyAttachments(std::nullopt, std::nullopt, std::nullopt, filePaths))
        return Route::XdgEmail;
    const QString folder = QFileInfo(filePaths.first()).absolutePath();
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty() && QProcess::startDetached(opener, {QUrl::fromLocalFile(folder).toString()}))
        return Route::Folder;
    return Route::None;
}

} // namespace TRVComposeMail
