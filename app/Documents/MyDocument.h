#pragma once

#include "Application/PreferencePanels/PresetComboBox.h"
#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "Batch/BatchDocument.h"
#include "Bindings/ArrayController.h"
#include "Controls/FontManager.h"
#include "DocumentController/DocumentController.h"
#include "Documents/DocumentModel.h"
#include "KeyValueCoding/KeyValueCoding.h"
#include "NotificationCenter/NotificationCenter.h"
#include "Outline/TRVOutlineDataSource.h"
#include "Printing/PrintDocumentViewController.h"
#include "Printing/STVBarcodePrintView.h"
#include "Toolbar/TRVActionResponder.h"
#include "Toolbar/TRVToolbar.h"
#include "Toolbar/TRVToolbarDelegate.h"
#include "Views/PreviewDocumentCommands.h"
#include "Workspace/TRVComposeMail.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class DocumentBulkDataWindowController;
class DocumentLink;
class DocumentWindow;
class InspectorBinding;
class KWTGenericBarcode;
class QAction;
class SequenceSheet;
struct SequenceFields;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class RulerView;
class QMimeData;
class QPrinter;
class STVBarcodeView;
class TRVActionContextMenu;
class TRVOutlineModel;
class TRVOutlineView;
class TRVProgressDescriptor;
class TRVProgressWindowController;
class TRVRulerMarker;
class TRVScrollView;
class TRVSplitViewToolbarButton;

// The application's document: a "Stavelo Format" file (extension "stvl") holding one
// DocumentModel, a new untitled document, a new document made from another document's
// selection, or a barcode another application sent over the live link for editing. Every report
// of the tree marks the document changed and updates its window. Changes are autosaved in place.
//
// Its window comes from the interface file "MyDocument", which connects the views to the
// document's outlets by key; the outline shows the model's effective root through the document as
// its data source, and the selection drives the inspector and the preview. Rows drag within the
// outline and between documents' outlines; the tree changes only through the undoable commands,
// each one named step, and the document's menu items are enabled by one rule set.
class MyDocument : public Document,
                   public DocumentModelClient,
                   public KeyValueCoding,
                   public TRVOutlineDataSource,
                   public FontManagerTarget,
                   public PreviewDocumentCommands,
                   public TRVToolbarDelegate,
                   public TRVActionResponder,
                   public BatchDocument
{
    Q_OBJECT

public:
    STV_KEY_VALUE_CODING(MyDocument)

    static inline const QString interfaceFileName = QStringLiteral("MyDocument");
    // The outlet keys the interface file connects.
    static const QStringList& outletKeys();
    static void registerInterfaceFile();
    // The views the interface file connected under that key; null before the window exists.
    QWidget* outlet(const QString& key) const { return m_outlets.value(key); }
    template <class View>
    View* outlet(const QString& key) const
    {
        return qobject_cast<View*>(outlet(key));
    }

    // The private type of a drag of rows; it carries no data, the rows are the drag source's.
    static inline const QString draggedType = QStringLiteral("KWTDragAndDropBarcodeCreatorPboardType");
    static inline const QString removeSelectedItemsAlertIdentifier = QStringLiteral("SVRemoveSelectedItemsIdentifier");

    // The selectors of the document's menu items, which carry them as their object names.
    static inline const QString startSequenceEditorAction = QStringLiteral("startSequenceEditor:");
    static inline const QString addNewBarcodeAction = QStringLiteral("addNewBarcode:");
    static inline const QString createNewGroupAction = QStringLiteral("createNewGroup:");
    static inline const QString removeSelectedEntryAction = QStringLiteral("removeSelectedEntry:");
    static inline const QString duplicateSelectedEntryAction = QStringLiteral("duplicateSelectedEntry:");
    static inline const QString exportAction = QStringLiteral("export:");
    static inline const QString sendAsEmailAction = QStringLiteral("sendAsEmail:");
    static inline const QString exportAsPDFDocumetAction = QStringLiteral("exportAsPDFDocumet:");
    static inline const QString exportToPasteboardAction = QStringLiteral("exportToPasteboard:");
    static inline const QString printDocumentAction = QStringLiteral("printDocument:");
    static inline const QString setBarcodeParameterAsDefaultAction = QStringLiteral("setBarcodeParameterAsDefault:");
    static inline const QString newBarcodesFromDataFileAction = QStringLiteral("newBarcodesFromDataFile:");
    static inline const QString zoomFactorPopupChangedAction = QStringLiteral("zoomFactorPopupChanged:");
    static inline const QString toogleRulerVisibilityAction = QStringLiteral("toogleRulerVisibility:");
    static inline const QString saveDocumentAction = QStringLiteral("saveDocument:");
    static inline const QString orderFrontFontPanelAction = QStringLiteral("orderFrontFontPanel:");
    static inline const QString orderFrontColorPanelAction = QStringLiteral("orderFrontColorPanel:");

    // The window's toolbar, kept by its identifier.
    static inline const QString toolbarIdentifier = QStringLiteral("Stavelo3MainToolbar");
    static inline const QString searchFilterItemIdentifier = QStringLiteral("SearchFilter");

    // What a menu item runs on the document it is sent to. An item whose selector has no command
    // here stays disabled; later parts of the application add theirs.
    using Command = std::function<void(MyDocument& document, QAction* sender)>;
    static QHash<QString, Command>& commands();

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
    QWidget* window() const override;

    // Writes the view state into the attribute dictionary, then answers the model's archive.
    QByteArray dataOfType(const QString& typeName, QString* errorMessage) override;
    // Replaces the model with the one in the data; refuses other types and data that does not read.
    bool readFromData(const QByteArray& data, const QString& typeName, QString* errorMessage) override;
    bool autosavesInPlace() const override { return true; }
    // An untitled document may always autosave; a document only into a file of its own type.
    bool checkAutosavingSafetyAfterChange(QString* errorMessage) override;
    // With a link: sends the previewed barcode back to the other application, writes no file and
    // clears the change count; when nothing goes, an alert says why and the count stays. Without
    // one: the usual save.
    bool saveDocument() override;
    // Ends the edit in progress in the window's focused inspector field, as Return would. Text that
    // holds no length is refused: the field keeps the focus and the text, and says why beside it.
    bool commitEditing() override;
    // With a link: "LinkBackBarcodeTitle" with the item's and the application's names.
    QString displayName() const override;
    void close() override;
    void closeLinkIfNeeded();
    // The other application ended the link, or went away: the document goes on as an ordinary
    // untitled document, whose Save asks for a file, and its window no longer names the link.
    void detachLink();
    // Whether entries may come into the tree: a linked document holds the one barcode the other
    // application sent and nothing besides, so that Save always sends that barcode and closing
    // loses nothing that Save would not send. Drops from other documents and every adding command
    // (New Barcode, New Group, Duplicate, a sequence, barcodes from a data file) ask here.
    bool canAddEntries() const { return !m_link; }
    void makeWindowControllers() override;

    // The size of a new window within the available area of a screen: the inspector's whole form
    // beside the outline and a preview of useful width, as far as the area allows.
    void sizeWindowToShowWholeInspector(const QRect& availableArea);

    // The selected entries, in outline row order; empty without a window.
    KWTDataEntryList selectedEntrys() const;
    // Whether any row is selected (that selectedEntrys is not empty), without listing them.
    bool hasSelectedEntrys() const;
    // Hands the selected entries to visit, in outline row order, until visit answers false.
    void visitSelectedEntrys(const std::function<bool(KWTDataEntry&)>& visit) const;
    // Selects these entries in the outline (nothing for an empty list).
    void selectEntrys(const KWTDataEntryList& entries);
    // The barcode the preview shows; without a window, the selected entry of the saved state when
    // it is a barcode.
    std::shared_ptr<KWTGenericBarcode> previewBarcode() const;
    // The search of the outline, through the search field when there is one; an empty string
    // shows the whole tree again.
    void setSearchString(const QString& searchString);
    // Hands the field's text to the model, whose answer reloads the outline.
    void searchFieldDidChanged(const QLineEdit* searchField);
    // Empties a search field that holds text, so that the outline shows the whole tree.
    void resetSearchField() override { setSearchString({}); }

    // The New Barcode command: a barcode of the class with the default parameters of the
    // "DefaultParameter" pane, named uniquely among its new siblings, added undoably to the
    // selected group, else to the selected entry's parent, else to the root. Null for a name that
    // is no barcode class.
    std::shared_ptr<KWTGenericBarcode> addNewBarcode(const QString& className);
    // A new group, named uniquely, added undoably to the one selected group, else to the one
    // selected entry's parent, else to the root. Null, with an alert and the tree unchanged, where
    // the group would nest deeper than DocumentModel::maximumGroupNesting.
    std::shared_ptr<KWTDataEntry> createNewGroup();
    // Asks (unless the question is suppressed) and then removes the selected entries, a group with
    // its members once, as one undoable step.
    void removeSelectedEntry();
    // Appends a copy of each selected entry to its parent, as one undoable step.
    void duplicateSelectedEntry();
    // Stores the parameters of the one effectively selected barcode as its class's defaults.
    void setBarcodeParameterAsDefault();
    // Pop the add menu and the action menu up under the button.
    void addBarcodeButtonAction(QWidget* sender);
    void actionButtonAction(QWidget* sender);

    // The zoom: the tag of the zoom pop-up's selected item when the sender is the pop-up, else the
    // sender's tag (MenuItem::tag), in percent of real size on the clip view's screen. Absolute:
    // the clip view's scale is replaced, and the pop-up selects the item of that tag.
    void zoomFactorPopupChanged(QObject* sender) override;
    // Shows the preview's rulers when they are hidden, hides them when they are shown.
    void toogleRulerVisibility(QObject* sender) override;
    // The preview's context menu: retitles the ruler item and checks the zoom item of the current
    // scale, then answers the item's validity.
    bool validateMenuItem(QAction* menuItem) override;
    // The ruler unit of the line-length slot; the edge markers at the preview's frame.
    void updateRulerView();
    // The edge markers at the frame's edges (points; y-up, so its top is its maximum y).
    void updateRulerViewForFrame(const QRectF& frame);
    RulerView* horizontalRulerView() const;
    RulerView* verticalRulerView() const;
    const std::shared_ptr<TRVRulerMarker>& leftMarker() const { return m_leftMarker; }
    const std::shared_ptr<TRVRulerMarker>& rightMarker() const { return m_rightMarker; }
    const std::shared_ptr<TRVRulerMarker>& topMarker() const { return m_topMarker; }
    const std::shared_ptr<TRVRulerMarker>& bottomMarker() const { return m_bottomMarker; }
    // Dots per inch / 72 of the screen a view is on, per axis; replaceable so that tests can put
    // the preview on a screen of any density.
    using ScreenResolutionFactor = std::function<QSizeF(const QWidget* view)>;
    static void setScreenResolutionFactor(ScreenResolutionFactor factor);

    // The selected entries the commands act on: add-ons, listed only among search results, stay
    // with their barcodes.
    KWTDataEntryList selectedEntrysForCommands() const;
    // Whether selectedEntrysForCommands is not empty, without listing them.
    bool hasSelectedEntrysForCommands() const;

    // Whether the item can be chosen now, by its selector; every menu item aimed at the document,
    // in the context menus and the window's menus, asks here.
    bool validateMenuItem(const QAction* item) const;
    // The selector an item sends: its object name, else its MenuItem::action.
    static QString selectorOfMenuItem(const QAction* item);
    // Validates the menu's items that carry a selector.
    void validateMenu(QMenu* menu) const;
    // Runs the item's command when the item is valid now.
    void performAction(QAction* item);
    // A menu item titled and aimed at whatever document it is sent to by performAction().
    static QAction* makeMenuItem(const QString& title, const QString& action, QObject* parent);
    // The menus of the glass bar's add and action buttons; null before the window exists.
    TRVActionContextMenu* barcodeContextMenu() const { return m_barcodeContextMenu.get(); }
    TRVActionContextMenu* actionContextMenu() const { return m_actionContextMenu.get(); }

    // The toolbar: its items by identifier, each new on every request, and which of them can be
    // used now (by the selection and the change count).
    TRVToolbar* toolbar() const { return m_toolbar; }
    QStringList toolbarAllowedItemIdentifiers(const TRVToolbar& toolbar) const override;
    QStringList toolbarDefaultItemIdentifiers(const TRVToolbar& toolbar) const override;
    TRVToolbarItem* toolbarItemForItemIdentifier(TRVToolbar& toolbar, const QString& itemIdentifier,
                                                 bool willBeInsertedIntoToolbar) override;
    bool validateToolbarItem(const TRVToolbarItem& item) const override;
    // The toolbar's items send their selectors here: the commands of the menu items, and Save.
    bool respondsToAction(const QString& action) const override;
    void performAction(const QString& action, QObject* sender) override;

    // The selection sets, in outline row order.
    KWTDataEntryPtr singleSelectedEntry() const;
    std::shared_ptr<KWTGenericBarcode> singleSelectedBarcode() const override;
    // The selected barcodes, then those below each selected group that are no add-ons; each once,
    // at its first place.
    QList<std::shared_ptr<KWTGenericBarcode>> effectiveSelectedBarcodes() const;
    // The first `limit` of them, for a check that needs no more (whether there is one, or one only).
    QList<std::shared_ptr<KWTGenericBarcode>> effectiveSelectedBarcodes(qsizetype limit) const;

    // The Print command: the effective selection laid out by a new print view, first without a
    // label sheet, in the print panel on the window with the accessory; printed after the panel
    // with a progress sheet, the document's display name naming the job (the title of a PDF file)
    // and the application its creator. Nothing happens without a barcode selected or without a window.
    void printDocument();
    // The sequence sheet on the dimmed window; on OK the series is made under a progress sheet
    // and inserted as one undo step. Returns at once.
    void startSequenceEditor();
    SequenceSheet* sequenceEditorWindow() const;
    // The run after the sheet: the barcodes are made and named on the progress queue from the
    // snapshot (the template is a private copy) and inserted on the main thread, with the new
    // group when groupName is not null. A cancelled run adds nothing.
    void beginSequenceRun(const SequenceFields& fields, const QString& className,
                          std::shared_ptr<KWTGenericBarcode> templateCopy, const QString& groupName);
    void beginBatchRun(qint64 count, BatchWork work, const QString& groupName, const char* undoNameKey,
                       std::function<void()> didEnd) override;
    // The bulk-data window: made on the first use of its command and kept, then started for this
    // document every time.
    void newBarcodesFromDataFile();
    DocumentBulkDataWindowController* bulkDataWindowController() const;
    // The accessory the interface file made for the print panel.
    PrintDocumentViewController* printViewController() const { return m_printViewController; }
    // The print view of the latest print, owned by the print and its accessory; null once neither
    // holds it.
    STVBarcodePrintView* printView() const { return m_printView; }
    // The printer, paper and output file the document prints with, as the print dialog last left them.
    std::shared_ptr<QPrinter> printInfo();

    // Brings the inspector, the glass bar and the preview in line with the selection and the model.
    void updateUI();
    void outlineViewSelectionDidChange();
    // Shows the field's text in the colour (black active, light grey inactive) at its own alignment.
    static void markTextFieldWithColor(QLabel* textField, const QColor& color);

    TRVOutlineView* barcodeOutlineView() const;
    TRVOutlineModel* outlineModel() const { return m_outlineModel; }
    TRVScrollView* previewScrollView() const;
    STVBarcodeView* previewView() const { return m_previewView; }
    QComboBox* zoomPopupButton() const;
    TRVSplitViewToolbarButton* addBarcodeButton() const { return m_addBarcodeButton; }
    TRVSplitViewToolbarButton* removeBarcodeButton() const { return m_removeBarcodeButton; }
    TRVSplitViewToolbarButton* actionButton() const { return m_actionButton; }

    // The outline's read side: the effective root's tree; only groups open.
    qsizetype outlineViewNumberOfChildrenOfItem(Item item) const override;
    Item outlineViewChildOfItem(qsizetype index, Item item) const override;
    bool outlineViewIsItemExpandable(Item item) const override;
    Item outlineViewParentOfItem(Item item) const override;
    QVariant outlineViewObjectValueForItem(Item item) const override;
    qint32 outlineViewLabelOfItem(Item item) const override;

    // The outline's drag and drop: the dragged entries are found through the drag's source
    // outline and its document, never through the pasteboard's data.
    bool outlineViewWriteItemsToPasteboard(const QList<Item>& items, QMimeData* pasteboard) override;
    Qt::DropAction outlineViewValidateDrop(const QMimeData* pasteboard, Item proposedItem,
                                           qsizetype proposedChildIndex) override;
    bool outlineViewAcceptDrop(const QMimeData* pasteboard, Item item, qsizetype childIndex) override;
    // The entries of the drag that started in this document's outline.
    const KWTDataEntryList& draggedNodes() const { return m_draggedNodes; }
    // Moves the drag source's dragged entries into the node at the index, as one undoable step.
    // False when nothing moved; a move that would nest groups deeper than
    // DocumentModel::maximumGroupNesting is refused with an alert.
    bool performDropOperationOnNodeAtIndex(const QMimeData* pasteboard, const KWTDataEntryPtr& node, qsizetype index);
    // The document whose outline started the drag of the pasteboard; null for any other drag.
    static MyDocument* draggingSourceDocument(const QMimeData* pasteboard);

    void documentModelDataDidChanged(DocumentModel* model) override;
    void attributesChangedOfDataEntry(KWTDataEntry* entry) override;
    void dataEntryDidAddEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry) override;
    void dataEntryDidInsertEntrysAtIndex(KWTDataEntry* parent, const KWTDataEntryList& entries,
                                         qsizetype index) override;
    void dataEntryDidRemoveEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry) override;
    void dataEntryDidRemoveEntryInRange(KWTDataEntry* parent, TRVRange range,
                                        const KWTDataEntryList& removedEntries) override;
    void drawingAttributeChanged(KWTGenericBarcode* barcode) override;
    void barcodeWorkAreaChanged(KWTGenericBarcode* barcode) override;

    // Inspector editing. The bound controls write through the inspected-objects controller, whose
    // content is the outline's selection, all of it selected. The handlers below run after them;
    // none registers an undo step.
    ArrayController* inspectedObjectsController() const { return m_inspectedObjects.get(); }
    // The binding of an inspector control by its outlet key; null when it has none.
    InspectorBinding* inspectorBinding(const QString& outletKey) const;
    const std::vector<std::unique_ptr<InspectorBinding>>& inspectorBindings() const { return m_inspectorBindings; }
    // Each keystroke in a text field of the inspector, by the field.
    void controlTextDidChange(QObject* field);
    // The text fields write into the entry they show, the last selected one.
    void nameChanged();
    void contentChanged();
    void addOnChanged();
    void descriptionChanged();
    void infoTextChanged();
    void addonOffsetChanged();
    // The other handlers act on the first selected entry (singleSelectedEntry).
    void calculateChecksumButtonChanged();
    void autoCalcQuietZoneStateChanged();
    void quietZoneChanged();
    void barcodeColorChanged();
    void backgroundColorChanged();
    void textColorChanged() { }
    void addOnCaptionDrawingPositionChanged();
    // The combo boxes keep a typed value among the presets.
    void modulWidthChanged();
    void barcodeHeightChanged();
    void fontHeightChanged();
    void fontOffsetChanged();
    void chooseFontButtonAction();
    void changeFont(FontManager& sender) override;
    int validModesForFontPanel(const FontManager& sender) const override;
    // The combo boxes' data source: the preset lists.
    int numberOfItemsInComboBox(const QComboBox* comboBox) const;
    QVariant comboBoxObjectValueForItemAtIndex(const QComboBox* comboBox, int index) const;
    int comboBoxIndexOfItemWithStringValue(const QComboBox* comboBox, const QString& string) const;
    // Export to a folder: one file per effectively selected barcode, named from a pattern.
    using BarcodeList = QList<std::shared_ptr<KWTGenericBarcode>>;
    // What the export panel chose, read when it closed; the work gets these values, never the panel.
    struct ExportSettings
    {
        int type = 0;
        uint resolution = 0;
        QString colorSpaceName;
        QString pattern; // with a dot and the type's extension
    };
    // A file an export could not write: the name it was to have, the barcode it was for (empty
    // for a file of several barcodes) and why, in words for the user.
    struct ExportFailure
    {
        QString fileName;
        QString barcodeName;
        QString reason;
    };
    using ExportFailureList = QList<ExportFailure>;
    // The failure of a file the writers made no data for, of the barcode in the type at the
    // resolution: the barcode's name (its type's when it has none) and why, the page or the bitmap
    // it would need beside the most the type holds.
    static ExportFailure exportRefusal(const KWTGenericBarcode& barcode, const QString& fileName, int type,
                                       uint resolution);
    // The file name for the barcode: the file name's stem, then the pattern with its tokens
    // (@NAME@, @CONTENT@, @DOCNAME@, @TYPE@, in any case) filled in, ".stvl" removed, "/", ":",
    // "\" and NUL made "_", and the file name's extension again.
    QString execFilenamePatterWithFilenameForBarcode(const QString& pattern, const QString& fileName,
                                                     const KWTGenericBarcode& barcode) const;
    static QString execFilenamePatterWithFilenameForBarcode(const QString& pattern, const QString& fileName,
                                                            const KWTGenericBarcode& barcode,
                                                            const QString& documentDisplayName);
    // The Export command: a folder panel with the export accessory on the dimmed window, then the
    // files written in the background under a progress sheet. Returns at once.
    void exportSelection();
    // The folder writers: for each barcode in order, a name unique in the folder as it is then,
    // written atomically. They answer the URLs they named (a file that could not be written stays
    // listed; it goes to *notWritten with the reason) and report to the progress slot when it is filled.
    QList<QUrl> exportBarcodesAsPDF(const BarcodeList& barcodes, const QUrl& folderURL, const QString& pattern,
                                    ExportFailureList* notWritten = nullptr) const;
    QList<QUrl> exportBarcodesAsEPS(const BarcodeList& barcodes, const QUrl& folderURL, const QString& pattern,
                                    ExportFailureList* notWritten = nullptr) const;
    QList<QUrl> exportBarcodesAsImage(const BarcodeList& barcodes, const QUrl& folderURL, const QString& pattern,
                                      int imageType, uint resolution, const QString& colorSpaceName,
                                      ExportFailureList* notWritten = nullptr) const;
    // What the three writers do, without a document: files rendered on threadCount threads (0: one
    // per core), named and written in order. Names, their order, the progress and the bytes are the
    // same whatever the thread count. The URLs are of the names the files were written under: a
    // name another program takes before the file gets it stays the other program's. willPlaceFile
    // is called with each file's chosen path just before the file is given it.
    static QList<QUrl> writeBarcodesToFolder(const BarcodeList& barcodes, const QUrl& folderURL,
                                             const ExportSettings& settings, const QString& documentDisplayName,
                                             TRVProgressDescriptor* progress, ExportFailureList* notWritten,
                                             int threadCount = 0,
                                             const std::function<void(const QString& path)>& willPlaceFile = {});
    // The Clipboard command: the previewed barcode onto the clipboard as a PDF picture with its
    // live-link data; nothing happens while the preview shows no barcode.
    void exportToPasteboard();
    // The mail command: a sheet of the interface file (the outlets "sendEmailWindow" …) for the type
    // (the export types, or 100 for one PDF document), resolution, colour and pattern, with the
    // token palette; on Send the files are written to the private mail folder in the background
    // and handed to the user's mail program.
    static constexpr int sendEmailPDFDocumentTag = 100;
    void sendAsEmail();
    void sendEmailPopupChanged() { updateSendEmailUI(); }
    void updateSendEmailUI();
    // Closes the sheet; the sender's tag 1 sends, any other cancels.
    void abortSendAsEmailSheet(int senderTag);
    QDialog* sendEmailWindow() const { return outlet<QDialog>(QStringLiteral("sendEmailWindow")); }
    // The attachments of a mail written into the folder: "Stavelo.pdf" holding every page for
    // type 100, "Stavelo.<ext>" for one barcode, else one file a barcode named as in export. Only
    // files written are answered, in order; the others go to *notWritten with their reasons.
    static QStringList writeMailAttachments(const BarcodeList& barcodes, const ExportSettings& settings,
                                            const QString& folderPath, const QString& documentDisplayName,
                                            TRVProgressDescriptor* progress, ExportFailureList* notWritten);
    // Hands the written files to the mail program and tells the completion how that went;
    // replaceable by tests. Called on the main thread. When no mail could be composed, an alert on
    // the window says why and names the folder that holds the files.
    using ComposeMail = std::function<void(const QStringList& files, TRVComposeMail::ComposeCompletion completion)>;
    static ComposeMail& composeMail();
    // The Export as PDF Document command: a save panel for one PDF file on the dimmed window, then
    // the document built and written in the background under a progress sheet. Returns at once.
    void exportAsPDFDocumet();
    // The creator the PDF files of the document name.
    static inline const QString pdfCreator = QStringLiteral("Stavelo");
    // One PDF document with a page per barcode, in order, each page exactly its barcode's frame,
    // drawn in export mode leaving a barcode without background transparent; creator "Stavelo" and
    // author the user's full name. Sets the progress to i + 1 for page i when given one. Empty when
    // a page is beyond what a PDF page holds.
    static QByteArray pdfDocumentForBarcodes(const BarcodeList& barcodes, TRVProgressDescriptor* progress);
    // Why pdfDocumentForBarcodes() made no document to be written under the file name: the first
    // barcode whose page is too large, with its page size.
    static ExportFailure pdfDocumentFailure(const BarcodeList& barcodes, const QString& fileName);
    // The user's full name: the first comma-separated field of the account's GECOS field, or the
    // login name when that field is empty.
    static QString fullUserName();
    static QString fullUserNameFromGecos(const QString& gecos, const QString& loginName);
    // The running progress sheet's controller; null when none runs.
    std::shared_ptr<TRVProgressWindowController> progressWindowController() const { return m_progressWindowController; }

protected:
    // Throwing the changes away undoes the steps taken since the document last matched its file;
    // entries go back into the other open documents' trees along their ways, and leave them only
    // where this document's moves put them. Close does it, and so does reading a file into the
    // document (Revert). The tree is thrown away then: it receives nothing more, and before it
    // goes, each entry in it whose placing move has been undone goes along its way into another
    // open document.
    bool beginDiscardingChanges() override;
    void endDiscardingChanges() override;
    void giveBackThrownAwayContent() override;
    // Whether the document has thrown its changes away and is about to close (or read its file).
    bool hasThrownItsChangesAway() const;
    // Where the file holds an entry now, no way back noted before leads it elsewhere.
    void didNoteSavedPoint() override;
    std::function<void()> beginCheckOfWhatADiscardKeeps(const QList<Document*>& discarding) override;

private:
    friend struct MyDocumentTestAccess;

    // Which trees are open documents' trees, for the steps of this document's history: the real
    // trees of the controller's documents (of this document alone while it has no controller),
    // narrowed while the document throws its changes away, and without the trees thrown away.
    KWTDataEntryUndoables::OpenTrees openTrees() const;
    // Completes the window the interface file made, in order.
    void awakeFromNib();
    void setupPreview();
    void setupGlassBar();
    // Steps that later parts of the window fill in.
    void setupContextMenus();
    void registerDragTypes();
    void setupFormatters();
    // The export after its panel: the progress sheet and the work on its queue.
    void beginExport(const BarcodeList& barcodes, const QUrl& folderURL, const ExportSettings& settings);
    TRVProgressDescriptor* currentExportProgress() const;
    void beginPDFDocumentExport(const BarcodeList& barcodes, const QString& filePath);
    // The progress sheet of the export commands: determinate from 1 to count under the title, no
    // cancel, the work on its queue (it lists the files it could not write). Its end calls
    // didEnd on the main thread, undims, empties the progress slot and tells of those files in one
    // alert: the first few with their barcodes and reasons, then how many more.
    void runExportSheet(const QString& title, qsizetype count,
                        std::function<void(TRVProgressDescriptor& progress, ExportFailureList& notWritten)> work,
                        std::function<void()> didEnd = {});
    void setupRulerView();
    void setupToolbar();
    void setupSequenceSheet() { }
    void bindInspectorControls();
    void unbindInspectorControls();
    void refreshInspectorBindings();
    void updateFontPanel(const KWTGenericBarcode& barcode);
    const PresetComboBox* presetsOf(const QComboBox* comboBox) const;
    void keepShownValueOfPresetBox(const QComboBox* comboBox) const;
    // The entry the inspector's text fields show.
    KWTDataEntryPtr inspectedEntry() const;
    void markChanged();
    // Zooms again when the preview's scale no longer matches the pop-up's tag on this screen.
    void resyncZoom();
    // The check mark of a zoom item and the title of the ruler item.
    void updateMenuItemState(QAction* item) const;
    static ScreenResolutionFactor& screenResolutionFactor();
    // The horizontal dots per inch / 72 of the clip view's screen.
    static double screenFactorOf(const QWidget* clipView);
    // The clip view's scale for a zoom tag: the percentage of real size on the view's screen.
    static double zoomScaleForTag(int tag, const QWidget* clipView);
    // The zoom tag a scale shows on the clip view's screen, to the nearest whole percent.
    static int zoomPercentOfScale(double scale, const QWidget* clipView);
    // Whether a scale is the one a zoom asks for, but for the rounding of the last bits.
    static bool isScaleOfZoom(double scale, double zoomScale);
    // The inspector's width showing its whole form with a vertical scroll bar's width to spare, and
    // the form's height at that width.
    QSize wholeInspectorSize();
    // The panes of the window at its present width: the outline and the inspector whole, as far as
    // half the window allows, beside the preview, which takes the rest.
    void layOutPanesToShowWholeInspector(int inspectorWidth);
    // Makes the name field of the inspector the window's first responder with its whole text
    // selected, so that what the user types replaces it.
    void focusNameField();
    // Tells why a command would nest groups too deep, in an alert on the window.
    void alertGroupsNestedTooDeep(const char* titleKey);
    // Names, in an alert on the window under the title, the entries the tree listed in more than
    // one place and that are now at their first place only.
    void alertEntriesListedMoreThanOnce(const KWTDataEntryList& entries, const char* titleKey);

    void setOutlet(const QString& key, QWidget* view);
    QLineEdit* barcodeSearchFieldOutlet() const;
    // Expands every group from the root down to the entry, the entry excepted; selects and shows
    // its row when it has one.
    void revealAndSelectEntry(const KWTDataEntryPtr& entry);
    // The groups from the root down to the entry, the entry excepted, expanded where they have rows.
    void expandPathToEntry(const KWTDataEntry& entry);
    // Selects exactly the entry's row and scrolls to it; false when the entry has no row shown.
    bool selectEntryRow(const KWTDataEntry& entry);
    void reloadOutline();
    // While a group is open anywhere in the process (a command, an undo or a redo of any
    // document, a discard of several) the window's reactions to tree reports are gathered here and
    // answered once, when the last group closes: one step updates each window it changes once.
    struct PendingReactions;
    bool defersReactions();
    PendingReactions& pendingReactions();
    void answerPendingReactions();
    // The toolbar's items follow each change of the change count (the save item among them).
    void validateToolbarAfterChange();
    void setModel(std::shared_ptr<DocumentModel> model);
    void storeViewState();
    void restoreViewState();
    void previewedBarcodeChanged(KWTGenericBarcode* barcode);
    // The document the rows of the drag come from, when this document may take them.
    const MyDocument* draggingSourceToTakeFrom(const QMimeData* pasteboard) const;
    // Sends the previewed barcode back. When nothing goes, for whatever reason, an alert on the
    // window says why, so that the user knows the edit is still only here.
    bool sendBarcodeToLink();
    // The alert titled "ALinkNothingToSendTitle", with the text of the key filled with the other
    // application's name and then the arguments.
    void alertNothingSentToLink(const QString& textKey, const QVariantList& arguments = {});

    std::shared_ptr<DocumentModel> m_model;
    std::shared_ptr<DocumentLink> m_link;
    QPointer<DocumentWindow> m_window;
    QPointer<TRVToolbar> m_toolbar;
    QHash<QString, QPointer<QWidget>> m_outlets;
    TRVOutlineModel* m_outlineModel = nullptr;
    STVBarcodeView* m_previewView = nullptr;
    TRVSplitViewToolbarButton* m_addBarcodeButton = nullptr;
    TRVSplitViewToolbarButton* m_removeBarcodeButton = nullptr;
    TRVSplitViewToolbarButton* m_actionButton = nullptr;
    KWTDataEntryList m_draggedNodes;
    std::unique_ptr<TRVActionContextMenu> m_barcodeContextMenu;
    std::unique_ptr<TRVActionContextMenu> m_actionContextMenu; // holds the add menu as a submenu
    NotificationObserver m_unitObserver;
    NotificationObserver m_stepObserver;
    std::unique_ptr<PendingReactions> m_pendingReactions;
    std::shared_ptr<TRVRulerMarker> m_leftMarker;
    std::shared_ptr<TRVRulerMarker> m_rightMarker;
    std::shared_ptr<TRVRulerMarker> m_topMarker;
    std::shared_ptr<TRVRulerMarker> m_bottomMarker;
    QPointer<PrintDocumentViewController> m_printViewController;
    QPointer<STVBarcodePrintView> m_printView;
    QPointer<SequenceSheet> m_sequenceEditorWindow;
    QPointer<DocumentBulkDataWindowController> m_bulkDataWindowController;
    std::shared_ptr<QPrinter> m_printInfo;
    std::shared_ptr<ArrayController> m_inspectedObjects = std::make_shared<ArrayController>();
    std::vector<std::unique_ptr<InspectorBinding>> m_inspectorBindings;
    std::map<QString, PresetComboBox> m_presetComboBoxes;
    // Length fields and combo boxes by outlet key, with their unit formatters.
    std::map<QString, std::shared_ptr<TRVAppMeasurementNumberFormatter>> m_formatters;
    std::shared_ptr<TRVProgressWindowController> m_progressWindowController;
    // View state kept from the file while there is no window, and written back.
    qint32 m_zoomPopupTag = 100;
    bool m_rulersVisible = false;
    bool m_isDiscardingChanges = false;
    // The tree whose changes the document threw away, until it closes or the file's tree replaces it.
    std::weak_ptr<const KWTDataEntry> m_thrownAwayTree;
};
