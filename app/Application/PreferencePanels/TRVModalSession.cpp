/*
 * Shows a window application-modally, through the replaceable runner if one is set, else through
 * QDialog's own loop.
 */
#include "Application/PreferencePanels/TRVModalSession.h"

#include <QDialog>

namespace TRVModalSession {

namespace {

Runner& runner()
{
    static Runner sessionRunner;
    return sessionRunner;
}

} // namespace

void setRunner(Runner sessionRunner)
{
    runner() = std::move(sessionRunner);
}

void run(QDialog& window)
{
    window.setWindowModality(Qt::ApplicationModal);
    if (runner()) {
        // show() returns at once, so the runner receives a visible window.
        window.show();
        runner()(window);
        return;
    }
    window.exec();
}

} // namespace TRVModalSession
