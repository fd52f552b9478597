#pragma once

#include <QString>

class QObject;
class QWidget;

// Something a toolbar item or button can send its action (a selector such as "export:") to: a
// window, a view or a document. An item without a target sends to the first responder of its
// window: the focused widget, then its ancestors up to the window.
class TRVActionResponder
{
public:
    virtual ~TRVActionResponder() = default;

    virtual bool respondsToAction(const QString& action) const = 0;
    virtual void performAction(const QString& action, QObject* sender) = 0;

    // The first widget of the chain from the window's focused widget (else the window) up to the
    // window that responds to the action; null when none does.
    static TRVActionResponder* targetForAction(const QString& action, QWidget* window);
};
