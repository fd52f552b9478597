#pragma once

#include <QMimeData>
#include <QPointer>

class TRVOutlineView;

// The pasteboard of a drag of rows that started in an outline of this process. It names the
// outline the rows came from; a drag from another process never carries one.
class TRVOutlineDragData : public QMimeData
{
    Q_OBJECT

public:
    explicit TRVOutlineDragData(TRVOutlineView* draggingSource)
        : m_draggingSource(draggingSource)
    {
    }

    TRVOutlineView* draggingSource() const { return m_draggingSource; }

private:
    QPointer<TRVOutlineView> m_draggingSource;
};
