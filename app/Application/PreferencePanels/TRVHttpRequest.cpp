#include "Application/PreferencePanels/TRVHttpRequest.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace TRVHttpRequest {

namespace {

QNetworkAccessManager& accessManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager();
    return *manager;
}

int& requestDeadline()
{
    static int milliseconds = requestDeadlineMilliseconds;
    return milliseconds;
}

} // namespace

struct Request::Exchange
{
    QPointer<QNetworkReply> reply;
    Completion completion; // none once it has run or the request was aborted
    bool refused = false;
};

namespace {

// The handler runs from the event loop, never inside a signal of the reply: QNetworkReply::abort()
// emits finished before it ends the transfer, so a handler that waited for a modal alert there
// would keep the connection open until the alert was answered. An abort() before then still
// keeps the handler from running.
void completeLater(const std::shared_ptr<Request::Exchange>& exchange, std::optional<QByteArray> answer)
{
    QTimer::singleShot(0, [exchange, answer = std::move(answer)] {
        if (const Completion completion = std::exchange(exchange->completion, nullptr))
            completion(answer);
    });
}

} // namespace

Request::Request(std::shared_ptr<Exchange> exchange)
    : m_exchange(std::move(exchange))
{
}

Request::operator bool() const
{
    return m_exchange && !m_exchange->refused;
}

void Request::abort()
{
    if (!m_exchange)
        return;
    m_exchange->completion = nullptr;
    if (QNetworkReply* reply = m_exchange->reply)
        reply->abort();
}

void setRequestDeadline(int milliseconds)
{
    requestDeadline() = milliseconds > 0 ? milliseconds : requestDeadlineMilliseconds;
}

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

Request send(const QUrl& url, const QByteArray& method, const Headers& headers, const QByteArray& body,
             Completion completion)
{
    if (!isAllowedEndpoint(url)) {
        auto refused = std::make_shared<Request::Exchange>();
        refused->refused = true;
        refused->completion = std::move(completion);
        completeLater(refused, std::nullopt);
        return Request(refused);
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& header : headers)
        request.setRawHeader(header.first, header.second);

    QNetworkReply* reply = method == "GET" ? accessManager().get(request)
                                           : accessManager().sendCustomRequest(request, method, body);
    reply->setReadBufferSize(maximumAnswerSize + 1);
    // The transfer time-out starts again with every byte: a server that sends one now and then
    // would hold the request for as long as it likes, so the whole request has a deadline too.
    QTimer::singleShot(requestDeadline(), reply, [reply] { reply->abort(); });

    auto answer = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    auto exchange = std::make_shared<Request::Exchange>();
    exchange->reply = reply;
    exchange->completion = std::move(completion);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, answer, tooLarge] {
        if (*tooLarge)
            return;
        answer->append(reply->read(maximumAnswerSize + 1 - answer->size()));
        if (answer->size() > maximumAnswerSize) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, answer, tooLarge, exchange] {
        reply->deleteLater();
        if (!*tooLarge && reply->error() == QNetworkReply::NoError)
            answer->append(reply->read(maximumAnswerSize + 1 - answer->size()));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool usable = !*tooLarge && answer->size() <= maximumAnswerSize
            && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        if (exchange->completion)
            completeLater(exchange, usable ? std::optional<QByteArray>(*answer) : std::nullopt);
    });
    return Request(exchange);
}

} // namespace TRVHttpRequest
