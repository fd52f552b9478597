/*
 * Runs an AppController, and the ApplicationLaunch functions around it, through starting up,
 * opening documents, offering menu items, reporting settings and quitting. The fixture tests get
 * their controller from launch() and read m_trace, to which the launch services add a word when
 * called, so the order and number of calls can be checked. The plain TEST cases make no
 * controller: they call ApplicationLaunch directly or start the built program as a process. Modal
 * questions would stop a test, so ErrorBoxAnswerer, AnsweringPanels or QuestionPanels answers
 * them. A test that launches twice resets the controller first and then releases the shared
 * preference window controller.
 */
#include "AppControllerFixture.h"

#include "Application/ApplicationLaunch.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Bundle/Bundle.h"
#include "Controls/FontManager.h"
#include "Controls/STVColorWell.h"
#include "Documents/MyDocument.h"
#include "FileAccess/FileAccess.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "LiveLink/LinkBackServer.h"
#include "RulerView/RulerUnits.h"
#include "UserDefaults/UserDefaults.h"
#include "Windows/TRVWindow.h"

#include "QuestionPanels.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Barcodes are made by class name through the class registry. Some tests call this before
// launch(), so the classes must be registered without a controller.
std::shared_ptr<KWTGenericBarcode> makeBarcode(const QString& className, const QString& content)
{
    // The cast gives null for an object that is no KWTGenericBarcode, and the result is used at
    // once, so the name passed must be that of a registered barcode class.
    auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(ClassRegistry::shared().makeObject(className));
    barcode->setContent(content);
    return barcode;
}

// A document of another kind than the application's own.
class OtherDocument : public Document
{
public:
    // The overrides exist to make the class concrete. The test using it adds one to the controller
    // and validates a menu item, which needs neither saving nor reading.
    QByteArray dataOfType(const QString&, QString*) override { return {}; }
    bool readFromData(const QByteArray&, const QString&, QString*) override { return false; }
};

// Answers the controller's questions at once without opening a window. The controller takes
// ownership through setPanels(), so a test keeps a raw pointer to change the answer and read the
// count, valid while the controller keeps these panels.
class AnsweringPanels : public DocumentPanels
{
public:
    // With Cancel as the first answer, closing an edited document is refused until a test chooses
    // another answer.
    SaveChangesAnswer saveChangesAnswer = SaveChangesAnswer::Cancel;
    int saveChangesQuestions = 0;

    QStringList runOpenPanel(QWidget*, const QStringList&) override { return {}; }
    QString runSavePanel(QWidget*, const QString&, const QStringList&) override { return {}; }
    SaveChangesAnswer askToSaveChanges(QWidget*, const QString&) override
    {
        // The count lets a test tell one question from two, which the answer alone would not show.
        ++saveChangesQuestions;
        return saveChangesAnswer;
    }
    // Errors are dropped, so no modal box can block a test that uses these panels.
    void presentError(QWidget*, const QString&, const QString&) override {}
};

// Presses OK in each error box the application shows while it lives, noting the box's text.
class ErrorBoxAnswerer
{
public:
    // A modal box runs an event loop of its own inside the call that opened it. The timer keeps
    // firing in that loop, so the box is answered while the tested code still waits for it.
    ErrorBoxAnswerer()
    {
        // The connection has no context object. It ends with its sender, m_timer, which is a
        // member, so the captured pointer does not outlive this object.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // With no modal widget, or one of another kind, the cast gives null and the tick does
            // nothing. An accepted box is hidden and no longer the active modal widget, so the
            // next tick does not note it twice.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_texts << box->text();
                m_informativeTexts << box->informativeText();
                m_detailedTexts << box->detailedText();
                box->accept();
            }
        });
        m_timer.start(10);
    }
    const QStringList& texts() const { return m_texts; }
    const QStringList& informativeTexts() const { return m_informativeTexts; }
    const QStringList& detailedTexts() const { return m_detailedTexts; }

private:
    QTimer m_timer;
    QStringList m_texts;
    QStringList m_informativeTexts;
    QStringList m_detailedTexts;
};

// A failed ASSERT leaves this helper but not the test that called it. The file is flushed and
// closed when QFile goes out of scope, so its data is complete once the call returns.
void writeAppFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Top-level widgets include hidden ones, menus and tool tips. Visible widgets of type Window or
// Dialog count, so an open popup does not.
bool anyWindowVisible()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog);
    });
}

using AppControllerTest = AppControllerFixture;

// Passes its own services to ApplicationLaunch instead of using the fixture's launch(), so that
// the lambdas can look at the controller's state at the moment of their call.
TEST_F(AppControllerTest, StartsUpInOrder)
{
    // A value stored earlier would hide the built-in default, which is what the first launch is to
    // show.
    UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("OpenEmptyDocument"));
    // Each flag starts with the opposite of what is expected below, so a service that is not
    // called fails the test too.
    bool untitledBeforeCrashCheck = false;
    bool menuBeforeCrashCheck = true;
    bool menuBeforeLiveLink = false;
    AppController::LaunchServices services;
    services.checkForCrash = [&] {
        m_trace << QStringLiteral("crash check");
        // The crash check is given no controller, and launch() has not returned yet, so
        // m_controller cannot be used. The shared document controller is the way to reach it.
        const auto* controller = qobject_cast<AppController*>(DocumentController::sharedDocumentController());
        untitledBeforeCrashCheck = controller->documents().size() == 1;
        // The item is tested before its menu is asked for, since either may be missing this early
        // in the launch.
        menuBeforeCrashCheck = controller->newBarcodeMenuItem() && controller->newBarcodeMenuItem()->menu();
        // The panes' defaults are registered by now.
        m_trace << UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("UPPPCheckForUpdatesAutomatically")).toString();
    };
    services.publishLiveLinkServer = [&](AppController& controller) {
        m_trace << QStringLiteral("live link");
        menuBeforeLiveLink = controller.newBarcodeMenuItem()->menu() != nullptr;
        return false;
    };
    services.checkForUpdate = [&] { m_trace << QStringLiteral("update check"); };

    m_controller = ApplicationLaunch::launch(services);
    // The middle entry is the stored value seen from inside the crash check: "false" is the
    // default for automatic checking. The missing "update check" entry shows that this default was
    // obeyed.
    EXPECT_EQ(m_trace, (QStringList{"crash check", "false", "live link"}));
    EXPECT_TRUE(untitledBeforeCrashCheck);   // "OpenEmptyDocument" is on by default
    EXPECT_FALSE(menuBeforeCrashCheck);
    EXPECT_TRUE(menuBeforeLiveLink);

    EXPECT_EQ(TRVPreferenceWindowController::sharedPreferenceWindowController()->validPrefPaneIdentifiers(),
              (QStringList{"GeneralPreferencePanel", "DefaultParameter", "LabelsPrefPanel",
                           "MeasurementPreferencePanel", "UpdatePreferencePanel"}));

    // With automatic checking on, the update check comes last.
    m_controller.reset();
    // The preference window controller is shared and would carry over into the second launch. It
    // goes after the controller that used it.
    TRVPreferenceWindowController::releaseSharedPreferenceWindowController();
    UserDefaults::standardUserDefaults().setBoolForKey(true, QStringLiteral("UPPPCheckForUpdatesAutomatically"));
    m_trace.clear();
    // The same services are used again. Their lambdas hold m_trace by reference, so the list
    // cleared above now takes the entries of the second launch alone.
    m_controller = ApplicationLaunch::launch(services);
    // The standard defaults are shared by the tests of this process, so the setting is taken back
    // as soon as the launch has read it.
    UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("UPPPCheckForUpdatesAutomatically"));
    EXPECT_EQ(m_trace, (QStringList{"crash check", "true", "live link", "update check"}));
}

TEST_F(AppControllerTest, OpensNoUntitledDocumentWhenSwitchedOff)
{
    launch(WithoutUntitledDocument);
    EXPECT_TRUE(m_controller->documents().isEmpty());
}

TEST_F(AppControllerTest, RegistersTheRulerUnitsWithTheRulersOwnFactors)
{
    launch();
    // The rows stand in the order of registration, as they are compared by index. The factors are
    // points per unit and rounded: a centimetre is 72 / 2.54 = 28.3465 points but is registered as
    // 28.35, so a factor worked out afresh would fail the exact comparison below.
    const struct {
        const char* name;
        double pointsPerUnit;
        QList<float> stepUp;
        QList<float> stepDown;
    } expected[] = {
        {"TRVUnitPointType", 1.0, {10}, {0.5f}},
        {"TRVUnitMeterType", 2834.65, {2}, {0.5f, 0.2f}},
        {"TRVUnitCentimeterType", 28.35, {2}, {0.5f, 0.2f}},
        {"TRVUnitMillimeterType", 2.835, {5}, {0.5f, 0.2f}},
        {"TRVUnitInchType", 72.0, {2}, {0.5f}},
    };
    const QList<RulerUnit> units = RulerUnits::registeredUnits();
    // The loop indexes five units, so a shorter list must end the test here.
    ASSERT_EQ(units.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(units[i].name, QString::fromLatin1(expected[i].name));
        EXPECT_FALSE(units[i].abbreviation.isEmpty());
        EXPECT_DOUBLE_EQ(units[i].unitToPointsConversionFactor, expected[i].pointsPerUnit);
        EXPECT_EQ(units[i].stepUpCycle, expected[i].stepUp);
        EXPECT_EQ(units[i].stepDownCycle, expected[i].stepDown);
    }
}

// Checks the menu's layout by position: 32 barcode classes and 8 separators make the 40 items.
TEST_F(AppControllerTest, NewBarcodeMenuListsTheClassesWithTheirSeparators)
{
    launch(WithoutUntitledDocument);
    QMenu* menu = m_controller->newBarcodeMenuItem()->menu();
    ASSERT_TRUE(menu);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 40);
    // Positions count from 1 while the list counts from 0. Position 8 is items[7], and the last
    // separator, 38, is items[37], just before "QR Code" at items[38].
    const QList<int> separatorPositions{8, 12, 15, 19, 22, 28, 33, 38};   // counted from 1
    QStringList classNames;
    for (int position = 1; position <= 40; ++position) {
        // An item carries its class name as its data, while its text is the display name. The
        // first item has "EAN13" as data and "EAN-13" as text.
        QAction* item = items[position - 1];
        EXPECT_EQ(item->isSeparator(), separatorPositions.contains(position)) << position;
        if (!item->isSeparator())
            classNames << item->data().toString();
    }
    EXPECT_EQ(classNames.size(), 32);
    EXPECT_EQ(classNames.first(), QStringLiteral("EAN13"));
    EXPECT_EQ(classNames.last(), QStringLiteral("DataMatrix"));
    EXPECT_EQ(items[0]->text(), QStringLiteral("EAN-13"));    // the "BarcodeStrings" display names
    EXPECT_EQ(items[38]->text(), QStringLiteral("QR Code"));

    // No document can take a new barcode: every item is disabled until one is open.
    for (QAction* item : items)
        EXPECT_FALSE(item->isEnabled() && !item->isSeparator()) << item->text().toStdString();
    m_controller->openUntitledDocumentAndDisplay(true, nullptr);
    // The menu is not popped up here, so the signal it would send before showing is sent by hand.
    // The items must match the newly opened document after it.
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(items[0]->isEnabled());
}

// Goes through the conditions one at a time: no document, a foreign document, the right kind with
// nothing selected, and at last a selection. The item must stay refused until the last step.
TEST_F(AppControllerTest, NewDocumentFromSelectionIsOnlyOfferedForASelection)
{
    launch(WithoutUntitledDocument);
    // The search is by object name and goes through the menu's children at any depth, so the
    // action is found whichever submenu holds it.
    QAction* item = m_controller->applicationMenu()->findChild<QAction*>(AppController::newDocumentFromSelectionAction);
    ASSERT_TRUE(item);
    EXPECT_FALSE(m_controller->validateMenuItem(item));   // no document

    // The controller takes over the document, and the returned pointer is valid while the
    // controller keeps it.
    Document* other = m_controller->addDocument(std::make_unique<OtherDocument>());
    m_controller->setCurrentDocument(other);
    EXPECT_FALSE(m_controller->validateMenuItem(item));   // not the application's document

    Document* document = m_controller->addDocument(std::make_unique<MyDocument>(KWTDataEntryList{makeBarcode("EAN13", "400638133393")}));
    document->makeWindowControllers();
    m_controller->setCurrentDocument(document);
    EXPECT_FALSE(m_controller->validateMenuItem(item));   // nothing selected

    // The static cast holds because the document was made as a MyDocument just above.
    auto* myDocument = static_cast<MyDocument*>(document);
    // Selects the top-level entries, here the one barcode.
    myDocument->selectEntrys(myDocument->documentModel()->realDataRoot()->subObjects());
    EXPECT_TRUE(m_controller->validateMenuItem(item));
}

// The selection holds a group and also a barcode inside it. Copying entry by entry would give the
// barcode twice, once in its group and once on its own. The copy must have one root, "Shelf", with
// one member.
TEST_F(AppControllerTest, NewDocumentFromSelectionCopiesAGroupAndItsSelectedMemberOnce)
{
    launch(WithoutUntitledDocument);
    auto group = std::make_shared<KWTDataGroupEntry>();
    group->setName(QStringLiteral("Shelf"));
    const auto member = makeBarcode("EAN13", "400638133393");
    group->addObject(member);
    // This entry stays unselected, so it shows that the rest of the source is not taken along.
    const auto outside = makeBarcode("Code128", "OUTSIDE");
    auto* source = static_cast<MyDocument*>(m_controller->addDocument(std::make_unique<MyDocument>(KWTDataEntryList{group, outside})));
    source->makeWindowControllers();
    m_controller->setCurrentDocument(source);
    source->selectEntrys({group, member});

    m_controller->newDocumentFromSelection();
    ASSERT_EQ(m_controller->documents().size(), 2);
    // The new document is the last in the list, after the source.
    auto* copy = qobject_cast<MyDocument*>(m_controller->documents().last());
    ASSERT_TRUE(copy);
    const KWTDataEntryList roots = copy->documentModel()->realDataRoot()->subObjects();
    ASSERT_EQ(roots.size(), 1);
    EXPECT_EQ(roots[0]->name(), QStringLiteral("Shelf"));
    // Entries are held by shared pointers, so different pointers are needed to show that the group
    // was copied and not shared between the two documents.
    EXPECT_NE(roots[0], group);
    ASSERT_EQ(roots[0]->subObjects().size(), 1);
    auto copiedMember = std::dynamic_pointer_cast<KWTGenericBarcode>(roots[0]->subObjects()[0]);
    ASSERT_TRUE(copiedMember);
    EXPECT_NE(copiedMember, member);
    // The copied member must point to the copied group. A parent left from the source would tie
    // the two documents together.
    EXPECT_EQ(copiedMember->parent(), roots[0]);

    // Editing the copy leaves the source alone.
    copiedMember->setContent(QStringLiteral("501234567890"));
    EXPECT_EQ(member->content(), QStringLiteral("400638133393"));
    EXPECT_EQ(group->subObjects().size(), 1);
}

// The pointers after the first and second request are compared, so a second window made in place
// of the first would show.
TEST_F(AppControllerTest, CreditsAndAboutWindowsAreMadeOnceAndReused)
{
    launch();
    m_controller->showCreditsWindow();
    LicenseWindowController* credits = m_controller->licenseWindowController();
    ASSERT_TRUE(credits);
    m_controller->showCreditsWindow();
    EXPECT_EQ(m_controller->licenseWindowController(), credits);
    m_controller->showAboutBox();
    AboutBox* about = m_controller->aboutBoxWindow();
    ASSERT_TRUE(about);
    m_controller->showAboutBox();
    EXPECT_EQ(m_controller->aboutBoxWindow(), about);
}

// The first argument is the program's name and is dropped. In the last case "-x" is skipped as an
// option and the first "--" ends the options, so "-dash.stvl" and the second "--" both count as
// file names. Names come back as they were typed.
TEST(ApplicationLaunch, TheDocumentsNamedOnTheCommandLineAreTheArgumentsThatAreNoOptions)
{
    EXPECT_EQ(ApplicationLaunch::documentFileNames({"stavelo"}), QStringList());
    EXPECT_EQ(ApplicationLaunch::documentFileNames({"stavelo", "Shelf.stvl", "--verbose", "/tmp/b c.stvl"}),
              (QStringList{"Shelf.stvl", "/tmp/b c.stvl"}));
    EXPECT_EQ(ApplicationLaunch::documentFileNames({"stavelo", "-x", "--", "-dash.stvl", "--"}),
              (QStringList{"-dash.stvl", "--"}));
}

// Each start reads the settings anew; a damaged file is told of at the start that finds it and
// then kept aside, so the next start has nothing to tell.
TEST(ApplicationLaunch, DamagedSettingsAreToldOnceForEachDamageWithTheFileKept)
{
    // The settings lie in a folder of the test's own, so the user's settings are not touched.
    QTemporaryDir folder;
    const QString path = folder.filePath(UserDefaults::fileName());
    const auto damage = [&path] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The data starts with the mark of a binary property list, but no valid list follows.
        file.write("bplist00 damaged");
    };
    QStringList told;
    // A new UserDefaults object stands for a new start of the program. Message and information are
    // joined by a space, so one report gives one string.
    const auto start = [&] {
        const UserDefaults defaults(folder.path());
        ApplicationLaunch::reportUnreadableSettings(
            defaults,
            [&told](const QString& message, const QString& information) { told << message + u' ' + information; });
    };
    // Of these four starts, the first and third find a damaged file. The list therefore gets two
    // reports, and the kept files are numbered on from ".damaged-1" to ".damaged-2" so that the
    // older one is not overwritten.
    damage();
    start();
    start();
    damage();
    start();
    start();
    const QString message =
        QStringLiteral("Your settings could not be read and were reset. The old file was kept as \u201c%1\u201d.");
    EXPECT_EQ(told,
              (QStringList{message.arg(path + QStringLiteral(".damaged-1")),
                           message.arg(path + QStringLiteral(".damaged-2"))}));
}

// A settings file that cannot be opened is no damaged file: the user is told why it could not be
// read and that changes are not kept, and the file stays (the owner's read bit stands in for the
// permission, which root would not be refused).
TEST(ApplicationLaunch, SettingsThatCannotBeReadAreToldWithTheReasonAndLeftInPlace)
{
    // Must be in force before the settings are read, and lasts to the end of the test.
    const FileAccess::ScopedOwnerReadBitCheck ownerReadBit;
    QTemporaryDir folder;
    const QString path = folder.filePath(UserDefaults::fileName());
    {
        // The inner scope closes the file, so its contents are written before the permissions are
        // taken away.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bplist00 whatever it holds");
    }
    // An empty set takes away every permission. The folder can still remove the file afterwards,
    // as that depends on the folder's permissions and not on the file's.
    ASSERT_TRUE(QFile::setPermissions(path, {}));
    QStringList told;
    const UserDefaults defaults(folder.path());
    ApplicationLaunch::reportUnreadableSettings(defaults, [&told](const QString& message, const QString& information) {
        told << message + u' ' + information;
    });
    EXPECT_EQ(told,
              QStringList{QStringLiteral("Your settings could not be read. The file \u201c%1\u201d could not be "
                                         "read (Permission denied). It is left as it is, and settings you change "
                                         "are not kept after you quit Stavelo.")
                              .arg(path)});
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".damaged-1")));
}

// Help, version and unknown options answer without a display and open no window: an unknown
// option is refused with the usage on standard error. Qt's own options pass, with their values.
TEST(ApplicationLaunch, HelpVersionAndUnknownOptionsAnswerOnTheTerminalAndExit)
{
    // Exit code 0 goes with an answer and 2 with a refusal. In the last row "-style" takes the
    // following "-x" as its value, so the "-x" that is refused one row above passes here.
    // "-display" takes ":9" in the same way, and "-y" is the first option left unknown.
    const struct
    {
        QStringList arguments;
        int exitCode;
        // An empty string means that nothing at all may be printed on standard output.
        const char* standardOutput;   // the start of it
        // An empty string is contained in any text, so such a row does not check standard error.
        const char* standardError;    // a line of it
    } rows[] = {{{"--help"}, 0, "Usage: stavelo [FILE.stvl]", ""},
                {{"-h", "Shelf.stvl"}, 0, "Usage: stavelo [FILE.stvl]", ""},
                {{"--version"}, 0, "Stavelo 1.", ""},
                {{"-platform", "offscreen", "--version"}, 0, "Stavelo 1.", ""},
                {{"--bogus"}, 2, "", "stavelo: unknown option \u201c--bogus\u201d"},
                {{"Shelf.stvl", "-x"}, 2, "", "Usage: stavelo [FILE.stvl]"},
                {{"-platform", "offscreen", "-style", "-x", "--reverse", "-stylesheet=a.qss", "-display", ":9", "-y"},
                 2,
                 "",
                 "stavelo: unknown option \u201c-y\u201d"}};
    QTemporaryDir home;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        QProcess stavelo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without these variables the program finds no display or platform in its surroundings,
        // which shows that the answer needs none.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        // Points the program to an empty settings folder instead of the one of the user running
        // the tests.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        stavelo.setProcessEnvironment(environment);
        stavelo.start(QStringLiteral(STV_STAVELO_EXECUTABLE), row.arguments);
        // Gives false after 30 seconds, for instance when the program opened a window and runs on.
        const bool finished = stavelo.waitForFinished(30000);
        if (!finished) {
            // The process is ended before the assertion, because a failed ASSERT leaves the test
            // at once.
            stavelo.kill();
            stavelo.waitForFinished();
        }
        ASSERT_TRUE(finished) << "the program kept running";
        // An exit code means something only after a normal exit, so a crash is told apart first.
        EXPECT_EQ(stavelo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(stavelo.exitCode(), row.exitCode);
        const QString output = QString::fromUtf8(stavelo.readAllStandardOutput());
        const QString errors = QString::fromUtf8(stavelo.readAllStandardError());
        if (*row.standardOutput == 0) {
            EXPECT_TRUE(output.isEmpty()) << output.toStdString();
        } else {
            EXPECT_TRUE(output.startsWith(QString::fromUtf8(row.standardOutput))) << output.toStdString();
        }
        EXPECT_TRUE(errors.contains(QString::fromUtf8(row.standardError))) << errors.toStdString();
    }
}

TEST_F(AppControllerTest, DocumentsNamedOnTheCommandLineOpenInsteadOfTheUntitledDocument)
{
    QTemporaryDir folder;
    // This document is never given to a controller. It serves to produce the bytes of a real
    // document file.
    MyDocument saved(KWTDataEntryList{makeBarcode("EAN13", "400638133393")});
    QString error;
    const QByteArray data = saved.dataOfType(MyDocument::typeName, &error);
    const QString shelf = folder.filePath(QStringLiteral("Shelf.stvl"));
    const QString damaged = folder.filePath(QStringLiteral("Damaged.stvl"));
    writeAppFile(shelf, data);
    writeAppFile(damaged, data.left(data.size() / 2));

    {
        // The error box is modal and would keep launch() from returning, so the answerer must
        // already be alive when launch() is called.
        ErrorBoxAnswerer answerer;
        launch(WithUntitledDocument, {shelf, damaged});
        EXPECT_EQ(answerer.texts(), QStringList{DocumentController::couldNotOpenMessage(damaged)});
    }
    // Two files were named and an untitled document was allowed, yet there is one document: the
    // damaged file adds none, and the opened one makes the untitled document unneeded.
    ASSERT_EQ(m_controller->documents().size(), 1);
    Document* opened = m_controller->documents().first();
    EXPECT_EQ(opened->fileName(), shelf);
    EXPECT_FALSE(opened->isDocumentEdited());
    ASSERT_EQ(opened->windows().size(), 1);
    EXPECT_TRUE(opened->windows().first()->isVisible());
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(m_controller->recentDocumentFileNames().value(0), shelf);

    // When nothing named opens, the untitled document still gives the application a window.
    m_controller.reset();
    TRVPreferenceWindowController::releaseSharedPreferenceWindowController();
    {
        ErrorBoxAnswerer answerer;
        launch(WithUntitledDocument, {damaged});
        EXPECT_EQ(answerer.texts().size(), 1);
    }
    ASSERT_EQ(m_controller->documents().size(), 1);
    // An empty file name tells the untitled document from one opened from a file.
    EXPECT_TRUE(m_controller->documents().first()->fileName().isEmpty());
}

// A file cut short or of another program is told in plain words; what the reader found is the
// alert's detail only.
TEST_F(AppControllerTest, ADamagedOrForeignFileIsSaidToBeSoInPlainWords)
{
    // Uses two unreadable files: one lacks just its last ten bytes, so it begins like a real
    // document, and the other is plain text.
    QTemporaryDir folder;
    MyDocument saved(KWTDataEntryList{makeBarcode("EAN13", "400638133393")});
    QString error;
    const QByteArray data = saved.dataOfType(MyDocument::typeName, &error);
    const QString damaged = folder.filePath(QStringLiteral("Damaged.stvl"));
    const QString foreign = folder.filePath(QStringLiteral("Notes.stvl"));
    writeAppFile(damaged, data.left(data.size() - 10));
    writeAppFile(foreign, "Shopping: muesli, milk\n");
    ErrorBoxAnswerer answerer;
    launch(WithUntitledDocument, {damaged, foreign});
    EXPECT_EQ(answerer.texts(),
              (QStringList{DocumentController::couldNotOpenMessage(damaged),
                           DocumentController::couldNotOpenMessage(foreign)}));
    const QString plainWords =
        Bundle::mainBundle().localizedString(QStringLiteral("DocumentDamaged"), QStringLiteral("DocumentStrings"));
    // The key itself coming back would mean that no wording was found, and the comparison of the
    // texts below would prove little.
    EXPECT_NE(plainWords, QStringLiteral("DocumentDamaged"));
    EXPECT_EQ(answerer.informativeTexts(), (QStringList{plainWords, plainWords}));
    // The loop below would pass on an empty list, so the count is settled first.
    ASSERT_EQ(answerer.detailedTexts().size(), 2);
    for (const QString& detail : answerer.detailedTexts())
        EXPECT_FALSE(detail.isEmpty());
}

TEST_F(AppControllerTest, ClosingTheLastWindowQuitsAfterTheReviewOfUnsavedDocuments)
{
    // Must be set before launch(), which decides then whether to publish the server.
    m_publishServer = true;
    launch(WithUntitledDocument);
    // The server has to be there now, or its absence at the end would prove nothing.
    ASSERT_TRUE(LinkBackServer::serverNamed(AppController::liveLinkServerName));
    auto answering = std::make_unique<AnsweringPanels>();
    // Taken before the move, after which the unique pointer is empty.
    AnsweringPanels* panels = answering.get();
    m_controller->setPanels(std::move(answering));
    ASSERT_TRUE(m_controller->applicationShouldTerminateAfterLastWindowClosed());   // no global menu bar here
    ASSERT_EQ(m_controller->documents().size(), 1);
    auto* document = qobject_cast<MyDocument*>(m_controller->documents().first());
    // Adding a barcode makes the document edited. Closing an unchanged one would not ask.
    document->addNewBarcode(QStringLiteral("EAN13"));
    ASSERT_TRUE(document->isDocumentEdited());
    QWidget* window = document->window();

    // The close box asks about the unsaved change; cancelled, the window and the run go on.
    EXPECT_FALSE(window->close());
    // Runs the events the close may have left behind, so a quit posted for later would be in the
    // trace by now.
    QCoreApplication::processEvents();
    EXPECT_EQ(panels->saveChangesQuestions, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(m_trace.contains(QStringLiteral("quit")));

    panels->saveChangesAnswer = DocumentPanels::SaveChangesAnswer::DontSave;
    EXPECT_TRUE(window->close());
    QCoreApplication::processEvents();
    // One question for each of the two closes. A total of three would mean that quitting asked
    // again about a document already dealt with.
    EXPECT_EQ(panels->saveChangesQuestions, 2);
    EXPECT_TRUE(m_controller->documents().isEmpty());
    EXPECT_FALSE(anyWindowVisible());
    // The count is compared with 1 because a second quit after the same close would be wrong too.
    EXPECT_EQ(m_trace.count(QStringLiteral("quit")), 1);
    EXPECT_FALSE(LinkBackServer::serverNamed(AppController::liveLinkServerName));
}

// Quitting must wait for the last window and not for the last document. Both ways of closing are
// followed by the pending events before the trace is read.
TEST_F(AppControllerTest, APreferenceWindowLeftOpenAfterTheLastDocumentQuitsWhenItCloses)
{
    launch(WithUntitledDocument);
    m_controller->showPreferences();
    QWidget* preferences = TRVPreferenceWindowController::sharedPreferenceWindowController()->window();
    ASSERT_TRUE(preferences->isVisible());

    // File > Close hides the document's window without a close event.
    m_controller->closeCurrentDocument();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_controller->documents().isEmpty());
    EXPECT_FALSE(m_trace.contains(QStringLiteral("quit")));

    preferences->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_trace.count(QStringLiteral("quit")), 1);
}

// Both panels are still visible when the document closes, and the quit must come all the same.
TEST_F(AppControllerTest, TheSharedFontAndColourPanelsDoNotKeepTheApplicationRunning)
{
    launch(WithUntitledDocument);
    QWidget* fontPanel = FontManager::sharedFontManager().fontPanel();
    QWidget* colourPanel = STVColorWell::sharedColorPanel();
    fontPanel->show();
    colourPanel->show();

    m_controller->closeCurrentDocument();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_controller->documents().isEmpty());
    EXPECT_EQ(m_trace.count(QStringLiteral("quit")), 1);
    // The panels are shared and outlast this test, so they are hidden again for the tests that
    // follow.
    fontPanel->hide();
    colourPanel->hide();
}

// A question or panel about a document that stops Quit, asked about document c (Quit's own about a).
struct QuitRefusedUnder
{
    const char* name;
    // Opens the question and returns once it has been answered, since the question runs its own
    // event loop inside the call.
    std::function<void(AppController& controller, MyDocument& a, MyDocument& c)> ask;
    char askedAbout; // the document of the question Quit is refused under, the innermost
};

// GoogleTest finds this function by the type of its argument and prints the row's name in
// messages. Without it the row would appear as raw bytes.
void PrintTo(const QuitRefusedUnder& row, std::ostream* out)
{
    *out << row.name;
}

// Adds the table row as a parameter to the fixture, which TEST_P needs.
class ARefusedQuit : public AppControllerFixture, public ::testing::WithParamInterface<QuitRefusedUnder>
{
};

// The first row calls terminate() to bring up Quit's own question, and the test then calls it
// again from inside that question. The other rows start with a question or panel about one
// document.
const QuitRefusedUnder quitsRefusedUnderAQuestion[] = {
    {"QuitsOwnQuestion", [](AppController& controller, MyDocument&, MyDocument&) { controller.terminate(); }, 'a'},
    {"CloseQuestion", [](AppController&, MyDocument&, MyDocument& c) { c.window()->close(); }, 'c'},
    {"RevertQuestion",
     [](AppController& controller, MyDocument&, MyDocument& c) { controller.revertDocumentToSaved(&c); }, 'c'},
    {"SavePanel", [](AppController&, MyDocument&, MyDocument& c) { c.saveDocumentAs(); }, 'c'},
    // a's close question first; from its loop, c's: the answer to a's waits for c's loop to end.
    {"ASecondQuestionFromTheFirstsLoop",
     [](AppController&, MyDocument& a, MyDocument& c) {
         // The call is queued, as close() on the next line does not return before its question is
         // answered. The event loop of that question then runs the call and opens the second
         // question inside the first.
         QMetaObject::invokeMethod(&c, [&c] { c.window()->close(); }, Qt::QueuedConnection);
         a.window()->close();
     },
     'c'},
};

// Quit pressed in another window while a question stops it: besides the beep, which may go
// unheard, the window with that question comes to the front and the question takes the focus.
TEST_P(ARefusedQuit, BringsTheQuestionThatStopsItToTheFront)
{
    const QuitRefusedUnder& row = GetParam();
    launch(WithoutUntitledDocument);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto answering = std::make_unique<QuestionPanels>();
    QuestionPanels* panels = answering.get();
    m_controller->setPanels(std::move(answering));
    QHash<char, MyDocument*> documents;
    // The documents are opened in the order a, b, c. No row asks about b, so its window can stand
    // for the other window in which Quit is pressed.
    for (const char name : {'a', 'b', 'c'}) {
        auto* document = qobject_cast<MyDocument*>(m_controller->openUntitledDocumentAndDisplay(true, nullptr));
        ASSERT_TRUE(document);
        ASSERT_TRUE(document->saveToFile(folder.filePath(QLatin1Char(name) + QStringLiteral(".stvl")),
                                         MyDocument::typeName, nullptr));
        // The document is saved and then changed: it has a file to revert to and an unsaved change
        // to be asked about.
        ASSERT_TRUE(document->createNewGroup());
        documents.insert(name, document);
    }
    QWidget* other = documents.value('b')->window();
    bool wasAsked = false;
    bool isQuestionActiveAfterwards = false;
    // Picks the question during which the callback is to run. With two nested questions this is
    // c's, the inner one.
    panels->meanwhileWindow = documents.value(row.askedAbout)->window();
    panels->meanwhile = [&](QDialog& question) {
        wasAsked = true;
        // The question must first lose its place in front. Without the wait, it might still be
        // active from before, and the check after Quit would pass for the wrong reason.
        other->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(other));
        // Called from within the question's event loop, as a user would press Quit while the
        // question is open.
        m_controller->terminate();
        // The window system makes a window active, in an event of its own.
        isQuestionActiveAfterwards = QTest::qWaitFor([&] { return QApplication::activeWindow() == &question; });
    };

    row.ask(*m_controller, *documents.value('a'), *documents.value('c'));

    // The callback may not have run at all, in which case the checks below would say nothing about
    // Quit.
    ASSERT_TRUE(wasAsked);
    EXPECT_TRUE(isQuestionActiveAfterwards);
    EXPECT_FALSE(m_trace.contains(QStringLiteral("quit")));
    EXPECT_EQ(m_controller->documents().size(), 3);
}

// The row's name becomes the last part of the test's name, as in
// Questions/ARefusedQuit.BringsTheQuestionThatStopsItToTheFront/SavePanel. It must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Questions, ARefusedQuit, ::testing::ValuesIn(quitsRefusedUnderAQuestion),
                         [](const ::testing::TestParamInfo<QuitRefusedUnder>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
