#include "Windows/TRVViewController.h"

TRVViewController::TRVViewController(QObject* parent)
    : QObject(parent)
{
}

TRVViewController::~TRVViewController()
{
    // A view that found a parent widget belongs to it; a free one belongs to us.
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

QWidget* TRVViewController::view()
{
    if (!m_view)
        loadView();
    return m_view;
}

void TRVViewController::setView(QWidget* view)
{
    if (m_view == view)
        return;
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
    m_view = view;
}

void TRVViewController::loadView()
{
    viewWillLoad();
    setView(buildView());
    viewDidLoad();
}

QWidget* TRVViewController::buildView()
{
    return new QWidget;
}
