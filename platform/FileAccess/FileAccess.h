#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QTemporaryDir;

// Reading and writing whole files the way every file of the program is read and written.
//
// Reading takes regular files only, and only up to a size given by the caller: a device, a pipe or
// a file far larger than any document is refused before a byte is read, so that /dev/zero or a
// damaged path cannot run the program out of memory.
//
// Writing replaces a regular file (or makes a new one) atomically: the bytes go to a new, hidden
// file beside it, ".<name>.stv-<random>", which is flushed and then renamed over the old one, and
// the folder is flushed after the rename, so the old file stays whole until the new one is
// complete and a crash of the machine leaves one or the other. Where the file system takes no name
// that long, the new file gets a short one, so that a name at the length limit is overwritten like
// any other. A path that exists and is not a regular file (a named pipe, a device) is written to
// directly and never renamed over, so that the reader of the pipe gets the data and a write error
// of the device is reported. A file the user may not write is not replaced, although the folder
// would let a rename replace it: the user protected it.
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

    // What tells one version of a file from the next. The change time is the system's own: a
    // program that puts the modification time back cannot put it back.
    struct FileIdentity
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modificationSeconds = 0;
        qint64 modificationNanoseconds = 0;
        qint64 changeSeconds = 0;
        qint64 changeNanoseconds = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    // The identity of the file at the path (links followed); nothing when there is none.
    static std::optional<FileIdentity> identityOfFile(const QString& path);

    struct WriteResult
    {
        bool isWritten = false;
        // The system's message when not written ("Permission denied", "No space left on device").
        QString errorMessage;
        // Not written because a file the user chose exists and the user may not write it.
        bool isReadOnly = false;
        // The regular file written, taken from the new file itself once it holds the name; nothing
        // for a pipe or a device.
        std::optional<FileIdentity> identity;
    };

    // Writes the bytes to the path (see above). Answers false with *errorMessage set to the
    // system's message ("File name too long", "No space left on device") when the file cannot be
    // written in full; a regular file is then left as it was.
    static bool writeFile(const QString& path, const QByteArray& data, QString* errorMessage,
                          Links links = Links::Follow);
    // The same, answering what a caller that keeps track of the file needs.
    static WriteResult writeFileWithResult(const QString& path, const QByteArray& data, Links links = Links::Follow);

    // Removes what writes into this file's folder left behind when they were killed before the
    // rename: hidden files named exactly as writeFile names its new files, for this file or under
    // the short name, regular, the user's own, older than this process and locked by no one (a
    // write holds a lock on its new file until the rename, so the new file of a write going on in
    // another program stays). Other files beside it, whoever made them, stay.
    static void removeStaleTemporaryFiles(const QString& path);

    // A private hidden folder, ".stavelo-export-<6 random letters>", in which a run that writes
    // many files into a folder stages them before they get their names. It is locked as long as
    // this lives, so that no clean-up takes it from a run going on, and removed with what it holds
    // when this goes.
    class StagingFolder
    {
    public:
        explicit StagingFolder(const QString& folderPath);
        ~StagingFolder();
        StagingFolder(const StagingFolder&) = delete;
        StagingFolder& operator=(const StagingFolder&) = delete;
        // Whether the folder was made; nothing can be staged otherwise.
        bool isValid() const;
        QString filePath(const QString& name) const;

    private:
        std::unique_ptr<QTemporaryDir> m_folder;
        int m_lockDescriptor = -1;
    };
    // Removes the staging folders that runs writing into this folder left when they were killed:
    // folders named exactly as StagingFolder names them (no link followed), the user's own, older
    // than this process, locked by no one and holding nothing but regular files named by a decimal
    // number, each the user's own and older than this process. Other folders stay as they are.
    static void removeStaleStagingFolders(const QString& folderPath);

    // How placeNewFile ended.
    enum class NewFile {
        Placed,
        NameTaken, // something stands at the name; it is left as it is
        Failed, // *errorMessage says why
    };
    // Gives a file the user asked for a new name it, and nothing else, holds: never replaces what
    // another program put there meanwhile. With a staged file (written and closed beside the name
    // on the same file system), the staged file is renamed to the name where the system can
    // refuse an existing name, else linked to it and removed, else (FAT and exFAT media, which
    // have neither, or a staged file that cannot be moved) the name is made exclusively and the
    // bytes are written into it. Without one, the name is made exclusively and the bytes are
    // written. A staged file stays where it is unless Placed.
    static NewFile placeNewFile(const QString& path, const QString& stagedPath, const QByteArray& data,
                                QString* errorMessage);
    // Moves a file to a new name on the same file system, never replacing and never copying: a
    // rename the system refuses for a taken name, else a hard link and the old name removed. Any
    // entry at the new name, a symbolic link leading nowhere included, is a taken name. Failed
    // where the file system can do neither; the file then stays where it is.
    static NewFile moveToNewName(const QString& path, const QString& newPath, QString* errorMessage);

    // Root may write every file whatever its mode, so a test that runs as root cannot see a file
    // refused. While one of these lives, the owner's write bit decides instead, as it would for
    // an ordinary user who owns the file.
    class ScopedOwnerWriteBitCheck
    {
    public:
        ScopedOwnerWriteBitCheck();
        ~ScopedOwnerWriteBitCheck();
        ScopedOwnerWriteBitCheck(const ScopedOwnerWriteBitCheck&) = delete;
        ScopedOwnerWriteBitCheck& operator=(const ScopedOwnerWriteBitCheck&) = delete;
    };
    // Likewise for reading: while one of these lives, readFile refuses a file whose owner's read
    // bit is clear.
    class ScopedOwnerReadBitCheck
    {
    public:
        ScopedOwnerReadBitCheck();
        ~ScopedOwnerReadBitCheck();
        ScopedOwnerReadBitCheck(const ScopedOwnerReadBitCheck&) = delete;
        ScopedOwnerReadBitCheck& operator=(const ScopedOwnerReadBitCheck&) = delete;
    };
};
