#include "Application/ApplicationLaunch.h"

#include "Application/PreferencePanels/TRVApplicationPreferencePanels.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Measurement/TRV0_1to0_100ValueTransformer.h"
#include "Measurement/TRVNumberContainer.h"

#include <QMainWindow>
#include <QTimer>

namespace ApplicationLaunch {

void prepare()
{
    TRVApplicationPreferencePanels::prepareAtLaunch();
    GeneralPreferencePanel::applyStoredHighlightSheets();
    registerBarcodeClasses();
    TRVNumberContainer::registerArchiveClass();
    TRV0_1to0_100ValueTransformer::registerValueTransformer();
}

std::unique_ptr<AppController> launch(const std::optional<AppController::LaunchServices>& services)
{
    auto controller = std::make_unique<AppController>();
    if (services)
        controller->setLaunchServices(*services);
    AppController* raw = controller.get();
    // Every document window carries the application menu; its windows exist once the document
    // has been added and made its window controllers.
    QObject::connect(raw, &DocumentController::documentAdded, raw, [raw](Document* document) {
        QTimer::singleShot(0, raw, [raw, document = QPointer<Document>(document)] {
            if (!document)
                return;
            for (QWidget* window : document->windows()) {
                if (auto* mainWindow = qobject_cast<QMainWindow*>(window))
                    raw->installApplicationMenu(mainWindow->menuBar());
            }
        });
    });
    if (controller->applicationShouldOpenUntitledFile()) {
        QString errorMessage;
        if (!controller->openUntitledDocumentAndDisplay(true, &errorMessage))
            qWarning("No untitled document could be opened: %s", qPrintable(errorMessage));
    }
    controller->applicationDidFinishLaunching();
    return controller;
}

} // namespace ApplicationLaunch
