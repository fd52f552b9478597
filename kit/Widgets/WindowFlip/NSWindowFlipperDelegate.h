#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Tidies up when a flip has ended: closes the two flip windows and shows the target window, fully
// opaque and active, in their place. It deletes itself afterwards. The windows are watched, not owned.
class NSWindowFlipperDelegate : public QObject
{
public:
    NSWindowFlipperDelegate(QWidget* fromWindow, QWidget* toWindow, QWidget* fromFlipWindow, QWidget* toFlipWindow);

    QWidget* fromWindow() const { return m_fromWindow; }
    QWidget* toWindow() const { return m_toWindow; }
    QWidget* fromFlipWindow() const { return m_fromFlipWindow; }
    QWidget* toFlipWindow() const { return m_toFlipWindow; }

    // Called once the turn has stopped, whether it ran to its end or not.
    void animationDidStopFinished(bool finished);

private:
    QPointer<QWidget> m_fromWindow;
    QPointer<QWidget> m_toWindow;
    QPointer<QWidget> m_fromFlipWindow;
    QPointer<QWidget> m_toFlipWindow;
};
