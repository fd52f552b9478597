/*
 * Keeps one process-wide provider that is asked for the current document at each call, and stores
 * a menu item's command and number as dynamic properties on the item.
 */
#include "Views/PreviewDocumentCommands.h"

#include <QObject>
#include <QVariant>

namespace {

PreviewDocumentCommands::CurrentDocumentProvider& provider()
{
    // Menus are built on the main thread only, so the provider needs no lock.
    static PreviewDocumentCommands::CurrentDocumentProvider installed;
    return installed;
}

constexpr char actionProperty[] = "action";
constexpr char tagProperty[] = "tag";

} // namespace

void PreviewDocumentCommands::setCurrentDocumentProvider(CurrentDocumentProvider newProvider)
{
    provider() = std::move(newProvider);
}

PreviewDocumentCommands* PreviewDocumentCommands::currentDocument()
{
    // An empty std::function throws when called, so it is tested first.
    return provider() ? provider()() : nullptr;
}

namespace MenuItem {

QString action(const QObject* item)
{
    return item ? item->property(actionProperty).toString() : QString();
}

void setAction(QObject* item, const QString& selector)
{
    item->setProperty(actionProperty, selector);
}

int tag(const QObject* item)
{
    // A property that was never set yields an invalid QVariant, which toInt turns into 0.
    return item ? item->property(tagProperty).toInt() : 0;
}

void setTag(QObject* item, int tag)
{
    item->setProperty(tagProperty, tag);
}

} // namespace MenuItem
