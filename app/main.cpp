#include "Application/ApplicationLaunch.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stavelo"));
    QApplication::setOrganizationName(QStringLiteral("stavelo"));
    // Ties the windows to the installed desktop entry (its icon and name in task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.stavelo.Stavelo"));
    ApplicationLaunch::prepare();
    const std::unique_ptr<AppController> controller =
        ApplicationLaunch::launch(std::nullopt, ApplicationLaunch::documentFileNames(QApplication::arguments()));
    return QApplication::exec();
}
