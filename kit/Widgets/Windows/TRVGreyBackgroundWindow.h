#pragma once

#include <QWidget>

// A window with the control-highlight background, for windows built as a grey panel.
class TRVGreyBackgroundWindow : public QWidget
{
public:
    explicit TRVGreyBackgroundWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

private:
    void setupWindow();
};
