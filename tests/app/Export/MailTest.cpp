/*
 * Checks sending barcodes by mail, from the files written to their handover to xdg-email or the
 * desktop portal. The first tests call MyDocument::writeMailAttachments and TRVComposeMail
 * directly. The sheet tests drive a real document window, with MyDocument::composeMail() swapped
 * for a recorder unless a test puts the real one back. Environment variables, user defaults and
 * composeMail() are shared by the whole process, so they are set before the code that reads them
 * runs. Two tests start the test program again with a changed environment; there the parent judges
 * the child's result and the child does the real work.
 */
#include "Documents/MyDocument.h"

#include "../Documents/EntryFixtures.h"
#include "Alerts/TRVAlert.h"
#include "Application/PreferencePanels/Preferences.h"
#include "Barcodes/Canvas/BarcodeExport.h"
#include "Bundle/Bundle.h"
#include "Export/KWTPlaceholderTokenDelegate.h"
#include "ProgressSheet/TRVProgressWindowController.h"
#include "SheetPresentation/TRVSheetPresentation.h"
#include "TestSupport.h"
#include "TokenField/TRVTokenField.h"
#include "UserDefaults/UserDefaults.h"
#include "Workspace/TRVComposeMail.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

using namespace EntryFixtures;

namespace {

// An upper limit, not a delay: qWaitFor returns as soon as its condition holds, so the full 20
// seconds pass only when a test is about to fail.
constexpr int mailWaitMilliseconds = 20000;

// Keeps the order of the paths and drops their folders, so expectations can be written without the
// random name of a temporary folder.
QStringList names(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths)
        result.append(QFileInfo(path).fileName());
    return result;
}

// Asks the pdfinfo program and returns the page count as text: a line "Pages:   3" gives "3". If
// pdfinfo is missing, fails or prints no such line, the result is empty, so a comparison with a
// number fails instead of passing by accident.
QString pages(const QString& path)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    pdfinfo.waitForFinished(60000);
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
        .match(QString::fromUtf8(pdfinfo.readAllStandardOutput()))
        .captured(1);
}

// Points the private mail folder into a temporary cache folder for the test's lifetime.
class CacheHome
{
public:
    // Both members are initialised before the body runs, so the old value is already saved and the
    // folder already exists when the variable is overwritten. Create this object before anything
    // asks for the private mail folder.
    CacheHome() : m_previous(qgetenv("XDG_CACHE_HOME")) { qputenv("XDG_CACHE_HOME", QFile::encodeName(m_folder.path())); }
    // The body runs before the members are destroyed, so the variable stops naming the folder
    // before QTemporaryDir deletes it.
    ~CacheHome() { qputenv("XDG_CACHE_HOME", m_previous); }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

// Shell scripts first on the PATH, under the names of the programs they stand in for, and a
// session bus that is not there (so no portal), for the test's lifetime.
class StandInPrograms
{
public:
    StandInPrograms()
        : m_path(qgetenv("PATH"))
        , m_bus(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        // The old PATH stays behind the scratch folder: a script added here wins over an installed
        // program of the same name, while env, mv and sleep, which the scripts use, are still
        // found.
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
        // Names a socket in the scratch folder that no test creates, so a connection to this
        // address fails.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(filePath(QStringLiteral("no-bus"))));
    }
    ~StandInPrograms()
    {
        qputenv("PATH", m_path);
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus);
    }
    // Takes the body of the script without its first line and returns false as soon as one step
    // fails. The QFile closes on return, which flushes the text, so the script is complete and no
    // longer open for writing when a test first starts it.
    bool add(const QString& name, const QByteArray& script) const
    {
        QFile program(filePath(name));
        return program.open(QIODevice::WriteOnly) && program.write("#!/bin/sh\n" + script) > 0
            && program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Also used for the files the scripts write, so their output disappears together with the
    // scripts.
    QString filePath(const QString& name) const { return m_bin.filePath(name); }

private:
    QTemporaryDir m_bin;
    QByteArray m_path;
    QByteArray m_bus;
};

} // namespace

// Checks the three naming rules: a single image gets the fixed name, several files follow the
// pattern, and a PDF document is one file whatever the number of barcodes.
TEST(MailAttachments, AreNamedAsTheTypeAndCountOfBarcodesSay)
{
    // Two barcodes share the name "Box", so it takes the content part of the pattern to tell their
    // files apart.
    const QList<std::shared_ptr<KWTGenericBarcode>> three = {code128("Box", "A1B2"), code128("Box", "C3"),
                                                             code128("Lid", "D4")};
    const QString pattern = QStringLiteral("@NAME@-@CONTENT@");
    QTemporaryDir folder;
    // Each call writes into the same folder, so what one call leaves there affects the names the
    // next one picks. It also checks that no failure was reported and that each returned path is a
    // regular file.
    auto send = [&](const QList<std::shared_ptr<KWTGenericBarcode>>& barcodes, int type, const QString& extension) {
        MyDocument::ExportFailureList notWritten;
        const QStringList files = MyDocument::writeMailAttachments(
            barcodes, {type, 72, BarcodeExport::calibratedRGBColorSpaceName(), pattern + u'.' + extension},
            folder.path(), QStringLiteral("Labels"), nullptr, &notWritten);
        EXPECT_TRUE(notWritten.isEmpty()) << notWritten.value(0).reason.toStdString();
        for (const QString& file : files)
            EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        return files;
    };
    // With one barcode the pattern is not used: "@NAME@-@CONTENT@" would have given "Box-A1B2".
    EXPECT_EQ(names(send({three.at(0)}, BarcodeExport::PNG, QStringLiteral("png"))), QStringList({"Stavelo.png"}));
    EXPECT_EQ(names(send(three, BarcodeExport::PDF, QStringLiteral("pdf"))),
              QStringList({"Box-A1B2.pdf", "Box-C3.pdf", "Lid-D4.pdf"}));
    // The same three files are still there from the call before, so the new ones get " copy" ahead
    // of the extension and the earlier ones are not overwritten.
    EXPECT_EQ(names(send(three, BarcodeExport::PDF, QStringLiteral("pdf"))),
              QStringList({"Box-A1B2 copy.pdf", "Box-C3 copy.pdf", "Lid-D4 copy.pdf"}));
    // The document tag puts the barcodes in one PDF with a page for each, so three barcodes give
    // one file of three pages.
    const QStringList document = send(three, MyDocument::sendEmailPDFDocumentTag, QStringLiteral("pdf"));
    EXPECT_EQ(names(document), QStringList({"Stavelo.pdf"}));
    EXPECT_EQ(pages(document.value(0)), QStringLiteral("3"));
}

// The folder is created on request with access for its owner alone, and a symbolic link in its
// place is refused even if it leads to a usable folder.
TEST(MailAttachments, GoToAPrivateFolderThatRefusesAPlantedLink)
{
    CacheHome cache;
    const QString folder = TRVComposeMail::privateMailFolder();
    ASSERT_EQ(folder, cache.path() + QStringLiteral("/Stavelo/Mail"));
    struct stat status {};
    // Succeeds only if privateMailFolder() has created the folder as well as named it.
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    // The mask drops the file type bits and keeps the permissions; 0700 leaves group and others
    // nothing.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    QTemporaryDir elsewhere;
    // The real folder has to go first, because a link cannot be made where an entry already
    // exists. The link then leads to an existing directory, so a check that merely followed it
    // would find nothing odd.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    QString errorMessage;
    // Refusal is told by an empty path, with the reason in the message.
    EXPECT_TRUE(TRVComposeMail::privateMailFolder(&errorMessage).isEmpty());
    EXPECT_FALSE(errorMessage.isEmpty());
}

// Writing through the link would change a file outside the mail folder. The link itself has to
// give way to a new regular file.
TEST(MailAttachments, ReplaceALinkPlantedAtTheirNameAndLeaveItsTargetAlone)
{
    CacheHome cache;
    const QString folder = TRVComposeMail::privateMailFolder();
    ASSERT_FALSE(folder.isEmpty());
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("precious"));
    QFile precious(target);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("precious");
    // Closing puts the text on disk before the exports run; the same QFile is opened again at the
    // end to read it back.
    precious.close();
    const auto barcode = code128("Box", "A1B2");
    // One barcode gives a fixed name for either type, so the link can be put exactly where the
    // file will go. The two types cover the image file and the PDF document.
    for (const int type : {int(BarcodeExport::PNG), MyDocument::sendEmailPDFDocumentTag}) {
        SCOPED_TRACE(type);
        const QString planted = folder + (type == BarcodeExport::PNG ? "/Stavelo.png" : "/Stavelo.pdf");
        ASSERT_TRUE(QFile::link(target, planted));
        MyDocument::ExportFailureList notWritten;
        // The pattern ends in ".png" for both types, yet the document must still come out as
        // Stavelo.pdf.
        const QStringList files = MyDocument::writeMailAttachments(
            {barcode}, {type, 72, BarcodeExport::calibratedRGBColorSpaceName(), QStringLiteral("@NAME@.png")}, folder,
            QStringLiteral("Labels"), nullptr, &notWritten);
        // The file takes the very name of the link. A " copy" name beside it would leave the link
        // in place and fail here.
        EXPECT_EQ(files, QStringList{planted});
        EXPECT_FALSE(QFileInfo(planted).isSymLink());
        EXPECT_GT(QFileInfo(planted).size(), 0);
    }
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), "precious");
}

// File names must reach xdg-email as plain arguments, never as text that a shell reads again.
TEST(MailAttachments, WithoutAPortalXdgEmailGetsOneArgumentPerFileAndNothingRuns)
{
    StandInPrograms bin;
    const QString received = bin.filePath(QStringLiteral("received"));
    // Writes each argument it receives on a line of its own, so a path that was split, or two that
    // were joined, shows up as a wrong line.
    ASSERT_TRUE(bin.add(QStringLiteral("xdg-email"),
                        "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > \""
                            + QFile::encodeName(received) + "\"\n"));

    // The quotes, semicolons and $(id) mean something to a shell. If the name were put into a
    // command line unquoted, its "touch pwned" part could run and leave a file behind.
    const QString hostile = bin.filePath(QStringLiteral("x\"; touch pwned; \"-$(id).pdf"));
    QFile attachment(hostile);
    ASSERT_TRUE(attachment.open(QIODevice::WriteOnly));
    attachment.close();
    const QString second = bin.filePath(QStringLiteral("second.pdf"));
    QFile(second).open(QIODevice::WriteOnly);
    // Stays empty until the completion runs, which tells "not finished yet" apart from any real
    // route.
    std::optional<TRVComposeMail::Route> route;
    TRVComposeMail::composeMailWithAttachments({hostile, second},
                                               [&](TRVComposeMail::Route taken, const QString&) { route = taken; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return route.has_value(); }, mailWaitMilliseconds));
    EXPECT_EQ(route, TRVComposeMail::Route::XdgEmail);
    // The completion and the script's output are separate events, so each gets its own wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(received).size() > 0; }, mailWaitMilliseconds));
    QFile arguments(received);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    // Two files give five lines: --utf8 once, then --attach and the path for each file, in the
    // order they were passed.
    EXPECT_EQ(QString::fromUtf8(arguments.readAll()),
              QStringLiteral("--utf8\n--attach\n%1\n--attach\n%2\n").arg(hostile, second));
    // A relative "touch pwned" would land in the working directory of the shell that ran it, so
    // both the test's own directory and the script folder are checked.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFileInfo::exists(bin.filePath(QStringLiteral("pwned"))));
}

namespace {

// Marks the child run. Without it the child would take the parent's branch again and start yet
// another copy of itself.
constexpr const char* withoutCairoSwitchVariable = "STV_TEST_WITHOUT_CAIRO_SWITCH";
constexpr const char* cairoSwitch = "CAIRO_DEBUG_PDF";

} // namespace

// The mail program, and what it starts in turn, takes the application's environment: writing PDF
// attachments leaves nothing there for cairo in other programs. The test runs itself again
// without the variable, so that what the stand-in xdg-email finds was set by the program alone.
TEST(MailAttachments, XdgEmailFindsNoCairoSwitchTheUserDidNotSet)
{
    if (!qEnvironmentVariableIsSet(withoutCairoSwitchVariable)) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The child starts from a full copy of this environment, so the rest of its setup stays as
        // it is here; only the switch is removed and the marker added.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QString::fromLatin1(cairoSwitch));
        environment.insert(QString::fromLatin1(withoutCairoSwitchVariable), QStringLiteral("1"));
        QProcess again;
        again.setProcessEnvironment(environment);
        // Merging the channels lets a failure in the child appear whole in the messages below.
        again.setProcessChannelMode(QProcess::MergedChannels);
        again.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2")
                         .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()))});
        // Three minutes is longer than the child's own waits together: 60 seconds for pdfinfo and
        // 20 for the script.
        ASSERT_TRUE(again.waitForFinished(180000));
        const std::string output = again.readAll().toStdString();
        EXPECT_EQ(again.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(again.exitCode(), 0) << output;
        // An exit code of 0 is not enough, since a run that skipped its test also ends with 0.
        // This line appears only if the one test really ran and passed.
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }

    StandInPrograms bin;
    const QString received = bin.filePath(QStringLiteral("environment"));
    // The dump goes to a ".part" file first and is then renamed. The test waits for the final name
    // to exist, so it never reads a half-written list.
    ASSERT_TRUE(bin.add(QStringLiteral("xdg-email"),
                        "env > \"" + QFile::encodeName(received) + ".part\" && mv \"" + QFile::encodeName(received)
                            + ".part\" \"" + QFile::encodeName(received) + "\"\n"));
    QTemporaryDir folder;
    const QStringList files =
        MyDocument::writeMailAttachments({code128("Box", "A1B2"), code128("Lid", "D4")},
                                         {MyDocument::sendEmailPDFDocumentTag, 72,
                                          BarcodeExport::calibratedRGBColorSpaceName(), QStringLiteral("@NAME@.pdf")},
                                         folder.path(), QStringLiteral("Labels"), nullptr, nullptr);
    // Makes sure a real two-page PDF was written before the mail program starts; otherwise a
    // missing variable would prove nothing.
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(pages(files.first()), QStringLiteral("2"));
    TRVComposeMail::composeMailWithAttachments(files, [](TRVComposeMail::Route, const QString&) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(received); }, mailWaitMilliseconds));
    QFile environment(received);
    ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
    const QByteArray variables = environment.readAll();
    // Shows that the dump really holds an environment. With an empty file the check for the absent
    // variable would pass on its own.
    EXPECT_TRUE(variables.contains("PATH=")) << variables.toStdString();
    // Looks for the name at the start of a line, either the first or one after a line break, so
    // text inside another variable's value or at the end of a longer name does not count.
    EXPECT_FALSE(variables.startsWith(QByteArray(cairoSwitch) + '=')
                 || variables.contains('\n' + QByteArray(cairoSwitch) + '='))
        << variables.toStdString();
}

// The mail sheet on a document window with three barcodes selected.
class MailSheetTest : public ::testing::Test
{
protected:
    // Leaves each test with the sheet open, three barcodes selected and the default mail settings
    // in force. A failed ASSERT here makes googletest skip the test body, so the bodies may use
    // sheet and popups without checking them.
    void SetUp() override
    {
        Preferences::registerDefaults();
        // Removes choices stored earlier, so the sheet opens with the registered defaults.
        for (const QString& key : keys)
            UserDefaults::standardUserDefaults().removeObjectForKey(key);
        DocumentModel::registerClass();
        barcodes = {code128("Box", "A1B2"), code128("Box", "C3"), code128("Lid", "D4")};
        for (const auto& barcode : barcodes)
            document.documentModel()->realDataRoot()->addObject(barcode);
        document.makeWindowControllers();
        document.showWindows();
        document.selectEntrys({barcodes.at(0), barcodes.at(1), barcodes.at(2)});
        // Records the files instead of starting a mail program, and does not call the completion.
        // It must be in place before a test presses Send.
        MyDocument::composeMail() = [this](const QStringList& files, const TRVComposeMail::ComposeCompletion&) {
            composedOnMainThread = QThread::currentThread() == qApp->thread();
            // Looks at the files at the moment of handover, when a mail program would need them.
            // One missing file turns the flag false for good.
            for (const QString& file : files)
                allExisted = allExisted && QFileInfo(file).isFile();
            composed.append(files);
        };
        QAction item;
        item.setObjectName(MyDocument::sendAsEmailAction);
        EXPECT_TRUE(document.validateMenuItem(&item));
        document.performAction(&item);
        sheet = document.sendEmailWindow();
        ASSERT_TRUE(sheet && QTest::qWaitFor([this] { return sheet->isVisible(); }, mailWaitMilliseconds));
        popups = sheet->findChildren<QComboBox*>();
        // Guards the popups.at(0) to at(2) calls in the tests.
        ASSERT_EQ(popups.size(), 3);
    }
    // The recorder holds a pointer to this fixture, so it has to be replaced before the fixture is
    // destroyed. Clearing the keys keeps a stored choice from reaching the next test.
    void TearDown() override
    {
        MyDocument::composeMail() = TRVComposeMail::composeMailWithAttachments;
        for (const QString& key : keys)
            UserDefaults::standardUserDefaults().removeObjectForKey(key);
    }
    void choose(QComboBox* popup, int tag)
    {
        // findData gives -1 for an unknown tag, which leaves the popup with nothing selected.
        popup->setCurrentIndex(popup->findData(tag));
        // Qt emits activated only when a user picks an item, not for setCurrentIndex, so it is
        // sent by hand to act like a real choice.
        Q_EMIT popup->activated(popup->currentIndex());
    }
    // Finds a button of the sheet by its tag: 1 sends and 0 closes without sending. A button
    // without the property also reads as 0. Returns nullptr if no button matches.
    QPushButton* button(int tag)
    {
        for (QPushButton* shown : sheet->findChildren<QPushButton*>())
            if (shown->property("tag").toInt() == tag)
                return shown;
        return nullptr;
    }

    const QStringList keys = {STVSendEmailFilenameExtension, STVSendEmailFileTypeTag, STVSendEmailResolutionTag,
                              STVSendEmailColorSpaceTag};
    // Declared ahead of document, so the variable is set before the document is built and the
    // folder outlives it.
    CacheHome cache;
    MyDocument document;
    QList<std::shared_ptr<KWTGenericBarcode>> barcodes;
    QDialog* sheet = nullptr;
    QList<QComboBox*> popups;   // type, resolution, colour
    // The files of successive calls in one list, without a mark between the calls.
    QStringList composed;
    // Starts false, so it can only be true after a call; allExisted starts true and means
    // something only once composed is not empty.
    bool composedOnMainThread = false;
    bool allExisted = true;
};

TEST_F(MailSheetTest, KeepsItsControlsInLineWithTheType)
{
    QComboBox* type = popups.at(0);
    QComboBox* resolution = popups.at(1);
    QComboBox* colour = popups.at(2);
    // The stored resolution 0 matches no item: 300 dpi is chosen, never nothing.
    EXPECT_EQ(resolution->currentData().toInt(), 300);
    choose(type, BarcodeExport::TIFF);
    // Colour 1 is accepted for TIFF. The change to JPEG must then set it back to 0 and lock the
    // popup, while the resolution stays open to choice.
    choose(colour, 1);
    choose(type, BarcodeExport::JPEG);
    EXPECT_EQ(colour->currentData().toInt(), 0);
    EXPECT_FALSE(colour->isEnabled());
    EXPECT_TRUE(resolution->isEnabled());
    choose(type, MyDocument::sendEmailPDFDocumentTag);
    EXPECT_FALSE(resolution->isVisible());
    EXPECT_FALSE(colour->isVisible());
    // Closing without sending must not store the types tried above, so the setting still reads 0.
    button(0)->click();
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(STVSendEmailFileTypeTag), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !TRVSheetPresentation::presentationViewForWindow(document.window()); },
                                mailWaitMilliseconds));
    // Runs events still waiting in the queue first, so a send started by mistake would have shown
    // itself before the list is checked.
    ASSERT_TRUE(TestSupport::deliverQueuedEvents());
    EXPECT_TRUE(composed.isEmpty());
    EXPECT_FALSE(document.progressWindowController());
}

TEST_F(MailSheetTest, SendsTheWrittenFilesFromTheMainThreadAndStoresTheChoice)
{
    choose(popups.at(0), MyDocument::sendEmailPDFDocumentTag);
    button(1)->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !composed.isEmpty(); }, mailWaitMilliseconds));
    EXPECT_TRUE(composedOnMainThread);
    EXPECT_TRUE(allExisted);
    // Three barcodes, but one path, because the document type joins them in a single file.
    EXPECT_EQ(composed, QStringList({cache.path() + QStringLiteral("/Stavelo/Mail/Stavelo.pdf")}));
    EXPECT_EQ(pages(composed.value(0)), QStringLiteral("3"));
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(STVSendEmailFileTypeTag),
              MyDocument::sendEmailPDFDocumentTag);
    // The recorder never reports completion, so the progress window has to close without it. The
    // wait also lets the export finish before the fixture is torn down.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !document.progressWindowController(); }, mailWaitMilliseconds));
}

// Puts entries just over and just under the age limit into the mail folder, sends once, and looks
// at what is left.
TEST_F(MailSheetTest, ASendFirstRemovesTheFolderItsFilesOlderThanThreeDaysButNothingElse)
{
    const QString folder = TRVComposeMail::privateMailFolder();
    ASSERT_FALSE(folder.isEmpty());
    QTemporaryDir outside;
    // Sets access and modification time to now minus the age. AT_SYMLINK_NOFOLLOW makes it change
    // a link itself; otherwise ageing the link would touch its target.
    const auto aged = [](const QString& path, std::chrono::seconds age) {
        const timespec time{std::time(nullptr) - std::time_t(age.count()), 0};
        const timespec times[2] = {time, time};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };
    const auto made = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    using namespace std::chrono_literals;
    // An hour on either side of the limit leaves room for a slow run: entries aged 73 hours count
    // as old and the one aged 71 hours as young.
    const std::chrono::seconds threeDays = 72h;
    const QString old = folder + QStringLiteral("/old.pdf");
    const QString young = folder + QStringLiteral("/young.pdf");
    const QString target = outside.filePath(QStringLiteral("target"));
    const QString link = folder + QStringLiteral("/link.pdf");
    const QString subfolder = folder + QStringLiteral("/sub");
    const QString inSubfolder = subfolder + QStringLiteral("/old.pdf");
    ASSERT_TRUE(made(old) && aged(old, threeDays + 1h));
    ASSERT_TRUE(made(young) && aged(young, threeDays - 1h));
    ASSERT_TRUE(made(target) && aged(target, threeDays + 1h));
    ASSERT_TRUE(QFile::link(target, link) && aged(link, threeDays + 1h));
    // The subfolder is aged last, because creating a file in it sets its modification time to now.
    ASSERT_TRUE(QDir().mkpath(subfolder) && made(inSubfolder) && aged(inSubfolder, threeDays + 1h)
                && aged(subfolder, threeDays + 1h));

    button(1)->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !composed.isEmpty(); }, mailWaitMilliseconds));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(young));
    // exists() follows a link and would report on its target, so the link itself is asked for. It
    // goes, and the old file it points to stays.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
    // The file is 73 hours old as well, but the clean-up does not go down into subfolders.
    EXPECT_TRUE(QFileInfo::exists(inSubfolder));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !document.progressWindowController(); }, mailWaitMilliseconds));
}

TEST_F(MailSheetTest, WhenNoMailProgramTakesTheFilesAnAlertSaysWhyAndWhereTheyAreBesideTheFolder)
{
    StandInPrograms programs;
    const QString opened = programs.filePath(QStringLiteral("opened"));
    // Slow to fail, so that it shows whether the window waits for it.
    ASSERT_TRUE(programs.add(QStringLiteral("xdg-email"), "sleep 1\necho 'no mail client configured' >&2\nexit 1\n"));
    // Writes its first argument without a line break, so the file can be compared directly with
    // the expected URL.
    ASSERT_TRUE(
        programs.add(QStringLiteral("xdg-open"), "printf '%s' \"$1\" > \"" + QFile::encodeName(opened) + "\"\n"));
    MyDocument::composeMail() = TRVComposeMail::composeMailWithAttachments;
    // Searches afresh on each call, since the alert appears only later, and passes over alerts
    // that are not visible.
    const auto shownAlert = [this]() -> TRVAlert* {
        for (TRVAlert* alert : document.window()->findChildren<TRVAlert*>())
            if (alert->isVisible())
                return alert;
        return nullptr;
    };

    button(1)->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !document.progressWindowController(); }, mailWaitMilliseconds));
    // xdg-email is still in its one-second sleep here: the progress window has gone, and there is
    // no failure to tell yet.
    EXPECT_FALSE(shownAlert());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAlert() != nullptr; }, mailWaitMilliseconds));
    TRVAlert* alert = shownAlert();
    const QString folder = cache.path() + QStringLiteral("/Stavelo/Mail");
    EXPECT_EQ(alert->messageText(),
              Bundle::mainBundle().localizedString(QStringLiteral("SendEmailNotComposed"),
                                                   QStringLiteral("DocumentStrings")));
    // The text the script wrote to its standard error has to reach the user as the reason.
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("no mail client configured")))
        << alert->informativeText().toStdString();
    EXPECT_TRUE(alert->informativeText().contains(folder)) << alert->informativeText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(opened).size() > 0; }, mailWaitMilliseconds));
    QFile openedFolder(opened);
    ASSERT_TRUE(openedFolder.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(openedFolder.readAll()), QUrl::fromLocalFile(folder).toString());
    // Dismisses the alert, so it is not left open over the window when the fixture is destroyed.
    alert->buttons().first()->click();
}

TEST_F(MailSheetTest, ComesFromTheInterfaceFileWithTheTokenPaletteBesideThePattern)
{
    // Each control must be reachable by its outlet name and sit inside this sheet, not merely
    // exist somewhere in the document.
    for (const char* key :
         {"sendEmailWindow", "sendEmailFilenameExtension", "sendEmailFileTypePopup", "sendEmailImageResolutionTitle",
          "sendEmailImageResolutionPopup", "sendEmailImageColorSpaceTitle", "sendEmailImageColorSpacePopup"}) {
        QWidget* view = document.outlet(QString::fromLatin1(key));
        ASSERT_TRUE(view) << key;
        EXPECT_TRUE(view == sheet || sheet->isAncestorOf(view)) << key;
    }
    EXPECT_EQ(sheet->parentWidget(), document.window());
    auto* palette = sheet->findChild<TRVTokenField*>();
    ASSERT_TRUE(palette);
    EXPECT_TRUE(dynamic_cast<KWTPlaceholderTokenDelegate*>(palette->delegate()));
    // Stops here on another size, since the loop reads four entries from the palette and from the
    // delegate's names.
    ASSERT_EQ(palette->objectValue().size(), 4);
    for (qsizetype index = 0; index < 4; ++index) {
        EXPECT_EQ(palette->displayStringAt(index), KWTPlaceholderTokenDelegate::tokenDisplayNames().at(index));
        EXPECT_EQ(palette->styleAt(index), TRVTokenField::RoundedTokenStyle);
    }
    // A token dragged from the palette arrives in the pattern as its text.
    auto* pattern = document.outlet<QLineEdit>(QStringLiteral("sendEmailFilenameExtension"));
    EXPECT_EQ(pattern->text(), QStringLiteral("@NAME@-@CONTENT@"));
    // The caller owns the returned data, hence the unique_ptr. Index 2 is the third token, and its
    // text brings its own leading dash.
    std::unique_ptr<QMimeData> token(palette->mimeDataForToken(2));
    EXPECT_EQ(token->text(), QStringLiteral("-@DOCNAME@"));
    // With the cursor at the end the insertion appends: "@NAME@-@CONTENT@" becomes
    // "@NAME@-@CONTENT@-@DOCNAME@".
    pattern->setCursorPosition(int(pattern->text().size()));
    pattern->insert(token->text());
    button(1)->click();
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(STVSendEmailFilenameExtension),
              QStringLiteral("@NAME@-@CONTENT@-@DOCNAME@"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !composed.isEmpty(); }, mailWaitMilliseconds));
    const QString documentName = document.displayName();
    // The pattern in the field has no extension; the file type adds it. For the first barcode the
    // parts are Box, A1B2 and the document's name, giving "Box-A1B2-" plus that name and ".pdf".
    EXPECT_EQ(names(composed),
              QStringList({"Box-A1B2-" + documentName + ".pdf", "Box-C3-" + documentName + ".pdf",
                           "Lid-D4-" + documentName + ".pdf"}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !document.progressWindowController(); }, mailWaitMilliseconds));
}

namespace {

// Set for the child run inside the private bus, so that it does not start a further bus and child.
constexpr const char* privateBusVariable = "STV_TEST_ON_PRIVATE_BUS";

// What the stand-in portal received, a call a line: the files behind the descriptors, in order.
struct PortalCall
{
    QStringList paths;
    bool allReadOnly = true;
    bool allWritten = true; // each a regular file with content when the call arrived
};

// Reads the whole report again each time. A file that does not exist yet counts as no calls, which
// is the normal state before the first send.
QList<PortalCall> portalCalls(const QString& reportPath)
{
    QList<PortalCall> calls;
    QFile report(reportPath);
    if (!report.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray& line : report.readAll().split('\n')) {
        // Each record ends with a line break, so splitting leaves an empty piece after the last
        // one.
        if (line.isEmpty())
            continue;
        PortalCall call;
        for (const QJsonValue& attachment :
             QJsonDocument::fromJson(line).object().value(QStringLiteral("attachments")).toArray()) {
            const QJsonObject file = attachment.toObject();
            call.paths.append(file.value(QStringLiteral("path")).toString());
            // The flags add up over the attachments and stay true for a call with none, so a test
            // has to compare paths as well.
            call.allReadOnly = call.allReadOnly && file.value(QStringLiteral("readOnly")).toBool();
            // The portal reports -1 for something that is not a regular file and 0 for an empty
            // one; both fail this check.
            call.allWritten = call.allWritten && file.value(QStringLiteral("size")).toDouble() > 0;
        }
        calls.append(call);
    }
    return calls;
}

} // namespace

// The portal route end to end: sheet, files in the private folder, descriptors over a private
// session bus (dbus-run-session) to a stand-in portal. The test runs itself again inside that bus,
// so that it owns the process's session-bus connection whatever ran before it.
TEST(MailThroughThePortal, AttachesTheWrittenFilesInSelectionOrderFromTheMainThread)
{
    if (!qEnvironmentVariableIsSet(privateBusVariable)) {
        const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        // Skips instead of failing, because without this program the test cannot have a bus of its
        // own.
        if (session.isEmpty())
            GTEST_SKIP() << "dbus-run-session is missing (scripts/setup installs dbus-daemon)";
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(privateBusVariable), QStringLiteral("1"));
        QProcess inside;
        inside.setProcessEnvironment(environment);
        inside.setProcessChannelMode(QProcess::MergedChannels);
        // "--" ends the options of dbus-run-session; what follows is the command to run on the new
        // bus, here this program with just this test selected.
        inside.start(session,
                     {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                      QStringLiteral("--gtest_filter=%1.%2")
                          .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()))});
        ASSERT_TRUE(inside.waitForFinished(180000));
        const std::string output = inside.readAll().toStdString();
        EXPECT_EQ(inside.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(inside.exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }

    CacheHome cache;
    const QString folder = TRVComposeMail::privateMailFolder();
    ASSERT_FALSE(folder.isEmpty());
    QTemporaryDir scratch;
    const QString reportPath = scratch.filePath(QStringLiteral("portal-calls"));
    QProcess portal;
    portal.start(QStringLiteral(FAKE_MAIL_PORTAL_PATH), {reportPath});
    // The portal prints its line only after it owns the bus name. Sending earlier could find no
    // portal and take another route.
    ASSERT_TRUE(portal.waitForReadyRead(mailWaitMilliseconds)) << portal.readAllStandardError().toStdString();
    ASSERT_EQ(portal.readLine().trimmed(), QByteArray("ready"));

    Preferences::registerDefaults();
    UserDefaults::standardUserDefaults().removeObjectForKey(STVSendEmailFileTypeTag);
    DocumentModel::registerClass();
    MyDocument document;
    const QList<std::shared_ptr<KWTGenericBarcode>> barcodes = {code128("Box", "A1B2"), code128("Box", "C3"),
                                                                code128("Lid", "D4")};
    for (const auto& barcode : barcodes)
        document.documentModel()->realDataRoot()->addObject(barcode);
    document.makeWindowControllers();
    document.showWindows();
    QList<TRVComposeMail::Route> routes;
    bool composedOnMainThread = true;
    // Wraps the real composer to note the thread and the route. The completion is captured by
    // value because it may run after this call has returned, and it is passed on so the document
    // still learns the result.
    MyDocument::composeMail() = [&](const QStringList& files, const TRVComposeMail::ComposeCompletion& completion) {
        composedOnMainThread = composedOnMainThread && QThread::currentThread() == qApp->thread();
        TRVComposeMail::composeMailWithAttachments(files,
                                                   [&, completion](TRVComposeMail::Route route, const QString& reason) {
                                                       routes.append(route);
                                                       completion(route, reason);
                                                   });
    };
    // Performs one send through the sheet and returns the record the portal made of it. The number
    // of records beforehand is the index of the new one.
    const auto send = [&](const QList<std::shared_ptr<KWTGenericBarcode>>& selection, int type) -> PortalCall {
        const qsizetype callsBefore = portalCalls(reportPath).size();
        document.selectEntrys(KWTDataEntryList(selection.cbegin(), selection.cend()));
        QAction item;
        item.setObjectName(MyDocument::sendAsEmailAction);
        document.performAction(&item);
        QDialog* sheet = document.sendEmailWindow();
        EXPECT_TRUE(sheet && QTest::qWaitFor([sheet] { return sheet->isVisible(); }, mailWaitMilliseconds));
        auto* popup = document.outlet<QComboBox>(QStringLiteral("sendEmailFileTypePopup"));
        popup->setCurrentIndex(popup->findData(type));
        Q_EMIT popup->activated(popup->currentIndex());
        for (QPushButton* button : sheet->findChildren<QPushButton*>())
            if (button->property("tag").toInt() == 1)
                button->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return portalCalls(reportPath).size() > callsBefore; }, mailWaitMilliseconds));
        // The next send must not begin while this one still shows its progress window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !document.progressWindowController(); }, mailWaitMilliseconds));
        // value() gives an empty PortalCall if no record came, so the comparison of paths fails
        // without reading out of range.
        const PortalCall call = portalCalls(reportPath).value(callsBefore);
        EXPECT_TRUE(call.allReadOnly);
        EXPECT_TRUE(call.allWritten);
        return call;
    };
    const auto inFolder = [&folder](const QStringList& names) {
        QStringList paths;
        for (const QString& name : names)
            paths.append(QDir(folder).filePath(name));
        return paths;
    };

    EXPECT_EQ(send({barcodes.at(1)}, BarcodeExport::PNG).paths, inFolder({"Stavelo.png"}));
    EXPECT_EQ(send(barcodes, BarcodeExport::PDF).paths, inFolder({"Box-A1B2.pdf", "Box-C3.pdf", "Lid-D4.pdf"}));
    // The files of the send before are still in the folder, too young for the clean-up, so the new
    // ones take the " copy" names.
    EXPECT_EQ(send(barcodes, BarcodeExport::PDF).paths,
              inFolder({"Box-A1B2 copy.pdf", "Box-C3 copy.pdf", "Lid-D4 copy.pdf"}));
    const PortalCall document100 = send(barcodes, MyDocument::sendEmailPDFDocumentTag);
    EXPECT_EQ(document100.paths, inFolder({"Stavelo.pdf"}));
    EXPECT_EQ(pages(document100.paths.value(0)), QStringLiteral("3"));
    // Four sends, four times the portal: none of them fell back to xdg-email. The list also proves
    // that the wrapper ran, which composedOnMainThread, being true from the start, cannot.
    EXPECT_EQ(routes, QList<TRVComposeMail::Route>(4, TRVComposeMail::Route::Portal));
    EXPECT_TRUE(composedOnMainThread);

    // The wrapper refers to local variables of this test, so it must be gone before they are.
    MyDocument::composeMail() = TRVComposeMail::composeMailWithAttachments;
    // The portal runs its event loop until it is stopped; waiting afterwards lets the process end
    // before its QProcess is destroyed.
    portal.kill();
    portal.waitForFinished();
}
