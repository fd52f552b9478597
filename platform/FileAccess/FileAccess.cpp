#include "FileAccess/FileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

// A new file in the folder for the bytes that will become `name`: "<name>.<random>", as QSaveFile
// names it, or a short hidden name where the file system takes no name that long. -1 with errno
// set when none can be made.
int openFileBesideName(const QByteArray& folder, const QByteArray& name, QByteArray* newFilePath)
{
    const QByteArray shortStem = folder + "/.stavelo-";
    QByteArray stem = folder + '/' + name + '.';
    for (int attempt = 0; attempt < 64; ++attempt) {
        *newFilePath = stem + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int descriptor =
            ::open(newFilePath->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor >= 0)
            return descriptor;
        if (errno == ENAMETOOLONG && stem != shortStem)
            stem = shortStem;
        else if (errno != EEXIST && errno != EINTR)
            return -1;
    }
    return -1;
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

bool FileAccess::writeFile(const QString& path, const QByteArray& data, QString* errorMessage, Links links)
{
    QString finalPath = path;
    struct stat status = {};
    bool exists = ::lstat(QFile::encodeName(path).constData(), &status) == 0;
    if (links == Links::Follow) {
        if (exists && S_ISLNK(status.st_mode)) {
            finalPath = endOfLinks(path);
            exists = ::stat(QFile::encodeName(finalPath).constData(), &status) == 0;
        }
        if (exists && !S_ISREG(status.st_mode))
            return writeFileInPlace(path, data, errorMessage);
    } else if (exists && S_ISDIR(status.st_mode)) {
        setError(errorMessage, qt_error_string(EISDIR));
        return false;
    }

    const QFileInfo finalFile(finalPath);
    QByteArray newFilePath;
    const int descriptor = openFileBesideName(QFile::encodeName(finalFile.absolutePath()),
                                              QFile::encodeName(finalFile.fileName()), &newFilePath);
    if (descriptor < 0) {
        setError(errorMessage, qt_error_string(errno));
        return false;
    }
    // A file replaced keeps who may read and write it.
    if (exists && S_ISREG(status.st_mode))
        ::fchmod(descriptor, status.st_mode & 07777);
    // On the disk before the rename, so that a crash leaves the old file or the new one, whole.
    bool written = writeAllBytes(descriptor, data) && (::fdatasync(descriptor) == 0 || errno == EINVAL);
    int error = errno;
    if (::close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(newFilePath.constData(), QFile::encodeName(finalPath).constData()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(newFilePath.constData());
        setError(errorMessage, qt_error_string(error));
    }
    return written;
}
