#pragma once

#include <QUrl>

namespace TRVNSURLExtension {

// Sends a HEAD request and answers whether the server replied with status 200 or 405 (the
// resource exists but refuses HEAD). Every failure answers false. Blocks the calling thread until
// the answer or the time-out (60 s): call it off the main thread.
bool httpIsValid(const QUrl& url);

} // namespace TRVNSURLExtension
