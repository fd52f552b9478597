#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct RenderRun
{
    int status = -1;
    QString out;
    QString err;
};

RenderRun render(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(STV_RENDER_PATH), arguments);
    RenderRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

TEST(StvRender, AnswersUsageErrorsWithStatus2)
{
    struct Row
    {
        const char* name;
        QStringList arguments;
        const char* message;
    };
    const Row rows[] = {
        {"unknown class", {"--class", "NoSuchCode", "--content", "1"}, "unknown barcode class"},
        {"abstract class", {"--class", "KWTGeneric2DBarcode", "--content", "1"}, "unknown barcode class"},
        {"unknown option", {"--class", "QR", "--content", "1", "--colour"}, "unknown option"},
        {"unknown key", {"--class", "QR", "--content", "1", "--set", "colour=1"}, "unknown key"},
        {"value of the wrong kind", {"--class", "QR", "--content", "1", "--set", "barWidth=wide"}, "is not a value"},
        {"resolution without bitmap", {"--class", "QR", "--content", "1", "--dpi", "600"}, "--dpi goes with --png"},
        {"class without content", {"--class", "QR"}, "--content"},
        {"both sources", {"--class", "QR", "--content", "1", "--unarchive", "x"}, "either"},
        {"add-on on a class without", {"--class", "QR", "--content", "1", "--addon", "12"}, "takes no add-on"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RenderRun run = render(row.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(row.message))) << run.err.toStdString();
    }
}

TEST(StvRender, ArchivesAndReadsBackTheSameBarcode)
{
    QTemporaryDir folder;
    const QString archive = folder.filePath(QStringLiteral("qr.plist"));
    const RenderRun written = render({"--class", "QR", "--content", "Stavelo", "--set", "barWidth=2", "--info", "--modules",
                                "--archive", archive});
    ASSERT_EQ(written.status, 0) << written.err.toStdString();
    const QStringList lines = written.out.split(u'\n', Qt::SkipEmptyParts);
    // Version 1 QR Code: 21 × 21 modules, 4-module quiet zones at 2 pt a module.
    ASSERT_EQ(lines.size(), 21 + 5);
    EXPECT_EQ(lines[0].size(), 21);
    EXPECT_EQ(lines[0].left(7), QStringLiteral("1111111"));   // finder pattern
    EXPECT_EQ(lines[21], QStringLiteral("caption: Stavelo"));
    EXPECT_EQ(lines[23], QStringLiteral("workArea: 58 58"));

    const RenderRun read = render({"--unarchive", archive, "--modules", "--info"});
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, written.out);
}

TEST(StvRender, RefusedArchiveIsAnErrorAndBadContentIsNot)
{
    QTemporaryDir folder;
    const QString damaged = folder.filePath(QStringLiteral("damaged.plist"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bplist00 not really");
    file.close();
    const RenderRun refused = render({"--unarchive", damaged, "--info"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QLatin1String("refused")));
    EXPECT_TRUE(refused.out.isEmpty());

    // Too much data for the largest Data Matrix: a message, not a failure of the program.
    const RenderRun tooLong = render({"--class", "DataMatrix", "--content", QString(4000, u'x'), "--info"});
    EXPECT_EQ(tooLong.status, 0);
    EXPECT_TRUE(tooLong.out.contains(QRegularExpression(QStringLiteral("\nencodingError: \\S"))));
}
