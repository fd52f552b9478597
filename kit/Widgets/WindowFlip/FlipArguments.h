#pragma once

#include <QPointer>
#include <QWidget>

// What a flip is asked to do: the window to turn to, how long the turn takes in seconds, and
// whether the turning pictures cast a shadow. The target is watched, not owned.
class FlipArguments
{
public:
    FlipArguments(QWidget* toWindow, double duration, bool shadowed)
        : m_toWindow(toWindow), m_duration(duration), m_shadowed(shadowed)
    {
    }

    QWidget* toWindow() const { return m_toWindow; }
    double duration() const { return m_duration; }
    bool shadowed() const { return m_shadowed; }

private:
    QPointer<QWidget> m_toWindow;
    double m_duration = 0;
    bool m_shadowed = false;
};
