#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class UserDefaults;

// At start-up: offers the newest crash report that has not been offered yet. Nothing is sent
// unless the user agrees in the consent alert and then sends the report from an editable preview.
namespace TRVCrashReporter {

// The consent alert ("WANT_TO_SEND_CRASH_TITLE" ...): true to go on to the preview.
using ConsentPresenter = std::function<bool(const QString& executableName)>;
// The editable preview: the text to send, or nothing when the user does not send it.
using PreviewPresenter = std::function<std::optional<QString>(const QString& reportText)>;
void setPresenters(ConsentPresenter consent, PreviewPresenter preview);

// Looks for a report of the executable in the folder and, when one is new, offers it and posts the
// text the user sent to the endpoint. The offer is noted whatever the user answered.
void checkForCrash(UserDefaults& defaults, const QString& directory, const QString& executableName,
                   const QUrl& endpoint);

} // namespace TRVCrashReporter
