/*
 * Supports table grid tests with a data source and a delegate that tests script through public
 * fields, and with functions that send synthetic mouse events to a widget. A test fills the
 * fields, drives the grid, then reads the counters and lists the two objects have gathered. Both
 * answer respondsToMethod from a set that the test may edit, so optional methods can be switched
 * on or off per test. The mouse helpers all go through sendMouse, and a gesture is built by
 * calling them in order: press, dragTo as often as needed, release.
 */
#pragma once

#include "TableGrid/TRVTableGrid.h"
#include "TableGrid/TRVTableGridContentView.h"
#include "TableGrid/TRVTableGridHeaderView.h"

#include <QApplication>
#include <QMouseEvent>

#include <map>
#include <set>
#include <tuple>
#include <vector>

// A data source whose methods can be taken away one by one, that counts what it is asked.
class TestDataSource : public TRVTableGridDataSource
{
public:
    // Steers only what respondsToMethod answers; the methods themselves work whatever the set
    // holds. None of these default entries is for column widths.
    std::set<Method> methods{Method::NumberOfRows, Method::NumberOfColumns, Method::ObjectValue, Method::BackgroundColor,
                             Method::SetObjectValue};
    qsizetype columns = 3;
    qsizetype rows = 10;
    std::map<qsizetype, float> widths;
    // Keyed by column first, then row: the entry {1, 4} belongs to column 1, row 4. A cell without
    // an entry yields an invalid QVariant, and the question is still counted.
    std::map<std::pair<qsizetype, qsizetype>, QVariant> values;
    // Stays an invalid QColor until a test sets it; the same colour is returned for all cells.
    QColor background;
    int widthQuestions = 0;
    int valueQuestions = 0;
    int colorQuestions = 0;
    std::vector<std::tuple<QVariant, qsizetype, qsizetype>> setValues;

    bool respondsToMethod(Method method) const override { return methods.count(method) > 0; }
    qsizetype numberOfRowsInTableGrid(TRVTableGrid*) override { return rows; }
    qsizetype numberOfColumnsInTableGrid(TRVTableGrid*) override { return columns; }
    QVariant tableGridObjectValueForColumnRow(TRVTableGrid*, qsizetype column, qsizetype row) override
    {
        ++valueQuestions;
        const auto found = values.find({column, row});
        return found == values.end() ? QVariant() : found->second;
    }
    QColor tableGridBackgroundColorForColumnRow(TRVTableGrid*, qsizetype, qsizetype) override
    {
        ++colorQuestions;
        return background;
    }
    void tableGridSetObjectValueForColumnRow(TRVTableGrid*, const QVariant& value, qsizetype column, qsizetype row) override
    {
        // Only logs the write and leaves the values map alone, so a later question for the same
        // cell still returns the old value.
        setValues.emplace_back(value, column, row);
    }
    float tableGridSetWidthForColumn(TRVTableGrid*, qsizetype column) override
    {
        ++widthQuestions;
        const auto found = widths.find(column);
        // Columns without an entry in widths are 60 wide, so a test lists just the columns that
        // differ.
        return found == widths.end() ? 60.0f : found->second;
    }
};

// A delegate that records the notifications it observes and can adjust proposed selections.
class TestDelegate : public TRVTableGridDelegate
{
public:
    std::set<Method> methods{Method::DidChangeSelection, Method::DidMoveColumns, Method::DidMoveRows};
    // This and the next two callbacks start empty, and calling an empty std::function throws
    // std::bad_function_call. Set the callback before adding its method to the set, which by
    // default holds only the three notifications.
    std::function<bool(qsizetype column, qsizetype row)> shouldEdit;
    std::function<TRVTableGridIndexSet(const TRVTableGridIndexSet&)> willSelectColumns;
    std::function<TRVTableGridIndexSet(const TRVTableGridIndexSet&)> willSelectRows;
    // Names from all three notification methods land in this one list in order of arrival, so a
    // test can check their sequence as well as their number.
    QStringList received;

    bool respondsToMethod(Method method) const override { return methods.count(method) > 0; }
    bool tableGridShouldEditColumnRow(TRVTableGrid*, qsizetype column, qsizetype row) override
    {
        return shouldEdit(column, row);
    }
    TRVTableGridIndexSet tableGridWillSelectColumnsAtIndexPath(TRVTableGrid*, const TRVTableGridIndexSet& proposed) override
    {
        return willSelectColumns(proposed);
    }
    TRVTableGridIndexSet tableGridWillSelectRowsAtIndexPath(TRVTableGrid*, const TRVTableGridIndexSet& proposed) override
    {
        return willSelectRows(proposed);
    }
    void tableGridDidChangeSelection(const Notification& notification) override { received << notification.name; }
    void tableGridDidMoveColumns(const Notification& notification) override { received << notification.name; }
    void tableGridDidMoveRows(const Notification& notification) override { received << notification.name; }
};

inline TRVIndexSet indexes(qsizetype first, qsizetype last)
{
    return *TRVTableGrid::indexSetWithIndexesInRange(first, last);
}

// Mouse events with exact positions (in the widget's coordinates) and exact button state.
inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The event can live on the stack because sendEvent delivers it synchronously and takes no
    // ownership.
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, QPointF position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(widget, QEvent::MouseButtonPress, position, Qt::LeftButton, Qt::LeftButton, modifiers);
}

inline void dragTo(QWidget* widget, QPointF position)
{
    // A move has no button of its own, so the first argument is NoButton, while the held left
    // button appears in the button state.
    sendMouse(widget, QEvent::MouseMove, position, Qt::NoButton, Qt::LeftButton);
}

inline void release(QWidget* widget, QPointF position)
{
    // The button state describes the moment after the event, so the left button is named as the
    // cause but no longer counted as held.
    sendMouse(widget, QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton);
}

inline void hover(QWidget* widget, QPointF position)
{
    // With no button held, Qt passes a move on only to widgets that have mouse tracking enabled;
    // without it the widget sees nothing.
    sendMouse(widget, QEvent::MouseMove, position, Qt::NoButton, Qt::NoButton);
}

inline void click(QWidget* widget, QPointF position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The modifiers go with the press only; the release is sent without any.
    press(widget, position, modifiers);
    release(widget, position);
}
