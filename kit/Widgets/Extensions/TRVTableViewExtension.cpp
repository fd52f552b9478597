#include "Extensions/TRVTableViewExtension.h"

#include <QKeyEvent>

void TRVTableViewExtension::keyPressEvent(QKeyEvent* event)
{
    // Backspace is the platform's Delete (0x7F), Delete its Forward Delete; modifiers do not count.
    const bool isDelete = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (isDelete) {
        if (auto* receiver = dynamic_cast<TRVTableViewDeleteEventDelegate*>(m_delegate.data())) {
            receiver->tableViewDidReceiveDeleteEvent(this, event);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}
