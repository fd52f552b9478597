// The kit's controls and views in one window, a page per family, to look at them on a real
// display. Source list: a sidebar over a sample tree with groups, icons and badges, and a log of
// the notifications its delegate hears. `--page <name>` opens a page.
#include "SourceListPage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScrollArea>
#include <QTabWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("stv-kit-gallery"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("The page to open: sourcelist."),
                                        QStringLiteral("name"), QStringLiteral("sourcelist"));
    parser.addOption(pageOption);
    parser.process(application);

    QTabWidget window;
    window.setWindowTitle(QStringLiteral("Kit gallery"));
    const QList<std::pair<QString, QWidget*>> pages {{QStringLiteral("sourcelist"), sourceListPage()}};
    for (const auto& [name, page] : pages) {
        auto* scroll = new QScrollArea;
        scroll->setWidget(page);
        scroll->setWidgetResizable(true);
        window.addTab(scroll, name);
        if (name == parser.value(pageOption))
            window.setCurrentWidget(scroll);
    }
    window.resize(1400, 820);
    window.show();
    return application.exec();
}
