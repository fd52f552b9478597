#include "Application/ApplicationLaunch.h"

#include "Application/PreferencePanels/DefaultBarcode.h"
#include "Application/PreferencePanels/TRVApplicationPreferencePanels.h"

namespace ApplicationLaunch {

void prepare()
{
    TRVApplicationPreferencePanels::prepareAtLaunch();
    // The shared defaults, the barcode and archive classes, the value transformers and the
    // default-parameter dictionary, before any document or pane reads them.
    DefaultBarcode::registerDefaultParameterSupport();
}

QStringList documentFileNames(const QStringList& arguments)
{
    QStringList fileNames;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QStringLiteral("--"))
            optionsEnded = true;
        else if (optionsEnded || !argument.startsWith(QLatin1Char('-')))
            fileNames.append(argument);
    }
    return fileNames;
}

std::unique_ptr<AppController> launch(const std::optional<AppController::LaunchServices>& services,
                                      const QStringList& fileNames)
{
    auto controller = std::make_unique<AppController>();
    if (services)
        controller->setLaunchServices(*services);
    // An untitled document only when no named document opened, so that the application still
    // shows a window after the errors.
    const qsizetype opened = controller->openDocumentsWithContentsOfFiles(fileNames);
    if (opened == 0 && controller->applicationShouldOpenUntitledFile()) {
        QString errorMessage;
        if (!controller->openUntitledDocumentAndDisplay(true, &errorMessage))
            qWarning("No untitled document could be opened: %s", qPrintable(errorMessage));
    }
    controller->applicationDidFinishLaunching();
    return controller;
}

} // namespace ApplicationLaunch
