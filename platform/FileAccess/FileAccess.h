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
// Writing replaces a regular file (or makes a new one) atomically: the bytes go to a new file
// beside it, which is flushed and then renamed over the old one, so the old file stays whole until
// the new one is complete. The new file is named after the old one where the file system takes
// the longer name, else it gets a short one, so that a name at the length limit is overwritten
// like any other. A path that exists and is not a regular file (a named pipe, a device) is written
// to directly and never renamed over, so that the reader of the pipe gets the data and a write
// error of the device is reported.
class FileAccess
{
public:
    // What becomes of a symbolic link (or anything else that is not a regular file) at the path.
    enum class Links {
        // A name the user chose: a link is written through, as the user may have made it on purpose;
        // a pipe or a device is written to in place.
        Follow,
        // A name the program made in a folder of its own: whatever stands at the name, a link above
        // all, gives way to the new regular file and is never followed. Only a folder is refused.
        Replace,
    };

    // The largest document or archive file read: far above any real one.
    static constexpr qint64 maximumDocumentBytes = qint64(256) * 1024 * 1024;

    // The file's bytes, or nothing with *errorMessage set when it cannot be read, is not a regular
    // file or holds more than maximumBytes.
    static std::optional<QByteArray> readFile(const QString& path, qint64 maximumBytes, QString* errorMessage);

    // Writes the bytes to the path (see above). Answers false with *errorMessage set to the
    // system's message ("File name too long", "No space left on device") when the file cannot be
    // written in full; a regular file is then left as it was.
    static bool writeFile(const QString& path, const QByteArray& data, QString* errorMessage,
                          Links links = Links::Follow);
};
