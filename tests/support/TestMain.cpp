// The main of every test executable. It pins what would otherwise come from the machine (display,
// locale, config folder) before Qt starts, so a test binary behaves the same under ctest, a
// debugger or by hand.
#include <QTemporaryDir>
#include <QLocale>

#ifdef STV_TEST_WIDGETS
#include "OpenedWindows.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <gtest/gtest.h>

// Tests that need a real display server (the X11 clipboard) are built with their platform's name.
#ifndef STV_TEST_QPA_PLATFORM
#define STV_TEST_QPA_PLATFORM "offscreen"
#endif

#include <clocale>
#include <cstdlib>
#include <optional>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define STV_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(STV_THREAD_SANITIZER)
// Libraries that are not built with the thread sanitizer publish their shared caches through
// atomics or locks it cannot see, so their thread-safe lazy set-up shows as a race: HarfBuzz's language
// list, fontconfig's table of object names and Qt's font database are filled on first use by
// whichever thread needs them first, and Qt's raster engine hands work to its own threads.
// Accesses made by our own code are still checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libharfbuzz.so.0\n"
           "called_from_lib:libfontconfig.so.1\n"
           "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n";
}

// Tests run helper programs (pdftoppm, pdffonts) after worker threads have existed; the child
// only executes the program.
extern "C" const char* __tsan_default_options()
{
    return "die_after_fork=0";
}
#endif

#ifdef STV_TEST_WIDGETS
namespace {

// Fails the test that leaves a window or panel open, where the run would otherwise fail a later
// test that counts windows or waits for the last one to close, and only in some orders.
class LeftOpenWindowsCheck : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { m_opened.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (QWidget* window : m_opened->shownSince()) {
            ADD_FAILURE() << "The test left a window open: " << window->metaObject()->className() << " \""
                          << window->windowTitle().toStdString() << '"';
            window->hide();
        }
        m_opened.reset();
    }

    std::optional<TestSupport::OpenedWindows> m_opened;
};

} // namespace
#endif

int main(int argc, char* argv[])
{
    QTemporaryDir scratch;
    const QByteArray scratchPath = scratch.path().toLocal8Bit();
    qputenv("QT_QPA_PLATFORM", STV_TEST_QPA_PLATFORM);
    qputenv("XDG_CONFIG_HOME", scratchPath + "/config");
    qputenv("XDG_DATA_HOME", scratchPath + "/data");
    qputenv("XDG_CACHE_HOME", scratchPath + "/cache");
    qputenv("XDG_RUNTIME_DIR", scratchPath + "/runtime");
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());

    ::testing::InitGoogleTest(&argc, argv);
    TestApplication application(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("stavelo"));
    TestApplication::setOrganizationName(QStringLiteral("stavelo"));
#ifdef STV_TEST_WIDGETS
    // Added after the result printer, it sees each test's end first, so its failures print with the test.
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftOpenWindowsCheck);
#endif
    return RUN_ALL_TESTS();
}
