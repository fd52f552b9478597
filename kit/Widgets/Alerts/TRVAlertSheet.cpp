/*
 * Builds alerts from texts and runs them to a single completion call, as a sheet or
 * application-modal. The entry functions meet in one operation that first consults the stored
 * suppression state: a suppressed alert completes at once, otherwise a runner is attached to the
 * alert as its child and started. When the alert ends, the runner maps the code, records a ticked
 * box, calls the completion and schedules the alert, and with it itself, for deletion.
 */
#include "Alerts/TRVAlertSheet.h"

#include "Alerts/TRVAlert.h"
#include "Alerts/TRVAppKitSuppressAlertsAndWarnings.h"
#include "Bundle/StringFormat.h"
#include "UserDefaults/UserDefaults.h"

#include <QCheckBox>

namespace {

const char* const runnerObjectName = "TRVAlertSheetCompletionHandlerRunner";

TRVAlert* makeAlert(const QString& messageText, const QString& defaultButtonTitle,
                    const QString& alternateButtonTitle, const QString& otherButtonTitle,
                    const QString& informativeTextFormat, const QVariantList& formatArguments)
{
    // Created without a parent; whoever receives it has to hand it to the operation below, which
    // sees to its deletion.
    auto* alert = new TRVAlert;
    alert->setMessageText(messageText);
    alert->addButtonWithTitle(defaultButtonTitle);
    // Null leaves a button out, while an empty but non-null title still adds one. Codes follow the
    // order of adding: with a null alternate title, the other button is second, ends with 1001 and
    // is reported as 0.
    if (!alternateButtonTitle.isNull())
        alert->addButtonWithTitle(alternateButtonTitle);
    if (!otherButtonTitle.isNull())
        alert->addButtonWithTitle(otherButtonTitle);
    if (!informativeTextFormat.isNull())
        alert->setInformativeText(stringWithFormat(informativeTextFormat, formatArguments));
    return alert;
}

} // namespace

void TRVBeginAlertSheet(const QString& messageText, const QString& defaultButtonTitle,
                        const QString& alternateButtonTitle, const QString& otherButtonTitle, QWidget* window,
                        const QString& suppressAlertIdentifier, int returnCodeOnSuppress,
                        TRVAlertCompletionHandler completionHandler, const QString& informativeTextFormat,
                        const QVariantList& formatArguments)
{
    TRVAlert* alert = makeAlert(messageText, defaultButtonTitle, alternateButtonTitle, otherButtonTitle,
                                informativeTextFormat, formatArguments);
    TRVAlertExtension::trvBeginSheetModalForWindowSuppressAlertIdentifierReturnCodeOnSuppressCompletionHandler(alert, window, suppressAlertIdentifier, returnCodeOnSuppress,
                                               std::move(completionHandler));
}

void TRVBeginModalAlert(const QString& messageText, const QString& defaultButtonTitle,
                        const QString& alternateButtonTitle, const QString& otherButtonTitle,
                        const QString& suppressAlertIdentifier, int returnCodeOnSuppress,
                        TRVAlertCompletionHandler completionHandler, const QString& informativeTextFormat,
                        const QVariantList& formatArguments)
{
    // The null window selects the application-modal branch of startOnWindow, so the completion has
    // run by the time this call returns.
    TRVBeginAlertSheet(messageText, defaultButtonTitle, alternateButtonTitle, otherButtonTitle, nullptr,
                       suppressAlertIdentifier, returnCodeOnSuppress, std::move(completionHandler),
                       informativeTextFormat, formatArguments);
}

TRVAlertSheetCompletionHandlerRunner::TRVAlertSheetCompletionHandlerRunner(TRVAlert* alert,
                                                                           const QString& suppressAlertIdentifier,
                                                                           int returnCodeOnSuppress,
                                                                           TRVAlertCompletionHandler completionHandler)
    : m_alert(alert)
    , m_completionHandler(std::move(completionHandler))
    , m_suppressIdentifier(suppressAlertIdentifier)
    , m_suppressReturnCode(returnCodeOnSuppress)
{
    // The class declares no Q_OBJECT, so findChild cannot tell it from other QObject children by
    // type; this name singles it out.
    setObjectName(QLatin1String(runnerObjectName));
}

void TRVAlertSheetCompletionHandlerRunner::startOnWindow(QWidget* window)
{
    // The guarded pointer reads null once the alert is gone, and then nothing is started and no
    // completion is called.
    TRVAlert* alert = m_alert;
    if (!alert)
        return;
    if (window) {
        // The raw captures stay valid because the alert owns this runner and its own finished
        // signal makes the call.
        alert->beginSheetModalForWindow(window, [this, alert](int returnCode) { alertDidEndReturnCodeContextInfo(alert, returnCode); });
    } else {
        const int returnCode = alert->runModal();
        alertDidEndReturnCodeContextInfo(alert, returnCode);
    }
}

int TRVAlertSheetCompletionHandlerRunner::mappedReturnCode(int platformReturnCode)
{
    // Escape ends a dialog with QDialog::Rejected, which is 0; it falls to the default and becomes
    // -1, so it is not mistaken for the second button, whose 1001 becomes 0. A third button, 1002,
    // also gives -1.
    switch (platformReturnCode) {
    case TRVAlert::AlertFirstButtonReturn:
        return 1;
    case TRVAlert::AlertSecondButtonReturn:
        return 0;
    default:
        return -1;
    }
}

void TRVAlertSheetCompletionHandlerRunner::alertDidEndReturnCodeContextInfo(TRVAlert* alert, int platformReturnCode)
{
    Q_ASSERT_X(alert == m_alert, "alertDidEndReturnCodeContextInfo", "Got a alert different from what I expected -- This should never happen");
    const int returnCode = mappedReturnCode(platformReturnCode);
    // The box counts whichever button ended the alert.
    if (!m_suppressIdentifier.isEmpty() && alert->suppressionButton()->isChecked())
        TRVAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(UserDefaults::standardUserDefaults(), false,
                                                                              m_suppressIdentifier);
    // Take the handler out first: the alert, and this runner with it, go once it has run.
    const TRVAlertCompletionHandler handler = std::move(m_completionHandler);
    // A moved-from std::function has an unspecified content, so it is emptied explicitly.
    m_completionHandler = nullptr;
    if (handler)
        handler(alert, returnCode);
    // Deferred because a sheet gets here from inside its own finished signal and must outlive that
    // call.
    alert->deleteLater();
}

namespace TRVAlertExtension {

void trvBeginSheetModalForWindowSuppressAlertIdentifierReturnCodeOnSuppressCompletionHandler(TRVAlert* alert, QWidget* window, const QString& suppressAlertIdentifier,
                                 int returnCodeOnSuppress, TRVAlertCompletionHandler completionHandler)
{
    Q_ASSERT(alert);
    bool suppressed = false;
    // An empty identifier means the alert can be neither suppressed nor offered the box.
    if (!suppressAlertIdentifier.isEmpty()) {
        suppressed = !TRVAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(
            UserDefaults::standardUserDefaults(), suppressAlertIdentifier);
        alert->setShowsSuppressionButton(true);
    }
    if (suppressed) {
        // Here the completion runs before this function returns, even when a window was given, and
        // receives the caller's code unmapped.
        if (completionHandler)
            completionHandler(alert, returnCodeOnSuppress);
        alert->deleteLater();
        return;
    }
    auto* runner = new TRVAlertSheetCompletionHandlerRunner(alert, suppressAlertIdentifier, returnCodeOnSuppress,
                                                            std::move(completionHandler));
    // Attached before the start, because a modal run has already ended and scheduled the alert's
    // deletion when startOnWindow returns.
    setMyTRVAlertSheetCompletionHandlerRunner(alert, runner);
    runner->startOnWindow(window);
}

TRVAlertSheetCompletionHandlerRunner* myTRVAlertSheetCompletionHandlerRunner(const TRVAlert* alert)
{
    if (!alert)
        return nullptr;
    return alert->findChild<TRVAlertSheetCompletionHandlerRunner*>(QLatin1String(runnerObjectName),
                                                                   Qt::FindDirectChildrenOnly);
}

void setMyTRVAlertSheetCompletionHandlerRunner(TRVAlert* alert, TRVAlertSheetCompletionHandlerRunner* runner)
{
    if (!alert)
        return;
    // The old runner is detached before its deferred deletion, so a lookup by name cannot find it
    // in the meantime. Setting the same runner again keeps it, and null only removes the current
    // one.
    if (TRVAlertSheetCompletionHandlerRunner* previous = myTRVAlertSheetCompletionHandlerRunner(alert);
        previous && previous != runner)
    {
        previous->setParent(nullptr);
        previous->deleteLater();
    }
    if (runner)
        runner->setParent(alert);
}

} // namespace TRVAlertExtension
