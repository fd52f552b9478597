#include "TRVNSURL_Extension.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace TRVNSURLExtension {

namespace {
constexpr int defaultTimeoutMilliseconds = 60000;
}

bool httpIsValid(const QUrl& url)
{
    if (!url.isValid())
        return false;
    // A manager of our own and a local event loop, so that the call works on any thread.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(defaultTimeoutMilliseconds);
    QNetworkReply* reply = manager.head(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    reply->deleteLater();
    if (!status.isValid())
        return false;
    const int code = status.toInt();
    return code == 200 || code == 405;
}

} // namespace TRVNSURLExtension
