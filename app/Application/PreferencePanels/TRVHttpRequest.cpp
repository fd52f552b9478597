#include "Application/PreferencePanels/TRVHttpRequest.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace TRVHttpRequest {

namespace {

QNetworkAccessManager& accessManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager();
    return *manager;
}

void finishLater(Completion completion)
{
    if (!completion)
        return;
    QTimer::singleShot(0, [completion = std::move(completion)] { completion(std::nullopt); });
}

} // namespace

bool isAllowedEndpoint(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // Only a literal loopback address: a name could resolve anywhere.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

bool openWebPage(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    return QDesktopServices::openUrl(url);
}

bool send(const QUrl& url, const QByteArray& method, const Headers& headers, const QByteArray& body,
          Completion completion)
{
    if (!isAllowedEndpoint(url)) {
        finishLater(std::move(completion));
        return false;
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& header : headers)
        request.setRawHeader(header.first, header.second);

    QNetworkReply* reply = method == "GET" ? accessManager().get(request)
                                           : accessManager().sendCustomRequest(request, method, body);
    reply->setReadBufferSize(maximumAnswerSize + 1);

    auto answer = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, answer, tooLarge] {
        if (*tooLarge)
            return;
        answer->append(reply->read(maximumAnswerSize + 1 - answer->size()));
        if (answer->size() > maximumAnswerSize) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, answer, tooLarge, completion = std::move(completion)] {
        reply->deleteLater();
        if (!*tooLarge && reply->error() == QNetworkReply::NoError)
            answer->append(reply->read(maximumAnswerSize + 1 - answer->size()));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool usable = !*tooLarge && answer->size() <= maximumAnswerSize
            && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        if (completion)
            completion(usable ? std::optional<QByteArray>(*answer) : std::nullopt);
    });
    return true;
}

} // namespace TRVHttpRequest
