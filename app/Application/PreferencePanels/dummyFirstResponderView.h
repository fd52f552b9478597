#pragma once

#include <QWidget>

// The main view of the default-parameter pane. It takes the keyboard focus when clicked, so that
// clicking beside a field ends its editing and the typed value is stored.
class dummyFirstResponderView : public QWidget
{
public:
    explicit dummyFirstResponderView(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::ClickFocus);
    }
};
