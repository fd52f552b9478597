#pragma once

#include <functional>

class QDialog;

// Runs the application-modal windows of the feedback form and the crash reporter. An unattended
// run (a test, a scripted start) replaces the runner, which then plays the user on the shown
// window; the window's own buttons end the session either way.
namespace TRVModalSession {

using Runner = std::function<void(QDialog& window)>;

// An empty runner puts back the real modal loop.
void setRunner(Runner runner);

// Runs the window until one of its buttons closes it.
void run(QDialog& window);

} // namespace TRVModalSession
