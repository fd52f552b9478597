/*
 * Builds the headers and multipart bodies for both form posts; one boundary constant serves the
 * Content-Type value and the delimiters, which must match for the receiver to split the parts.
 */
#include "Application/PreferencePanels/TRVFormPost.h"

#include <QList>
#include <QPair>

namespace TRVFormPost {

namespace {

QByteArray contentType()
{
    return "multipart/form-data; boundary=" + boundary;
}

QByteArray parts(const QList<QPair<QByteArray, QString>>& values)
{
    QByteArray body;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // The line break before a delimiter belongs to the delimiter, not to the value. The first
        // part has nothing before it, so it gets none.
        if (i > 0)
            body += "\r\n";
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + values.at(i).first + "\"\r\n\r\n";
        body += values.at(i).second.toUtf8();
    }
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

} // namespace

TRVHttpRequest::Headers headers(const QByteArray& userAgent)
{
    return {{QByteArrayLiteral("User-Agent"), userAgent}, {QByteArrayLiteral("Content-Type"), contentType()}};
}

QByteArray feedbackBody(const QString& subject, const QString& from, const QString& message, bool sendCopy,
                        const QString& appVersion)
{
    return "Content-Type: " + contentType() + "\r\n\r\n"
        + parts({{"subject", subject},
                 {"from", from},
                 {"message", message},
                 {"sendmeacopy", sendCopy ? QStringLiteral("YES") : QStringLiteral("NO")},
                 {"appversion", appVersion}});
}

QByteArray crashReportBody(const QString& report, const QString& description)
{
    // Starts directly with the first delimiter, unlike the feedback body; the content type travels
    // only in headers().
    return parts({{"crashlog", report}, {"description", description}});
}

} // namespace TRVFormPost
