#pragma once

#include <QPointer>
#include <QTableView>

class QKeyEvent;
class TRVTableViewExtension;

// What a delegate of a TRVTableViewExtension may implement to take the Delete keys.
class TRVTableViewDeleteEventDelegate
{
public:
    virtual ~TRVTableViewDeleteEventDelegate() = default;
    virtual void tableViewDidReceiveDeleteEvent(TRVTableViewExtension* tableView, QKeyEvent* event) = 0;
};

// A table view that hands Backspace and Delete to its delegate when the delegate takes them
// (TRVTableViewDeleteEventDelegate); every other key, and every key without such a delegate, has
// the standard handling.
class TRVTableViewExtension : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;

    QObject* delegate() const { return m_delegate; }
    void setDelegate(QObject* delegate) { m_delegate = delegate; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QObject> m_delegate;
};
