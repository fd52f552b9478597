#pragma once

#include "TRVNSIndexSet_Extension.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <memory>

class QMimeData;
class TRVTableGrid;
struct Notification;

// A selection axis of the grid: one shared, immutable set, so that the grid can tell a set it
// already holds (the same object) from an equal new one.
using TRVTableGridIndexSet = std::shared_ptr<const TRVIndexSet>;

// Supplies everything the grid shows. Every method is optional, the counts included: the grid
// sends a method only after respondsToMethod() said yes, because an absent method has a meaning
// of its own (no value setter makes every cell read-only, no width leaves columns at 60 points
// without caching them, no header text shows letters and row numbers).
class TRVTableGridDataSource
{
public:
    enum class Method {
        NumberOfRows,
        NumberOfColumns,
        ObjectValue,
        BackgroundColor,
        SetObjectValue,
        WidthForColumn,
        HeaderStringForColumn,
        HeaderStringForRow,
        WriteColumnsToPasteboard,
        WriteRowsToPasteboard,
        CanMoveColumns,
        MoveColumns,
        CanMoveRows,
        MoveRows,
        ValidateDrop,
        AcceptDrop,
    };

    virtual ~TRVTableGridDataSource() = default;

    virtual bool respondsToMethod(Method method) const = 0;

    virtual qsizetype numberOfRowsInTableGrid(TRVTableGrid* /*grid*/) { return 0; }
    virtual qsizetype numberOfColumnsInTableGrid(TRVTableGrid* /*grid*/) { return 0; }
    virtual QVariant tableGridObjectValueForColumnRow(TRVTableGrid* /*grid*/, qsizetype /*column*/, qsizetype /*row*/)
    {
        return {};
    }
    // An invalid colour leaves the cell white.
    virtual QColor tableGridBackgroundColorForColumnRow(TRVTableGrid* /*grid*/, qsizetype /*column*/, qsizetype /*row*/)
    {
        return {};
    }
    // An edit hands a string; clearing a cell hands an invalid value.
    virtual void tableGridSetObjectValueForColumnRow(TRVTableGrid* /*grid*/, const QVariant& /*value*/,
                                                     qsizetype /*column*/, qsizetype /*row*/)
    {
    }
    // Answers the column's width in points; asked once per column.
    virtual float tableGridSetWidthForColumn(TRVTableGrid* /*grid*/, qsizetype /*column*/) { return 60.0f; }
    virtual QString tableGridHeaderStringForColumn(TRVTableGrid* /*grid*/, qsizetype /*column*/) { return {}; }
    virtual QString tableGridHeaderStringForRow(TRVTableGrid* /*grid*/, qsizetype /*row*/) { return {}; }

    // Dragging. A column or row move begins only when the data source writes (or at least
    // agrees to) the drag's data; the grid adds its own type beside whatever it writes.
    virtual bool tableGridWriteColumnsWithIndexesToPasteboard(TRVTableGrid* /*grid*/, const TRVIndexSet& /*columns*/,
                                                              QMimeData* /*pasteboard*/)
    {
        return false;
    }
    virtual bool tableGridWriteRowsWithIndexesToPasteboard(TRVTableGrid* /*grid*/, const TRVIndexSet& /*rows*/,
                                                           QMimeData* /*pasteboard*/)
    {
        return false;
    }
    // A move puts the columns (rows) before the boundary index, counted before the move.
    virtual bool tableGridCanMoveColumnsToIndex(TRVTableGrid* /*grid*/, const TRVIndexSet& /*columns*/,
                                                qsizetype /*index*/)
    {
        return false;
    }
    virtual bool tableGridMoveColumnsToIndex(TRVTableGrid* /*grid*/, const TRVIndexSet& /*columns*/, qsizetype /*index*/)
    {
        return false;
    }
    virtual bool tableGridCanMoveRowsToIndex(TRVTableGrid* /*grid*/, const TRVIndexSet& /*rows*/, qsizetype /*index*/)
    {
        return false;
    }
    virtual bool tableGridMoveRowsToIndex(TRVTableGrid* /*grid*/, const TRVIndexSet& /*rows*/, qsizetype /*index*/)
    {
        return false;
    }
    // Other dragged data over a cell (either index may be TRVNotFound): the operation it would get.
    virtual Qt::DropAction tableGridValidateDropProposedColumnRow(TRVTableGrid* /*grid*/, const QMimeData* /*data*/,
                                                                  qsizetype /*column*/, qsizetype /*row*/)
    {
        return Qt::IgnoreAction;
    }
    virtual bool tableGridAcceptDropColumnRow(TRVTableGrid* /*grid*/, const QMimeData* /*data*/, qsizetype /*column*/,
                                              qsizetype /*row*/)
    {
        return false;
    }
};

// Consent to editing and selection changes, and the grid's notifications. Every method is
// optional in the same way as the data source's.
class TRVTableGridDelegate
{
public:
    enum class Method {
        ShouldEditColumnRow,
        WillSelectColumns,
        WillSelectRows,
        DidChangeSelection,
        DidMoveColumns,
        DidMoveRows,
    };

    virtual ~TRVTableGridDelegate() = default;

    virtual bool respondsToMethod(Method method) const = 0;

    virtual bool tableGridShouldEditColumnRow(TRVTableGrid* /*grid*/, qsizetype /*column*/, qsizetype /*row*/)
    {
        return true;
    }
    // Answers the set to select instead of the proposed one.
    virtual TRVTableGridIndexSet tableGridWillSelectColumnsAtIndexPath(TRVTableGrid* /*grid*/,
                                                                       const TRVTableGridIndexSet& proposed)
    {
        return proposed;
    }
    virtual TRVTableGridIndexSet tableGridWillSelectRowsAtIndexPath(TRVTableGrid* /*grid*/,
                                                                    const TRVTableGridIndexSet& proposed)
    {
        return proposed;
    }
    virtual void tableGridDidChangeSelection(const Notification& /*notification*/) {}
    virtual void tableGridDidMoveColumns(const Notification& /*notification*/) {}
    virtual void tableGridDidMoveRows(const Notification& /*notification*/) {}
};
