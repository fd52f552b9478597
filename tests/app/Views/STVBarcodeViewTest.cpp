/*
 * A fake document takes the place of the current one while the view's context menu is built,
 * validated and triggered. The menu is requested with a synthetic context menu event and is not
 * shown; emitting aboutToShow by hand runs the validation that opening it would run. Ruler and
 * zoom items end in calls recorded by the document, while the copy item ends on the clipboard. The
 * provider of the current document is global state, so it is installed and removed by a scoped
 * object.
 */
#include "Views/STVBarcodeView.h"

#include "Bundle/Bundle.h"
#include "CopiedBarcode.h"
#include "Views/PreviewDocumentCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// Stands in for the application's document: records what the menu sends and retitles the ruler
// item the way the document window does.
class RecordingDocument : public PreviewDocumentCommands
{
public:
    // The tag is stored with the action name, since the ten zoom items share one action and differ
    // in their tags.
    void toogleRulerVisibility(QObject* sender) override { received.append({"toogleRulerVisibility:", MenuItem::tag(sender)}); }
    bool validateMenuItem(QAction* menuItem) override
    {
        validated.append(MenuItem::action(menuItem));
        if (MenuItem::action(menuItem) == "toogleRulerVisibility:")
            menuItem->setText(QStringLiteral("Hide Ruler"));
        return true;
    }
    void zoomFactorPopupChanged(QObject* sender) override { received.append({"zoomFactorPopupChanged:", MenuItem::tag(sender)}); }

    // Calls are kept in the order they arrive, so a test can compare the whole list.
    QList<QPair<QString, int>> received;
    QStringList validated;
};

// Makes the given document the current one for the life of the test.
class CurrentDocument
{
public:
    // The provider reads the member at each call instead of a fixed pointer, so a test can switch
    // documents halfway. It captures this object, which must therefore stay in place while
    // installed.
    explicit CurrentDocument(PreviewDocumentCommands* document)
    {
        PreviewDocumentCommands::setCurrentDocumentProvider([this] { return current; });
        current = document;
    }
    // Clearing the provider keeps the captured pointer from being used after this object is gone,
    // and leaves the next test with no provider.
    ~CurrentDocument() { PreviewDocumentCommands::setCurrentDocumentProvider({}); }
    PreviewDocumentCommands* current = nullptr;
};

std::unique_ptr<QMenu> contextMenu(STVBarcodeView& view)
{
    const QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    return view.menuForEvent(&event);
}

} // namespace

TEST(STVBarcodeView, NoContextMenuWithoutACurrentDocumentOfTheApplication)
{
    STVBarcodeView view;
    // This relies on earlier tests having removed their provider.
    EXPECT_EQ(contextMenu(view), nullptr);   // no provider installed
    const CurrentDocument none(nullptr);    // a current document of another class, or none
    EXPECT_EQ(contextMenu(view), nullptr);
}

TEST(STVBarcodeView, ContextMenuHoldsTheRulerItemTheZoomStepsAndCopy)
{
    RecordingDocument document;
    const CurrentDocument current(&document);
    STVBarcodeView view;
    const std::unique_ptr<QMenu> menu = contextMenu(view);
    ASSERT_NE(menu, nullptr);

    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 5);
    // The ruler item starts with a placeholder title, which validation replaces before the menu
    // opens.
    EXPECT_EQ(items[0]->text(), "dummy");
    EXPECT_EQ(MenuItem::action(items[0]), "toogleRulerVisibility:");
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), Bundle::mainBundle().localizedString("LSZoom", "DocumentStrings"));
    // This item just opens the submenu, so it carries no action name.
    EXPECT_TRUE(MenuItem::action(items[2]).isEmpty());
    EXPECT_TRUE(items[3]->isSeparator());
    EXPECT_EQ(items[4]->text(), Bundle::mainBundle().localizedString("LSClipboardAction", "Localizable"));
    EXPECT_EQ(MenuItem::action(items[4]), "copy:");

    ASSERT_NE(items[2]->menu(), nullptr);
    const QList<QAction*> zoomItems = items[2]->menu()->actions();
    const int percentages[] = {25, 50, 100, 125, 150, 175, 200, 400, 800, 1600};
    ASSERT_EQ(zoomItems.size(), 10);
    for (int index = 0; index < 10; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(zoomItems[index]->text(), QString::number(percentages[index]) + '%');
        EXPECT_EQ(MenuItem::tag(zoomItems[index]), percentages[index]);
        EXPECT_EQ(MenuItem::action(zoomItems[index]), "zoomFactorPopupChanged:");
    }
    for (const QAction* item : items + zoomItems)
        EXPECT_TRUE(item->shortcut().isEmpty()) << item->text().toStdString();
}

TEST(STVBarcodeView, ItemsReachTheDocumentAndTheView)
{
    RecordingDocument document;
    CurrentDocument current(&document);
    STVBarcodeView view(CopiedBarcode::makeBarcode());
    const std::unique_ptr<QMenu> menu = contextMenu(view);
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();

    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(items[0]->text(), "Hide Ruler");   // the document's validation titles the ruler item
    EXPECT_EQ(document.validated.count("toogleRulerVisibility:"), 1);
    // Validation reaches into the submenu too: one call for each of the ten zoom steps.
    EXPECT_EQ(document.validated.count("zoomFactorPopupChanged:"), 10);
    EXPECT_TRUE(items[0]->isEnabled());

    items[0]->trigger();
    items[2]->menu()->actions()[3]->trigger();   // 125%
    // The ruler item has tag 0, and the zoom item at index 3 delivers its percentage, 125, as the
    // tag.
    EXPECT_EQ(document.received, (QList<QPair<QString, int>>{{"toogleRulerVisibility:", 0}, {"zoomFactorPopupChanged:", 125}}));

    // Emptying the clipboard first ensures that the formats found below come from the copy item.
    QApplication::clipboard()->clear();
    items[4]->trigger();
    ASSERT_NE(QApplication::clipboard()->mimeData(), nullptr);
    // The lists are compared in order, so the PDF has to be offered first.
    EXPECT_EQ(QApplication::clipboard()->mimeData()->formats(), (QStringList{"application/pdf", "LinkBackData", "image/png"}));

    // Once another document is current, the items of this menu no longer reach the old one.
    RecordingDocument other;
    // The menu was built for the first document; switching now leaves its items bound to a
    // document that is no longer current.
    current.current = &other;
    Q_EMIT menu->aboutToShow();
    EXPECT_FALSE(items[2]->menu()->actions()[0]->isEnabled());
    items[2]->menu()->actions()[0]->trigger();
    // The count stays at the two calls made before the switch, and the new document receives
    // nothing either.
    EXPECT_EQ(document.received.size(), 2);
    EXPECT_TRUE(other.received.isEmpty());
}
