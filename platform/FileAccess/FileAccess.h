#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading and writing whole files the way every file of the program is read and written.
//
// Reading takes regular files only, and only up to a size given by the caller: a device, a pipe or
// a file far larger than any document is refused before a byte is read, so that /dev/zero or a
// damaged path cannot run the program out of memory.
//
// Writing replaces a regular file (or makes a new one) atomically: the old file stays whole until
// the new one is complete. A path that exists and is not a regular file (a named pipe, a device)
// is written to directly and never renamed over, so that the reader of the pipe gets the data and
// a write error of the device is reported.
class FileAccess
{
public:
    // The largest document or archive file read: far above any real one.
    static constexpr qint64 maximumDocumentBytes = qint64(256) * 1024 * 1024;

    // The file's bytes, or nothing with *errorMessage set when it cannot be read, is not a regular
    // file or holds more than maximumBytes.
    static std::optional<QByteArray> readFile(const QString& path, qint64 maximumBytes, QString* errorMessage);

    // Writes the bytes to the path (see above). Answers false with *errorMessage set when the
    // file cannot be written in full; a regular file is then left as it was.
    static bool writeFile(const QString& path, const QByteArray& data, QString* errorMessage);
};
