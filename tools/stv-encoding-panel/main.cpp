// stv-encoding-panel [--panel]: a window with two encoding pop-ups, one with the "Automatic" entry
// and one set to UTF-8; --panel opens the customise panel at once. Uses the user's defaults.

#include "Widgets/Encodings/TRVEncodingManager.h"
#include "Widgets/Encodings/TRVEncodingPopUpButton.h"

#include <QApplication>
#include <QFormLayout>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Encoding pop-ups"));
    auto* form = new QFormLayout(&window);
    auto* automatic = new TRVEncodingPopUpButton(&window);
    automatic->setEncodingDefaultEntry(TRVEncodingManager::noEncoding, true);
    auto* chosen = new TRVEncodingPopUpButton(&window);
    chosen->setEncodingDefaultEntry(TRVStringEncodings::UTF8StringEncoding, false);
    form->addRow(QStringLiteral("Open with:"), automatic);
    form->addRow(QStringLiteral("Save as:"), chosen);
    window.resize(360, 100);
    window.move(40, 40);
    window.show();
    if (QApplication::arguments().contains(QStringLiteral("--panel")))
        TRVEncodingManager::sharedInstance().showPanel();
    return QApplication::exec();
}
