/*
 * Derives key and main state from Qt's active window and signals when either differs from the last
 * known pair. Focus window changes and setOverride both lead to recheck, which compares and
 * stores; an override replaces every answer.
 */
#include "Controls/WindowState.h"

#include <QApplication>
#include <QWindow>
#include <QWidget>

WindowState::WindowState(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
{
    // The starting state is stored so that the first recheck signals only a real change.
    m_wasKey = isKeyWindow();
    m_wasMain = isMainWindow();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &WindowState::recheck);
}

bool WindowState::isKeyWindow() const
{
    if (m_override)
        return *m_override;
    return m_widget && m_widget->isActiveWindow();
}

bool WindowState::isMainWindow() const
{
    if (m_override)
        return *m_override;
    if (!m_widget)
        return false;
    const QWidget* window = m_widget->window();
    // Up from the active window through the windows that own it.
    for (const QWidget* active = QApplication::activeWindow(); active;
         active = active->parentWidget() ? active->parentWidget()->window() : nullptr) {
        if (active == window)
            return true;
    }
    return false;
}

bool WindowState::isApplicationMainWindowVisible() const
{
    if (m_override)
        return *m_override;
    const QWidget* main = QApplication::activeWindow();
    if (!main)
        return false;
    while (main->parentWidget())
        main = main->parentWidget()->window();
    return main->isVisible();
}

void WindowState::setOverride(std::optional<bool> isKeyAndMain)
{
    m_override = isKeyAndMain;
    recheck();
}

void WindowState::recheck()
{
    const bool isKey = isKeyWindow();
    const bool isMain = isMainWindow();
    if (isKey == m_wasKey && isMain == m_wasMain)
        return;
    // Stored before the signal, so a slot that calls setOverride compares against the new state.
    m_wasKey = isKey;
    m_wasMain = isMain;
    Q_EMIT windowStateChanged();
}
