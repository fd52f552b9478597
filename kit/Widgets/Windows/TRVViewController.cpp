/*
 * Builds its view on the first call of view() and keeps it through a guarded pointer, deleting it
 * only while it has no parent widget. Key events go to the next responder; other events take
 * QObject's usual path.
 */
#include "Windows/TRVViewController.h"

#include <QCoreApplication>
#include <QKeyEvent>

TRVViewController::TRVViewController(QObject* parent)
    : QObject(parent)
{
}

// Built once, on top of the base class's table.
const KeyValueTable& TRVViewController::classKeyValueTable()
{
    static const KeyValueTable table =
        KeyValueTable::Builder<TRVViewController>(KeyValueCoding::classKeyValueTable())
            .key(QStringLiteral("representedObject"), &TRVViewController::representedObject,
                 &TRVViewController::setRepresentedObject)
            .build();
    return table;
}

TRVViewController::~TRVViewController()
{
    // Bindings go before the view, which the bound objects may still refer to.
    m_bindings.unbind(QStringLiteral("representedObject"));
    // A view that found a parent widget belongs to it; a free one belongs to us.
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

QWidget* TRVViewController::view()
{
    // Also true after the view was destroyed elsewhere, so the next request builds a new one.
    if (!m_view)
        loadView();
    return m_view;
}

void TRVViewController::setView(QWidget* view)
{
    // Without this test, setting the same parentless view again would delete it and then store it.
    if (m_view == view)
        return;
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
    m_view = view;
}

void TRVViewController::loadView()
{
    // The view is not set until buildView() returns, so calling view() from viewWillLoad() or
    // buildView() would recurse without end.
    viewWillLoad();
    setView(buildView());
    viewDidLoad();
}

QWidget* TRVViewController::buildView()
{
    return new QWidget;
}

void TRVViewController::setRepresentedObject(const QVariant& object)
{
    m_representedObject = object;
    representedObjectDidChange();
}

bool TRVViewController::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (m_nextResponder)
            return QCoreApplication::sendEvent(m_nextResponder, event);
        event->ignore();
        return false;
    }
    return QObject::event(event);
}
