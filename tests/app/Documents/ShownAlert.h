#pragma once

#include "Alerts/TRVAlert.h"

#include <QTest>
#include <QWidget>

// The alert shown on the window, waited for up to the time given; null when none comes.
inline TRVAlert* shownAlertOnWindow(const QWidget& window, int waitMilliseconds)
{
    TRVAlert* alert = nullptr;
    const bool isShown = QTest::qWaitFor(
        [&] {
            for (TRVAlert* shown : window.findChildren<TRVAlert*>())
                if (shown->isVisible())
                    alert = shown;
            return alert != nullptr;
        },
        waitMilliseconds);
    return isShown ? alert : nullptr;
}
