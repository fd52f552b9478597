#pragma once

#include <functional>
#include <QMainWindow>

class DocumentController;
class MyDocument;
class QAction;
class QKeySequence;
class QMenu;
class QMenuBar;

// The window of a document, with the File, Edit and New Barcode menus. Its views come from the
// "MyDocument" interface file; the document keeps them as its outlets.
class DocumentWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit DocumentWindow(MyDocument* document);
    ~DocumentWindow() override;

    void updateTitle();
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
};

// Fills a menu with one item per barcode class (titled with its display name, separators between
// the groups of the class list); an item adds a barcode of its class to the controller's current
// document. The items are enabled only while there is a current document.
void fillNewBarcodeMenu(QMenu* menu, DocumentController* controller);
