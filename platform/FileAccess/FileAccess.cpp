#include "FileAccess/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The new file of a write is ".<name>" followed by these and a random number of 64 bits in base 36,
// always as many digits: a name no user or other program gives a file by chance.
constexpr char newFileInfix[] = ".stv-";
constexpr qsizetype newFileRandomDigits = 13;
// The new file's name where the file system takes no name that long: this and the same digits.
constexpr char shortNewFilePrefix[] = ".stavelo-";
// A staging folder is named by this and as many random letters (or digits).
constexpr char stagingFolderPrefix[] = ".stavelo-export-";
constexpr qsizetype stagingFolderRandomCharacters = 6;

std::atomic<int> ownerWriteBitCheckCount{0};
std::atomic<int> ownerReadBitCheckCount{0};

void setError(QString* errorMessage, const QString& message)
{
    if (errorMessage)
        *errorMessage = message;
}

QString tooLargeMessage(qint64 maximumBytes)
{
    return QStringLiteral("Larger than %1 MiB").arg(maximumBytes / (1024 * 1024));
}

// Writes to a pipe or a device where it stands. Unbuffered, so that a write error (a full device)
// is the answer of the write itself.
bool writeFileInPlace(const QString& path, const QByteArray& data, QString* errorMessage)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(data) != data.size()) {
        setError(errorMessage, file.errorString());
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        setError(errorMessage, file.errorString());
        return false;
    }
    return true;
}

// Writes every byte, going on after a signal or a partial write; false with errno set.
bool writeAllBytes(int descriptor, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(descriptor, data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        done += written;
    }
    return true;
}

// A new file in the folder for the bytes that will become `name`: hidden, ".<name>.stv-<random>",
// or a short hidden name where the file system takes no name that long, and locked, so that the
// clean-up of another program leaves it alone as long as the descriptor (or a duplicate) is open.
// -1 with errno set when none can be made.
int openFileBesideName(const QByteArray& folder, const QByteArray& name, QByteArray* newFilePath)
{
    const QByteArray shortStem = folder + '/' + shortNewFilePrefix;
    QByteArray stem = folder + "/." + name + newFileInfix;
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QByteArray random = QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        *newFilePath = stem + random.rightJustified(newFileRandomDigits, '0');
        const int descriptor =
            ::open(newFilePath->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor >= 0) {
            // Where the file system has no locks, clean-ups cannot lock the file either and leave it.
            ::flock(descriptor, LOCK_EX | LOCK_NB);
            return descriptor;
        }
        if (errno == ENAMETOOLONG && stem != shortStem)
            stem = shortStem;
        else if (errno != EEXIST && errno != EINTR)
            return -1;
    }
    return -1;
}

// Whether the name is the stem followed by exactly `count` characters each accepted by `isAccepted`.
template <typename Accept>
bool isStemFollowedBy(const QByteArray& candidate, const QByteArray& stem, qsizetype count, Accept isAccepted)
{
    return candidate.size() == stem.size() + count && candidate.startsWith(stem)
        && std::all_of(candidate.cbegin() + stem.size(), candidate.cend(), isAccepted);
}

bool isBase36Digit(char digit)
{
    return (digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'z');
}

// Whether the name is one that openFileBesideName gives a new file for `name`, or under the short
// name for any file.
bool isNewFileNameFor(const QByteArray& candidate, const QByteArray& name)
{
    return isStemFollowedBy(candidate, '.' + name + newFileInfix, newFileRandomDigits, isBase36Digit)
        || isStemFollowedBy(candidate, shortNewFilePrefix, newFileRandomDigits, isBase36Digit);
}

bool isStagingFolderName(const QByteArray& candidate)
{
    return isStemFollowedBy(candidate, stagingFolderPrefix, stagingFolderRandomCharacters, [](char character) {
        return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z')
            || (character >= '0' && character <= '9');
    });
}

// The names the export gives its staged files: the index, a decimal number.
bool isStagedFileName(const QByteArray& candidate)
{
    return !candidate.isEmpty()
        && std::all_of(candidate.cbegin(), candidate.cend(), [](char digit) { return digit >= '0' && digit <= '9'; });
}

// 0 when the effective user may write the existing file, else the error a write in place would
// meet (a file the mode protects, an immutable file, a read-only file system).
int writeRefusal(const QByteArray& path)
{
    if (ownerWriteBitCheckCount.load() > 0) {
        struct stat status = {};
        return ::stat(path.constData(), &status) == 0 && (status.st_mode & S_IWUSR) == 0 ? EACCES : 0;
    }
    if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0)
        return 0;
    return errno == EACCES || errno == EPERM || errno == EROFS ? errno : 0;
}

FileAccess::FileIdentity identityFromStatus(const struct stat& status)
{
    return {quint64(status.st_dev),        quint64(status.st_ino),         qint64(status.st_size),
            qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec), qint64(status.st_ctim.tv_sec),
            qint64(status.st_ctim.tv_nsec)};
}

// The second this library was loaded, as the process started: unfinished files older than that
// are left by writes before this process.
const qint64 loadSeconds = qint64(std::time(nullptr));

// Whether what the status describes was left by an earlier process of this user: the user's own,
// and last changed before this process began.
bool isLeftBeforeThisProcess(const struct stat& status)
{
    return status.st_uid == ::geteuid() && qint64(status.st_mtim.tv_sec) < loadSeconds;
}

// The entry of the folder, opened without following a link and locked, when it is a regular file
// (a folder with `isFolder`) left before this process that no one holds locked now; else -1.
// *status describes it. The lock lasts until the descriptor is closed.
int openEntryLeftBeforeThisProcess(int folderDescriptor, const char* name, bool isFolder, struct stat* status)
{
    // Looked at before it is opened: opening a device may act on it.
    if (::fstatat(folderDescriptor, name, status, AT_SYMLINK_NOFOLLOW) != 0
        || !(isFolder ? S_ISDIR(status->st_mode) : S_ISREG(status->st_mode)) || !isLeftBeforeThisProcess(*status))
        return -1;
    const int flags = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    int descriptor = -1;
    if (isFolder) {
        descriptor = ::openat(folderDescriptor, name, O_RDONLY | O_DIRECTORY | flags);
    } else {
        // Over NFS an exclusive lock needs a file open for writing.
        descriptor = ::openat(folderDescriptor, name, O_RDWR | flags);
        if (descriptor < 0)
            descriptor = ::openat(folderDescriptor, name, O_RDONLY | flags);
    }
    if (descriptor < 0)
        return -1;
    struct stat opened = {};
    if (::fstat(descriptor, &opened) != 0 || opened.st_dev != status->st_dev || opened.st_ino != status->st_ino
        || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Removes the entry if the name still stands for what the status describes.
void removeEntryIfUnchanged(int folderDescriptor, const char* name, const struct stat& status, int flags)
{
    struct stat now = {};
    if (::fstatat(folderDescriptor, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == status.st_dev
        && now.st_ino == status.st_ino)
        ::unlinkat(folderDescriptor, name, flags);
}

// Removes a staging folder a killed run left, with its staged files, when it holds nothing else.
void removeStagingFolderLeftBeforeThisProcess(int parentDescriptor, const char* name)
{
    struct stat status = {};
    const int descriptor = openEntryLeftBeforeThisProcess(parentDescriptor, name, true, &status);
    if (descriptor < 0)
        return;
    std::vector<std::pair<QByteArray, struct stat>> stagedFiles;
    bool holdsOnlyStagedFiles = false;
    const int listDescriptor = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (DIR* folder = listDescriptor >= 0 ? ::fdopendir(listDescriptor) : nullptr) {
        holdsOnlyStagedFiles = true;
        while (const dirent* entry = ::readdir(folder)) {
            const QByteArray entryName(entry->d_name);
            if (entryName == "." || entryName == "..")
                continue;
            struct stat fileStatus = {};
            if (!isStagedFileName(entryName)
                || ::fstatat(descriptor, entry->d_name, &fileStatus, AT_SYMLINK_NOFOLLOW) != 0
                || !S_ISREG(fileStatus.st_mode) || !isLeftBeforeThisProcess(fileStatus)) {
                holdsOnlyStagedFiles = false;
                break;
            }
            stagedFiles.emplace_back(entryName, fileStatus);
        }
        ::closedir(folder);
    } else if (listDescriptor >= 0) {
        ::close(listDescriptor);
    }
    if (holdsOnlyStagedFiles) {
        for (const auto& [stagedName, fileStatus] : stagedFiles)
            removeEntryIfUnchanged(descriptor, stagedName.constData(), fileStatus, 0);
        removeEntryIfUnchanged(parentDescriptor, name, status, AT_REMOVEDIR);
    }
    ::close(descriptor);
}

// Calls `visit` with the folder's descriptor and the name of each of its entries; nothing when the
// folder cannot be read.
template <typename Visit>
void forEachEntryOfFolder(const QString& folderPath, Visit visit)
{
    const int folderDescriptor = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0)
        return;
    DIR* folder = ::fdopendir(folderDescriptor);
    if (!folder) {
        ::close(folderDescriptor);
        return;
    }
    while (const dirent* entry = ::readdir(folder))
        visit(folderDescriptor, entry->d_name);
    ::closedir(folder);
}

// The file a chain of symbolic links leads to, as QSaveFile finds it: also where the last link
// leads nowhere yet.
QString endOfLinks(const QString& path)
{
    QFileInfo file(path);
    int depthLeft = 128;
    while (--depthLeft > 0 && file.isSymLink())
        file.setFile(file.symLinkTarget());
    return depthLeft > 0 ? file.absoluteFilePath() : path;
}

} // namespace

std::optional<QByteArray> FileAccess::readFile(const QString& path, qint64 maximumBytes, QString* errorMessage)
{
    // Checked before opening: opening a named pipe waits for a writer.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        setError(errorMessage, QStringLiteral("Not a regular file"));
        return std::nullopt;
    }
    if (info.size() > maximumBytes) {
        setError(errorMessage, tooLargeMessage(maximumBytes));
        return std::nullopt;
    }
    if (ownerReadBitCheckCount.load() > 0 && info.exists() && !info.permissions().testFlag(QFileDevice::ReadOwner)) {
        setError(errorMessage, qt_error_string(EACCES));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(errorMessage, file.errorString());
        return std::nullopt;
    }
    // Read up to the bound only: the file may have grown or been replaced since it was looked at.
    constexpr qint64 chunkBytes = 1024 * 1024;
    QByteArray data;
    data.reserve(qsizetype(std::min(file.size(), maximumBytes) + chunkBytes));
    for (;;) {
        const qsizetype filled = data.size();
        data.resize(filled + chunkBytes);
        const qint64 read = file.read(data.data() + filled, chunkBytes);
        if (read < 0) {
            setError(errorMessage, file.errorString());
            return std::nullopt;
        }
        data.resize(filled + qsizetype(read));
        if (data.size() > maximumBytes) {
            setError(errorMessage, tooLargeMessage(maximumBytes));
            return std::nullopt;
        }
        if (read == 0)
            break;
    }
    return data;
}

std::optional<FileAccess::FileIdentity> FileAccess::identityOfFile(const QString& path)
{
    struct stat status = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return identityFromStatus(status);
}

bool FileAccess::writeFile(const QString& path, const QByteArray& data, QString* errorMessage, Links links)
{
    const WriteResult result = writeFileWithResult(path, data, links);
    if (!result.isWritten)
        setError(errorMessage, result.errorMessage);
    return result.isWritten;
}

FileAccess::WriteResult FileAccess::writeFileWithResult(const QString& path, const QByteArray& data, Links links)
{
    WriteResult result;
    QString finalPath = path;
    struct stat status = {};
    bool exists = ::lstat(QFile::encodeName(path).constData(), &status) == 0;
    if (links == Links::Follow) {
        if (exists && S_ISLNK(status.st_mode)) {
            finalPath = endOfLinks(path);
            exists = ::stat(QFile::encodeName(finalPath).constData(), &status) == 0;
        }
        if (exists && !S_ISREG(status.st_mode)) {
            result.isWritten = writeFileInPlace(path, data, &result.errorMessage);
            return result;
        }
        // Writing in place would be refused; the rename below needs only the folder's permission
        // and would not ask.
        if (const int refusal = exists ? writeRefusal(QFile::encodeName(finalPath)) : 0) {
            result.isReadOnly = true;
            result.errorMessage = qt_error_string(refusal);
            return result;
        }
    } else if (exists && S_ISDIR(status.st_mode)) {
        result.errorMessage = qt_error_string(EISDIR);
        return result;
    }

    const QFileInfo finalFile(finalPath);
    const QByteArray folder = QFile::encodeName(finalFile.absolutePath());
    QByteArray newFilePath;
    const int descriptor = openFileBesideName(folder, QFile::encodeName(finalFile.fileName()), &newFilePath);
    if (descriptor < 0) {
        result.errorMessage = qt_error_string(errno);
        return result;
    }
    // A file replaced keeps who may read and write it.
    if (exists && S_ISREG(status.st_mode))
        ::fchmod(descriptor, status.st_mode & 07777);
    // On the disk before the rename, so that a crash leaves the old file or the new one, whole.
    bool written = writeAllBytes(descriptor, data) && (::fdatasync(descriptor) == 0 || errno == EINVAL);
    int error = errno;
    // Kept open across the rename: the file's identity is taken from the file itself once it
    // holds the name (the rename changes its change time), whatever takes the name afterwards.
    // It shares the new file's lock, which thus lasts until the file holds its name.
    const int identityDescriptor = written ? ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0) : -1;
    if (written && identityDescriptor < 0) {
        written = false;
        error = errno;
    }
    if (::close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    const bool isRenamed = written && ::rename(newFilePath.constData(), QFile::encodeName(finalPath).constData()) == 0;
    if (written && !isRenamed) {
        written = false;
        error = errno;
    }
    if (!isRenamed) {
        ::unlink(newFilePath.constData());
    } else {
        struct stat writtenStatus = {};
        if (::fstat(identityDescriptor, &writtenStatus) == 0)
            result.identity = identityFromStatus(writtenStatus);
        // The rename is on the disk only once the folder is; a file system that cannot flush a
        // folder says EINVAL. One that cannot be opened to flush is left to the system.
        const int folderDescriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderDescriptor >= 0) {
            if (::fsync(folderDescriptor) != 0 && errno != EINVAL) {
                written = false;
                error = errno;
            }
            ::close(folderDescriptor);
        }
    }
    if (identityDescriptor >= 0)
        ::close(identityDescriptor);
    result.isWritten = written;
    if (!written)
        result.errorMessage = qt_error_string(error);
    return result;
}

void FileAccess::removeStaleTemporaryFiles(const QString& path)
{
    const QFileInfo finalFile(endOfLinks(path));
    const QByteArray name = QFile::encodeName(finalFile.fileName());
    forEachEntryOfFolder(finalFile.absolutePath(), [&name](int folderDescriptor, const char* entryName) {
        if (!isNewFileNameFor(QByteArray(entryName), name))
            return;
        struct stat status = {};
        const int descriptor = openEntryLeftBeforeThisProcess(folderDescriptor, entryName, false, &status);
        if (descriptor < 0)
            return;
        removeEntryIfUnchanged(folderDescriptor, entryName, status, 0);
        ::close(descriptor);
    });
}

FileAccess::StagingFolder::StagingFolder(const QString& folderPath)
    : m_folder(std::make_unique<QTemporaryDir>(
        QDir(folderPath).filePath(QLatin1String(stagingFolderPrefix) + QString(stagingFolderRandomCharacters, u'X'))))
{
    if (!m_folder->isValid())
        return;
    // Until the lock is taken the folder is newer than every process, which a clean-up leaves too.
    // Where the file system has no locks, clean-ups cannot lock the folder either and leave it.
    m_lockDescriptor =
        ::open(QFile::encodeName(m_folder->path()).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_lockDescriptor >= 0)
        ::flock(m_lockDescriptor, LOCK_EX | LOCK_NB);
}

FileAccess::StagingFolder::~StagingFolder()
{
    // Removed while still locked.
    m_folder.reset();
    if (m_lockDescriptor >= 0)
        ::close(m_lockDescriptor);
}

bool FileAccess::StagingFolder::isValid() const
{
    return m_folder->isValid();
}

QString FileAccess::StagingFolder::filePath(const QString& name) const
{
    return m_folder->filePath(name);
}

void FileAccess::removeStaleStagingFolders(const QString& folderPath)
{
    forEachEntryOfFolder(folderPath, [](int folderDescriptor, const char* entryName) {
        if (isStagingFolderName(QByteArray(entryName)))
            removeStagingFolderLeftBeforeThisProcess(folderDescriptor, entryName);
    });
}

FileAccess::NewFile FileAccess::placeNewFile(const QString& path, const QString& stagedPath, const QByteArray& data,
                                             QString* errorMessage)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray staged = QFile::encodeName(stagedPath);
    auto failed = [errorMessage](int error) {
        setError(errorMessage, qt_error_string(error));
        return NewFile::Failed;
    };
    if (!stagedPath.isEmpty()) {
        const NewFile moved = moveToNewName(stagedPath, path, nullptr);
        if (moved != NewFile::Failed)
            return moved;
    }
    // Made here or nowhere: a name taken, a link included, is never opened.
    const int descriptor = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return errno == EEXIST ? NewFile::NameTaken : failed(errno);
    bool written = writeAllBytes(descriptor, data);
    int error = errno;
    if (::close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(target.constData());
        return failed(error);
    }
    if (!stagedPath.isEmpty())
        ::unlink(staged.constData());
    return NewFile::Placed;
}

FileAccess::NewFile FileAccess::moveToNewName(const QString& path, const QString& newPath, QString* errorMessage)
{
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(newPath);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return NewFile::Placed;
    if (errno == EEXIST)
        return NewFile::NameTaken;
    // A file system or kernel without the refusing rename: a hard link refuses a name taken too.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return NewFile::Placed;
    }
    if (errno == EEXIST)
        return NewFile::NameTaken;
    setError(errorMessage, qt_error_string(errno));
    return NewFile::Failed;
}

FileAccess::ScopedOwnerWriteBitCheck::ScopedOwnerWriteBitCheck()
{
    ++ownerWriteBitCheckCount;
}

FileAccess::ScopedOwnerWriteBitCheck::~ScopedOwnerWriteBitCheck()
{
    --ownerWriteBitCheckCount;
}

FileAccess::ScopedOwnerReadBitCheck::ScopedOwnerReadBitCheck()
{
    ++ownerReadBitCheckCount;
}

FileAccess::ScopedOwnerReadBitCheck::~ScopedOwnerReadBitCheck()
{
    --ownerReadBitCheckCount;
}
