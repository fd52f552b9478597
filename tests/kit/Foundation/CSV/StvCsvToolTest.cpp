/*
 * Runs the command line tool as a separate process and checks its exit code and what it prints.
 * The code is 0 on success, 1 when a file cannot be read or parsed and 2 for bad arguments. A run
 * that reaches parsing prints the encoding, the separator and then one JSON array for each row.
 */
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

ToolRun runTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(STV_CSV_TOOL_PATH), arguments);
    // Limits a hanging tool to 30 seconds. EXPECT is used because a fatal assertion cannot return
    // from a function that yields a value.
    EXPECT_TRUE(process.waitForFinished(30'000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QByteArray readFixture(const QString& name)
{
    QFile file(TestSupport::dataPath(QStringLiteral("kit/csv/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(StvCsvTool, PrintsTheRowsPythonsCsvModuleReads)
{
    const QString fixture = TestSupport::dataPath(QStringLiteral("kit/csv/rfc4180.csv"));
    // Sizes beyond the reader's limit read in chunks of the limit.
    for (const char* chunkSize : {"1", "16384", "100000000000", "9223372036854775808", "18446744073709551615"}) {
        SCOPED_TRACE(chunkSize);
        // A size of 1 puts a chunk boundary after each byte. The last two sizes are 2^63 and 2^64
        // - 1, beyond a signed 64-bit integer, and must still be accepted.
        const ToolRun run = runTool({fixture, QStringLiteral("--chunk-size"), QLatin1String(chunkSize)});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, "encoding: UTF-8\nseparator: 0\n" + readFixture(QStringLiteral("rfc4180.python.jsonl")));
    }
}

TEST(StvCsvTool, ReportsParseErrorsAndBadArguments)
{
    const QTemporaryDir folder;
    // The literal is split before "e" because a hex escape would otherwise take that letter as
    // another digit.
    const QString path = TestSupport::writeFile(folder.path(), QStringLiteral("latin1.txt"), "a;b\nGr\xF6\xDF" "e;x\n");

    const ToolRun failed = runTool({path, QStringLiteral("--encoding"), QStringLiteral("UTF-8")});
    EXPECT_EQ(failed.exitCode, 1);
    // Text decoded before the bad bytes is still printed, so the broken row appears as "Gr" ahead
    // of the error. Separator 1 is the semicolon found in the file; forcing the comma below gives
    // 0 and leaves each line as one field.
    EXPECT_EQ(failed.output, "encoding: UTF-8\nseparator: 1\n[\"a\", \"b\"]\n[\"Gr\"]\n"
                             "error: 1 unable to interpret current chunk as a string\n");
    const ToolRun latin1 = runTool({path, QStringLiteral("--encoding"), QStringLiteral("latin1"), QStringLiteral("--separator"),
                                QStringLiteral("comma")});
    EXPECT_EQ(latin1.exitCode, 0);
    EXPECT_EQ(latin1.output, "encoding: ISO-8859-1\nseparator: 0\n[\"a;b\"]\n[\"Größe;x\"]\n");

    EXPECT_EQ(runTool({path, QStringLiteral("--encoding"), QStringLiteral("no-such")}).exitCode, 2);
    EXPECT_EQ(runTool({path, QStringLiteral("--separator"), QStringLiteral("pipe")}).exitCode, 2);
    EXPECT_EQ(runTool({path, QStringLiteral("--chunk-size"), QStringLiteral("0")}).exitCode, 2);
    EXPECT_EQ(runTool({}).exitCode, 2);
    EXPECT_EQ(runTool({folder.filePath(QStringLiteral("missing"))}).exitCode, 1);
}

TEST(StvCsvTool, ReadsAOneLineLatin1FileAsWindows1252)
{
    const QTemporaryDir folder;
    const QString path = TestSupport::writeFile(folder.path(), QStringLiteral("latin1.csv"), "12345,Gr\xF6\xDF" "e");
    // With no encoding given the tool has to choose one, and the byte F6 never occurs in valid
    // UTF-8.
    const ToolRun run = runTool({path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "encoding: windows-1252\nseparator: 0\n[\"12345\", \"Größe\"]\n");
}

TEST(StvCsvTool, RefusesWhatIsNotARegularFile)
{
    const QTemporaryDir folder;
    const QString pipe = folder.filePath(QStringLiteral("pipe"));
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so
    // the tool must check the file type before a blocking open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {pipe, QStringLiteral("/dev/null"), folder.path()}) {
        SCOPED_TRACE(path.toStdString());
        const ToolRun run = runTool({path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.isEmpty());
        EXPECT_TRUE(run.errors.contains("not a regular file")) << run.errors.toStdString();
    }
}

TEST(StvCsvTool, PrintsItsUsageOnHelp)
{
    // Requested help goes to standard output with code 0, unlike a call without arguments, which
    // exits with 2.
    const ToolRun run = runTool({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.startsWith("usage: stv-csv FILE")) << run.output.toStdString();
    EXPECT_TRUE(run.errors.isEmpty());
}
