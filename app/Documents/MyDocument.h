#pragma once

#include "DocumentController/DocumentController.h"
#include "Documents/DocumentModel.h"

#include <QPointer>

#include <memory>

class DocumentLink;
class DocumentWindow;
class KWTGenericBarcode;

// The application's document: a "Stavelo Format" file (extension "stvl") holding one
// DocumentModel, a new untitled document, a new document made from another document's
// selection, or a barcode another application sent over the live link for editing. Every report
// of the tree marks the document changed and updates its window. Changes are autosaved in place.
class MyDocument : public Document, public DocumentModelClient
{
    Q_OBJECT

public:
    static inline const QString typeName = QStringLiteral("Stavelo Format");
    static inline const QString fileExtension = QStringLiteral("stvl");
    // The type to register with the document controller (the default type of the application).
    static DocumentType documentType();

    // An empty document.
    MyDocument();
    // An empty document to which the entries (belonging to no other tree) are appended in order;
    // the insertion counts as a change.
    explicit MyDocument(const KWTDataEntryList& entries);
    // A document editing the barcode on the link's pasteboard: its only entry, selected. Null with
    // *errorMessage set when the pasteboard holds no barcode archive; the link is then left alone.
    static std::unique_ptr<MyDocument> initWithLinkBack(const std::shared_ptr<DocumentLink>& link,
                                                        QString* errorMessage = nullptr);
    ~MyDocument() override;

    DocumentModel* documentModel() const { return m_model.get(); }
    DocumentLink* link() const { return m_link.get(); }
    // The document's window; null until its windows are made.
    QWidget* window() const;

    // Writes the view state into the attribute dictionary, then answers the model's archive.
    QByteArray dataOfType(const QString& typeName, QString* errorMessage) override;
    // Replaces the model with the one in the data; refuses other types and data that does not read.
    bool readFromData(const QByteArray& data, const QString& typeName, QString* errorMessage) override;
    bool autosavesInPlace() const override { return true; }
    // An untitled document may always autosave; a document only into a file of its own type.
    bool checkAutosavingSafetyAfterChange(QString* errorMessage) override;
    // With a link: sends the previewed barcode back to the other application, writes no file and
    // clears the change count. Without one: the usual save.
    bool saveDocument() override;
    // With a link: "LinkBackBarcodeTitle" with the item's and the application's names.
    QString displayName() const override;
    void close() override;
    void closeLinkIfNeeded();
    void makeWindowControllers() override;

    // The selected entries, in outline row order; empty without a window.
    KWTDataEntryList selectedEntrys() const;
    // Selects these entries in the outline (nothing for an empty list).
    void selectEntrys(const KWTDataEntryList& entries);
    // The barcode the preview shows; without a window, the selected entry of the saved state when
    // it is a barcode.
    std::shared_ptr<KWTGenericBarcode> previewBarcode() const;
    // The search of the outline; an empty string shows the whole tree again.
    void setSearchString(const QString& searchString);
    void resetSearchField() { setSearchString({}); }

    // The New Barcode command: a barcode of the class with the default parameters of the
    // "DefaultParameter" pane, named uniquely among its new siblings, added undoably to the
    // selected group, else to the selected entry's parent, else to the root. Null for a name that
    // is no barcode class.
    std::shared_ptr<KWTGenericBarcode> addNewBarcode(const QString& className);

    void documentModelDataDidChanged(DocumentModel* model) override;
    void attributesChangedOfDataEntry(KWTDataEntry* entry) override;
    void dataEntryDidAddEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry) override;
    void dataEntryDidInsertEntrysAtIndex(KWTDataEntry* parent, const KWTDataEntryList& entries, qsizetype index) override;
    void dataEntryDidRemoveEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry) override;
    void dataEntryDidRemoveEntryInRange(KWTDataEntry* parent, TRVRange range, const KWTDataEntryList& removedEntries) override;
    void drawingAttributeChanged(KWTGenericBarcode* barcode) override;
    void barcodeWorkAreaChanged(KWTGenericBarcode* barcode) override;

private:
    void setModel(std::shared_ptr<DocumentModel> model);
    void storeViewState();
    void restoreViewState();
    void previewedBarcodeChanged(KWTGenericBarcode* barcode);
    bool sendBarcodeToLink();

    std::shared_ptr<DocumentModel> m_model;
    std::shared_ptr<DocumentLink> m_link;
    QPointer<DocumentWindow> m_window;
    // View state without views of its own yet: kept from the file and written back.
    qint32 m_zoomPopupTag = 100;
    bool m_rulersVisible = false;
};
