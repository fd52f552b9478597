#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>
#include <optional>

// One HTTP exchange with a deployment endpoint. Only https addresses are used, and http only to a
// loopback address (a local test server); any other address is refused before a connection is
// made. Transfers end after a time-out, answers larger than the cap are dropped, redirects are not
// followed and only a 2xx answer counts: the handler gets the body, or nothing when there was no
// usable answer. The handler runs on the thread that sent the request (the main thread), later,
// never from inside send().
namespace TRVHttpRequest {

using Headers = QList<QPair<QByteArray, QByteArray>>;
using Completion = std::function<void(std::optional<QByteArray> body)>;

constexpr int transferTimeoutMilliseconds = 30000;
constexpr qint64 maximumAnswerSize = 64 * 1024;

// True for https addresses and for http addresses whose host is a loopback address.
bool isAllowedEndpoint(const QUrl& url);

// Opens an http or https address in the user's browser; any other address is not opened.
bool openWebPage(const QUrl& url);

// Sends the request (method "GET" or "POST"). False, with the handler queued with no answer, when
// the address is empty, malformed or not allowed.
bool send(const QUrl& url, const QByteArray& method, const Headers& headers, const QByteArray& body,
          Completion completion);

} // namespace TRVHttpRequest
