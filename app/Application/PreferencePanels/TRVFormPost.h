#pragma once

#include "Application/PreferencePanels/TRVHttpRequest.h"

#include <QByteArray>
#include <QString>

// The multipart form posts of the feedback form and the crash reporter (RFC 7578 form data with a
// fixed boundary). Texts go into the body as UTF-8.
namespace TRVFormPost {

inline const QByteArray boundary = QByteArrayLiteral("0xKhTmLbOuNdArY");

// User-Agent is the sender's name; Content-Type names the boundary.
TRVHttpRequest::Headers headers(const QByteArray& userAgent);

// The feedback body: its own Content-Type line and an empty line, then the parts "subject",
// "from", "message", "sendmeacopy" ("YES"/"NO") and "appversion".
QByteArray feedbackBody(const QString& subject, const QString& from, const QString& message, bool sendCopy,
                        const QString& appVersion);

// The crash-report body: the parts "crashlog" and "description".
QByteArray crashReportBody(const QString& report, const QString& description);

} // namespace TRVFormPost
