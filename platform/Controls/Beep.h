#pragma once

#include <functional>

// The system beep for input that cannot be used. It sounds through QApplication::beep unless a
// hook replaces it (tests count beeps that way).
namespace Beep {

void beep();
// An empty hook restores QApplication::beep.
void setBeepHook(std::function<void()> hook);

} // namespace Beep
