#pragma once

#include <QString>

#include <functional>

class QAction;
class QObject;

// What the preview's context menu asks of the document it belongs to. The application's document
// class implements it, and the application installs a provider that answers the current document,
// so the preview never needs the document class itself.
class PreviewDocumentCommands
{
public:
    virtual ~PreviewDocumentCommands() = default;

    // Shows the preview's rulers when they are hidden and hides them when they are shown.
    virtual void toogleRulerVisibility(QObject* sender) = 0;
    // Whether the item is enabled. Called before the menu shows, for the items the document
    // receives; it may retitle the item first (the ruler item names what it will do). Items the
    // document has no rule for should answer true.
    virtual bool validateMenuItem(QAction* menuItem) = 0;
    // Zooms the preview to the sender's tag (MenuItem::tag), in percent.
    virtual void zoomFactorPopupChanged(QObject* sender) = 0;

    // The commands of the current document, or null when there is no current document or it is
    // not of the application's document class. Without an installed provider there is none.
    using CurrentDocumentProvider = std::function<PreviewDocumentCommands*()>;
    static void setCurrentDocumentProvider(CurrentDocumentProvider provider);
    static PreviewDocumentCommands* currentDocument();
};

// Menu items carry the command they send and a number, as the items of the platform's menus do,
// so that one validation or action routine can tell the items apart.
namespace MenuItem {

// The selector the item sends ("toogleRulerVisibility:"), kept as the item's property "action".
QString action(const QObject* item);
void setAction(QObject* item, const QString& selector);
// The item's tag, kept as the property "tag"; 0 when it has none.
int tag(const QObject* item);
void setTag(QObject* item, int tag);

} // namespace MenuItem
