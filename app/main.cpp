#include "Application/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stavelo"));
    QApplication::setOrganizationName(QStringLiteral("stavelo"));
    MainWindow window;
    window.show();
    return QApplication::exec();
}
