#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

// Whether a widget's window is the key window (it takes keyboard input) and the main window (it
// is key, or the key window is one of its own dialogs or tool windows), with a signal when that
// changes. Tests can pin the state.
class WindowState : public QObject
{
    Q_OBJECT

public:
    explicit WindowState(QWidget* widget);

    bool isKeyWindow() const;
    bool isMainWindow() const;
    // Whether the application is active and its main window (the active window, or the window
    // that owns it) is visible, whichever window that is.
    bool isApplicationMainWindowVisible() const;
    // Pins all three states (nothing: follow the windows again), signalling the change.
    void setOverride(std::optional<bool> isKeyAndMain);

Q_SIGNALS:
    void windowStateChanged();

private:
    void recheck();

    QPointer<QWidget> m_widget;
    std::optional<bool> m_override;
    bool m_wasKey = false;
    bool m_wasMain = false;
};
