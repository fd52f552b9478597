#pragma once

#include "Application/AppController.h"
#include "UserDefaults/UserDefaults.h"

#include <QStringList>
#include <QTextStream>

#include <functional>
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

// The options that answer without any window, read before the application object exists (so
// without a display): "--help" (or "-h") writes the usage, "--version" the version, to out, and
// the exit code 0 is answered. Nothing for any other command line.
std::optional<int> answerInformationOptions(const QStringList& arguments, QTextStream& out);
// Before the application object exists, so without a display: an option that is neither ours nor
// one of those Qt takes out of the arguments (-platform, -display, -style, -reverse, -session, …,
// with the value the option takes) is unknown; it and the usage are written to err and the exit
// code 2 is answered. Nothing when every other argument names a document.
std::optional<int> refuseOptionsUnknownToQt(const QStringList& arguments, QTextStream& err);
// Once Qt has taken its own options out: an option left over is unknown (one of Qt's that the
// platform in use does not take, for one), refused as above.
std::optional<int> refuseUnknownOptions(const QStringList& arguments, QTextStream& err);

// Shows a message and its informative text to the user.
using AlertPresenter = std::function<void(const QString& message, const QString& information)>;
// Tells the user, from what reading the defaults found, that the settings file is damaged, that
// the settings were reset, and where the damaged file was kept; or that the file could not be
// opened or read, why, and that settings changed now are not kept. Nothing when it was read, so
// each damage is told once: it is moved aside and the next start finds none. Without a presenter,
// an application-modal alert.
void reportUnreadableSettings(const UserDefaults& defaults, const AlertPresenter& present = {});

// Makes the application's controller (ruler units, preference panes), opens the named documents
// as File Open does, or else an untitled document when the user wants one, tells of settings that
// could not be read, then finishes launching (crash check, New Barcode menu, live-link server,
// update check). Services replace what launching reaches outside with.
std::unique_ptr<AppController> launch(const std::optional<AppController::LaunchServices>& services = std::nullopt,
                                      const QStringList& fileNames = {});

} // namespace ApplicationLaunch
