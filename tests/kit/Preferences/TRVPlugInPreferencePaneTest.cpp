/*
 * Checks preference panes that come from plug-in bundles, both on their own and through the
 * preference window controller. A pane reads its label, icon and category from the bundle's
 * Info.plist and loads the library later, when something needs it. The tests use a ready-built
 * TestPane.prefPane, altered copies of it, and small bundles written on the spot. Refusals show in
 * three ways: the controller has no pane for the identifier, the pane does not reach the loaded
 * state, or a warning is logged. The fixture gives each test a scratch folder inside the plug-in
 * folder and a controller that is released afterwards.
 */
#include "Preferences/TRVPlugInPreferencePane.h"
#include "Preferences/TRVPreferenceWindowController.h"

#include "Windows/TRVWindow.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Pane = TRVPlugInPreferencePane;
using State = TRVPlugInPreferencePane::State;

// Must equal the CFBundleIdentifier of the test bundle, since panes are looked up by it.
const QString testPaneIdentifier = QStringLiteral("org.stavelo.test.TestPane");
// The fill colour of the test bundle's icon, TestPaneIcon.svg.
const QColor testPaneIconColour(0x1e, 0x90, 0xff);

QString testBundlePath()
{
    return Pane::applicationPlugInsFolder() + QStringLiteral("/TestPane.prefPane");
}

// Samples the middle pixel, away from edges where scaling could blend the colour.
QColor centreColour(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Creates missing parent folders first, because QFile does not. Truncate lets it replace a file
// that is already there, as the Info.plist of a copied bundle is.
void writePlugInFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A copy of the test bundle under another identifier.
QString copyTestBundle(const QString& folder, const QString& identifier)
{
    const QString copy = folder + QStringLiteral("/Copy.prefPane");
    QDirIterator files(testBundlePath(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        // Cuts off the bundle's own path and keeps the rest with its leading slash, so
        // /images/x.svg lands in the same subfolder of the copy.
        const QString target = copy + source.mid(testBundlePath().size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(source, target);
    }
    // Overwrites the copied Info.plist. The new identifier keeps the copy apart from the original,
    // while the library and the principal class stay the same.
    writePlugInFile(copy + QStringLiteral("/Info.plist"),
              "\"CFBundleIdentifier\" = \"" + identifier.toUtf8()
                  + "\";\n\"CFBundleExecutable\" = \"TestPane.so\";\n\"NSPrincipalClass\" = \"TRVTestPrefPanePlugIn\";\n");
    return copy;
}

// Adds to the permissions the path already has, so the owner keeps access and only the named right
// is new.
void addPermissions(const QString& path, QFileDevice::Permissions added)
{
    ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | added));
}

// Collects the warnings logged while it lives.
class PlugInWarningCapture
{
public:
    // The old handler is saved as the new one goes in, and the list is emptied of what an earlier
    // capture left.
    PlugInWarningCapture() : m_previous(qInstallMessageHandler(capture)) { s_warnings.clear(); }
    ~PlugInWarningCapture() { qInstallMessageHandler(m_previous); }
    const QStringList& warnings() const { return s_warnings; }

private:
    // Qt takes a plain function without a context pointer, which is why this is static and the
    // list is shared; captures must not overlap. Messages of other types are dropped while a
    // capture lives, since nothing is passed on to the previous handler.
    static void capture(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg)
            s_warnings.append(message);
    }
    static inline QStringList s_warnings;
    QtMessageHandler m_previous;
};

class TRVPlugInPreferencePaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Stops early when the test bundle has not been built, as the tests that load it would
        // otherwise fail less clearly.
        ASSERT_TRUE(QFileInfo(testBundlePath() + QStringLiteral("/TestPane.so")).isFile());
        ASSERT_TRUE(scratch.isValid());
        controller = TRVPreferenceWindowController::initWithAutosaveName(QString());
        ASSERT_NE(controller, nullptr);
    }
    // The controller is shared, so it is released to keep one test's panes out of the next.
    void TearDown() override { TRVPreferenceWindowController::releaseSharedPreferenceWindowController(); }

    // Inside the plug-in folder, where bundles may be trusted.
    QTemporaryDir scratch{Pane::applicationPlugInsFolder() + QStringLiteral("/scratch-XXXXXX")};
    TRVPreferenceWindowController* controller = nullptr;
};

} // namespace

TEST_F(TRVPlugInPreferencePaneTest, ShowsItsLabelIconAndCategoryBeforeLoading)
{
    const Pane pane(testBundlePath());
    EXPECT_EQ(pane.state(), State::unloaded);
    EXPECT_EQ(pane.identifier(), testPaneIdentifier);
    EXPECT_EQ(pane.label(), QStringLiteral("Test Pane"));
    EXPECT_EQ(pane.category(), QStringLiteral("Testing"));
    EXPECT_EQ(pane.version(), QStringLiteral("1.2"));
    EXPECT_EQ(pane.helpURL(), QStringLiteral("https://example.org/help/testpane"));
    // Measured without the device pixel ratio, so a sharper image for a dense screen still counts
    // as 32 by 32.
    EXPECT_EQ(pane.icon().deviceIndependentSize(), QSizeF(32, 32));
    EXPECT_EQ(centreColour(pane.icon()), testPaneIconColour);
    // Checked again at the end: none of the getters above may load the library.
    EXPECT_EQ(pane.state(), State::unloaded);
}

TEST_F(TRVPlugInPreferencePaneTest, LoadsWhenItsSortOrderIsSet)
{
    Pane pane(testBundlePath());
    // This call alone takes the pane from unloaded to loaded.
    pane.setSortOrder(3);
    ASSERT_EQ(pane.state(), State::loaded);
    EXPECT_EQ(pane.sortOrder(), 3u);
    ASSERT_NE(pane.mainView(), nullptr);
    EXPECT_EQ(pane.mainView()->objectName(), QStringLiteral("TestPaneView"));
    QWidget other;
    // A plug-in pane keeps the view its library supplies, so setting another one has no effect.
    pane.setMainView(&other);
    EXPECT_EQ(pane.mainView()->objectName(), QStringLiteral("TestPaneView"));
}

TEST_F(TRVPlugInPreferencePaneTest, WindowAddsAndShowsThePlugInsOfItsFolder)
{
    controller->addPluginsOfTypeFromPath(QStringLiteral("prefPane"), Pane::applicationPlugInsFolder());
    const TRVPreferenceWindowController::Pane pane = controller->prefPaneWithIdentifier(testPaneIdentifier);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->label(), QStringLiteral("Test Pane"));
    EXPECT_EQ(controller->categoryForIdentifier(testPaneIdentifier), QStringLiteral("Testing"));
    ASSERT_TRUE(controller->selectPaneWithIdentifier(testPaneIdentifier));
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Test Pane"));
    // Selecting the pane puts its own view into the window, not a copy or a wrapper around it.
    EXPECT_EQ(controller->window()->centralWidget()->objectName(), QStringLiteral("TestPaneView"));
}

TEST_F(TRVPlugInPreferencePaneTest, DelegateApprovesAndHearsOfPlugIns)
{
    // Writes down what it is told, and refuses what it is asked to.
    class Delegate : public TRVPreferenceWindowControllerDelegate
    {
    public:
        // Claims only the two messages overridden below.
        bool respondsTo(Message message) const override
        {
            return message == Message::shouldLoadPreferencePane || message == Message::didLoadPreferencePane;
        }
        bool shouldLoadPreferencePane(const QString&) override { return approves; }
        void didLoadPreferencePane(const QString& identifier) override { loaded.append(identifier); }

        bool approves = false;
        QStringList loaded;
    };
    Delegate delegate;
    controller->setDelegate(&delegate);
    {
        // The inner block ends the capture before the second attempt, so later messages go to the
        // usual handler again.
        const PlugInWarningCapture capture;
        controller->addPluginFromPath(testBundlePath());
        EXPECT_EQ(controller->prefPaneWithIdentifier(testPaneIdentifier), nullptr);
        EXPECT_TRUE(capture.warnings().contains(QStringLiteral("delegate did not approve plugin ") + testPaneIdentifier));
    }
    delegate.approves = true;
    // The same path is offered again: an earlier refusal must not be remembered.
    controller->addPluginFromPath(testBundlePath());
    EXPECT_NE(controller->prefPaneWithIdentifier(testPaneIdentifier), nullptr);
    // Exactly one entry, so the refused attempt was not reported as loaded.
    EXPECT_EQ(delegate.loaded, QStringList{testPaneIdentifier});
    // The delegate is a local object, but the controller lives until TearDown; the pointer has to
    // go before the delegate does.
    controller->setDelegate(nullptr);
}

TEST_F(TRVPlugInPreferencePaneTest, RefusesBundlesOthersCanWriteOrOutsideThePlugInFolder)
{
    struct Refusal {
        const char* why;
        const char* relativePath;   // what is opened up, from the copy of the bundle
        QFileDevice::Permissions added;
    };
    const Refusal refusals[] = {
        {"bundle folder writable by its group", "", QFileDevice::WriteGroup},
        {"library writable by anybody", "TestPane.so", QFileDevice::WriteOther},
        {"image folder writable by its group", "images", QFileDevice::WriteGroup},
        {"folder above the bundle writable by anybody", "..", QFileDevice::WriteOther},
    };
    int number = 0;
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.why);
        // Each case gets its own numbered folder and identifier, so rights opened up in one, such
        // as those of the folder above the bundle, cannot affect the next.
        const QString folder = scratch.filePath(QString::number(++number));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString identifier = QStringLiteral("org.stavelo.test.Copy%1").arg(number);
        const QString copy = copyTestBundle(folder, identifier);
        // The untouched copy must pass first; otherwise the refusal below could have some other
        // cause than the added right.
        EXPECT_TRUE(Pane::isTrustedPlugInPath(copy));
        // cleanPath resolves the table's short forms: an empty path means the bundle folder
        // itself, and ".." the numbered folder that holds it.
        addPermissions(QDir::cleanPath(copy + u'/' + QLatin1String(refusal.relativePath)), refusal.added);

        EXPECT_FALSE(Pane::isTrustedPlugInPath(copy));
        controller->addPluginFromPath(copy);
        EXPECT_EQ(controller->prefPaneWithIdentifier(identifier), nullptr);
        // Made directly, without the controller, to show that the pane itself also refuses to
        // load.
        Pane pane(copy);
        pane.setSortOrder(1);
        EXPECT_NE(pane.state(), State::loaded);
    }

    // Created in the system's temporary folder. No rights are changed here, so the location alone
    // must lead to the refusal.
    QTemporaryDir outside;
    const QString copy = copyTestBundle(outside.path(), QStringLiteral("org.stavelo.test.Outside"));
    EXPECT_FALSE(Pane::isTrustedPlugInPath(copy));
    controller->addPluginFromPath(copy);
    EXPECT_EQ(controller->prefPaneWithIdentifier(QStringLiteral("org.stavelo.test.Outside")), nullptr);
}

TEST_F(TRVPlugInPreferencePaneTest, SkipsABundleWithoutPrincipalClass)
{
    const QString bundle = scratch.filePath(QStringLiteral("NoClass.prefPane"));
    // Has an identifier but no NSPrincipalClass, so there is no class to create a pane from.
    writePlugInFile(bundle + QStringLiteral("/Info.plist"), "\"CFBundleIdentifier\" = \"org.stavelo.test.NoClass\";\n");
    const PlugInWarningCapture capture;
    controller->addPluginFromPath(bundle);
    EXPECT_EQ(controller->prefPaneWithIdentifier(QStringLiteral("org.stavelo.test.NoClass")), nullptr);
    EXPECT_TRUE(capture.warnings().contains(QStringLiteral("principal class name not found")));
}

TEST_F(TRVPlugInPreferencePaneTest, WithoutLabelTheIdentifierNamesTheLabelAndTheIcon)
{
    const QString bundle = scratch.filePath(QStringLiteral("Bare.prefPane"));
    writePlugInFile(bundle + QStringLiteral("/Info.plist"),
              "\"CFBundleIdentifier\" = \"org.stavelo.test.Bare\";\n\"NSPrincipalClass\" = \"TRVBarePane\";\n");
    writePlugInFile(bundle + QStringLiteral("/images/org.stavelo.test.Bare.png"), [] {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(QColor(Qt::red));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }());
    const Pane pane(bundle);
    EXPECT_EQ(pane.state(), State::unloaded);
    EXPECT_EQ(pane.label(), QStringLiteral("org.stavelo.test.Bare"));
    EXPECT_EQ(centreColour(pane.icon()), QColor(Qt::red));
}
