/*
 * Takes a crash report from disk through the consent question and the report window to the form
 * post, with a loopback HTTP server at the far end. The fixture swaps the consent question for a
 * callback that records the name it is given and answers with a flag, and tests that reach the
 * window work it from a runner handed to the modal session. Reports, console log and user defaults
 * share one temporary folder, so a noted offer lasts from one check to the next within a test but
 * not beyond it. The last test leaves the fixture aside and checks how a report file is split.
 */
#include "Application/PreferencePanels/TRVConsoleLog.h"
#include "Application/PreferencePanels/TRVCrashReporter.h"
#include "Application/PreferencePanels/TRVCrashReports.h"
#include "Application/PreferencePanels/TRVFormPost.h"
#include "Application/PreferencePanels/TRVModalSession.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include "Alerts/TRVAlert.h"
#include "DocumentController/DocumentController.h"
#include "Preferences/TRVInterfaceFiles.h"
#include "UserDefaults/UserDefaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The file's modification time ends up ageSeconds in the past, so 60 makes a report one minute
// old. A failed ASSERT here returns from this helper alone; the calling test goes on.
void writeReportFile(const QString& path, const QByteArray& contents, int ageSeconds = 0)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    // The time can only be set while the file is open, and the write must not touch it afterwards.
    file.flush();
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    file.close();
}

// The window's button with the tag, or the other one.
QPushButton* button(QDialog& window, bool send)
{
    for (QPushButton* candidate : window.findChildren<QPushButton*>()) {
        // A button without the property reads as tag 0, so it counts as the other button as long
        // as the send tag is not 0 itself.
        if ((candidate->property("tag").toInt() == TRVCrashReporter::sendButtonTag) == send)
            return candidate;
    }
    return nullptr;
}

class TRVCrashReporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Registered again for each test, because one of them puts an empty builder in its place.
        TRVCrashReporter::registerInterfaceFile();
        // The flag is read when the question is asked, so a test can change its answer after
        // SetUp.
        TRVCrashReporter::setConsentPresenter([this](const QString& name) {
            consentNames.append(name);
            return consent;
        });
    }
    void TearDown() override
    {
        // Both callbacks are static and may hold references to the fixture or to a test's locals,
        // so they have to go before those do.
        TRVCrashReporter::setConsentPresenter({});
        TRVModalSession::setRunner({});
    }

    // One call stands for one start of the application. Calling it twice in a test shows what the
    // second start makes of the offer that the first one noted in defaults.
    void check() { TRVCrashReporter::checkForCrash(defaults, folder.path(), QStringLiteral("stavelo"), server.url()); }

    void waitForRequests(qsizetype count)
    {
        // After 20 s the wait ends without a failure, so callers check the number of requests
        // themselves. A count of 0 skips the loop and leaves the final round of events, which is
        // enough for tests that expect no request.
        QDeadlineTimer deadline(20000);
        while (server.requests().size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Anything sent by mistake arrives within this too.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }

    // Has to be declared before defaults, whose path is built from it during construction.
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("config"))};
    LoopbackHttpServer server{LoopbackHttpServer::okResponse("ok")};
    bool consent = true;
    QStringList consentNames;
};

TEST_F(TRVCrashReporterTest, WindowShowsTheLastReportAndTheLastRunsConsoleLinesAndSendsThemWithTheDescription)
{
    // Two reports in one file: the window must show the part after the separator, signal 11, and
    // leave out signal 6.
    writeReportFile(folder.filePath(QStringLiteral("stavelo_2026-12-13-090000-41.crash")),
              "Crashed with signal 6\n\n\n**********\n\nCrashed with signal 11\n", 60);
    // The line of other[7] must be dropped. The continuation line has no time stamp or process
    // name of its own and stays with the stavelo[42] line above it.
    writeReportFile(folder.filePath(TRVConsoleLog::previousLogName),
              "2026-12-13 09:00:00.000 other[7] not ours\n"
              "2026-12-13 09:00:01.000 stavelo[42] Opened Labels.stvl\n"
              "  a continuation line\n"
              "2026-12-13 09:00:02.000 stavelo[42] Printing\n");
    // The report's own newline and two more come before the console lines, hence three in a row.
    const QString expectedText = QStringLiteral("Crashed with signal 11\n\n\n"
                                                "2026-12-13 09:00:01.000 stavelo[42] Opened Labels.stvl\n"
                                                "  a continuation line\n"
                                                "2026-12-13 09:00:02.000 stavelo[42] Printing\n");
    // The literal is split after \x9C because the letter A is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    const QString description = QString::fromUtf8("It crashed when I printed \xE2\x80\x9C" "A\xE2\x80\x9D.");
    QString shown;
    // Starts out non-empty, so that finding it empty later proves that the runner read a cleared
    // field.
    QString shownDescription = QStringLiteral("not cleared");
    TRVModalSession::setRunner([&](QDialog& window) {
        auto* report = window.findChild<QPlainTextEdit*>(QStringLiteral("reportTextView"));
        auto* describe = window.findChild<QPlainTextEdit*>(QStringLiteral("describeTextView"));
        ASSERT_TRUE(report && describe);
        shown = report->toPlainText();
        shownDescription = describe->toPlainText();
        // The edit shows that the post is built from the field's text at the moment of sending and
        // not from the report as loaded.
        report->setPlainText(shown + QStringLiteral("edited"));
        describe->setPlainText(description);
        button(window, true)->click();
        EXPECT_FALSE(window.isVisible());
    });
    check();
    // The report is the executable's; the question names the application as the user knows it.
    EXPECT_EQ(consentNames, QStringList{QStringLiteral("Stavelo")});
    EXPECT_EQ(shown, expectedText);
    EXPECT_EQ(shownDescription, QString());
    waitForRequests(1);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().contains("\r\nUser-Agent: TRVCrashReporter\r\n"));
    // The expected body comes from the same function the application can use, so this checks which
    // texts are sent, not how they are encoded.
    EXPECT_EQ(LoopbackHttpServer::bodyOf(server.requests().first()),
              TRVFormPost::crashReportBody(expectedText + QStringLiteral("edited"), description));

    // Offered once: the next start asks nothing.
    check();
    EXPECT_EQ(consentNames.size(), 1);
}

TEST_F(TRVCrashReporterTest, NothingIsSentWithoutConsentOrFromDontSendButTheOfferIsNoted)
{
    TRVModalSession::setRunner([](QDialog& window) { button(window, false)->click(); });
    // The first round refuses at the question; the second agrees and then presses the window's
    // other button. Both count as an offer, so the second check() of a round adds no name.
    for (const bool agrees : {false, true}) {
        SCOPED_TRACE(agrees);
        consent = agrees;
        // Each round a report newer than the last offer, so it is offered again.
        TRVCrashReports::noteCrashReportOffered(defaults, QDateTime::currentDateTimeUtc().addSecs(-120));
        // At 60 s old the report is newer than the offer set 120 s back, so the first check()
        // asks.
        writeReportFile(folder.filePath(QStringLiteral("stavelo_%1.crash").arg(agrees)), "Crashed with signal 11\n", 60);
        const qsizetype asked = consentNames.size();
        check();
        EXPECT_EQ(consentNames.size(), asked + 1);
        check();
        EXPECT_EQ(consentNames.size(), asked + 1);
    }
    waitForRequests(0);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TRVCrashReporterTest, MissingWindowEndsTheCheckWithoutNotingTheOffer)
{
    writeReportFile(folder.filePath(QStringLiteral("stavelo_1.crash")), "Crashed with signal 11\n", 60);
    // With an empty builder the window cannot be made, although consent was given and the question
    // has already been asked.
    TRVInterfaceFiles::registerBuilder(TRVCrashReporter::interfaceFileName, {});
    check();
    TRVCrashReporter::registerInterfaceFile();
    EXPECT_EQ(consentNames.size(), 1);
    // With no date stored, the report is still due for an offer at the next start.
    EXPECT_FALSE(defaults.objectForKey(TRVCrashReports::lastCrashReportDateKey).isValid());
}

// A document with one plain window in the top left part of the screen, away from its centre.
class WindowedDocument : public Document
{
public:
    QByteArray dataOfType(const QString&, QString*) override { return {}; }
    bool readFromData(const QByteArray&, const QString&, QString*) override { return false; }
    void makeWindowControllers() override
    {
        auto* window = new QMainWindow;
        // An alert centred on a larger screen would stick out of this frame, while one placed over
        // the window fits inside it.
        window->setGeometry(0, 0, 560, 360);
        addWindow(window);
    }
};

TEST_F(TRVCrashReporterTest, TheOfferNamesTheApplicationAndStaysInsideTheDocumentWindow)
{
    writeReportFile(folder.filePath(QStringLiteral("stavelo_1.crash")), "Crashed with signal 11\n", 60);
    // At launch the check comes right after the untitled document is shown, before its window
    // has become active.
    DocumentController controller;
    Document* document = controller.addDocument(std::make_unique<WindowedDocument>());
    document->showWindows();
    QWidget* documentWindow = document->windows().value(0);
    ASSERT_TRUE(documentWindow);

    TRVCrashReporter::setConsentPresenter({});   // the real alert, answered below
    QString offer;
    QRect offerFrame;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        // Ticks before the alert is up find no TRVAlert and do nothing; the next one follows 10 ms
        // later.
        auto* alert = qobject_cast<TRVAlert*>(QApplication::activeModalWidget());
        if (!alert)
            return;
        // Text and frame are read before the click, which ends the alert.
        offer = alert->informativeText();
        offerFrame = alert->frameGeometry();
        alert->buttons().value(1)->click();   // Don't Send
    });
    // Must run before check(), which does not return until the alert has been answered.
    answerer.start(10);
    check();

    EXPECT_TRUE(offer.startsWith(QStringLiteral("Stavelo quit unexpectedly"))) << offer.toStdString();
    // Had no alert come up, the text would be empty and the frame null, and both checks would
    // fail.
    EXPECT_TRUE(documentWindow->frameGeometry().contains(offerFrame))
        << offerFrame.x() << ' ' << offerFrame.y() << ' ' << offerFrame.width() << ' ' << offerFrame.height();
}

TEST(TRVCrashReporterLastReportTest, AnswersTheLastReportOfTheFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case
    {
        const char* name;
        QByteArray contents;   // empty: no file
        QString expected;
    };
    // The separator counts only with a blank line on both sides: the third case has none, so its
    // whole text is one report. A missing file gives an empty string, unlike the folder below,
    // which gives an error text.
    const Case cases[] = {
        {"one report", "Crashed with signal 11\n", QStringLiteral("Crashed with signal 11\n")},
        {"three reports", "first\n\n**********\n\nsecond\n\n**********\n\nthird\n", QStringLiteral("third\n")},
        {"separator without its blank lines", "first\n**********\nsecond", QStringLiteral("first\n**********\nsecond")},
        {"no file", QByteArray(), QString()},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        const QString path = folder.filePath(QString::fromLatin1(example.name));
        if (!example.contents.isEmpty())
            writeReportFile(path, example.contents);
        EXPECT_EQ(TRVCrashReporter::lastCrashReport(path), example.expected);
    }
    // A path that exists but cannot be read as a file.
    EXPECT_EQ(TRVCrashReporter::lastCrashReport(folder.path()), QStringLiteral("*** Couldn't read Report ***"));
}

} // namespace
