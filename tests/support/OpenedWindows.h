#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace TestSupport {

// The top-level windows and panels shown since it was made. A window that one test leaves open
// stays open for every later test in the same process (and keeps the application from quitting
// after its last document), and the application's shared panels outlive the window that showed
// them: so what a test shows, its fixture closes.
class OpenedWindows
{
public:
    OpenedWindows()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                m_shownBefore.append(window);
        }
    }

    QWidgetList shownSince() const
    {
        QWidgetList shown;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && !m_shownBefore.contains(window))
                shown.append(window);
        }
        return shown;
    }

    // As the close box does: a window that refuses to close stays open.
    void closeShownSince() const
    {
        for (QWidget* window : shownSince())
            window->close();
    }

private:
    QList<QPointer<QWidget>> m_shownBefore;
};

} // namespace TestSupport
