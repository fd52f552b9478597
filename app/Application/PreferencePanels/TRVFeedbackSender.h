#pragma once

#include "Application/PreferencePanels/TRVHttpRequest.h"

#include <QString>
#include <QUrl>

#include <functional>

class UserDefaults;

// Sends the feedback form's fields to the feedback endpoint ("TRVFeedbackProviderCGIURL") and shows
// the success or error alert (texts from the table "TRVFeedbackProviderAdditional"). The address
// and the send-me-a-copy switch are kept in the defaults; neither they nor the message are logged.
namespace TRVFeedbackSender {

inline const QString emailAddressKey = QStringLiteral("TRVFeedbackProvidereMailAddressDefaultKey");
inline const QString sendMeACopyKey = QStringLiteral("TRVFeedbackProviderSendMeACopyDefaultKey");

struct Feedback
{
    QString subject;   // the subject prefix already in front
    QString from;
    QString message;
    bool sendMeACopy = true;
    QString appVersion;
};

// Registers the defaults of the address ("") and the switch (on).
void registerUserDefaults(UserDefaults& defaults);

// Stores the address and the switch and posts the form. When the answer is in, completion gets
// whether it was sent (a 2xx answer with a body; any other status, an empty answer, no answer at
// all or none by the request's deadline is a failure), and then the result alert shows. Aborting
// the request answered ends the send with neither.
TRVHttpRequest::Request sendFeedback(const QUrl& url, const Feedback& feedback,
                                     std::function<void(bool succeeded)> completion = {});

// Shows the result alert; replaceable so that unattended runs never block on a modal alert. The
// presenter gets the title and the message keys' texts.
using AlertPresenter = std::function<void(const QString& title, const QString& message)>;
void setAlertPresenter(AlertPresenter presenter);

} // namespace TRVFeedbackSender
