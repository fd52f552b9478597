// The main of every test executable. It pins what would otherwise come from the machine (display,
// locale, config folder) before Qt starts, so a test binary behaves the same under ctest, a
// debugger or by hand.
#include <QTemporaryDir>
#include <QLocale>

#ifdef STV_TEST_WIDGETS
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
    return RUN_ALL_TESTS();
}
