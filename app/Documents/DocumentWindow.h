#pragma once

#include "Toolbar/TRVActionResponder.h"

#include <QMainWindow>
#include <functional>

class DocumentController;
class MyDocument;
class QAction;
class QKeySequence;
class QMenu;
class QMenuBar;
class TRVToolbar;

// The window of a document, with the File, Edit, View and New Barcode menus and the document's
// toolbar; it answers the toolbar's font and colour panel actions. Its views come from the
// "MyDocument" interface file; the document keeps them as its outlets.
class DocumentWindow : public QMainWindow, public TRVActionResponder
{
    Q_OBJECT

public:
    explicit DocumentWindow(MyDocument* document);
    ~DocumentWindow() override;

    void updateTitle();

    static inline const QString toggleToolbarShownAction = QStringLiteral("toggleToolbarShown:");
    // The document's toolbar; null before the document made it.
    TRVToolbar* toolbar() const;
    // The View menu's show/hide-toolbar item reads what it will do. Every item is enabled.
    bool validateUserInterfaceItem(QAction* item) const;
    void toggleToolbarShown();
    QMenu* viewMenu() const { return m_viewMenu; }

    // Edit > Copy: a text field's selected text, else the previewed barcode (PDF, PNG and live-link
    // data), as the toolbar's Copy puts it on the clipboard.
    void copy();
    bool canCopy() const;

    bool respondsToAction(const QString& action) const override;
    void performAction(const QString& action, QObject* sender) override;
    // Enables the window's menu items aimed at the document by the document's rules.
    void validateDocumentMenuItems();

    // The application's own menu, installed into every document window's menu bar by whoever runs
    // the application; it brings the application's New Barcode menu, so a window then builds none
    // of its own.
    using MenuInstaller = std::function<void(QMenuBar*)>;
    static void setApplicationMenuInstaller(MenuInstaller installer);

protected:
    // The close box closes the document, after the question about unsaved changes; a cancelled
    // question keeps the window open.
    void closeEvent(QCloseEvent* event) override;
    // Becoming the active window refreshes the inspector.
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    // An item of the window's menus sent to the document.
    QAction* addDocumentItem(QMenu* menu, const char* titleKey, const QString& action, const QKeySequence& shortcut = {});
    static MenuInstaller& applicationMenuInstaller();

    MyDocument* m_document;
    QList<QMenu*> m_documentMenus;
    QMenu* m_viewMenu = nullptr;
};

// Fills a menu with one item per barcode class (titled with its display name, separators between
// the groups of the class list); an item adds a barcode of its class to the controller's current
// document. The items are enabled only while there is a current document.
void fillNewBarcodeMenu(QMenu* menu, DocumentController* controller);
