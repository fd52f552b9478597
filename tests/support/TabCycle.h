#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <optional>

namespace TestSupport {

// The focused widget and those that Tab gives the focus to, one press at a time, until the focus
// is back on the first. None when it is not back within the limit (the keyboard is caught
// somewhere) or the focus is lost on the way.
inline std::optional<QWidgetList> tabCycle(int limit = 100)
{
    QWidget* start = QApplication::focusWidget();
    if (!start)
        return std::nullopt;
    QWidgetList reached{start};
    for (int press = 0; press < limit; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return std::nullopt;
        if (focus == start)
            return reached;
        reached.append(focus);
    }
    return std::nullopt;
}

// Whether the cycle holds the widget, or the widget that takes the focus for it.
inline bool tabReaches(const QWidgetList& cycle, QWidget* widget)
{
    for (QWidget* target = widget; target; target = target->focusProxy()) {
        if (cycle.contains(target))
            return true;
    }
    return false;
}

// The controls in the view that the user can use now: shown and enabled.
inline QWidgetList usableControls(QWidget* view)
{
    QWidgetList controls;
    for (QWidget* widget : view->findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget)
            || qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
            || qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QPlainTextEdit*>(widget)
            || qobject_cast<QTextEdit*>(widget);
        if (isControl && widget->isVisibleTo(view) && widget->isEnabled())
            controls << widget;
    }
    return controls;
}

} // namespace TestSupport
