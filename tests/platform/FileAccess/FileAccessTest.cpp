/*
 * Exercises reading, overwriting and first-time placing of files against a real file system, with
 * temporary folders, links, named pipes and devices. The tests look at the outcome from outside:
 * contents, file type, mode, and what else is left in the folder. Permission cases go through a
 * helper that gives up root in a forked child, since root is not stopped by file modes. The link
 * mode decides whether a write follows a link or replaces what stands at the name.
 */
#include "FileAccess/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString writtenFile(const QTemporaryDir& folder, const QString& name, const QByteArray& data)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
    return path;
}

// The marker text makes a file that cannot be opened differ from an empty one in a failed
// comparison.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The exit code of a child that could not become an ordinary user.
constexpr int noOrdinaryUser = 100;

// Runs `work` as an ordinary user, who owns the folder and what is in it, and answers its result
// (0 to 99). Root writes every file whatever its mode, so when the tests run as root, the work
// runs in a child changed to "nobody"; nothing where that cannot be done.
std::optional<int> resultAsOrdinaryUser(const QString& folder, const std::function<int()>& work)
{
    // Without root the work runs in this very process, so no change of owner is needed.
    if (::geteuid() != 0)
        return work();
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return std::nullopt;
    // Copied at once, because getpwnam answers a pointer to static storage that a later lookup may
    // overwrite.
    const uid_t nobodyUid = nobody->pw_uid;
    const gid_t nobodyGid = nobody->pw_gid;
    // Hidden and System bring in dot files, named pipes and dangling links too. Only direct
    // entries are listed, so a folder with subfolders would keep root as the owner of what is
    // inside them.
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The empty name at the end stands for the folder itself. It has to change owner as well,
    // because a temporary folder is open to its owner only, and renaming needs write access to it.
    for (const QString& path : names + QStringList{QString()}) {
        const QByteArray encoded = QFile::encodeName(QDir(folder).filePath(path));
        // lchown changes a link itself and not the file it points to.
        if (::lchown(encoded.constData(), nobodyUid, nobodyGid) != 0)
            return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    // The child leaves through _exit, so it neither runs the test program's exit handlers nor
    // flushes output buffers copied from the parent. Only the exit code comes back: an expectation
    // that failed inside the work would not reach the parent's test result.
    if (child == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (::setgid(nobodyGid) != 0 || ::setuid(nobodyUid) != 0)
            ::_exit(noOrdinaryUser);
        ::_exit(work());
    }
    int status = 0;
    // A child that was ended by a signal has no exit code and gives nothing, like one that could
    // not change user. The code 100 is kept apart from the 0 to 99 that the work may answer.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == noOrdinaryUser)
        return std::nullopt;
    return WEXITSTATUS(status);
}

} // namespace

TEST(FileAccess, ReadsRegularFilesUpToTheLimitOnly)
{
    QTemporaryDir folder;
    const QString pipe = folder.filePath(QStringLiteral("pipe"));
    // The pipe has no writer, so a plain blocking open for reading would hang the test instead of
    // failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Row
    {
        const char* name;
        QString path;
        // Nothing means the read was refused, while an empty array is a successful read of an
        // empty file.
        std::optional<QByteArray> expected;
        const char* error;
    };
    const Row rows[] = {
        {"at the limit", writtenFile(folder, QStringLiteral("ten"), "0123456789"), QByteArray("0123456789"), ""},
        {"empty", writtenFile(folder, QStringLiteral("empty"), {}), QByteArray(), ""},
        {"one byte over", writtenFile(folder, QStringLiteral("eleven"), "0123456789A"), std::nullopt, "Larger than"},
        {"device", QStringLiteral("/dev/zero"), std::nullopt, "Not a regular file"},
        {"named pipe without a writer", pipe, std::nullopt, "Not a regular file"},
        {"folder", folder.path(), std::nullopt, "Not a regular file"},
        {"missing", folder.filePath(QStringLiteral("missing")), std::nullopt, "No such file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString error;
        // The limit of 10 is inclusive: ten bytes are read, eleven are refused outright and not
        // cut short. /dev/zero never ends, so it has to be turned away by its type.
        EXPECT_EQ(FileAccess::readFile(row.path, 10, &error), row.expected);
        EXPECT_TRUE(error.contains(QLatin1String(row.error))) << error.toStdString();
    }
}

TEST(FileAccess, ReplacesRegularFilesAtomicallyAndWritesOtherFilesInPlace)
{
    QTemporaryDir folder;
    const QString regular = writtenFile(folder, QStringLiteral("regular"), "old");
    QString error;
    ASSERT_TRUE(FileAccess::writeFile(regular, "new", &error)) << error.toStdString();
    QFile written(regular);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "new");
    // The parent folder does not exist, and the write reports that instead of making it.
    EXPECT_FALSE(FileAccess::writeFile(folder.filePath(QStringLiteral("missing/file")), "x", &error));
    EXPECT_FALSE(error.isEmpty());

    // The reader of a named pipe gets the data, and the pipe stays a pipe.
    const QString pipe = folder.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The reader must be open before the write, as opening a pipe for writing waits for a reader
    // and both ends live in this one thread. O_NONBLOCK keeps this open from waiting for a writer
    // in turn.
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(FileAccess::writeFile(pipe, "through the pipe", &error)) << error.toStdString();
    // Zeroed so that the 16 bytes read are followed by a terminator for the string comparison.
    char received[64] = {};
    EXPECT_EQ(::read(reader, received, sizeof received), 16);
    ::close(reader);
    EXPECT_STREQ(received, "through the pipe");
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));

    // A device's write error is the answer; the device is not replaced.
    error.clear();
    // Every write to /dev/full fails with "no space left", which gives a device error without
    // filling a disk.
    EXPECT_FALSE(FileAccess::writeFile(QStringLiteral("/dev/full"), "data", &error));
    EXPECT_TRUE(error.contains(QLatin1String("No space left on device"))) << error.toStdString();
    ASSERT_EQ(::stat("/dev/full", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST(FileAccess, OverwritesANameAtTheLengthLimitAndTellsWhyALongerNameFails)
{
    QTemporaryDir folder;
    const long nameMax = ::pathconf(QFile::encodeName(folder.path()).constData(), _PC_NAME_MAX);
    // Also stops the test when pathconf answers -1 for no limit or an error.
    ASSERT_GT(nameMax, 8);
    // The longest name the file system takes: a temporary name beside it cannot be longer.
    const QString longest = folder.filePath(QString(nameMax, u'n'));
    QString error;
    ASSERT_TRUE(FileAccess::writeFile(longest, "first", &error)) << error.toStdString();
    // Mode 0640 is set by hand so that the second write has a particular mode to preserve. A
    // replacement file that merely took default permissions would be noticed below.
    ASSERT_TRUE(QFile::setPermissions(longest, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    EXPECT_TRUE(FileAccess::writeFile(longest, "second", &error)) << error.toStdString();
    QFile written(longest);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "second");
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(longest).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    // Nothing is left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);

    error.clear();
    // One character more than the limit. The name is plain ASCII, so characters and bytes count
    // the same.
    EXPECT_FALSE(FileAccess::writeFile(folder.filePath(QString(nameMax + 1, u'n')), "too long", &error));
    EXPECT_EQ(error, QStringLiteral("File name too long"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

TEST(FileAccess, ReplacesWhatStandsAtANameOfItsOwnButWritesThroughALinkTheUserChose)
{
    QTemporaryDir outside;
    QTemporaryDir folder;
    // Kept in another folder, so that writing through a link would show up outside the folder
    // being written to.
    const QString target = writtenFile(outside, QStringLiteral("target"), "keep");
    auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    };
    auto isRegularFile = [](const QString& path) {
        struct stat status = {};
        // lstat looks at the name itself. With stat, a link to a regular file would pass as a
        // regular file.
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
    };
    const QString link = folder.filePath(QStringLiteral("Stavelo.pdf"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString dangling = folder.filePath(QStringLiteral("dangling.pdf"));
    const QString danglingTarget = outside.filePath(QStringLiteral("made"));
    ASSERT_TRUE(QFile::link(danglingTarget, dangling));
    // A named pipe without a reader would hold the write forever.
    const QString pipe = folder.filePath(QStringLiteral("pipe.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // With Links::Replace, each of the three names must end up as a regular file holding the new
    // bytes, whatever stood there before.
    for (const QString& path : {link, dangling, pipe}) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_TRUE(FileAccess::writeFile(path, "own", &error, FileAccess::Links::Replace)) << error.toStdString();
        EXPECT_TRUE(isRegularFile(path));
        EXPECT_EQ(contents(path), "own");
    }
    // The link's old target keeps its bytes, and the dangling link's target was not created on the
    // way.
    EXPECT_EQ(contents(target), "keep");
    EXPECT_FALSE(QFileInfo::exists(danglingTarget));

    const QString chosen = folder.filePath(QStringLiteral("chosen"));
    ASSERT_TRUE(QFile::link(target, chosen));
    QString error;
    // Without the last argument the link is followed: it stays a link and the target gets the
    // bytes.
    EXPECT_TRUE(FileAccess::writeFile(chosen, "through", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(chosen).isSymLink());
    EXPECT_EQ(contents(target), "through");
}

// An ordinary user's file of mode 0444, in a folder the user may write, is left as it is: writing
// in place would be refused, and a rename must not do what a write may not. Names the program
// makes in folders of its own are replaced whatever their mode.
TEST(FileAccess, AFileTheUserMayNotWriteIsNotReplaced)
{
    // Plain values 0 to 2, small enough to travel through a child's exit code.
    enum Outcome { written, refusedAsReadOnly, refusedOtherwise };
    const struct
    {
        const char* name;
        mode_t mode;
        bool throughLink;
        FileAccess::Links links;
        Outcome outcome;
    } rows[] = {
        {"read-only", 0444, false, FileAccess::Links::Follow, refusedAsReadOnly},
        {"read-only, reached through a link the user chose", 0444, true, FileAccess::Links::Follow, refusedAsReadOnly},
        {"writable", 0644, false, FileAccess::Links::Follow, written},
        {"read-only at a name the program made", 0444, false, FileAccess::Links::Replace, written},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        // The file is made and given its mode before the helper runs, so that the helper can hand
        // it to the ordinary user.
        const QString file = writtenFile(folder, QStringLiteral("document.stvl"), "old");
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), row.mode), 0);
        QString path = file;
        if (row.throughLink) {
            path = folder.filePath(QStringLiteral("link.stvl"));
            ASSERT_TRUE(QFile::link(file, path));
        }
        // The work only classifies the result and leaves the expectations to the parent, since it
        // may run in a forked child.
        const std::optional<int> outcome = resultAsOrdinaryUser(folder.path(), [&] {
            const FileAccess::WriteResult result = FileAccess::writeFileWithResult(path, "new", row.links);
            if (result.isWritten)
                return int(written);
            return result.isReadOnly && result.errorMessage == QStringLiteral("Permission denied")
                ? int(refusedAsReadOnly)
                : int(refusedOtherwise);
        });
        // Ends the whole test, not just this row, because the other rows would lack the user as
        // well.
        if (!outcome)
            GTEST_SKIP() << "no ordinary user to write as";
        EXPECT_EQ(*outcome, row.outcome);
        EXPECT_EQ(contentsOf(file), row.outcome == written ? "new" : "old");
        struct stat status = {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
        // The mode survives in every row, so a read-only file that was replaced is read-only again
        // afterwards.
        EXPECT_EQ(status.st_mode & 0777, row.mode);
        // Just the document, and the link where there is one: no temporary file may remain, even
        // after a refused write.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                  row.throughLink ? 2 : 1);
    }
}

// The identity answered is the written file's, change time included, as a stat of the name finds it.
TEST(FileAccess, AnswersTheIdentityOfTheFileWritten)
{
    QTemporaryDir folder;
    const QString path = writtenFile(folder, QStringLiteral("file"), "old");
    const std::optional<FileAccess::FileIdentity> before = FileAccess::identityOfFile(path);
    const FileAccess::WriteResult result = FileAccess::writeFileWithResult(path, "newer");
    ASSERT_TRUE(result.isWritten) << result.errorMessage.toStdString();
    ASSERT_TRUE(result.identity);
    // Looked up again by name after the write, so an identity taken from a temporary file too
    // early, before its last change, would differ.
    EXPECT_EQ(result.identity, FileAccess::identityOfFile(path));
    EXPECT_NE(result.identity, before);
    EXPECT_EQ(result.identity->size, 5);
}

// A file given a new name never replaces what stands there: a file, or a link, whose target is not
// made either. Staged files move; without one, the bytes are written.
TEST(FileAccess, PlacesANewFileOnlyWhereNothingStands)
{
    QTemporaryDir folder;
    const QString other = writtenFile(folder, QStringLiteral("other"), "other");
    const QString link = folder.filePath(QStringLiteral("link"));
    // The target does not exist, so a check that follows links would take this name for free.
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("target")), link));
    const struct
    {
        const char* name;
        bool staged;
        QString path;
        FileAccess::NewFile expected;
    } rows[] = {
        {"staged, to a free name", true, folder.filePath(QStringLiteral("free")), FileAccess::NewFile::Placed},
        {"written, to a free name", false, folder.filePath(QStringLiteral("free too")), FileAccess::NewFile::Placed},
        {"staged, to a file", true, other, FileAccess::NewFile::NameTaken},
        {"written, to a file", false, other, FileAccess::NewFile::NameTaken},
        {"staged, to a link", true, link, FileAccess::NewFile::NameTaken},
        {"written, to a link", false, link, FileAccess::NewFile::NameTaken},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, because a successful placing moves the staged file away. An
        // empty path stands for no staged file.
        const QString staged = row.staged ? writtenFile(folder, QStringLiteral("staged"), "bytes") : QString();
        QString error;
        EXPECT_EQ(FileAccess::placeNewFile(row.path, staged, "bytes", &error), row.expected) << error.toStdString();
        if (row.expected == FileAccess::NewFile::Placed) {
            EXPECT_EQ(contentsOf(row.path), "bytes");
        }
        if (row.staged) {
            // The staged file disappears only when it was placed. If the name is taken it stays
            // with the caller, which is why the next line removes it.
            EXPECT_EQ(QFileInfo::exists(staged), row.expected != FileAccess::NewFile::Placed);
            QFile::remove(staged);
        }
    }
    EXPECT_EQ(contentsOf(other), "other");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("target"))));

    QString error;
    // A missing parent folder is a failure of its own kind, not a taken name.
    EXPECT_EQ(FileAccess::placeNewFile(folder.filePath(QStringLiteral("missing/file")), QString(), "x", &error),
              FileAccess::NewFile::Failed);
    EXPECT_EQ(error, QStringLiteral("No such file or directory"));
}
