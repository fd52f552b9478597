#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// One HTTP exchange with a deployment endpoint. Only https addresses are used, and http only to a
// loopback address (a local test server); any other address is refused before a connection is
// made. A transfer ends when no byte comes for a while and the whole request at its deadline,
// answers larger than the cap are dropped, redirects are not followed and only a 2xx answer
// counts: the handler gets the body, or nothing when there was no usable answer. The handler runs
// on the thread that sent the request (the main thread), later, never from inside send() nor from
// inside a signal of the reply: a handler that shows a modal alert holds no connection open.
namespace TRVHttpRequest {

using Headers = QList<QPair<QByteArray, QByteArray>>;
using Completion = std::function<void(std::optional<QByteArray> body)>;

// A request on its way. abort() ends it at once and its handler is not called: whoever aborts it
// knows. Once the handler has run, abort() does nothing. A request that was refused is false; its
// abort() still keeps its queued handler from running.
class Request
{
public:
    struct Exchange;

    Request() = default;
    explicit Request(std::shared_ptr<Exchange> exchange);

    explicit operator bool() const;
    void abort();

private:
    std::shared_ptr<Exchange> m_exchange;
};

constexpr int transferTimeoutMilliseconds = 30000;
constexpr qint64 maximumAnswerSize = 64 * 1024;
// However its answer trickles in, a request ends this long after it was sent.
constexpr int requestDeadlineMilliseconds = 60000;

// Replaces the deadline of the requests sent from now on; 0 puts the standard one back. Tests
// shorten it: none of them can wait a minute.
void setRequestDeadline(int milliseconds);

// True for https addresses and for http addresses whose host is a loopback address.
bool isAllowedEndpoint(const QUrl& url);

// Opens an http or https address in the user's browser; any other address is not opened.
bool openWebPage(const QUrl& url);

// Sends the request (method "GET" or "POST"). A false request, with the handler queued with no
// answer, when the address is empty, malformed or not allowed.
Request send(const QUrl& url, const QByteArray& method, const Headers& headers, const QByteArray& body,
             Completion completion);

} // namespace TRVHttpRequest
