/*
 * Adds a switchable size grip and maximize button to a main window. The grip is in no layout, so
 * it is placed by hand when switched on and after each resize.
 */
#include "Windows/TRVWindow.h"

#include <QSizeGrip>

TRVWindow::TRVWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , m_resizeIndicator(new QSizeGrip(this))
{
    m_resizeIndicator->hide();
}

void TRVWindow::setCanResize(bool canResize)
{
    m_resizeIndicator->setVisible(canResize);
    if (canResize) {
        placeResizeIndicator();
        // Keeps other child widgets from covering the grip.
        m_resizeIndicator->raise();
    }
    m_pp_canResize = canResize;
}

void TRVWindow::setCanZoom(bool canZoom)
{
    // Changing window flags hides a shown window; show it again where it was.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowMaximizeButtonHint, canZoom);
    if (wasVisible)
        show();
    m_pp_canZoom = canZoom;
}

void TRVWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeResizeIndicator();
}

void TRVWindow::placeResizeIndicator()
{
    const QSize size = m_resizeIndicator->sizeHint();
    // A 16 by 16 grip in an 800 by 600 window lands at (784, 584).
    m_resizeIndicator->setGeometry(width() - size.width(), height() - size.height(), size.width(), size.height());
}
