#include "FileAccess/FileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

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

bool FileAccess::writeFile(const QString& path, const QByteArray& data, QString* errorMessage)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        QFile file(path);
        // Unbuffered, so that a write error (a full device) is the answer of the write itself.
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        setError(errorMessage, file.errorString());
        return false;
    }
    return true;
}
