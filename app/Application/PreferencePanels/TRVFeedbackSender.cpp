/*
 * Stores the sender's address and switch, posts the form as multipart data and reduces the answer
 * to one success flag. The flag goes first to the caller's completion, then to the result alert.
 * The alert uses the presenter kept in this namespace when one is set, and a modal TRVAlert
 * otherwise.
 */
#include "Application/PreferencePanels/TRVFeedbackSender.h"

#include "Application/PreferencePanels/TRVFormPost.h"
#include "Application/PreferencePanels/TRVHttpRequest.h"

#include "Alerts/TRVAlert.h"
#include "Bundle/Bundle.h"
#include "UserDefaults/UserDefaults.h"

namespace TRVFeedbackSender {

namespace {

// Starts empty on first use. The reference lets setAlertPresenter() replace the same object that
// showResult() reads.
AlertPresenter& alertPresenter()
{
    static AlertPresenter presenter;
    return presenter;
}

QString feedbackSenderText(const QString& key)
{
    return Bundle::mainBundle().localizedString(key, QStringLiteral("TRVFeedbackProviderAdditional"));
}

void showResult(bool succeeded)
{
    const QString title = feedbackSenderText(succeeded ? QStringLiteral("FEEDBACK_SUCCESS_TITLE") : QStringLiteral("FEEDBACK_ERROR_TITLE"));
    const QString message = feedbackSenderText(succeeded ? QStringLiteral("FEEDBACK_SUCCESS_MESSAGE") : QStringLiteral("FEEDBACK_ERROR_MESSAGE"));
    // An empty std::function tests false, so the modal alert is the default.
    if (alertPresenter()) {
        alertPresenter()(title, message);
        return;
    }
    TRVAlert alert;
    alert.setMessageText(title);
    alert.setInformativeText(message);
    alert.addButtonWithTitle(feedbackSenderText(QStringLiteral("FEEDBACK_OK")));
    alert.runModal();
}

} // namespace

void registerUserDefaults(UserDefaults& defaults)
{
    defaults.registerDefaults({{emailAddressKey, QString()}, {sendMeACopyKey, true}});
}

TRVHttpRequest::Request sendFeedback(const QUrl& url, const Feedback& feedback,
                                     std::function<void(bool succeeded)> completion)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Stored before the post, so both values are kept even when the send fails, is refused or is
    // aborted.
    defaults.setObjectForKey(feedback.from, emailAddressKey);
    defaults.setBoolForKey(feedback.sendMeACopy, sendMeACopyKey);
    const QByteArray body = TRVFormPost::feedbackBody(feedback.subject, feedback.from, feedback.message,
                                                      feedback.sendMeACopy, feedback.appVersion);
    // A refused endpoint also reaches this handler, with no answer, and so ends in the error
    // alert.
    return TRVHttpRequest::send(url, "POST", TRVFormPost::headers("TRVFeedbackProvider"), body,
                                [completion = std::move(completion)](std::optional<QByteArray> answer) {
        // The request only hands over 2xx answers; one without a body has not taken the feedback.
        const bool succeeded = answer.has_value() && !answer->isEmpty();
        // The form closes, or gives its fields back to the user, before the alert covers it.
        if (completion)
            completion(succeeded);
        // Needs only the flag, so it does not depend on the form still existing after completion.
        showResult(succeeded);
    });
}

void setAlertPresenter(AlertPresenter presenter)
{
    // An empty presenter brings the modal alert back.
    alertPresenter() = std::move(presenter);
}

} // namespace TRVFeedbackSender
