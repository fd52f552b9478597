#include "Windows/TRVGreyBackgroundWindow.h"

#include <QPalette>

TRVGreyBackgroundWindow::TRVGreyBackgroundWindow(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setupWindow();
}

void TRVGreyBackgroundWindow::setupWindow()
{
    // Midlight is the palette's counterpart of the control-highlight colour.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Midlight));
    setPalette(palette);
    setAutoFillBackground(true);
}
