/*
 * Ends a flip by swapping the flip windows and the old window for the target; a window destroyed
 * meanwhile is skipped.
 */
#include "WindowFlip/NSWindowFlipperDelegate.h"

NSWindowFlipperDelegate::NSWindowFlipperDelegate(QWidget* fromWindow, QWidget* toWindow, QWidget* fromFlipWindow,
                                                 QWidget* toFlipWindow)
    : m_fromWindow(fromWindow), m_toWindow(toWindow), m_fromFlipWindow(fromFlipWindow), m_toFlipWindow(toFlipWindow)
{
}

void NSWindowFlipperDelegate::animationDidStopFinished(bool)
{
    if (m_fromFlipWindow)
        m_fromFlipWindow->close();
    if (m_toFlipWindow)
        m_toFlipWindow->close();
    // Where the flip ran without pictures, the receiver was still shown until now.
    if (m_fromWindow)
        m_fromWindow->hide();
    if (m_toWindow) {
        // A drawn flip keeps the target at opacity 0 while the pictures turn.
        m_toWindow->setWindowOpacity(1.0);
        m_toWindow->show();
        m_toWindow->raise();
        m_toWindow->activateWindow();
    }
    // Deferred, as the caller may be an animation this object owns.
    deleteLater();
}
