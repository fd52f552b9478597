/*
 * Keeps one hook for the whole program in a function-local static; beep() calls it, or Qt when it
 * is empty.
 */
#include "Controls/Beep.h"

#include <QApplication>

namespace {

std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

namespace Beep {

void beep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

void setBeepHook(std::function<void()> hook)
{
    beepHook() = std::move(hook);
}

} // namespace Beep
