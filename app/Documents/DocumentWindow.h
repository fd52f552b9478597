#pragma once

#include "Barcodes/Model/KWTDataEntry.h"

#include <QHash>
#include <functional>
#include <QMainWindow>

class DocumentController;
class STVBarcodeView;
class KWTGenericBarcode;
class MyDocument;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTreeWidget;
class QTreeWidgetItem;

// The plain window of a document: its entries in an outline, a search field, and the selected
// barcode in the preview, with the File, Edit and New Barcode menus.
class DocumentWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit DocumentWindow(MyDocument* document);
    ~DocumentWindow() override;

    // Rebuilds the outline from the model's effective root, keeping the selection where it can.
    void reloadOutline();
    // Updates the row of that entry (name, description).
    void reloadEntry(const KWTDataEntry* entry);
    void expandEntry(const KWTDataEntry* entry);
    KWTDataEntryList selectedEntrys() const;
    void selectEntrys(const KWTDataEntryList& entries);
    STVBarcodeView* preview() const { return m_preview; }
    QString searchString() const;
    void setSearchString(const QString& searchString);
    void updateTitle();

    // The application's own menu, installed into every document window's menu bar by whoever runs
    // the application; it brings the application's New Barcode menu, so a window then builds none
    // of its own.
    using MenuInstaller = std::function<void(QMenuBar*)>;
    static void setApplicationMenuInstaller(MenuInstaller installer);

protected:
    // The close box closes the document, after the question about unsaved changes; a cancelled
    // question keeps the window open.
    void closeEvent(QCloseEvent* event) override;

private:
    void addRows(QTreeWidgetItem* parentItem, const KWTDataEntryPtr& parent, bool descend);
    void onSelectionChanged();
    void buildMenus();
    static MenuInstaller& applicationMenuInstaller();

    MyDocument* m_document;
    QTreeWidget* m_outline = nullptr;
    QLineEdit* m_searchField = nullptr;
    STVBarcodeView* m_preview = nullptr;
    QHash<QTreeWidgetItem*, KWTDataEntryPtr> m_entryOfItem;
    QHash<const KWTDataEntry*, QTreeWidgetItem*> m_itemOfEntry;
    bool m_reloading = false;
};

// Fills a menu with one item per barcode class (titled with its display name, separators between
// the groups of the class list); an item adds a barcode of its class to the controller's current
// document. The items are enabled only while there is a current document.
void fillNewBarcodeMenu(QMenu* menu, DocumentController* controller);
