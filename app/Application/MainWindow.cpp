/*
 * Titles the window with the bundle's name and gives it its starting size.
 */
#include "Application/MainWindow.h"

#include "Bundle/Bundle.h"

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString());
    resize(900, 600);
}
