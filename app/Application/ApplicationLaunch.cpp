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

std::unique_ptr<AppController> launch(const std::optional<AppController::LaunchServices>& services)
{
    auto controller = std::make_unique<AppController>();
    if (services)
        controller->setLaunchServices(*services);
    if (controller->applicationShouldOpenUntitledFile()) {
        QString errorMessage;
        if (!controller->openUntitledDocumentAndDisplay(true, &errorMessage))
            qWarning("No untitled document could be opened: %s", qPrintable(errorMessage));
    }
    controller->applicationDidFinishLaunching();
    return controller;
}

} // namespace ApplicationLaunch
