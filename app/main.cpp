#include "Application/ApplicationLaunch.h"
#include "WorkingMemory/WorkingMemory.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // Help and version need no display, so they are answered before the application connects to one.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QTextStream out(stdout);
    if (const std::optional<int> exitCode = ApplicationLaunch::answerInformationOptions(arguments, out))
        return *exitCode;
    // So is an unknown option, which needs no display to be refused either.
    QTextStream err(stderr);
    if (const std::optional<int> exitCode = ApplicationLaunch::refuseOptionsUnknownToQt(arguments, err))
        return *exitCode;

    // Every exported file takes and frees its bitmap and buffers: the next one finds them in place.
    WorkingMemory::keepForReuse();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stavelo"));
    QApplication::setOrganizationName(QStringLiteral("stavelo"));
    // Qt has taken its own options out of the arguments; one it left (one the platform in use does
    // not take) is unknown.
    if (const std::optional<int> exitCode = ApplicationLaunch::refuseUnknownOptions(QApplication::arguments(), err))
        return *exitCode;
    // Ties the windows to the installed desktop entry (its icon and name in task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.stavelo.Stavelo"));
    ApplicationLaunch::prepare();
    const std::unique_ptr<AppController> controller =
        ApplicationLaunch::launch(std::nullopt, ApplicationLaunch::documentFileNames(QApplication::arguments()));
    return QApplication::exec();
}
