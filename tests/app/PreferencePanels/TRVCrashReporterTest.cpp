#include "Application/PreferencePanels/TRVCrashReporter.h"
#include "Application/PreferencePanels/TRVFormPost.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include "UserDefaults/UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(TRVCrashReporterTest, ReportIsSentOnlyWithConsentAndAsEditedAndOfferedOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    UserDefaults defaults(folder.filePath(QStringLiteral("config")));
    QFile report(folder.filePath(QStringLiteral("stavelo_1.crash")));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write("Crashed with signal 11\n");
    report.close();
    report.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);

    LoopbackHttpServer server(LoopbackHttpServer::okResponse("ok"));
    int consents = 0;
    QString previewed;
    TRVCrashReporter::setPresenters([&](const QString&) { ++consents; return true; },
                                    [&](const QString& text) -> std::optional<QString> {
        previewed = text;
        return text + QString::fromUtf8("It crashed when I printed \xE2\x80\x9C" "A\xE2\x80\x9D.");
    });
    TRVCrashReporter::checkForCrash(defaults, folder.path(), QStringLiteral("stavelo"), server.url());
    QDeadlineTimer deadline(20000);
    while (server.requests().isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(consents, 1);
    EXPECT_EQ(previewed, QStringLiteral("Crashed with signal 11\n"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(LoopbackHttpServer::bodyOf(server.requests().first()),
              TRVFormPost::crashReportBody(QString::fromUtf8("Crashed with signal 11\nIt crashed when I printed \xE2\x80\x9C" "A\xE2\x80\x9D.")));

    // Offered once: the next start asks nothing.
    TRVCrashReporter::checkForCrash(defaults, folder.path(), QStringLiteral("stavelo"), server.url());
    EXPECT_EQ(consents, 1);

    // A newer report is offered again; without consent nothing is sent.
    QFile newer(folder.filePath(QStringLiteral("stavelo_2.crash")));
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
    newer.write("second");
    newer.close();
    newer.setFileTime(QDateTime::currentDateTime().addSecs(30), QFileDevice::FileModificationTime);
    TRVCrashReporter::setPresenters([&](const QString&) { ++consents; return false; },
                                    [&](const QString&) -> std::optional<QString> { ADD_FAILURE(); return std::nullopt; });
    TRVCrashReporter::checkForCrash(defaults, folder.path(), QStringLiteral("stavelo"), server.url());
    EXPECT_EQ(consents, 2);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(server.requests().size(), 1);
    TRVCrashReporter::setPresenters({}, {});
}

} // namespace
