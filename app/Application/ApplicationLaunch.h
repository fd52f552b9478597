#pragma once

#include "Application/AppController.h"

#include <memory>
#include <optional>

// Start-up of the application, in the order the program relies on.
namespace ApplicationLaunch {

// Before the controller exists, once the application object and its names do: the console log
// and crash-report handler, the interface files, the feedback defaults, the sheet dimming choice,
// the archive classes and value transformers.
void prepare();

// Makes the application's controller (ruler units, preference panes), opens an untitled document
// when the user wants one, then finishes launching (crash check, New Barcode menu, live-link
// server, update check). Services replace what launching reaches outside with.
std::unique_ptr<AppController> launch(const std::optional<AppController::LaunchServices>& services = std::nullopt);

} // namespace ApplicationLaunch
