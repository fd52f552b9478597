#pragma once

#include "Application/AppController.h"

#include <QStringList>

#include <memory>
#include <optional>

// Start-up of the application, in the order the program relies on.
namespace ApplicationLaunch {

// Before the controller exists, once the application object and its names do: the console log
// and crash-report handler, the interface files, the feedback defaults, the sheet dimming choice,
// the archive classes and value transformers.
void prepare();

// The documents named on a command line (the program name first, Qt's own options already taken
// out): every argument that is not an option; after "--" every argument.
QStringList documentFileNames(const QStringList& arguments);

// Makes the application's controller (ruler units, preference panes), opens the named documents
// as File Open does, or else an untitled document when the user wants one, then finishes
// launching (crash check, New Barcode menu, live-link server, update check). Services replace what
// launching reaches outside with.
std::unique_ptr<AppController> launch(const std::optional<AppController::LaunchServices>& services = std::nullopt,
                                      const QStringList& fileNames = {});

} // namespace ApplicationLaunch
