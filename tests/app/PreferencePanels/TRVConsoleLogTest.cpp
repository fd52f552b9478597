/*
 * Covers both sides of the console log in temporary folders: picking the application's part out of
 * a log file, and the Qt message handler that writes such a file. The name followed directly by a
 * bracketed process number is what ties them together, since the reader looks for it and the
 * handler writes it. Installing the handler first moves the log of the run before to its own file.
 */
#include "Application/PreferencePanels/TRVConsoleLog.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // The marker tells a file that cannot be opened from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

TEST(TRVConsoleLogTest, ConsoleLinesRunFromTheFirstLineOfTheApplicationToTheEnd)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case
    {
        const char* name;
        QByteArray log;   // empty: no file
        QString expected;
    };
    // The first line with stavelo[ starts the result, and all that follows is kept, including
    // continuation lines and those of other programs. A name without the bracket right after it
    // does not count.
    const Case cases[] = {
        {"lines of others before", "09:00 cupsd[3] job 1\n09:01 stavelo[42] Opened\n  more\n09:02 other[5] later\n",
         QStringLiteral("09:01 stavelo[42] Opened\n  more\n09:02 other[5] later\n")},
        {"the name without a bracket", "09:00 stavelo started\n09:01 stavelo [42] spaced\n", QString()},
        {"no file", QByteArray(), QString()},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        // The case name doubles as the file name, so the cases do not share a file and the last
        // one finds none.
        const QString path = folder.filePath(QString::fromLatin1(example.name));
        if (!example.log.isEmpty()) {
            // Closed at the end of this block, so the text is on disk before it is read.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(example.log);
        }
        EXPECT_EQ(TRVConsoleLog::consoleLog(path, QStringLiteral("stavelo")), example.expected);
    }
}

TEST(TRVConsoleLogTest, StartingARunKeepsTheRunBeforeAndLogsThisRunsMessages)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString logs = folder.filePath(QStringLiteral("Logs"));
    ASSERT_TRUE(QDir().mkpath(logs));
    QFile before(QDir(logs).filePath(QStringLiteral("console.log")));
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.write("the run before\n");
    // Closing writes out the buffered text before the handler takes the file over.
    before.close();

    ASSERT_TRUE(TRVConsoleLog::installMessageHandler(logs, QStringLiteral("stavelo")));
    qWarning("Printing %d labels", 3);
    TRVConsoleLog::uninstallMessageHandler();
    // Must not reach the file: the pattern below allows for a single line.
    qWarning("after the handler is gone");

    EXPECT_EQ(readAll(TRVConsoleLog::previousRunLogPath(logs)), QByteArray("the run before\n"));
    const QString current = QDir(logs).filePath(QStringLiteral("console.log"));
    const QString written = QString::fromUtf8(readAll(current));
    const QRegularExpression line(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} stavelo\\[%1\\] Printing 3 labels\\n$")
                                      .arg(QCoreApplication::applicationPid()));
    EXPECT_TRUE(line.match(written).hasMatch()) << written.toStdString();
    // The handler's line carries the name and bracket the reader looks for, so the whole file
    // comes back.
    EXPECT_EQ(TRVConsoleLog::consoleLog(current, QStringLiteral("stavelo")), written);
    // Only the user may read it.
    EXPECT_EQ(QFile::permissions(current) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

} // namespace
