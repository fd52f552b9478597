#include "Views/STVBarcodeView.h"

#include "Bundle/Bundle.h"
#include "Views/PreviewDocumentCommands.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace {

const QString toogleRulerVisibilityAction = QStringLiteral("toogleRulerVisibility:");
const QString zoomFactorPopupChangedAction = QStringLiteral("zoomFactorPopupChanged:");
const QString copyAction = QStringLiteral("copy:");

// Every item the document receives is enabled only as its validation says; an item whose document
// is no longer current is disabled, as an item no responder takes.
void validateDocumentItems(QMenu& menu, PreviewDocumentCommands* target)
{
    PreviewDocumentCommands* current = PreviewDocumentCommands::currentDocument();
    for (QAction* item : menu.actions()) {
        if (QMenu* submenu = item->menu()) {
            validateDocumentItems(*submenu, target);
            continue;
        }
        const QString action = MenuItem::action(item);
        if (action == toogleRulerVisibilityAction || action == zoomFactorPopupChangedAction)
            item->setEnabled(current && current == target && current->validateMenuItem(item));
    }
}

} // namespace

std::unique_ptr<QMenu> STVBarcodeView::menuForEvent(const QContextMenuEvent*)
{
    PreviewDocumentCommands* document = PreviewDocumentCommands::currentDocument();
    if (!document)
        return nullptr;
    const Bundle& bundle = Bundle::mainBundle();
    auto menu = std::make_unique<QMenu>();

    // The real title comes from the document's validation just before the menu shows.
    QAction* ruler = menu->addAction(QStringLiteral("dummy"));
    MenuItem::setAction(ruler, toogleRulerVisibilityAction);
    QObject::connect(ruler, &QAction::triggered, ruler, [ruler] {
        // Like an item without a target: whichever document is current when it fires receives it.
        if (PreviewDocumentCommands* current = PreviewDocumentCommands::currentDocument())
            current->toogleRulerVisibility(ruler);
    });

    menu->addSeparator();

    QMenu* zoomMenu = menu->addMenu(bundle.localizedString(QStringLiteral("LSZoom"), QStringLiteral("DocumentStrings")));
    for (const int percentage : zoomPercentages) {
        QAction* zoom = zoomMenu->addAction(zoomItemTitle(percentage));
        MenuItem::setAction(zoom, zoomFactorPopupChangedAction);
        MenuItem::setTag(zoom, percentage);
        QObject::connect(zoom, &QAction::triggered, zoom, [zoom, document] {
            // The item aims at the document of its making; once that is no longer current it may
            // be gone, so the command is dropped.
            if (PreviewDocumentCommands::currentDocument() == document)
                document->zoomFactorPopupChanged(zoom);
        });
    }

    menu->addSeparator();

    QAction* copyItem = menu->addAction(bundle.localizedString(QStringLiteral("LSClipboardAction"), QStringLiteral("Localizable")));
    MenuItem::setAction(copyItem, copyAction);
    QObject::connect(copyItem, &QAction::triggered, this, &STVBarcodeView::copy);

    QMenu* shown = menu.get();
    QObject::connect(shown, &QMenu::aboutToShow, shown, [shown, document] { validateDocumentItems(*shown, document); });
    return menu;
}

void STVBarcodeView::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu = menuForEvent(event);
    if (!menu) {
        event->ignore();
        return;
    }
    menu->exec(event->globalPos());
}
