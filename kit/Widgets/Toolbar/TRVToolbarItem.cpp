/*
 * Keeps an item's state in step with the widgets and actions that show it, and finds the receiver
 * of its action. Changes of label, tool tip and image are announced by changed(), while the
 * enabled state is pushed directly to the toolbar's action, the view and the menu form. sendAction
 * and validate look for a receiver in the same order, the explicit target first and then the
 * responders from the focused widget outwards, so without a delegate an item is enabled when its
 * action would arrive.
 */
#include "Toolbar/TRVToolbarItem.h"

#include "Toolbar/TRVActionResponder.h"
#include "Toolbar/TRVToolbar.h"
#include "Toolbar/TRVToolbarDelegate.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

TRVActionResponder* TRVActionResponder::targetForAction(const QString& action, QWidget* window)
{
    if (!window)
        return nullptr;
    QWidget* focus = QApplication::focusWidget();
    // Focus in another window does not count; the search then begins at the window itself.
    QWidget* responder = focus && focus->window() == window ? focus : window;
    for (; responder; responder = responder->parentWidget()) {
        auto* candidate = dynamic_cast<TRVActionResponder*>(responder);
        if (candidate && candidate->respondsToAction(action))
            return candidate;
        // The walk must end here, since a dialog's parent widget belongs to another window.
        if (responder == window)
            break;
    }
    return nullptr;
}

TRVToolbarItem::TRVToolbarItem(const QString& itemIdentifier)
    : m_itemIdentifier(itemIdentifier)
{
}

TRVToolbarItem::~TRVToolbarItem() = default;

void TRVToolbarItem::setLabel(const QString& label)
{
    m_label = label;
    Q_EMIT changed();
}

void TRVToolbarItem::setToolTip(const QString& toolTip)
{
    m_toolTip = toolTip;
    if (m_view)
        m_view->setToolTip(toolTip);
    Q_EMIT changed();
}

void TRVToolbarItem::setImage(const QImage& image)
{
    m_image = image;
    Q_EMIT changed();
}

void TRVToolbarItem::setView(QWidget* view)
{
    m_view = view;
    // An empty tool tip is not passed on, so a view keeps the one it brought along.
    if (view && !m_toolTip.isEmpty())
        view->setToolTip(m_toolTip);
}

void TRVToolbarItem::setEnabled(bool isEnabled)
{
    m_isEnabled = isEnabled;
    if (m_toolbarAction)
        m_toolbarAction->setEnabled(isEnabled);
    if (m_view)
        m_view->setEnabled(isEnabled);
    if (m_menuFormRepresentation)
        m_menuFormRepresentation->setEnabled(isEnabled);
}

void TRVToolbarItem::setMenuFormRepresentation(std::unique_ptr<QAction> item)
{
    m_menuFormRepresentation = std::move(item);
}

QWidget* TRVToolbarItem::window() const
{
    if (m_view)
        return m_view->window();
    return m_toolbar ? m_toolbar->window() : nullptr;
}

void TRVToolbarItem::sendAction()
{
    const QString action = this->action();
    if (action.isEmpty())
        return;
    // An explicit target ends the search: if it does not answer, the action is dropped and not
    // offered to the responders. A destroyed target reads as null and falls through to them.
    if (QObject* target = this->target()) {
        if (auto* responder = dynamic_cast<TRVActionResponder*>(target);
            responder && responder->respondsToAction(action))
            responder->performAction(action, this);
        return;
    }
    if (TRVActionResponder* responder = TRVActionResponder::targetForAction(action, window()))
        responder->performAction(action, this);
}

void TRVToolbarItem::validate()
{
    if (m_toolbar && m_toolbar->delegate()) {
        setEnabled(m_toolbar->delegate()->validateToolbarItem(*this));
        return;
    }
    const QString action = this->action();
    if (action.isEmpty())
        return; // nothing to ask: the item keeps its state
    if (QObject* target = this->target()) {
        const auto* responder = dynamic_cast<const TRVActionResponder*>(target);
        setEnabled(responder && responder->respondsToAction(action));
        return;
    }
    setEnabled(TRVActionResponder::targetForAction(action, window()) != nullptr);
}
