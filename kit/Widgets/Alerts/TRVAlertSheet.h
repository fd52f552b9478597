#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>

class QWidget;
class TRVAlert;

// Confirmations and failures: alerts with up to three buttons whose completion receives
// 1 (first button), 0 (second) or -1 (anything else). An alert with a suppression identifier shows
// a "do not show this again" box; once the user has ended it with the box ticked, later requests
// with that identifier show nothing and complete at once with the caller's code.
using TRVAlertCompletionHandler = std::function<void(TRVAlert* alert, int returnCode)>;

// Builds the alert and runs it as a sheet on the window. The informative text is the format
// filled with the arguments in one pass (stringWithFormat); user text belongs in the arguments,
// never in the format. All texts show as plain text.
void TRVBeginAlertSheet(const QString& messageText, const QString& defaultButtonTitle,
                        const QString& alternateButtonTitle, const QString& otherButtonTitle, QWidget* window,
                        const QString& suppressAlertIdentifier, int returnCodeOnSuppress,
                        TRVAlertCompletionHandler completionHandler, const QString& informativeTextFormat = {},
                        const QVariantList& formatArguments = {});
// The same, run as an application-modal alert; returns once the alert has ended.
void TRVBeginModalAlert(const QString& messageText, const QString& defaultButtonTitle,
                        const QString& alternateButtonTitle, const QString& otherButtonTitle,
                        const QString& suppressAlertIdentifier, int returnCodeOnSuppress,
                        TRVAlertCompletionHandler completionHandler, const QString& informativeTextFormat = {},
                        const QVariantList& formatArguments = {});

// The companion of one running alert: it maps the ending code, records a ticked suppression box
// and calls the completion. It is a child of its alert; the alert is deleted after the completion.
class TRVAlertSheetCompletionHandlerRunner : public QObject
{
public:
    TRVAlertSheetCompletionHandlerRunner(TRVAlert* alert, const QString& suppressAlertIdentifier,
                                         int returnCodeOnSuppress, TRVAlertCompletionHandler completionHandler);

    // A sheet on the window, or application-modal without one.
    void startOnWindow(QWidget* window);
    void alertDidEndReturnCodeContextInfo(TRVAlert* alert, int platformReturnCode);

    // 1000 → 1, 1001 → 0, anything else → -1.
    static int mappedReturnCode(int platformReturnCode);

private:
    QPointer<TRVAlert> m_alert;
    TRVAlertCompletionHandler m_completionHandler;
    QString m_suppressIdentifier;
    int m_suppressReturnCode = 0;
};

// The alert's own operations.
namespace TRVAlertExtension {

// Shows the alert (as a sheet on the window, or application-modal without one) unless its
// identifier is suppressed. The alert is handed over: it is deleted after the completion.
void trvBeginSheetModalForWindowSuppressAlertIdentifierReturnCodeOnSuppressCompletionHandler(TRVAlert* alert, QWidget* window, const QString& suppressAlertIdentifier,
                                 int returnCodeOnSuppress, TRVAlertCompletionHandler completionHandler);
TRVAlertSheetCompletionHandlerRunner* myTRVAlertSheetCompletionHandlerRunner(const TRVAlert* alert);
void setMyTRVAlertSheetCompletionHandlerRunner(TRVAlert* alert, TRVAlertSheetCompletionHandlerRunner* runner);

} // namespace TRVAlertExtension
