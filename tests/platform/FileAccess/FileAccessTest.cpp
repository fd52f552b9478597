#include "FileAccess/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace

TEST(FileAccess, ReadsRegularFilesUpToTheLimitOnly)
{
    QTemporaryDir folder;
    const QString pipe = folder.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Row
    {
        const char* name;
        QString path;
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
    EXPECT_FALSE(FileAccess::writeFile(folder.filePath(QStringLiteral("missing/file")), "x", &error));
    EXPECT_FALSE(error.isEmpty());

    // The reader of a named pipe gets the data, and the pipe stays a pipe.
    const QString pipe = folder.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(FileAccess::writeFile(pipe, "through the pipe", &error)) << error.toStdString();
    char received[64] = {};
    EXPECT_EQ(::read(reader, received, sizeof received), 16);
    ::close(reader);
    EXPECT_STREQ(received, "through the pipe");
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));

    // A device's write error is the answer; the device is not replaced.
    error.clear();
    EXPECT_FALSE(FileAccess::writeFile(QStringLiteral("/dev/full"), "data", &error));
    EXPECT_TRUE(error.contains(QLatin1String("No space left on device"))) << error.toStdString();
    ASSERT_EQ(::stat("/dev/full", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST(FileAccess, OverwritesANameAtTheLengthLimitAndTellsWhyALongerNameFails)
{
    QTemporaryDir folder;
    const long nameMax = ::pathconf(QFile::encodeName(folder.path()).constData(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 8);
    // The longest name the file system takes: a temporary name beside it cannot be longer.
    const QString longest = folder.filePath(QString(nameMax, u'n'));
    QString error;
    ASSERT_TRUE(FileAccess::writeFile(longest, "first", &error)) << error.toStdString();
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
    EXPECT_FALSE(FileAccess::writeFile(folder.filePath(QString(nameMax + 1, u'n')), "too long", &error));
    EXPECT_EQ(error, QStringLiteral("File name too long"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

TEST(FileAccess, ReplacesWhatStandsAtANameOfItsOwnButWritesThroughALinkTheUserChose)
{
    QTemporaryDir outside;
    QTemporaryDir folder;
    const QString target = writtenFile(outside, QStringLiteral("target"), "keep");
    auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    };
    auto isRegularFile = [](const QString& path) {
        struct stat status = {};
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
    for (const QString& path : {link, dangling, pipe}) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_TRUE(FileAccess::writeFile(path, "own", &error, FileAccess::Links::Replace)) << error.toStdString();
        EXPECT_TRUE(isRegularFile(path));
        EXPECT_EQ(contents(path), "own");
    }
    EXPECT_EQ(contents(target), "keep");
    EXPECT_FALSE(QFileInfo::exists(danglingTarget));

    const QString chosen = folder.filePath(QStringLiteral("chosen"));
    ASSERT_TRUE(QFile::link(target, chosen));
    QString error;
    EXPECT_TRUE(FileAccess::writeFile(chosen, "through", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(chosen).isSymLink());
    EXPECT_EQ(contents(target), "through");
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
    EXPECT_EQ(result.identity, FileAccess::identityOfFile(path));
    EXPECT_NE(result.identity, before);
    EXPECT_EQ(result.identity->size, 5);
}
