#pragma once

#include <QMainWindow>

// The application's first window until the document controller takes over start-up.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
};
