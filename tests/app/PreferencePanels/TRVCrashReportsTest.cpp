/*
 * Follows a crash report from the signal that causes it to the question whether it should be
 * offered, and checks how system version strings are split. A forked child installs the handler
 * and dies, so that a real report is written while the test process lives on to find it, note it
 * as offered and set a newer one beside it. The version test feeds a table of strings to the
 * parser and then asks the running system.
 */
#include "Application/PreferencePanels/TRVCrashReports.h"

#include "TestSupport.h"

#include "UserDefaults/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a child that installs the handler and dies of SIGSEGV; answers how it ended.
int crashChild(const QString& directory)
{
    // The handler is installed in the child alone, so the test process keeps its own signal
    // handling.
    const pid_t child = ::fork();
    if (child == 0) {
        // Should the raise return, _exit(0) ends the child before it gets back into the test,
        // where its copy of the temporary folder would delete the directory. The parent would then
        // see a normal exit.
        TRVCrashReports::installSignalHandler(directory, QStringLiteral("stavelo"));
        ::raise(SIGSEGV);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST(TRVCrashReportsTest, ChildKilledBySegvLeavesOneReportOfferedOnceNewestWins)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    UserDefaults defaults(folder.filePath(QStringLiteral("config")));

    const int status = crashChild(folder.path());
    // The handler has to let the signal take its course after writing: the child must die of
    // SIGSEGV, not exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const QStringList reports = QDir(folder.path()).entryList({QStringLiteral("stavelo_*.crash")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    const QString first = TRVCrashReports::findCrashReportPath(QStringLiteral("stavelo"), folder.path());
    EXPECT_EQ(QFileInfo(first).fileName(), reports.first());
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Crashed with signal 11\n"));

    // The next start offers it once.
    EXPECT_TRUE(TRVCrashReports::hasCrashReportToOffer(defaults, first));
    // With the report at time T the offer is noted at T + 1 s, so the outcome does not hang on how
    // equal times compare.
    TRVCrashReports::noteCrashReportOffered(defaults, QFileInfo(first).lastModified().addSecs(1));
    EXPECT_FALSE(TRVCrashReports::hasCrashReportToOffer(defaults, first));

    // A newer report, even in a subfolder, wins and is offered again.
    QDir(folder.path()).mkpath(QStringLiteral("older"));
    QFile newer(folder.filePath(QStringLiteral("older/stavelo_later.crash")));
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
    newer.write("x");
    newer.close();
    // Reopened so that no write is pending when the time is set; ReadWrite keeps the content that
    // WriteOnly would truncate. At T + 60 s the file is later than both the first report and the
    // offer.
    ASSERT_TRUE(newer.open(QIODevice::ReadWrite));
    newer.setFileTime(QFileInfo(first).lastModified().addSecs(60), QFileDevice::FileModificationTime);
    newer.close();
    QFile other(folder.filePath(QStringLiteral("otherapp_x.crash")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    const QString newest = TRVCrashReports::findCrashReportPath(QStringLiteral("stavelo"), folder.path());
    EXPECT_EQ(newest, newer.fileName());
    EXPECT_TRUE(TRVCrashReports::hasCrashReportToOffer(defaults, newest));
    // An empty path, meaning that no report was found, is nothing to offer.
    EXPECT_FALSE(TRVCrashReports::hasCrashReportToOffer(defaults, QString()));
}

TEST(TRVCrashReportsTest, SystemVersionComesAsMajorMinorPatch)
{
    struct Case {
        const char* version;
        std::array<qint32, 3> components;
    };
    // Each part is read up to its first non-digit and missing parts are 0, so "6.1.0-13-amd64"
    // gives 6, 1, 0. A part too large for 32 bits becomes 0 without stopping the ones after it.
    const Case cases[] = {
        {"12", {12, 0, 0}},                // os-release VERSION_ID
        {"12.5", {12, 5, 0}},              // a point release
        {"6.1.0-13-amd64", {6, 1, 0}},     // a kernel release
        {"22.04.3 LTS", {22, 4, 3}},
        {"1.2.3.4", {1, 2, 3}},
        {"10.", {10, 0, 0}},
        {"unknown", {0, 0, 0}},
        {"", {0, 0, 0}},
        {"99999999999.1", {0, 1, 0}},      // beyond 32 bits: not a usable number
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.version);
        EXPECT_EQ(TRVCrashReports::versionComponents(QString::fromLatin1(row.version)), row.components);
    }

    // Starting at -1 shows that all three values were written.
    qint32 major = -1, minor = -1, patch = -1;
    TRVGetSystemVersionComponents(&major, &minor, &patch);
    EXPECT_GT(major, 0);   // every Linux system has a release or at least a kernel version
    EXPECT_GE(minor, 0);
    EXPECT_GE(patch, 0);
    // Callers may pass null for parts they do not want; this passes by not crashing.
    TRVGetSystemVersionComponents(nullptr, &minor, nullptr);
}

} // namespace
