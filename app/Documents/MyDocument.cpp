/*
 * Runs a barcode document: its entry tree, window, outline, preview, inspector, live link and undo
 * steps. Menu commands reach performAction(), which validates the item and looks its selector up
 * in commands(). Edits of the tree go through KWTDataEntryUndoables together with openTrees(); the
 * reports of the tree come back to methods such as dataEntryDidAddEntry(), which mark the document
 * changed and refresh the views, at once or, inside an undo group, through
 * answerPendingReactions(). A document can exist without a window, so much of the code tests
 * m_window before it touches a view.
 */
#include "Documents/MyDocument.h"

#include "Alerts/TRVAlertSheet.h"
#include "Alerts/TRVAppKitSuppressAlertsAndWarnings.h"
#include "Application/PreferencePanels/DefaultBarcode.h"
#include "Barcodes/Canvas/BarcodeExport.h"
#include "Barcodes/DocumentStrings.h"
#include "Barcodes/Matrix/KWTGeneric2DBarcode.h"
#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "Documents/DocumentLink.h"
#include "Documents/DocumentWindow.h"
#include "Documents/InspectorBinding.h"
#include "Documents/VisibleWindowFrame.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "KeyedArchiver/RectString.h"
#include "LabelColors/TRVColorLabelWidget.h"
#include "LiveLink/LinkBackData.h"
#include "Measurement/TRVApplicationMeasurementCenter.h"
#include "Outline/TRVLabeledImageTextCell.h"
#include "Outline/TRVOutlineModel.h"
#include "Outline/TRVOutlineView.h"
#include "Preferences/TRVInterfaceFiles.h"
#include "Preferences/TRVNamedImage.h"
#include "Printing/PrintDocumentViewController.h"
#include "PropertyList/PropertyList.h"
#include "RulerView/RulerView.h"
#include "Rulers/TRVRulerMarker.h"
#include "ScrollView/TRVCenteringClipView.h"
#include "ScrollView/TRVClipView.h"
#include "ScrollView/TRVScrollView.h"
#include "SheetPresentation/TRVSheetPresentation.h"
#include "SplitView/TRVSplitSubview.h"
#include "SplitView/TRVSplitView.h"
#include "SplitView/TRVSplitViewToolbar.h"
#include "SplitView/TRVSplitViewToolbarButton.h"
#include "TRVNSString_Extension.h"
#include "TRVUnitConversion.h"
#include "Toolbar/TRVToolbar.h"
#include "UserDefaults/UserDefaults.h"
#include "Views/STVBarcodeView.h"
#include "Widgets/Views/TRVNSView_Extension.h"
#include "Windows/TRVActionContextMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

const QString documentStringsTable = QStringLiteral("DocumentStrings");

QString myDocumentString(const QString& key)
{
    return Bundle::mainBundle().localizedString(key, documentStringsTable);
}

// The outline hands back the KWTDataEntry pointers it got from outlineViewChildOfItem(), so the
// cast restores what was given. A null item stands for the top level and stays null.
KWTDataEntry* entryOfItem(TRVOutlineDataSource::Item item)
{
    return static_cast<KWTDataEntry*>(item);
}

// Decides by the exact class name: a subclass that reports another name would not count as a
// group. Null is no group, so callers may pass an item that was not found.
bool isGroup(const KWTDataEntry* entry)
{
    return entry && entry->className() == QLatin1String("KWTDataGroupEntry");
}

QString myDocumentLocalizableString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("Localizable"));
}

// Opens the groups that a step's entries need, each once however many of the entries lie in it.
class OpenedGroups
{
public:
    OpenedGroups(TRVOutlineView& outline, const TRVOutlineModel& model)
        : m_outline(outline)
        , m_model(model)
    {
    }

    // The group's own row, where it has one.
    void openGroup(const KWTDataEntry& group)
    {
        // A group is marked as asked even when it turns out to have no row, so one object serves
        // one pass over rows that do not change meanwhile. After a reload a new object is needed,
        // or groups it closed would be taken for open.
        if (!m_asked.insert(&group).second)
            return;
        if (const QModelIndex index = m_model.indexForItem(const_cast<KWTDataEntry*>(&group)); index.isValid())
            m_outline.expand(index);
    }
    // The groups from the root down to the entry, the entry excepted, where they have rows.
    void openPathTo(const KWTDataEntry& entry)
    {
        // Up to the first group whose own path is open already; then down from there.
        KWTDataEntryList path;
        for (KWTDataEntryPtr ancestor = entry.parent(); ancestor && !m_pathsOpened.contains(ancestor.get());
             ancestor = ancestor->parent())
            path.push_back(ancestor);
        // Outer groups come first. For root > A > B > entry the list holds B, A and root and is
        // read backwards, so A is open before B. For a second entry in B the climb above ends at
        // once, because B is in m_pathsOpened already.
        for (auto ancestor = path.rbegin(); ancestor != path.rend(); ++ancestor) {
            if (isGroup(ancestor->get()))
                openGroup(**ancestor);
            // Plain ancestors are noted too, not only groups, since the climb above stops at
            // whatever node it finds here.
            m_pathsOpened.insert(ancestor->get());
        }
    }

private:
    TRVOutlineView& m_outline;
    const TRVOutlineModel& m_model;
    // Raw pointers serve as identities only; the entries are owned by their tree, which has to
    // outlive the pass.
    std::unordered_set<const KWTDataEntry*> m_asked;
    // Groups opened together with every group above them.
    std::unordered_set<const KWTDataEntry*> m_pathsOpened;
};

// Whether entries lie in a tree, for many entries at once: each node's children are listed once,
// and what is found for a node holds for every entry below it.
class TreeMembership
{
public:
    explicit TreeMembership(const KWTDataEntry& root)
        : m_root(root)
    {
    }

    bool contains(const KWTDataEntry& entry)
    {
        // Climbs from the entry and collects the nodes it passes until it meets the root, a node
        // already judged, or a break in the chain. The verdict then holds for the whole path. For
        // root > A > X the first question notes X and A as inside; a question about Y in A
        // afterwards stops at A.
        std::vector<const KWTDataEntry*> path;
        bool isInTree = false;
        for (const KWTDataEntry* node = &entry;;) {
            if (node == &m_root) {
                // The root asked about itself has an empty path and is not counted as an entry of
                // its own tree.
                isInTree = !path.empty();
                break;
            }
            if (const auto known = m_known.find(node); known != m_known.end()) {
                isInTree = known->second;
                break;
            }
            path.push_back(node);
            const KWTDataEntryPtr parent = node->parent();
            // A parent pointer alone is not enough: the parent has to list the node among its
            // children as well. Where either is lacking, the path is outside the tree and isInTree
            // stays false.
            if (!parent || !childrenOf(*parent).contains(node))
                break;
            node = parent.get();
        }
        for (const KWTDataEntry* node : path)
            m_known.emplace(node, isInTree);
        return isInTree;
    }

private:
    // The children are copied into a set at the first question, so many siblings cost one listing
    // and not one search each. The copy does not follow later changes, so an instance must not be
    // kept across a change of the tree.
    const std::unordered_set<const KWTDataEntry*>& childrenOf(const KWTDataEntry& node)
    {
        auto [children, isNew] = m_children.try_emplace(&node);
        if (isNew)
            for (const KWTDataEntryPtr& child : node.subObjects())
                children->second.insert(child.get());
        return children->second;
    }

    const KWTDataEntry& m_root;
    std::unordered_map<const KWTDataEntry*, bool> m_known;
    std::unordered_map<const KWTDataEntry*, std::unordered_set<const KWTDataEntry*>> m_children;
};

// The undo name of a command on the selection: one group, one barcode, or several entries.
QString undoNameForSelection(const KWTDataEntryList& selection, const char* groupKey, const char* barcodeKey,
                             const char* entrysKey)
{
    // The key for several entries is the default; a selection of one picks between group and
    // barcode. An empty selection would get the text for several, so callers return before they
    // come here with none.
    const char* key = entrysKey;
    if (selection.size() == 1)
        key = isGroup(selection.front().get()) ? groupKey : barcodeKey;
    return myDocumentString(QString::fromLatin1(key));
}

} // namespace

const QStringList& MyDocument::outletKeys()
{
    // These strings are lookup keys: updateUI() and other methods fetch views under exactly this
    // spelling, "calculateCecksumButton" and "modulWidthComboBox" included. A name changed here
    // alone makes outlet() miss the view.
    static const QStringList keys = {
        QStringLiteral("mainWindow"),
        QStringLiteral("mainSplitView"),
        QStringLiteral("parameterBox"),
        QStringLiteral("notAGroupParameterView"),
        QStringLiteral("barcodeOutlineView"),
        QStringLiteral("barcodeSearchField"),
        QStringLiteral("addBarcodeContextMenuButton"),
        QStringLiteral("previewScrollView"),
        QStringLiteral("zoomPopupButton"),
        QStringLiteral("nameTextField"),
        QStringLiteral("descriptionTextField"),
        QStringLiteral("colorLabelWidget"),
        QStringLiteral("contentTextField"),
        QStringLiteral("contentInfoTextField"),
        QStringLiteral("calculateCecksumButton"),
        QStringLiteral("addOnTextField"),
        QStringLiteral("addonTextFieldLabel"),
        QStringLiteral("addOffsetTextField"),
        QStringLiteral("addOnCaptionDrawingPosition"),
        QStringLiteral("infoTextField"),
        QStringLiteral("infoTextFieldLabel"),
        QStringLiteral("modulWidthComboBox"),
        QStringLiteral("barcodeHeightComboBox"),
        QStringLiteral("barcodeHeightComboBoxLabel"),
        QStringLiteral("barcodeWidthTextField"),
        QStringLiteral("quietZoneTop"),
        QStringLiteral("quietZoneBottom"),
        QStringLiteral("quietZoneLeft"),
        QStringLiteral("quietZoneRight"),
        QStringLiteral("quietZoneTopFieldLabel"),
        QStringLiteral("quietZoneBottomFieldLabel"),
        QStringLiteral("quietZoneLeftFieldLabel"),
        QStringLiteral("quietZoneRightFieldLabel"),
        QStringLiteral("autoCalcQuietZoneButton"),
        QStringLiteral("fontTextField"),
        QStringLiteral("chooseFontButtonLabel"),
        QStringLiteral("chooseFontButton"),
        QStringLiteral("fontHeightComboBox"),
        QStringLiteral("fontHeightComboBoxLabel"),
        QStringLiteral("fontOffsetComboBox"),
        QStringLiteral("fontOffsetComboBoxLabel"),
        QStringLiteral("drawCaptionButton"),
        QStringLiteral("drawCaptionAsVectorButton"),
        QStringLiteral("drawLightMarginIdicators"),
        QStringLiteral("textColorWell"),
        QStringLiteral("barcodeColorWell"),
        QStringLiteral("backgroundColorWell"),
        QStringLiteral("drawBackgroundButton"),
        QStringLiteral("sendEmailWindow"),
        QStringLiteral("sendEmailFilenameExtension"),
        QStringLiteral("sendEmailFileTypePopup"),
        QStringLiteral("sendEmailImageResolutionTitle"),
        QStringLiteral("sendEmailImageResolutionPopup"),
        QStringLiteral("sendEmailImageColorSpaceTitle"),
        QStringLiteral("sendEmailImageColorSpacePopup"),
    };
    return keys;
}

const KeyValueTable& MyDocument::classKeyValueTable()
{
    static const KeyValueTable table = [] {
        KeyValueTable::Builder<MyDocument> builder(KeyValueCoding::classKeyValueTable());
        // Each key gets a getter and a setter over the same outlet table. The lambdas copy the
        // key, because the table is static and outlives the loop variable they would otherwise
        // refer to.
        for (const QString& key : outletKeys())
            builder.key(
                key, [key](const MyDocument& document) { return TRVInterfaceFiles::outlet(document.outlet(key)); },
                [key](MyDocument& document, const QVariant& value) {
                    document.setOutlet(key, value.value<QWidget*>());
                });
        builder.key(
            QStringLiteral("printViewController"),
            [](const MyDocument& document) {
                return QVariant::fromValue<QObject*>(document.m_printViewController.data());
            },
            [](MyDocument& document, const QVariant& value) {
                // An object of another class is stored as null by the cast, so the member holds a
                // print controller or nothing.
                document.m_printViewController = qobject_cast<PrintDocumentViewController*>(value.value<QObject*>());
            });
        return builder.build();
    }();
    return table;
}

void MyDocument::setOutlet(const QString& key, QWidget* view)
{
    m_outlets.insert(key, view);
}

DocumentType MyDocument::documentType()
{
    return {typeName, {fileExtension}, [] { return std::make_unique<MyDocument>(); }};
}

MyDocument::MyDocument()
{
    // The model comes first: nearly everything in this class, the destructor's tests aside, uses
    // m_model without asking whether it is there.
    setModel(std::make_shared<DocumentModel>());
    setFileType(typeName);
}

MyDocument::MyDocument(const KWTDataEntryList& entries)
    : MyDocument()
{
    // The delegated constructor has made the model by now. The entries go straight into the tree,
    // not through KWTDataEntryUndoables, so there is no undo step that would empty the document
    // again.
    m_model->realDataRoot()->addObjects(entries);
}

std::unique_ptr<MyDocument> MyDocument::initWithLinkBack(const std::shared_ptr<DocumentLink>& link,
                                                         QString* errorMessage)
{
    Q_ASSERT(link);
    // A link without a pasteboard is treated as one with empty data. From here each step runs only
    // if the one before gave a value, and the step that fails leaves its message in reason.
    const QByteArray plist = link->pasteboard() ? link->pasteboard()->data(LinkBackData::pasteboardType) : QByteArray();
    QString reason;
    const std::optional<QVariant> linkBackData = readPropertyList(plist, &reason);
    std::optional<QByteArray> appData;
    if (linkBackData)
        appData = LinkBackData::appDataOfLinkBackData(*linkBackData, &reason);
    // Has to come before the unarchiver, which is asked for a class by its name.
    DocumentModel::registerClass();
    std::shared_ptr<KWTGenericBarcode> barcode;
    if (appData)
        barcode = KeyedUnarchiver::unarchivedObjectOfClass<KWTGenericBarcode>(
            *appData, {QStringLiteral("KWTGenericBarcode")}, &reason);
    // A main barcode only: an add-on has no meaning without the barcode it belongs to.
    if (!barcode || barcode->isAddOn()) {
        if (errorMessage)
            *errorMessage = reason;
        return nullptr;
    }

    auto document = std::make_unique<MyDocument>();
    document->m_link = link;
    // The link refers back to the document by a plain pointer; closeLinkIfNeeded() clears it, and
    // the destructor calls that, so the link does not keep a pointer to a document that is gone.
    link->setRepresentedObject(document.get());
    document->m_model->realDataRoot()->addObject(barcode);
    // Naming the barcode as the selected entry makes restoreViewState() select its row once there
    // is a window, and lets previewBarcode() find it as long as there is none.
    document->m_model->setObjectForKey(keyedObjectVariant(barcode), DocumentModel::selectedEntryKey);
    return document;
}

MyDocument::~MyDocument()
{
    // The bindings go before the window, because they work on controls that the window owns.
    unbindInspectorControls();
    // The window shows this document's entries: it goes first, while they all still exist.
    delete m_window.data();
    closeLinkIfNeeded();
    // Other holders of the shared model may keep it alive after this, so its pointer back to the
    // document is cleared.
    if (m_model)
        m_model->setBaseDocument(nullptr);
}

// The old model is cut off from the document before the new one is attached, so that only one
// model at a time has this document as its base. The new model must not be null: it is used at
// once.
void MyDocument::setModel(std::shared_ptr<DocumentModel> model)
{
    if (m_model)
        m_model->setBaseDocument(nullptr);
    m_model = std::move(model);
    m_model->setBaseDocument(this);
}

QWidget* MyDocument::window() const
{
    return m_window;
}

void MyDocument::storeViewState()
{
    // The frame is stored in platform coordinates, converted against the primary screen.
    // restoreViewState() converts it back in the same way, so the two calls have to stay mirror
    // images.
    if (m_window)
        m_model->setObjectForKey(
            stringFromRect(platformFrameFromWindowFrame(m_window->geometry(), primaryScreenGeometry())),
            DocumentModel::windowFrameKey);
    // The last of the selected entries is remembered. With no selection, which is also the case
    // for a document without a window, the entry remembered earlier stays as long as the model
    // still contains it.
    const KWTDataEntryList selection = selectedEntrys();
    if (!selection.empty())
        m_model->setObjectForKey(keyedObjectVariant(selection.back()), DocumentModel::selectedEntryKey);
    else if (!m_model->containsEntry(m_model->selectedEntry().get()))
        m_model->setObjectForKey({}, DocumentModel::selectedEntryKey); // a removed entry is not written
    // Without the view the member keeps the value read from the file, so saving a document that
    // was never shown does not reset its zoom or its rulers.
    if (QComboBox* zoom = zoomPopupButton())
        m_zoomPopupTag = zoom->currentData().toInt();
    if (TRVScrollView* scrollView = previewScrollView())
        m_rulersVisible = scrollView->rulersVisible();
    m_model->setObjectForKey(QVariant(m_zoomPopupTag), DocumentModel::zoomPopupTagKey);
    m_model->setObjectForKey(QVariant(m_rulersVisible), DocumentModel::rulersVisibleKey);
}

void MyDocument::restoreViewState()
{
    const QVariant zoom = m_model->objectForKey(DocumentModel::zoomPopupTagKey);
    // Only whole numbers count as a zoom. A missing value or a string leaves the zoom alone, where
    // a plain conversion would have turned it into 0.
    const bool hasZoom = zoom.typeId() == QMetaType::LongLong || zoom.typeId() == QMetaType::Int;
    // A tag no item carries (a damaged file) leaves the zoom as it was.
    if (hasZoom && zoomPopupButton()) {
        // Bounded before the narrowing to int: a stored 5000000000 becomes INT_MAX, which no item
        // is likely to carry, and does not wrap round to 705032704.
        KWTBarcodeView::selectZoomItem(zoomPopupButton(),
                                       int(qBound(qint64(INT_MIN), zoom.toLongLong(), qint64(INT_MAX))));
        // Read back from the popup and not taken from the file, so that the member holds the tag
        // actually selected.
        m_zoomPopupTag = zoomPopupButton()->currentData().toInt();
    } else if (hasZoom) {
        // With no popup to check the tag against, a range has to do: 0 or less becomes 1, and
        // anything above 100000 becomes 100000.
        m_zoomPopupTag = qint32(qBound(qint64(1), zoom.toLongLong(), qint64(100000)));
    }
    // The file's own zoom is no change: the preview takes it at once, so that the next refresh
    // finds the scale in line and marks only a zoom or a screen that changed afterwards.
    if (QComboBox* zoomPopup = zoomPopupButton())
        zoomFactorPopupChanged(zoomPopup);
    const QVariant rulers = m_model->objectForKey(DocumentModel::rulersVisibleKey);
    // The flag is accepted as a boolean or as a whole number; anything else keeps the present
    // setting.
    if (rulers.typeId() == QMetaType::Bool || rulers.typeId() == QMetaType::LongLong
        || rulers.typeId() == QMetaType::Int) {
        m_rulersVisible = rulers.toBool();
        if (TRVScrollView* scrollView = previewScrollView())
            scrollView->setRulersVisible(m_rulersVisible);
    }
    if (!m_window)
        return;
    const QVariant frame = m_model->objectForKey(DocumentModel::windowFrameKey);
    if (frame.typeId() == QMetaType::QString) {
        // A frame saved on another monitor, or damaged, must not put the window out of reach.
        if (const std::optional<QRectF> rect = rectFromString(frame.toString()))
            if (const std::optional<QRect> visible = visibleWindowFrame(
                    windowFrameFromPlatformFrame(*rect, primaryScreenGeometry()), availableScreenGeometries()))
                m_window->setGeometry(*visible);
    }
    // The rows have to exist before one can be revealed, so the outline is reloaded first.
    reloadOutline();
    if (const KWTDataEntryPtr selected = m_model->selectedEntry())
        revealAndSelectEntry(selected);
}

QByteArray MyDocument::dataOfType(const QString& typeName, QString* errorMessage)
{
    Q_UNUSED(typeName)
    // A tree holding an entry in two places would make a file that does not open again. The entry
    // keeps its first place, in the document as in the file, so that the document is what it wrote
    // and the next autosave has nothing more to tell.
    if (const KWTDataEntryList repeated = m_model->realDataRoot()->keepRepeatedEntriesAtFirstPlace();
        !repeated.empty()) {
        // Search results were gathered before the repeated places were dropped, so the search runs
        // again with the field's text. Otherwise a reload of the rows is enough.
        if (m_window && m_model->isFiltered())
            searchFieldDidChanged(barcodeSearchFieldOutlet());
        else
            reloadOutline();
        updateUI();
        alertEntriesListedMoreThanOnce(repeated, "AEntriesInSeveralPlacesSavedTitle");
    }
    // Comes last before the archive is made, since window frame, selection, zoom and rulers are
    // written as part of the model.
    storeViewState();
    return m_model->dataRepresentation(errorMessage);
}

bool MyDocument::readFromData(const QByteArray& data, const QString& typeName, QString* errorMessage)
{
    // The parameter hides the class's constant of the same name, which is why the constant is
    // qualified here.
    if (typeName != MyDocument::typeName) {
        if (errorMessage)
            *errorMessage = stringWithFormat(myDocumentString(QStringLiteral("WrongDocumentType")), {typeName});
        return false;
    }
    QString archiveError;
    KWTDataEntryList repeated;
    // The new model is built completely before the current one is touched. A damaged file
    // therefore returns false with the document's tree, window and undo steps as they were.
    std::shared_ptr<DocumentModel> model = DocumentModel::modelWithData(data, &archiveError, &repeated);
    if (!model) {
        // In plain words first; what the archive reader found stays for the alert's details.
        if (errorMessage)
            *errorMessage = myDocumentString(QStringLiteral("DocumentDamaged")) + u'\n' + archiveError;
        return false;
    }
    // The tree the file replaces goes with its unsaved changes; what those took from other
    // documents goes back first.
    discardChanges();
    KWTDataEntryUndoables::noteFileReadAnew(*m_model->realDataRoot());
    // The outline lists the entries of the tree it shows until restoreViewState() reloads it, and
    // walks its open groups as it does: that tree goes only then.
    const std::shared_ptr<DocumentModel> shownModel = m_model;
    // shownModel keeps the old tree alive past this line, for m_model was its other holder here.
    setModel(std::move(model));
    // The old search text has nothing to do with the new tree. Clearing comes after setModel(), so
    // the field's signal asks the new model, and searchFieldDidChanged() returns at once if that
    // model is not filtered.
    if (m_window)
        barcodeSearchFieldOutlet()->clear();
    restoreViewState();
    if (!repeated.empty()) {
        // The tree differs from the file. Once the reading is over (it ends with the document
        // unchanged) the document counts as changed, and its window tells what was left out.
        QMetaObject::invokeMethod(
            this,
            [this, repeated] {
                // The queued call is bound to this document: Qt drops it if the document is
                // destroyed first. The entries are captured by value and so live until the alert
                // has named them.
                updateChangeCount(ChangeType::ChangeDone);
                alertEntriesListedMoreThanOnce(repeated, "AEntriesInSeveralPlacesOpenedTitle");
            },
            Qt::QueuedConnection);
    }
    return true;
}

bool MyDocument::checkAutosavingSafetyAfterChange(QString* errorMessage)
{
    // An untitled document has no file of another type that autosaving could write over, so it
    // passes, as does a file of the document's own type.
    if (fileName().isEmpty() || fileType() == typeName)
        return true;
    if (errorMessage)
        *errorMessage = stringWithFormat(myDocumentString(QStringLiteral("WrongDocumentType")), {fileType()});
    return false;
}

bool MyDocument::saveDocument()
{
    if (!m_link)
        return Document::saveDocument();
    // Typed text is committed first, so that the barcode sent includes it. If the text cannot be
    // taken or the sending fails, the document stays marked as changed and the caller sees that
    // nothing was saved.
    if (!commitEditing() || !sendBarcodeToLink())
        return false;
    updateChangeCount(ChangeType::ChangeCleared);
    return true;
}

bool MyDocument::sendBarcodeToLink()
{
    // Each thing that can be missing has its own message: a barcode to send, a pasteboard to write
    // to, a drawing that fits a PDF page, and a successful edit message. The function returns true
    // only after the last of them.
    const std::shared_ptr<KWTGenericBarcode> barcode = previewBarcode();
    if (!barcode) {
        // Distinguishes a document that has barcodes, none of them previewed, from one that has
        // none at all. Add-ons are left out of the search, since they cannot stand alone.
        const bool holdsBarcode = !m_model->realDataRoot()
                                       ->filteredFlatObjectTreeWithPredicate<KWTGenericBarcode>(
                                           [](const KWTDataEntry& entry) { return !entry.isAddOn(); })
                                       .empty();
        alertNothingSentToLink(holdsBarcode ? QStringLiteral("ALinkSelectABarcodeText")
                                            : QStringLiteral("ALinkNoBarcodeText"));
        return false;
    }
    QMimeData* pasteboard = m_link->pasteboard();
    if (!pasteboard) {
        alertNothingSentToLink(QStringLiteral("ALinkNoLinkText"));
        return false;
    }
    // The PDF of the preview and the live-link data of its barcode, as a copy would write them.
    KWTBarcodeView offscreenView(barcode);
    // The preview on screen is used where there is one; a document without a window falls back on
    // the view made for this call.
    KWTBarcodeView* view = m_previewView ? static_cast<KWTBarcodeView*>(m_previewView) : &offscreenView;
    if (!view->copyBarcodeToPasteboard(barcode, *pasteboard)) {
        // The other application shows the barcode as a PDF picture; one too large for a PDF page
        // cannot go.
        alertNothingSentToLink(QStringLiteral("ALinkNotDrawnText"),
                               {exportRefusal(*barcode, QString(), BarcodeExport::PDF, 0).reason});
        return false;
    }
    if (!m_link->sendEdit()) {
        alertNothingSentToLink(QStringLiteral("ALinkNotSentText"));
        return false;
    }
    return true;
}

void MyDocument::alertNothingSentToLink(const QString& textKey, const QVariantList& arguments)
{
    const QString title =
        stringWithFormat(myDocumentString(QStringLiteral("ALinkNothingToSendTitle")), {m_link->sourceApplicationName()});
    // The application's name is the first argument of every text and the caller's arguments follow
    // it. The text for a barcode that cannot be drawn thus gets two: the name, then the reason.
    const QString text =
        stringWithFormat(myDocumentString(textKey), QVariantList{m_link->sourceApplicationName()} + arguments);
    if (!m_window) {
        qWarning("%s %s", qUtf8Printable(title), qUtf8Printable(text));
        return;
    }
    // The text is shown as it is, never read as a format: the reason may hold any characters.
    TRVBeginAlertSheet(title, myDocumentLocalizableString("LSOK"), QString(), QString(), m_window, QString(), 0,
                       nullptr, QStringLiteral("%@"), {text});
}

QString MyDocument::displayName() const
{
    if (!m_link)
        return Document::displayName();
    return stringWithFormat(myDocumentString(QStringLiteral("LinkBackBarcodeTitle")),
                            {m_link->sourceName(), m_link->sourceApplicationName()});
}

void MyDocument::close()
{
    // The link is ended while the document is still whole, before the base class closes it.
    closeLinkIfNeeded();
    Document::close();
}

KWTDataEntryUndoables::OpenTrees MyDocument::openTrees() const
{
    using KWTDataEntryUndoables::TreeAccess;
    // Asked when a step of this document's history runs: a document closed or reverted since has
    // left the controller's list or has another tree by then. While this document throws its
    // changes away, the others' trees receive what goes back along its ways and give up only what
    // its moves put there. A tree thrown away receives nothing.
    const QPointer<const MyDocument> self(this);
    // The tree is looked up when the function is called, not now, so after a file was read anew it
    // gives the new root. Once the document is gone it gives null.
    const auto ownTree = [self]() -> KWTDataEntryPtr { return self ? self->m_model->realDataRoot() : nullptr; };
    const auto access = [document = self](const KWTDataEntry& root) {
        if (!document)
            return TreeAccess::Closed;
        // Trees are compared by the address of their root. A document that has read its file again
        // has a new root, so a step recorded on the old one finds no holder and gets Closed.
        const auto isTreeOf = [&root](const MyDocument* candidate) {
            return candidate && &root == candidate->m_model->realDataRoot().get();
        };
        const MyDocument* holder = nullptr;
        // With a controller, its list decides which documents count as open, this one included. A
        // document without a controller knows only its own tree.
        if (const DocumentController* controller = document->documentController()) {
            for (const Document* open : controller->documents())
                if (const auto* openDocument = dynamic_cast<const MyDocument*>(open); isTreeOf(openDocument))
                    holder = openDocument;
        } else if (isTreeOf(document)) {
            holder = document;
        }
        if (!holder)
            return TreeAccess::Closed;
        // Tested before the discard flag, so that a tree already given up is reported as such
        // whether or not this document is discarding.
        if (holder->m_thrownAwayTree.lock().get() == &root)
            return TreeAccess::ThrownAway;
        // Outside a discard every tree that has a holder is open to the step. During one, this
        // document's own tree is ThrowingAway and the tree of another open document is
        // ReturnsOnly.
        if (!document->m_isDiscardingChanges)
            return TreeAccess::Open;
        return holder == document ? TreeAccess::ThrowingAway : TreeAccess::ReturnsOnly;
    };
    return {access, ownTree};
}

bool MyDocument::beginDiscardingChanges()
{
    // Thrown away already (at Quit, with the others answered Don't Save): a discard of its own as it
    // closes would give back anew what that discard decided, as if another had put it there.
    if (m_isDiscardingChanges || hasThrownItsChangesAway())
        return false;
    // True means that the discard has begun; from now until endDiscardingChanges() the access
    // function of openTrees() answers differently, so the two calls have to be paired.
    m_isDiscardingChanges = true;
    return true;
}

void MyDocument::endDiscardingChanges()
{
    m_isDiscardingChanges = false;
    // Held weakly, so this note does not keep a discarded tree in memory. It names the tree and
    // not the document: once setModel() has brought in another tree, the document counts as a
    // normal one again.
    m_thrownAwayTree = m_model->realDataRoot();
}

bool MyDocument::hasThrownItsChangesAway() const
{
    // An expired note locks to null, which cannot equal the model's root, so a document that never
    // threw anything away answers false.
    return m_thrownAwayTree.lock() == m_model->realDataRoot();
}

void MyDocument::giveBackThrownAwayContent()
{
    KWTDataEntryUndoables::giveBackEntriesOfThrownAwayTree(*m_model->realDataRoot(), openTrees());
}

void MyDocument::didNoteSavedPoint()
{
    // A live-link Save writes no file, and an untitled document has none: no file holds their trees.
    std::optional<KWTDataEntryUndoables::FileStamp> file;
    // The path is paired with the file's identity, so that a later check can tell whether the same
    // file still lies at that path. If one of the conditions fails, the tree is noted as saved
    // without a file.
    if (!m_link && !fileName().isEmpty() && fileIdentity())
        file = KWTDataEntryUndoables::FileStamp{fileName(), *fileIdentity()};
    KWTDataEntryUndoables::noteSavedTree(*m_model->realDataRoot(), file);
}

std::function<void()> MyDocument::beginCheckOfWhatADiscardKeeps(const QList<Document*>& discarding)
{
    // The roots are collected and the check is built now, before the discard changes the trees.
    // The function returned at the end does the second half of the work and has to be called after
    // the discard.
    std::vector<KWTDataEntryPtr> keptRoots;
    std::vector<KWTDataEntryPtr> thrownAwayRoots;
    for (Document* thrownAway : discarding)
        if (const auto* document = dynamic_cast<const MyDocument*>(thrownAway))
            thrownAwayRoots.push_back(document->m_model->realDataRoot());
    // A file that a document kept open has read and changed since holds only what that document's
    // next save writes: none of what left a closed document's tree read from it. A document that has
    // thrown its changes away (at Quit, the others answered Don't Save close one after another)
    // writes nothing: its file holds what it last held, and its tree is kept by no one.
    std::vector<FileAccess::FileIdentity> filesOpenWithChanges;
    if (const DocumentController* controller = documentController())
        for (Document* open : controller->documents())
            if (const auto* kept = dynamic_cast<const MyDocument*>(open);
                kept && !discarding.contains(open) && !kept->hasThrownItsChangesAway()) {
                // Being kept means to be open, not among the documents being discarded, and not
                // one that has thrown its changes away already.
                keptRoots.push_back(kept->m_model->realDataRoot());
                if (kept->isDocumentEdited() && kept->fileIdentity())
                    filesOpenWithChanges.push_back(*kept->fileIdentity());
            }
    // Shared because the function returned below has to be copyable, as std::function requires,
    // and its copies must work on one check.
    auto check = std::make_shared<KWTDataEntryUndoables::DiscardCheck>(
        keptRoots, thrownAwayRoots, [filesOpenWithChanges](const KWTDataEntryUndoables::FileStamp& file) {
            // The file is looked at when the check asks, not when the stamp was made. It counts
            // only if it is still the stamped file with the same identity.
            const std::optional<FileAccess::FileIdentity> now = FileAccess::identityOfFile(file.path);
            return now && *now == file.identity
                && std::none_of(filesOpenWithChanges.begin(), filesOpenWithChanges.end(),
                                [&now](const FileAccess::FileIdentity& open) {
                                    // Device and inode name the file itself, so a document open on
                                    // it is recognised even where the other parts of the identity
                                    // differ from those it noted.
                                    return open.device == now->device && open.inode == now->inode;
                                });
        });
    // Asked once the discard is over, when the trees it throws away answer as such.
    return [check, trees = openTrees()] { check->keepWhatWouldBeLost(trees); };
}

void MyDocument::closeLinkIfNeeded()
{
    if (!m_link)
        return;
    // The member is emptied before the link is told to close. Should closing lead back into this
    // document, the second call finds no link and returns, while the local pointer keeps the link
    // alive to the end of this call.
    const std::shared_ptr<DocumentLink> link = std::move(m_link);
    m_link.reset();
    link->setRepresentedObject(nullptr);
    link->closeLink();
}

void MyDocument::detachLink()
{
    if (!m_link)
        return;
    // A link its client ended sends nothing on closing.
    closeLinkIfNeeded();
    if (!m_window)
        return;
    // Without the link displayName() falls back on the document's own name, so the title has to be
    // built again.
    m_window->updateTitle();
    // While linked, the outline always had to keep a row selected; awakeFromNib() set that by the
    // link's presence.
    barcodeOutlineView()->setAllowsEmptySelection(true);
    // Held off while the document edited the other application's one barcode.
    m_addBarcodeButton->setEnabled(true);
    m_actionButton->setEnabled(true);
    // Sets the state of the remove button and the menu items, which depend on the link as well. It
    // does not enable the add and action buttons, hence the two lines above.
    updateUI();
}

void MyDocument::makeWindowControllers()
{
    // A second call changes nothing, so there is one window for a document.
    if (m_window)
        return;
    if (!TRVInterfaceFiles::hasBuilder(interfaceFileName))
        registerInterfaceFile();
    QObjectList topLevelObjects;
    // This document is the owner of the interface file: the views arrive as its outlets, and the
    // window is one of them.
    TRVInterfaceFiles::loadNibNamed(interfaceFileName, *this, &topLevelObjects);
    m_window = qobject_cast<DocumentWindow*>(outlet(QStringLiteral("mainWindow")));
    Q_ASSERT(m_window);
    addWindow(m_window);
    // Runs once m_window is set, because the setup below sizes the window and goes through methods
    // that do nothing without it.
    awakeFromNib();
    connect(this, &Document::fileNameChanged, m_window, &DocumentWindow::updateTitle);
}

void MyDocument::awakeFromNib()
{
    // The order of the setup matters. The preview exists before the zoom can be restored, the
    // outline has its model before rows can be selected, and the toolbar is made before the window
    // is sized, since its height is part of the sum.
    setupPreview();
    setupGlassBar();
    if (QComboBox* zoom = zoomPopupButton()) {
        zoom->setFrame(false);
        QFont font = zoom->font();
        font.setPointSizeF(10);
        zoom->setFont(font);
    }
    TRVOutlineView* outline = barcodeOutlineView();
    // The outline is the model's parent and so owns it; the document is its data source.
    m_outlineModel = new TRVOutlineModel(this, outline);
    outline->setModel(m_outlineModel);
    auto* cell = new TRVLabeledImageTextCell(outline);
    cell->setWillDisplayCell([](TRVLabeledImageTextCell& cell, const QModelIndex& item) {
        cell.setColorLabelType(item.data(TRVOutlineModel::labelRole).toInt());
    });
    outline->setItemDelegate(cell);
    // Setting a model gives a Qt view a new selection model. The connection therefore has to be
    // made after setModel(), or it would listen to the replaced one.
    connect(outline->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MyDocument::outlineViewSelectionDidChange);
    QLineEdit* searchField = barcodeSearchFieldOutlet();
    connect(searchField, &QLineEdit::textChanged, this, [this, searchField] { searchFieldDidChanged(searchField); });
    setupContextMenus();
    registerDragTypes();
    setupFormatters();
    setupToolbar();
    // A window of its own size once saved keeps it; the first one shows the inspector whole.
    const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    // Asked before the window is sized. A stored frame is applied by restoreViewState(), so sizing
    // the window to the inspector is left to documents that have none.
    const bool hasStoredFrame = m_model->objectForKey(DocumentModel::windowFrameKey).isValid();
    if (screen && !hasStoredFrame)
        sizeWindowToShowWholeInspector(screen->availableGeometry());
    restoreViewState();
    // Within a stored frame the panes are laid out as in the first window.
    if (hasStoredFrame)
        layOutPanesToShowWholeInspector(wholeInspectorSize().width());
    // A linked document edits one barcode, so its row may not be deselected. This is set after the
    // selection has been restored.
    outline->setAllowsEmptySelection(!m_link);
    setupSequenceSheet();
    bindInspectorControls();
    // A change of unit alters what the length fields show without any report from the tree, so the
    // whole inspector is refreshed.
    m_unitObserver =
        NotificationCenter::defaultCenter().addObserver(TRVApplicationMeasurementCenterTRVAppUnitDidChangedNotification,
                                                        nullptr, [this](const Notification&) { updateUI(); });
    // Reactions put off while an undo group was open are carried out when this notification
    // arrives. Without this observer the outline would stay as it was before the step.
    m_stepObserver =
        NotificationCenter::defaultCenter().addObserver(UndoManager::didCloseProcessGroupNotification, nullptr,
                                                        [this](const Notification&) { answerPendingReactions(); });
    // The first refresh comes last, when the views, the bindings and the restored selection are
    // all in place.
    updateUI();
}

namespace {

// The outline and the preview at a useful width beside the whole inspector.
constexpr int wholeInspectorOutlineWidth = 220;
constexpr int wholeInspectorPreviewWidth = 440;

} // namespace

QSize MyDocument::wholeInspectorSize()
{
    auto* box = outlet(QStringLiteral("parameterBox"));
    // A QScrollArea puts its widget into a viewport, so the area is the parent of the box's
    // parent. Any other arrangement gives an invalid size, which sizeWindowToShowWholeInspector()
    // recognises as empty.
    auto* inspector = box && box->parentWidget() ? qobject_cast<QScrollArea*>(box->parentWidget()->parentWidget()) : nullptr;
    if (!inspector)
        return {};
    // Measured with three lines of content information, whatever it shows now: the allowed
    // characters of any symbology on up to two lines at this width, the count on a third.
    auto* contentInfo = outlet<QLabel>(QStringLiteral("contentInfoTextField"));
    const QString shownInfo = contentInfo ? contentInfo->text() : QString();
    const auto showInfo = [contentInfo](const QString& info) {
        if (!contentInfo)
            return;
        contentInfo->setText(info);
        // The form's hints in the box are cached until its own geometry is updated.
        if (QWidget* form = contentInfo->parentWidget())
            form->updateGeometry();
    };
    // The label holds the sample text only while the two sizes are measured; the text shown before
    // is put back below, ahead of the return.
    showInfo(QStringLiteral("M\nM\nM"));
    // The form whole, a vertical scroll bar's width to spare.
    const int boxWidth = box->sizeHint().width();
    const int inspectorWidth = boxWidth + inspector->verticalScrollBar()->sizeHint().width() + 2 * inspector->frameWidth();
    // The height is asked for at the very width measured above, as wrapped text in the box may
    // need more lines when it is narrower.
    const int boxHeight = box->hasHeightForWidth() ? box->heightForWidth(boxWidth) : box->sizeHint().height();
    showInfo(shownInfo);
    return QSize(inspectorWidth, boxHeight);
}

void MyDocument::sizeWindowToShowWholeInspector(const QRect& availableArea)
{
    auto* splitView = outlet<QSplitter>(QStringLiteral("mainSplitView"));
    const QSize inspector = wholeInspectorSize();
    if (!m_window || inspector.isEmpty() || !splitView)
        return;
    // The window manager adds a title bar, unknown before the window shows.
    constexpr int titleBarAllowance = 40;
    // Adds up what lies above and around the panes: menu bar, the splitter's frame on both sides
    // and the toolbar if it is shown. The inspector's height on top of that shows the form without
    // scrolling.
    int chromeHeight = m_window->menuBar()->sizeHint().height() + 2 * splitView->frameWidth();
    if (m_toolbar && m_toolbar->isShown())
        chromeHeight += m_toolbar->sizeHint().height();
    const int handles = 2 * splitView->handleWidth();
    // With an inspector 300 wide and handles of 5 each, the window is to be 220 + 440 + 300 + 10 =
    // 970 wide. On a screen area 800 high it gets at most 800 - 40 = 760 in height, whatever the
    // form needs.
    const QSize wanted(wholeInspectorOutlineWidth + wholeInspectorPreviewWidth + inspector.width() + handles,
                       chromeHeight + inspector.height());
    const QSize size = wanted.boundedTo(availableArea.size() - QSize(0, titleBarAllowance));
    m_window->resize(size);
    layOutPanesToShowWholeInspector(inspector.width());
}

void MyDocument::layOutPanesToShowWholeInspector(int inspectorWidth)
{
    auto* splitView = outlet<QSplitter>(QStringLiteral("mainSplitView"));
    if (!m_window || !splitView)
        return;
    // The inspector keeps its width; what the window does not give goes from the preview.
    const int windowWidth = m_window->width();
    const int handles = 2 * splitView->handleWidth();
    // The inspector gets at most half of the window. With an inspector of 300 and handles of 10
    // together, a window of 970 gives 220, 440 and 300; one of 500 gives 220, 20 and 250; at 400
    // the preview's share would be -30 and is held at 0.
    const int inspectorShare = std::min(inspectorWidth, windowWidth / 2);
    splitView->setSizes({wholeInspectorOutlineWidth,
                         std::max(0, windowWidth - handles - wholeInspectorOutlineWidth - inspectorShare),
                         inspectorShare});
}

void MyDocument::setupPreview()
{
    TRVScrollView* scrollView = previewScrollView();
    auto* clipView = new TRVCenteringClipView;
    // The new clip view takes over the place of the one it replaces, so its geometry is read
    // before the exchange.
    clipView->setGeometry(scrollView->contentView() ? scrollView->contentView()->geometry() : QRect());
    scrollView->setContentView(clipView);
    QPalette palette = scrollView->palette();
    palette.setColor(QPalette::Window, QColor(0xd3, 0xd3, 0xd3));
    palette.setColor(QPalette::Base, QColor(0xd3, 0xd3, 0xd3));
    scrollView->setPalette(palette);
    scrollView->setAutoFillBackground(true);
    scrollView->setFrameShape(QFrame::StyledPanel);
    scrollView->setFrameShadow(QFrame::Sunken);
    m_previewView = new STVBarcodeView;
    // The barcode view goes in after the centering clip view has been installed, as it is to sit
    // inside that one.
    scrollView->setDocumentView(m_previewView);
    scrollView->addView(zoomPopupButton(), TRVScrollView::HorizontalRight);
    // activated() reports the user's choice and not setCurrentIndex(), so zoomFactorPopupChanged()
    // can move the popup to the right item without being called again.
    if (QComboBox* zoom = zoomPopupButton())
        connect(zoom, &QComboBox::activated, this, [this, zoom] { zoomFactorPopupChanged(zoom); });
    setupRulerView();
}

void MyDocument::setupRulerView()
{
    TRVScrollView* scrollView = previewScrollView();
    auto* horizontal = new RulerView(scrollView, Qt::Horizontal);
    auto* vertical = new RulerView(scrollView, Qt::Vertical);
    scrollView->setHorizontalRulerView(horizontal);
    scrollView->setVerticalRulerView(vertical);
    horizontal->setClientView(m_previewView);
    vertical->setClientView(m_previewView);
    // The markers only display the edges of the barcode: they can be neither dragged nor removed.
    // The represented string tells which edge a marker stands for.
    const auto place = [](RulerView* ruler, const std::shared_ptr<TRVRulerMarker>& marker, const char* edge) {
        marker->setRepresentedObject(QString::fromLatin1(edge));
        marker->setRemovable(false);
        marker->setMovable(false);
        ruler->addMarker(marker);
        return marker;
    };
    m_leftMarker = place(horizontal, TRVRulerMarker::leftEdgeRulerMarkerForRulerView(horizontal), "Left Edge");
    m_rightMarker = place(horizontal, TRVRulerMarker::rightEdgeRulerMarkerForRulerView(horizontal), "Right Edge");
    m_topMarker = place(vertical, TRVRulerMarker::topEdgeRulerMarkerForRulerView(vertical), "Top Edge");
    m_bottomMarker = place(vertical, TRVRulerMarker::bottomEdgeRulerMarkerForRulerView(vertical), "Bottom Edge");
    // Gives the markers their first positions and the rulers their unit; updateUI() repeats this
    // at each refresh.
    updateRulerView();
}

RulerView* MyDocument::horizontalRulerView() const
{
    TRVScrollView* scrollView = previewScrollView();
    return scrollView ? qobject_cast<RulerView*>(scrollView->horizontalRulerView()) : nullptr;
}

RulerView* MyDocument::verticalRulerView() const
{
    TRVScrollView* scrollView = previewScrollView();
    return scrollView ? qobject_cast<RulerView*>(scrollView->verticalRulerView()) : nullptr;
}

void MyDocument::updateRulerView()
{
    if (!m_previewView)
        return;
    // The frame is the size of the preview's bounds placed at the origin, so the rulers count from
    // the corner of the barcode view.
    updateRulerViewForFrame(QRectF(QPointF(0, 0), m_previewView->bounds().size()));
}

void MyDocument::updateRulerViewForFrame(const QRectF& frame)
{
    RulerView* horizontal = horizontalRulerView();
    RulerView* vertical = verticalRulerView();
    // Testing one marker is enough, because setupRulerView() makes all four in one go.
    if (!horizontal || !vertical || !m_leftMarker)
        return;
    const QString unitName = TRVUnitTypeAsString(
        TRVApplicationMeasurementCenter::informationCenter().measurementUnitTypeForQVRAppUnitType(2));
    horizontal->setMeasurementUnits(unitName);
    vertical->setMeasurementUnits(unitName);
    m_leftMarker->setMarkerLocation(frame.x());
    m_rightMarker->setMarkerLocation(frame.x() + frame.width());
    // The vertical position grows upwards: for a frame at 0, 0 that is 200 wide and 100 high, the
    // top marker stands at 100 and the bottom one at 0.
    m_topMarker->setMarkerLocation(frame.y() + frame.height());
    m_bottomMarker->setMarkerLocation(frame.y());
}

// One function for all documents, kept in a local static so that it exists at the first use. While
// it is empty, screenFactorOf() asks the view's own screen; setting an empty function returns to
// that.
MyDocument::ScreenResolutionFactor& MyDocument::screenResolutionFactor()
{
    static ScreenResolutionFactor factor;
    return factor;
}

void MyDocument::setScreenResolutionFactor(ScreenResolutionFactor factor)
{
    screenResolutionFactor() = std::move(factor);
}

double MyDocument::screenFactorOf(const QWidget* clipView)
{
    const QSizeF screenFactor = screenResolutionFactor()
        ? screenResolutionFactor()(clipView)
        : TRVNSViewExtension::effectiveScreenResolutionScaleFactor(clipView);
    // The horizontal factor stands for both directions, as the zoom uses one number for width and
    // height.
    return screenFactor.width();
}

double MyDocument::zoomScaleForTag(int tag, const QWidget* clipView)
{
    // The tag is a percentage. At 150 and a screen factor of 1.25 the scale is 1.5 * 1.25 = 1.875;
    // zoomPercentOfScale() goes the opposite way and has to use the same factor.
    return tag / 100.0 * screenFactorOf(clipView);
}

void MyDocument::zoomFactorPopupChanged(QObject* sender)
{
    TRVScrollView* scrollView = previewScrollView();
    TRVClipView* clipView = scrollView ? scrollView->contentView() : nullptr;
    if (!clipView)
        return;
    const auto* popup = qobject_cast<const QComboBox*>(sender);
    // The zoom can come from the popup, where the tag is the item's data, or from a menu item,
    // which carries it as its tag.
    const int tag = popup ? popup->currentData().toInt() : MenuItem::tag(sender);
    // Zero is what a popup without a current item gives. Used as a scale, it would shrink the
    // preview to nothing.
    if (tag <= 0)
        return;
    const double factor = zoomScaleForTag(tag, clipView);
    TRVNSViewExtension::setScale(clipView, QSizeF(factor, factor));
    if (m_previewView)
        m_previewView->setNeedsUpdate();
    // A zoom chosen in the menu is shown in the popup too. A tag that the popup does not list
    // leaves its item as it is, though the preview has taken the scale.
    if (QComboBox* zoom = zoomPopupButton())
        if (const int index = zoom->findData(tag); index >= 0)
            zoom->setCurrentIndex(index);
}

void MyDocument::resyncZoom()
{
    QComboBox* zoom = zoomPopupButton();
    TRVScrollView* scrollView = previewScrollView();
    TRVClipView* clipView = scrollView ? scrollView->contentView() : nullptr;
    if (!zoom || !clipView)
        return;
    // The scale includes the screen's factor, so it differs from the popup's zoom after the window
    // has moved to a screen with another factor. As long as both agree, nothing is touched and the
    // document is not marked.
    if (isScaleOfZoom(clipView->scale(Qt::Horizontal), zoomScaleForTag(zoom->currentData().toInt(), clipView)))
        return;
    zoomFactorPopupChanged(zoom);
    updateChangeCount(ChangeType::ChangeDone);
}

bool MyDocument::isScaleOfZoom(double scale, double zoomScale)
{
    // The same zoom reached by another order of the same operations differs in the last bits only;
    // only a change of zoom or screen is a difference.
    constexpr double relativeTolerance = 1e-9;
    // The tolerance grows with the numbers. 1.5 and 1.5000000000000002 count as the same zoom; 1.5
    // and 1.51 differ by 0.01, far more than the 0.0000000015 allowed. Two zeros are equal.
    return std::abs(scale - zoomScale) <= relativeTolerance * std::max(std::abs(scale), std::abs(zoomScale));
}

int MyDocument::zoomPercentOfScale(double scale, const QWidget* clipView)
{
    // Rounded to the nearest whole percent: 100 * 1.875 / 1.25 gives 150 even if the last bits of
    // the quotient are off, which a plain cut to int could turn into 149.
    return int(std::lround(100.0 * scale / screenFactorOf(clipView)));
}

void MyDocument::toogleRulerVisibility(QObject* sender)
{
    Q_UNUSED(sender)
    if (TRVScrollView* scrollView = previewScrollView())
        scrollView->setRulersVisible(!scrollView->rulersVisible());
}

void MyDocument::setupGlassBar()
{
    auto* splitView = outlet<TRVSplitView>(QStringLiteral("mainSplitView"));
    // The first pane has to be a TRVSplitSubview and the outlet a TRVSplitView; neither cast is
    // tested, so an interface file with other classes would fail here.
    auto* entryPane = qobject_cast<TRVSplitSubview*>(splitView->widget(0));
    entryPane->installToolbar();
    TRVSplitViewToolbar* bar = entryPane->toolbar();
    bar->setDrawDraggingButton(true);
    bar->setDrawDraggingButtonOnRight(true);
    const auto addButton = [bar](auto action) {
        auto* button = new TRVSplitViewToolbarButton;
        bar->addItem(button);
        // Bound to pressed, so a button's menu opens as the mouse goes down. The button is also
        // the context of the connection, which therefore ends with it.
        connect(button, &QAbstractButton::pressed, button, action);
        return button;
    };
    // The add and action images are the application's own; remove is the system's template.
    m_addBarcodeButton = addButton([this] { addBarcodeButtonAction(m_addBarcodeButton); });
    m_addBarcodeButton->setImage(TRVNamedImage::imageNamed(QStringLiteral("TRVGlassBarAddAction.pdf")));
    m_removeBarcodeButton = addButton([this] { removeSelectedEntry(); });
    m_removeBarcodeButton->setToolbarButtonImage(2);
    m_actionButton = addButton([this] { actionButtonAction(m_actionButton); });
    m_actionButton->setImage(TRVNamedImage::imageNamed(QStringLiteral("TRVGlassBarGearImage.pdf")));
}

TRVOutlineView* MyDocument::barcodeOutlineView() const
{
    return outlet<TRVOutlineView>(QStringLiteral("barcodeOutlineView"));
}

TRVScrollView* MyDocument::previewScrollView() const
{
    return outlet<TRVScrollView>(QStringLiteral("previewScrollView"));
}

QComboBox* MyDocument::zoomPopupButton() const
{
    return outlet<QComboBox>(QStringLiteral("zoomPopupButton"));
}

QLineEdit* MyDocument::barcodeSearchFieldOutlet() const
{
    return outlet<QLineEdit>(QStringLiteral("barcodeSearchField"));
}

void MyDocument::reloadOutline()
{
    if (m_outlineModel)
        m_outlineModel->reloadData(barcodeOutlineView());
}

// The path is opened first, because selectEntryRow() refuses a row whose parent is closed.
void MyDocument::revealAndSelectEntry(const KWTDataEntryPtr& entry)
{
    if (!barcodeOutlineView() || !entry)
        return;
    expandPathToEntry(*entry);
    selectEntryRow(*entry);
}

void MyDocument::expandPathToEntry(const KWTDataEntry& entry)
{
    // Good for a single entry. Callers with many entries keep one OpenedGroups for all of them, so
    // that shared groups are opened once.
    OpenedGroups(*barcodeOutlineView(), *m_outlineModel).openPathTo(entry);
}

bool MyDocument::selectEntryRow(const KWTDataEntry& entry)
{
    TRVOutlineView* outline = barcodeOutlineView();
    const QModelIndex index = m_outlineModel->indexForItem(const_cast<KWTDataEntry*>(&entry));
    // False, with the selection untouched, when the entry has no row, as in search results that
    // leave it out, or when its group is closed. A top-level row has no parent index and needs no
    // such test.
    if (!index.isValid() || (index.parent().isValid() && !outline->isExpanded(index.parent())))
        return false;
    outline->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the selection, which the line above has just
    // set.
    outline->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    outline->scrollTo(index);
    return true;
}

KWTDataEntryList MyDocument::selectedEntrys() const
{
    // Takes every row of the walk and hands out shared pointers, so the list stays usable after
    // entries have been removed from the tree. It is empty without a window.
    KWTDataEntryList entries;
    visitSelectedEntrys([&entries](KWTDataEntry& entry) {
        entries.push_back(entry.shared_from_this());
        return true;
    });
    return entries;
}

void MyDocument::visitSelectedEntrys(const std::function<bool(KWTDataEntry&)>& visit) const
{
    if (!m_window)
        return;
    barcodeOutlineView()->visitSelectedItems([&visit](const QModelIndex& index) {
        KWTDataEntry* entry = entryOfItem(TRVOutlineModel::itemForIndex(index));
        // The visitor returns false to end the walk. An index without an entry is skipped, not
        // treated as the end.
        return !entry || visit(*entry);
    });
}

bool MyDocument::hasSelectedEntrys() const
{
    bool found = false;
    // Ends at the first entry, so validating menus does not copy the selection of a large
    // document.
    visitSelectedEntrys([&found](KWTDataEntry&) {
        found = true;
        return false;
    });
    return found;
}

void MyDocument::selectEntrys(const KWTDataEntryList& entries)
{
    if (!m_window)
        return;
    // As if each entry were revealed and selected in turn, and then all of them together: the
    // groups above each open, the rows selected in one go, and the last row shown current and
    // scrolled to (from the first, so that a run that fits is shown whole).
    TRVOutlineView* outline = barcodeOutlineView();
    OpenedGroups groups(*outline, *m_outlineModel);
    QModelIndexList items;
    QModelIndex firstShown;
    QModelIndex lastShown;
    for (const KWTDataEntryPtr& entry : entries) {
        if (entry)
            groups.openPathTo(*entry);
        const QModelIndex index = m_outlineModel->indexForItem(entry.get());
        items.append(index);
        // A row counts as shown when it lies at the top level or its direct parent is open. Rows
        // that are not shown stay in the selection list but do not decide the current row or the
        // scrolling.
        if (index.isValid() && (!index.parent().isValid() || outline->isExpanded(index.parent()))) {
            if (!firstShown.isValid())
                firstShown = index;
            lastShown = index;
        }
    }
    // The rows are selected in one call and not one by one, so that the selection's listeners do
    // not have to follow each of a long list.
    outline->selectItems(items, false);
    if (!lastShown.isValid())
        return;
    outline->selectionModel()->setCurrentIndex(lastShown, QItemSelectionModel::NoUpdate);
    outline->scrollTo(firstShown);
    outline->scrollTo(lastShown);
}

KWTDataEntryPtr MyDocument::singleSelectedEntry() const
{
    KWTDataEntryPtr first;
    // Takes the first entry the walk meets even if several are selected; a caller that needs
    // exactly one has to check the number itself.
    visitSelectedEntrys([&first](KWTDataEntry& entry) {
        first = entry.shared_from_this();
        return false;
    });
    return first;
}

std::shared_ptr<KWTGenericBarcode> MyDocument::singleSelectedBarcode() const
{
    std::shared_ptr<KWTGenericBarcode> first;
    visitSelectedEntrys([&first](KWTDataEntry& entry) {
        first = std::dynamic_pointer_cast<KWTGenericBarcode>(entry.shared_from_this());
        // The walk goes on past groups until it finds a barcode, so the result can be a row other
        // than the first. Null means that no selected row is a barcode.
        return !first;
    });
    return first;
}

QList<std::shared_ptr<KWTGenericBarcode>> MyDocument::effectiveSelectedBarcodes() const
{
    // The largest possible limit stands for no limit, so one walk serves both forms.
    return effectiveSelectedBarcodes(std::numeric_limits<qsizetype>::max());
}

QList<std::shared_ptr<KWTGenericBarcode>> MyDocument::effectiveSelectedBarcodes(qsizetype limit) const
{
    QList<std::shared_ptr<KWTGenericBarcode>> barcodes;
    if (limit <= 0)
        return barcodes;
    // A set beside the list: a select-all of a large document lists every barcode twice.
    QSet<const KWTGenericBarcode*> listed;
    // The first place an entry is met decides its position. With the barcode X and the group
    // holding X and Y selected, the result is X, Y: X from its own row, then Y from the group.
    const auto appendIfAbsent = [&barcodes, &listed](const KWTDataEntryPtr& entry) {
        auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(entry);
        if (barcode && !listed.contains(barcode.get())) {
            listed.insert(barcode.get());
            barcodes.append(barcode);
        }
    };
    // The selection is walked only as far as the limit needs: a check for one barcode stops at the
    // first selected row that is one.
    KWTDataEntryList selectedGroups;
    // Groups are put aside and opened up only afterwards, so barcodes selected by their own rows
    // come first in the result whatever the order of the rows.
    visitSelectedEntrys([&](KWTDataEntry& entry) {
        if (isGroup(&entry))
            selectedGroups.push_back(entry.shared_from_this());
        else
            appendIfAbsent(entry.shared_from_this());
        return barcodes.size() < limit;
    });
    if (barcodes.size() >= limit)
        return barcodes;
    for (const KWTDataEntryPtr& entry : selectedGroups) {
        // Below a group only main barcodes count, while an add-on selected by its own row was
        // taken above.
        const auto isMainBarcode = [](const KWTDataEntry& candidate) { return !candidate.isAddOn(); };
        for (const KWTDataEntryPtr& below :
             entry->filteredFlatObjectTreeWithPredicate<KWTGenericBarcode>(isMainBarcode)) {
            appendIfAbsent(below);
            // Tested after each barcode, so that a check for one or two does not go through the
            // remaining groups. The tree of the current group has been listed by then.
            if (barcodes.size() >= limit)
                return barcodes;
        }
    }
    return barcodes;
}

void MyDocument::outlineViewSelectionDidChange()
{
    updateUI();
}

void MyDocument::markTextFieldWithColor(QLabel* textField, const QColor& color)
{
    // An empty or absent label is left alone; colouring it would show nothing.
    if (!textField || textField->text().isEmpty())
        return;
    QPalette palette = textField->palette();
    palette.setColor(QPalette::WindowText, color);
    textField->setPalette(palette);
}

// Brings toolbar, buttons, inspector, preview, rulers and menu items in line with the selection.
// The fields show the last selected entry; the preview shows a barcode only when it is the single
// one selected. It runs after each change of the selection and after reports from the tree, so it
// must be able to run repeatedly without writing anything into the entries.
void MyDocument::updateUI()
{
    if (!m_window)
        return;
    if (m_toolbar)
        m_toolbar->validateVisibleItems();
    const KWTDataEntryList selection = selectedEntrys();
    m_removeBarcodeButton->setEnabled(!selection.empty());
    // Overrides the line above: a linked document neither gains nor loses entries. The add and
    // action buttons are not enabled again here, which is why detachLink() does it.
    if (m_link) {
        m_removeBarcodeButton->setEnabled(false);
        m_addBarcodeButton->setEnabled(false);
        m_actionButton->setEnabled(false);
    }
    QString title = myDocumentString(QStringLiteral("ParameterBoxTitle"));
    std::shared_ptr<KWTGenericBarcode> previewBarcode;

    const auto field = [this](const char* key) { return outlet(QString::fromLatin1(key)); };
    const auto lineEdit = [this](const char* key) { return outlet<QLineEdit>(QString::fromLatin1(key)); };
    // A new text shows its start, as the bound fields do; the text being typed stays as it is.
    const auto setText = [&lineEdit](const char* key, const QString& text) {
        if (QLineEdit* edit = lineEdit(key); edit && edit->text() != text) {
            edit->setText(text);
            edit->setCursorPosition(0);
        }
    };
    // Keys without a view are passed over, so a list may name controls that an interface file
    // lacks.
    const auto setEnabled = [&field](std::initializer_list<const char*> keys, bool enabled) {
        for (const char* key : keys)
            if (QWidget* view = field(key))
                view->setEnabled(enabled);
    };

    if (selection.empty()) {
        setEnabled({"nameTextField", "contentTextField", "addOnTextField", "addOnCaptionDrawingPosition",
                    "descriptionTextField", "infoTextField"},
                   false);
        // Fields are emptied as well as disabled, so that they do not go on showing an entry that
        // is no longer selected.
        for (const char* key :
             {"nameTextField", "contentTextField", "addOnTextField", "descriptionTextField", "infoTextField"})
            setText(key, {});
        if (auto* contentInfo = outlet<QLabel>(QStringLiteral("contentInfoTextField")))
            contentInfo->clear();
    } else {
        const KWTDataEntryPtr& last = selection.back();
        const bool group = isGroup(last.get());
        const auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(last);
        const bool is2D = std::dynamic_pointer_cast<KWTGeneric2DBarcode>(last) != nullptr;
        // Only a single barcode adds its symbology to the title and reaches the preview. A group
        // or several rows leave previewBarcode null, and the preview is then emptied below.
        if (!group && selection.size() == 1 && barcode) {
            title = stringWithFormat(QStringLiteral("%@ (%@)"), {title, barcode->barcodeName()});
            // Done only when a barcode is about to be shown, since it may mark the document as
            // changed.
            resyncZoom();
            previewBarcode = barcode;
        }
        setEnabled({"nameTextField", "colorLabelWidget", "descriptionTextField", "contentTextField", "infoTextField"},
                   true);
        setText("nameTextField", last->name());
        setText("descriptionTextField", last->descr());
        // For a group the parameters that only a barcode has are hidden as one view.
        field("notAGroupParameterView")->setVisible(!group);
        // Height, font, caption and light margin controls have no use for a matrix barcode and are
        // hidden, not disabled. A group is not one of those, so they are made visible for it,
        // inside the view hidden above.
        for (const char* key :
             {"barcodeHeightComboBox", "barcodeHeightComboBoxLabel", "infoTextField", "infoTextFieldLabel",
              "fontHeightComboBox", "fontHeightComboBoxLabel", "fontOffsetComboBox", "fontOffsetComboBoxLabel",
              "fontTextField", "chooseFontButtonLabel", "chooseFontButton", "drawCaptionAsVectorButton",
              "drawCaptionButton", "drawLightMarginIdicators"})
            if (QWidget* view = field(key))
                view->setVisible(!is2D);
        // A group gives no barcode, so these three fields are emptied for it.
        setText("contentTextField", barcode ? barcode->content() : QString());
        setText("infoTextField", barcode ? barcode->infoString() : QString());
        setText("addOnTextField", barcode ? barcode->addOnContent() : QString());
        setEnabled({"drawLightMarginIdicators"}, barcode && barcode->supportLightMarginIndicators());
        auto* contentInfo = outlet<QLabel>(QStringLiteral("contentInfoTextField"));
        if (!barcode) {
            if (contentInfo)
                contentInfo->clear();
        } else {
            // The button that works out a checksum is offered only where the symbology can have
            // one and the barcode does not add it by itself.
            setEnabled({"calculateCecksumButton"},
                       !barcode->autoGenerateChecksum() && barcode->generateChecksumIsPossible());
            const bool addOn = barcode->supportAddOn();
            setEnabled({"addOnTextField", "addOffsetTextField", "addOnCaptionDrawingPosition"}, addOn);
            // A position that no item carries gives index -1, which leaves the popup without a
            // choice instead of showing a wrong one.
            if (auto* position = outlet<QComboBox>(QStringLiteral("addOnCaptionDrawingPosition")))
                position->setCurrentIndex(position->findData(barcode->addOnVerticalCaptionPosition()));
            // While the quiet zones are calculated automatically, their four fields are for
            // reading only.
            setEnabled({"quietZoneTop", "quietZoneBottom", "quietZoneLeft", "quietZoneRight"},
                       !barcode->calcQuietZone());
            updateFontPanel(*barcode);
            const qint64 count = barcode->numberOfValidateContentCharacters();
            QString info = stringWithFormat(myDocumentString(QStringLiteral("AllowedCharactersDisplay")),
                                            {barcode->humanReadableAllowedCharacterSet()})
                + QLatin1Char('\n')
                + stringWithFormat(myDocumentString(QStringLiteral("NumberOfValidateCharacters")), {count});
            // A maximum of 0 or less means that no limit is shown. With a maximum of 80 and 85
            // characters entered the text says 0 left, not -5.
            if (const qint64 maximum = barcode->maximumOfAllowedCharacters(); maximum > 0)
                info += QStringLiteral(" · ")
                    + stringWithFormat(myDocumentString(QStringLiteral("NumberOfCharactersLeft")),
                                       {qMax(qint64(0), maximum - count)});
            if (contentInfo)
                contentInfo->setText(info);
        }
    }

    // The labels follow the state of their fields, so this has to run after the enabling above. A
    // field inside a disabled parent counts as disabled too.
    const auto mark = [this, &field](const char* labelKey, const char* fieldKey) {
        QWidget* view = field(fieldKey);
        markTextFieldWithColor(outlet<QLabel>(QString::fromLatin1(labelKey)),
                               view && view->isEnabled() ? QColor(Qt::black) : QColor(Qt::lightGray));
    };
    mark("addonTextFieldLabel", "addOnTextField");
    mark("quietZoneTopFieldLabel", "quietZoneTop");
    mark("quietZoneBottomFieldLabel", "quietZoneBottom");
    mark("quietZoneLeftFieldLabel", "quietZoneLeft");
    mark("quietZoneRightFieldLabel", "quietZoneRight");
    // Controls bound to key paths fetch their values here; the plain fields were filled directly
    // above.
    refreshInspectorBindings();
    if (auto* box = outlet<QGroupBox>(QStringLiteral("parameterBox")))
        box->setTitle(title);
    m_previewView->setMultiplySelection(selection.size() > 1);
    // The view is given a barcode only when it is another one, so an edit of the shown barcode
    // does not set it up anew.
    if (previewBarcode != m_previewView->barcode())
        m_previewView->setBarcode(previewBarcode);
    // Follows setBarcode(), because the markers are placed by the size of the preview's bounds.
    updateRulerView();
    m_window->validateDocumentMenuItems();
}

std::shared_ptr<KWTGenericBarcode> MyDocument::previewBarcode() const
{
    // With a window the preview decides, so several selected rows give null. Without one the entry
    // remembered in the model stands in, and a group there gives null by the cast.
    if (m_previewView)
        return m_previewView->barcode();
    return std::dynamic_pointer_cast<KWTGenericBarcode>(m_model->selectedEntry());
}

void MyDocument::setSearchString(const QString& searchString)
{
    // With a window the text takes the way through the field, so that field and filter cannot
    // disagree. Without one the model is asked directly, under the same rule as in
    // searchFieldDidChanged().
    if (QLineEdit* searchField = m_window ? barcodeSearchFieldOutlet() : nullptr) {
        if (searchField->text() != searchString)
            searchField->setText(searchString); // reaches searchFieldDidChanged through the field's signal
        return;
    }
    if (searchString.isEmpty() && !m_model->isFiltered())
        return;
    m_model->filterStringDidChanged(searchString);
}

void MyDocument::searchFieldDidChanged(const QLineEdit* searchField)
{
    const QString searchString = searchField->text();
    // An empty text matters only when it ends a search; with no search on, the model is spared the
    // work.
    if (searchString.isEmpty() && !m_model->isFiltered())
        return;
    m_model->filterStringDidChanged(searchString);
}

qsizetype MyDocument::outlineViewNumberOfChildrenOfItem(Item item) const
{
    // dataRoot() is the tree on show, which during a search holds the results; realDataRoot() is
    // the document's own tree. The outline methods read the first, while commands that add or move
    // entries use the second.
    const KWTDataEntry* entry = item ? entryOfItem(item) : m_model->dataRoot().get();
    return qsizetype(entry->subObjects().size());
}

TRVOutlineDataSource::Item MyDocument::outlineViewChildOfItem(qsizetype index, Item item) const
{
    const KWTDataEntry* entry = item ? entryOfItem(item) : m_model->dataRoot().get();
    // The outline gets a plain pointer and owns nothing, so the entry has to stay in the tree
    // until the next reload. An index beyond the children throws from at().
    return entry->subObjects().at(size_t(index)).get();
}

bool MyDocument::outlineViewIsItemExpandable(Item item) const
{
    return isGroup(entryOfItem(item));
}

TRVOutlineDataSource::Item MyDocument::outlineViewParentOfItem(Item item) const
{
    const KWTDataEntryPtr root = m_model->dataRoot();
    // The top level is searched by hand because a search result keeps its real group as parent().
    // Asked only for its parent, it would seem to lie in a group although its row stands at the
    // top.
    for (const KWTDataEntryPtr& child : root->subObjects())
        if (child.get() == item)
            return nullptr;
    const KWTDataEntryPtr parent = entryOfItem(item)->parent();
    return parent == root ? nullptr : parent.get();
}

QVariant MyDocument::outlineViewObjectValueForItem(Item item) const
{
    return entryOfItem(item)->name();
}

qint32 MyDocument::outlineViewLabelOfItem(Item item) const
{
    return entryOfItem(item)->labelColorType();
}

std::shared_ptr<KWTGenericBarcode> MyDocument::addNewBarcode(const QString& className)
{
    if (!canAddEntries())
        return nullptr;
    // The class name may come from a menu item's data. A name that the registry cannot turn into a
    // barcode gives null, and nothing has been changed by then.
    const std::shared_ptr<KWTGenericBarcode> barcode =
        std::dynamic_pointer_cast<KWTGenericBarcode>(ClassRegistry::shared().makeObject(className));
    if (!barcode)
        return nullptr;
    // The search is ended before the parent is chosen, so that the selection is read from the full
    // tree and the new entry can get a row.
    resetSearchField();

    KWTDataEntryPtr parent = m_model->realDataRoot();
    const QModelIndex mostRecentRow = m_window ? barcodeOutlineView()->selectedItem() : QModelIndex();
    // A selected group takes the barcode in, a selected barcode gets it as a neighbour in its own
    // group, and without a selection it goes to the top level.
    if (KWTDataEntry* selected = entryOfItem(TRVOutlineModel::itemForIndex(mostRecentRow))) {
        if (isGroup(selected))
            parent = selected->shared_from_this();
        else if (KWTDataEntryPtr selectedParent = selected->parent())
            parent = selectedParent;
    }

    const QString name = stringWithFormat(QStringLiteral("%@: %@"),
                                          {symbologyName(className), myDocumentString(QStringLiteral("NewBarcodeName"))});
    // The name is made unique among the entries of the chosen parent only, so the same name may
    // occur in two groups.
    barcode->setName(TRVNSStringExtension::uniqueStringWithStringForStringArray(name, parent->subObjectNames()));
    DefaultBarcode::setDefaultParameterToBarcode(*barcode);

    // The grouping makes adding and naming one undo step. It also holds back the window's
    // reactions until the group closes.
    undoManager().beginUndoGrouping();
    KWTDataEntryUndoables::dataEntryAddEntry(undoManager(), parent, barcode, openTrees());
    undoManager().setActionName(myDocumentString(QStringLiteral("NewBarcodeUndoName")));
    undoManager().endUndoGrouping();
    // Follows the end of the group: only then has the new entry been selected and its name put
    // into the field that is to be focused.
    focusNameField();
    return barcode;
}

std::shared_ptr<KWTDataEntry> MyDocument::createNewGroup()
{
    if (!canAddEntries())
        return nullptr;
    resetSearchField();
    KWTDataEntryPtr parent = m_model->realDataRoot();
    const KWTDataEntryList selection = selectedEntrys();
    // Only a selection of exactly one row decides the parent. With several rows selected, or none,
    // the group is made at the top level.
    if (selection.size() == 1) {
        if (isGroup(selection.front().get()))
            parent = selection.front();
        else if (KWTDataEntryPtr selectedParent = selection.front()->parent())
            parent = selectedParent;
    }
    // Refused before anything is created, so the tree and the undo history stay as they were. A
    // parent already at the deepest level allowed cannot take another group.
    if (DocumentModel::groupNestingOf(*parent) >= DocumentModel::maximumGroupNesting) {
        alertGroupsNestedTooDeep("AGroupsNestedTooDeepNewGroupTitle");
        return nullptr;
    }
    const std::shared_ptr<KWTDataGroupEntry> group = KWTDataEntry::create<KWTDataGroupEntry>();
    group->setName(TRVNSStringExtension::uniqueStringWithStringForStringArray(
        myDocumentString(QStringLiteral("NewGroupName")), parent->subObjectNames()));
    undoManager().beginUndoGrouping();
    KWTDataEntryUndoables::dataEntryAddEntry(undoManager(), parent, group, openTrees());
    undoManager().setActionName(myDocumentString(QStringLiteral("NewGroupUndoName")));
    undoManager().endUndoGrouping();
    focusNameField();
    return group;
}

void MyDocument::focusNameField()
{
    if (auto* nameField = outlet<QLineEdit>(QStringLiteral("nameTextField"))) {
        // The text is selected as a whole, so that typing replaces the proposed name.
        nameField->setFocus(Qt::OtherFocusReason);
        nameField->selectAll();
    }
}

void MyDocument::alertEntriesListedMoreThanOnce(const KWTDataEntryList& entries, const char* titleKey)
{
    if (!m_window) {
        qWarning("MyDocument: %lld entries listed in more than one place were kept at their first place only",
                 qlonglong(entries.size()));
        return;
    }
    // A few names, each on a line of its own, then how many more.
    constexpr qsizetype namedEntries = 10;
    QStringList lines{myDocumentString(QStringLiteral("AEntriesInSeveralPlacesText"))};
    for (qsizetype index = 0; index < std::min(qsizetype(entries.size()), namedEntries); ++index) {
        const KWTDataEntry& entry = *entries[size_t(index)];
        const auto* barcode = dynamic_cast<const KWTGenericBarcode*>(&entry);
        // A barcode without a name is listed by the name of its symbology, so that its line is not
        // blank.
        const QString name = entry.name().isEmpty() && barcode ? barcode->barcodeName() : entry.name();
        lines.append(stringWithFormat(myDocumentString(QStringLiteral("EntryInSeveralPlaces")), {name}));
    }
    // With 12 entries, 10 are named and the last line counts 2 more; with 11 the text for a single
    // one is used; with 10 or fewer the number is 0 or negative and no line is added.
    const qsizetype others = qsizetype(entries.size()) - namedEntries;
    if (others == 1)
        lines.append(myDocumentString(QStringLiteral("OneMoreEntryInSeveralPlaces")));
    else if (others > 1)
        lines.append(stringWithFormat(myDocumentString(QStringLiteral("MoreEntriesInSeveralPlaces")), {others}));
    // The names are passed as an argument to the format "%@", so a percent sign in an entry's name
    // is shown as typed.
    TRVBeginAlertSheet(documentString(titleKey), myDocumentLocalizableString("LSOK"), QString(), QString(), m_window,
                       QString(), 0, nullptr, QStringLiteral("%@"), {lines.join(u'\n')});
}

void MyDocument::alertGroupsNestedTooDeep(const char* titleKey)
{
    // Callers refuse the command whether or not there is a window; the alert merely explains it.
    if (!m_window)
        return;
    TRVBeginAlertSheet(documentString(titleKey), myDocumentLocalizableString("LSOK"), QString(), QString(), m_window,
                       QString(),
                       0, nullptr, myDocumentString(QStringLiteral("AGroupsNestedTooDeepText")),
                       {QLocale().toString(DocumentModel::maximumGroupNesting)});
}

KWTDataEntryList MyDocument::selectedEntrysForCommands() const
{
    KWTDataEntryList entries = selectedEntrys();
    // Add-ons belong to their barcode and are not removed or duplicated on their own.
    std::erase_if(entries, [](const KWTDataEntryPtr& entry) { return entry->isAddOn(); });
    return entries;
}

bool MyDocument::hasSelectedEntrysForCommands() const
{
    bool found = false;
    // Applies the same rule as selectedEntrysForCommands() without building the list. The two have
    // to stay in step, or a menu item would be enabled for a command that then does nothing.
    visitSelectedEntrys([&found](KWTDataEntry& entry) {
        found = !entry.isAddOn();
        return !found;
    });
    return found;
}

void MyDocument::removeSelectedEntry()
{
    const KWTDataEntryList selection = selectedEntrysForCommands();
    if (selection.empty() || !m_window || m_link)
        return;
    QString title = myDocumentString(QStringLiteral("ARemoveBarcodesTitle"));
    QString message = myDocumentString(QStringLiteral("ARemoveBarcodesText"));
    // A single entry is named in the question; for several a general text is used.
    if (selection.size() == 1) {
        const bool group = isGroup(selection.front().get());
        title = myDocumentString(group ? QStringLiteral("ARemoveGroupTitle") : QStringLiteral("ARemoveBarcodeTitle"));
        message = stringWithFormat(
            myDocumentString(group ? QStringLiteral("ARemoveGroupText") : QStringLiteral("ARemoveBarcodeText")),
            {selection.front()->name()});
    }
    QWidget* window = m_window;
    // The window is prepared only when the alert will really appear, since a suppressed alert
    // shows no sheet.
    if (TRVAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(UserDefaults::standardUserDefaults(),
                                                                          removeSelectedItemsAlertIdentifier))
        TRVSheetPresentation::sharedSheetPresentation().prepareSheetPresentationForWindow(window);
    // The answer can come after document or window have gone, so the callback holds both weakly.
    // The selection is captured by value, so the answer applies to the entries that were asked
    // about, whatever is selected by then.
    const QPointer<MyDocument> document(this);
    const QPointer<QWidget> alertWindow(window);
    // The message is shown as it stands: a name holding "%@" is no format.
    TRVBeginAlertSheet(
        title, myDocumentLocalizableString("LSyes"), myDocumentLocalizableString("LSno"), QString(), window,
        removeSelectedItemsAlertIdentifier, 1,
        [document, alertWindow, selection](TRVAlert*, int returnCode) {
            // Done ahead of the test below, so that the window is put back in order for a No as
            // well.
            if (alertWindow)
                TRVSheetPresentation::sharedSheetPresentation().cleanUpSheetPresentationForWindow(alertWindow);
            if (!document || returnCode != 1)
                return;
            UndoManager& undoManager = document->undoManager();
            const KWTDataEntryUndoables::OpenTrees openTrees = document->openTrees();
            undoManager.beginUndoGrouping();
            // If a group and one of its members are both selected, the cover holds the group
            // alone, and the member goes with it. The parent is checked to hold the entry still,
            // because the tree may have changed while the question stood open.
            for (const KWTDataEntryPtr& entry : KWTDataEntry::minimumNodeCoverFromNodesInArray(selection))
                if (const KWTDataEntryPtr parent = entry->parent(); parent && parent->indexOfObject(entry.get()) >= 0)
                    KWTDataEntryUndoables::dataEntryRemoveEntry(undoManager, parent, entry, openTrees);
            undoManager.setActionName(
                undoNameForSelection(selection, "RemoveGroupUndoName", "RemoveBarcodeUndoName", "RemoveEntryUndoName"));
            undoManager.endUndoGrouping();
            if (TRVOutlineView* outline = document->barcodeOutlineView())
                outline->clearSelection();
        },
        QStringLiteral("%@"), {message});
}

void MyDocument::duplicateSelectedEntry()
{
    // Each append selects its copy, so the selection is read once, before the first.
    const KWTDataEntryList selection = selectedEntrysForCommands();
    if (selection.empty() || !canAddEntries())
        return;
    const KWTDataEntryUndoables::OpenTrees trees = openTrees();
    undoManager().beginUndoGrouping();
    // Works on every selected entry and not on the minimum cover as the removal does. With a group
    // and one of its members selected, both are copied, each into the parent of its own original.
    for (const KWTDataEntryPtr& entry : selection) {
        const KWTDataEntryPtr parent = entry->parent();
        if (!parent)
            continue;
        const KWTDataEntryPtr copy = entry->copy();
        // The names of the parent's entries are read again for each copy, so that a copy just
        // added is counted among the names in use.
        copy->setName(
            TRVNSStringExtension::uniqueCopyStringWithStringForStringArray(entry->name(), parent->subObjectNames()));
        KWTDataEntryUndoables::dataEntryAddEntry(undoManager(), parent, copy, trees);
    }
    undoManager().setActionName(undoNameForSelection(selection, "DuplicateGroupUndoName", "DuplicateBarcodeUndoName",
                                                     "DuplicateEntrysUndoName"));
    undoManager().endUndoGrouping();
}

void MyDocument::setBarcodeParameterAsDefault()
{
    const QList<std::shared_ptr<KWTGenericBarcode>> barcodes = effectiveSelectedBarcodes();
    // Anything but exactly one barcode is ignored; validateMenuItem() disables the item by the
    // same rule.
    if (barcodes.size() == 1)
        DefaultBarcode::setBarcodeParameterAsDefault(*barcodes.front());
}

void MyDocument::addBarcodeButtonAction(QWidget* sender)
{
    if (!m_barcodeContextMenu)
        return;
    // This menu is validated just before it opens, as its items depend on the link and the
    // selection of that moment.
    validateMenu(const_cast<QMenu*>(m_barcodeContextMenu->wrappedMenu()));
    m_barcodeContextMenu->showContextMenuForView(sender);
}

void MyDocument::actionButtonAction(QWidget* sender)
{
    if (!m_actionContextMenu)
        return;
    validateMenu(const_cast<QMenu*>(m_actionContextMenu->wrappedMenu()));
    m_actionContextMenu->showContextMenuForView(sender);
}

QHash<QString, MyDocument::Command>& MyDocument::commands()
{
    // Ties each selector to its method. validateMenuItem() refuses a selector that is missing
    // here, so a new command needs an entry in this table and, if it is not always possible, a
    // condition there.
    static QHash<QString, Command> table = {
        {exportAction, [](MyDocument& document, QAction*) { document.exportSelection(); }},
        {addNewBarcodeAction,
         [](MyDocument& document, QAction* sender) {
             // The item's data holds the class name that setupContextMenus() stored; without an
             // item there is no class to create.
             if (sender)
                 document.addNewBarcode(sender->data().toString());
         }},
        {createNewGroupAction, [](MyDocument& document, QAction*) { document.createNewGroup(); }},
        {removeSelectedEntryAction, [](MyDocument& document, QAction*) { document.removeSelectedEntry(); }},
        {duplicateSelectedEntryAction, [](MyDocument& document, QAction*) { document.duplicateSelectedEntry(); }},
        {setBarcodeParameterAsDefaultAction,
         [](MyDocument& document, QAction*) { document.setBarcodeParameterAsDefault(); }},
        {zoomFactorPopupChangedAction,
         [](MyDocument& document, QAction* sender) { document.zoomFactorPopupChanged(sender); }},
        {toogleRulerVisibilityAction,
         [](MyDocument& document, QAction* sender) { document.toogleRulerVisibility(sender); }},
        {printDocumentAction, [](MyDocument& document, QAction*) { document.printDocument(); }},
        {startSequenceEditorAction, [](MyDocument& document, QAction*) { document.startSequenceEditor(); }},
        {exportAsPDFDocumetAction, [](MyDocument& document, QAction*) { document.exportAsPDFDocumet(); }},
        {exportToPasteboardAction, [](MyDocument& document, QAction*) { document.exportToPasteboard(); }},
        {sendAsEmailAction, [](MyDocument& document, QAction*) { document.sendAsEmail(); }},
        {newBarcodesFromDataFileAction, [](MyDocument& document, QAction*) { document.newBarcodesFromDataFile(); }},
    };
    return table;
}

QString MyDocument::selectorOfMenuItem(const QAction* item)
{
    // Items made by makeMenuItem() carry the selector as their object name; for others it is asked
    // of MenuItem.
    return item->objectName().isEmpty() ? MenuItem::action(item) : item->objectName();
}

bool MyDocument::validateMenuItem(const QAction* item) const
{
    const QString action = selectorOfMenuItem(item);
    if (!commands().contains(action))
        return false;
    // A linked document keeps the one barcode the other application waits for, and only that.
    if (action == removeSelectedEntryAction)
        return !m_link && hasSelectedEntrysForCommands();
    if (action == duplicateSelectedEntryAction)
        return canAddEntries() && hasSelectedEntrysForCommands();
    if (action == addNewBarcodeAction || action == createNewGroupAction || action == startSequenceEditorAction
        || action == newBarcodesFromDataFileAction)
        return canAddEntries();
    // These commands work with any number of barcodes, so finding one is enough and the search
    // stops there.
    if (action == printDocumentAction || action == exportAction || action == sendAsEmailAction
        || action == exportAsPDFDocumetAction)
        return !effectiveSelectedBarcodes(1).empty();
    // Exactly one barcode is required. A limit of 2 is enough to tell one from several without
    // listing a large selection.
    if (action == setBarcodeParameterAsDefaultAction || action == exportToPasteboardAction)
        return effectiveSelectedBarcodes(2).size() == 1;
    // What remains, such as the zoom and the rulers, is always possible.
    return true;
}

void MyDocument::validateMenu(QMenu* menu) const
{
    // Items with no selector are the window's own (open, save, close) and keep their state.
    for (QAction* item : menu->actions())
        if (!item->isSeparator() && !item->menu() && !item->objectName().isEmpty()) {
            // Submenu items are passed over by the condition above. The add menu is validated by
            // its own aboutToShow connection instead.
            updateMenuItemState(item);
            item->setEnabled(validateMenuItem(static_cast<const QAction*>(item)));
        }
}

bool MyDocument::validateMenuItem(QAction* menuItem)
{
    updateMenuItemState(menuItem);
    // The cast picks the const overload; without it this method would call itself without end.
    return validateMenuItem(static_cast<const QAction*>(menuItem));
}

void MyDocument::updateMenuItemState(QAction* item) const
{
    const QString action = selectorOfMenuItem(item);
    TRVScrollView* scrollView = previewScrollView();
    if (action == zoomFactorPopupChangedAction) {
        const TRVClipView* clipView = scrollView ? scrollView->contentView() : nullptr;
        // The zoom the user chose: the scale holds the screen's factor besides it.
        const int percent = clipView ? zoomPercentOfScale(clipView->scale(Qt::Horizontal), clipView) : 0;
        item->setCheckable(true);
        item->setChecked(MenuItem::tag(item) == percent);
    } else if (action == toogleRulerVisibilityAction) {
        const bool shown = scrollView && scrollView->rulersVisible();
        // The title names what the command will do next, so it has to be set again whenever the
        // rulers have been switched.
        item->setText(Bundle::mainBundle().localizedString(
            shown ? QStringLiteral("LSHideRuler") : QStringLiteral("LSShowRuler"), QStringLiteral("Localizable")));
    }
}

void MyDocument::performAction(QAction* item)
{
    // A shortcut may come before the menu was validated again.
    if (!item || !validateMenuItem(static_cast<const QAction*>(item)))
        return;
    // The validation above has made sure that the table holds the selector, so value() cannot
    // return an empty function here.
    commands().value(selectorOfMenuItem(item))(*this, item);
}

QAction* MyDocument::makeMenuItem(const QString& title, const QString& action, QObject* parent)
{
    auto* item = new QAction(title, parent);
    // The object name is where selectorOfMenuItem() and validateMenu() look for the selector; an
    // item without one is left alone by the latter.
    item->setObjectName(action);
    return item;
}

void MyDocument::setupContextMenus()
{
    const auto addItem = [this](TRVActionContextMenu& menu, const char* titleKey, const QString& action) {
        QAction* item = makeMenuItem(myDocumentString(QString::fromLatin1(titleKey)), action, nullptr);
        connect(item, &QAction::triggered, this, [this, item] { performAction(item); });
        menu.addMenuItem(item);
        return item;
    };
    m_barcodeContextMenu = std::make_unique<TRVActionContextMenu>();
    addItem(*m_barcodeContextMenu, "WithSequenceEditor", startSequenceEditorAction);
    m_barcodeContextMenu->addSeparatorItem();
    for (const QString& className : barcodeClassNames()) {
        // An empty class name in the list marks the border between two groups of symbologies.
        if (className.isEmpty()) {
            m_barcodeContextMenu->addSeparatorItem();
            continue;
        }
        QAction* item = makeMenuItem(symbologyName(className), addNewBarcodeAction, nullptr);
        item->setData(className);
        connect(item, &QAction::triggered, this, [this, item] { performAction(item); });
        m_barcodeContextMenu->addMenuItem(item);
    }

    m_actionContextMenu = std::make_unique<TRVActionContextMenu>();
    auto* newBarcode = new QAction(myDocumentString(QStringLiteral("NewBarcode")));
    // Both places show the very same menu, so the add menu must exist before the action menu is
    // put together and must not be destroyed while that one is in use.
    newBarcode->setMenu(const_cast<QMenu*>(m_barcodeContextMenu->wrappedMenu()));
    m_actionContextMenu->addMenuItem(newBarcode);
    addItem(*m_actionContextMenu, "NewGroupEntry", createNewGroupAction);
    m_actionContextMenu->addSeparatorItem();
    addItem(*m_actionContextMenu, "RemoveEntry", removeSelectedEntryAction);
    m_actionContextMenu->addSeparatorItem();
    addItem(*m_actionContextMenu, "DuplicateEntry", duplicateSelectedEntryAction);
    m_actionContextMenu->addSeparatorItem();
    addItem(*m_actionContextMenu, "ExportEntry", exportAction);
    addItem(*m_actionContextMenu, "SendAsEmailEntry", sendAsEmailAction);
    // The add menu is a submenu here too: validated whenever it opens.
    connect(m_barcodeContextMenu->wrappedMenu(), &QMenu::aboutToShow, this,
            [this] { validateMenu(const_cast<QMenu*>(m_barcodeContextMenu->wrappedMenu())); });
}

void MyDocument::registerDragTypes()
{
    barcodeOutlineView()->registerForDraggedTypes({draggedType});
}

bool MyDocument::outlineViewWriteItemsToPasteboard(const QList<Item>& items, QMimeData* pasteboard)
{
    // Add-ons are left out of a drag. If nothing else is left, false tells the outline that there
    // is nothing to drag.
    KWTDataEntryList entries;
    for (Item item : items)
        if (KWTDataEntry* entry = entryOfItem(item); entry && !entry->isAddOn())
            entries.push_back(entry->shared_from_this());
    if (entries.empty())
        return false;
    m_draggedNodes = entries;
    // The data is an empty mark. The entries themselves stay in m_draggedNodes and are fetched
    // from the source document, which is possible only within this process.
    pasteboard->setData(draggedType, QByteArray());
    return true;
}

MyDocument* MyDocument::draggingSourceDocument(const QMimeData* pasteboard)
{
    // Goes from the drag's outline to its model and from there to the document that feeds it. A
    // drag from elsewhere, or from an outline with another model, gives null.
    const TRVOutlineView* outline = TRVOutlineView::draggingSource(pasteboard);
    const auto* model = outline ? qobject_cast<const TRVOutlineModel*>(outline->model()) : nullptr;
    return model ? dynamic_cast<MyDocument*>(model->dataSource()) : nullptr;
}

const MyDocument* MyDocument::draggingSourceToTakeFrom(const QMimeData* pasteboard) const
{
    // A linked document keeps the one barcode the other application waits for, and takes nothing
    // else in: it has no file to keep it in. Within its own window its rows still move.
    const MyDocument* source = draggingSourceDocument(pasteboard);
    // A move inside this document passes even when it is linked. Between two documents the source
    // must not be linked and this one must be able to take entries.
    if (!source || (source != this && (source->m_link || !canAddEntries())))
        return nullptr;
    return source;
}

Qt::DropAction MyDocument::outlineViewValidateDrop(const QMimeData* pasteboard, Item proposedItem,
                                                   qsizetype proposedChildIndex)
{
    // The top level of search results is a transient list: nothing may become its child.
    if (m_model->isFiltered())
        return Qt::IgnoreAction;
    const KWTDataEntry* target = entryOfItem(proposedItem);
    if (target && !isGroup(target))
        return Qt::IgnoreAction;
    // A negative index means a drop on the item itself; without an item there is nothing to
    // receive it.
    if (!target && proposedChildIndex < 0)
        return Qt::IgnoreAction;
    // Only rows dragged from an outline of this process carry entries to move.
    const MyDocument* source = pasteboard->hasFormat(draggedType) ? draggingSourceToTakeFrom(pasteboard) : nullptr;
    if (!source || source->draggedNodes().empty())
        return Qt::IgnoreAction;
    // A group cannot move onto itself or into its own members.
    if (source == this && target && target->isDescendantOfNodeInArray(m_draggedNodes))
        return Qt::IgnoreAction;
    return Qt::MoveAction;
}

bool MyDocument::outlineViewAcceptDrop(const QMimeData* pasteboard, Item item, qsizetype childIndex)
{
    KWTDataEntry* target = entryOfItem(item);
    const KWTDataEntryPtr node = target ? target->shared_from_this() : m_model->realDataRoot();
    // A drop on a group itself has no position and goes to the first place. Without a target the
    // entries go to the document's own top level.
    return performDropOperationOnNodeAtIndex(pasteboard, node, childIndex < 0 ? 0 : childIndex);
}

bool MyDocument::performDropOperationOnNodeAtIndex(const QMimeData* pasteboard, const KWTDataEntryPtr& node,
                                                   qsizetype index)
{
    // The conditions are asked again, because this method does not rely on a validation made
    // earlier in the drag.
    if (!pasteboard->hasFormat(draggedType))
        return false;
    const MyDocument* source = draggingSourceToTakeFrom(pasteboard);
    if (!source)
        return false;
    // A group dragged together with its own members moves as one piece. Entries without a parent
    // are taken out, as there is nothing to move them from.
    KWTDataEntryList cover = KWTDataEntry::minimumNodeCoverFromNodesInArray(source->draggedNodes());
    std::erase_if(cover, [](const KWTDataEntryPtr& entry) { return !entry->parent(); });
    if (cover.empty())
        return false;
    const int targetNesting = DocumentModel::groupNestingOf(*node);
    const bool nestsTooDeep = std::any_of(cover.begin(), cover.end(), [targetNesting](const KWTDataEntryPtr& entry) {
        // The levels of the target and of the moved entry add up: a group holding one more group
        // brings 2 levels, so under a target at level 3 it would reach level 5. A single entry
        // that goes too deep refuses the whole move, so no part of it is carried out.
        return targetNesting + DocumentModel::groupLevelsIn(*entry) > DocumentModel::maximumGroupNesting;
    });
    if (nestsTooDeep) {
        alertGroupsNestedTooDeep("AGroupsNestedTooDeepMoveTitle");
        return false;
    }
    // A move, from this document or another, is one step of this document's history alone.
    undoManager().beginUndoGrouping();
    // The trees are passed along because the entries may come from another open document.
    KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(undoManager(), node, cover, index, openTrees());
    undoManager().setActionName(myDocumentString(QStringLiteral("MoveEntryUndoName")));
    undoManager().endUndoGrouping();
    // The moved rows are this outline's selection, inside a group that was closed or coming from
    // another document alike.
    selectEntrys(cover);
    return true;
}

// What the reactions to the tree reports of one undo group leave to do once the group closes. Done
// in one go, they leave the window as the reactions one by one would have left it: the last
// reload alone counts, and the expansions and the selection of additions and insertions follow it
// in their order.
struct MyDocument::PendingReactions
{
    struct Step
    {
        // A shared pointer, so an entry that the same step takes out of the tree again is still
        // there to be asked about.
        KWTDataEntryPtr entry;
        // An addition reveals and selects its entry; an insertion expands its parent group.
        bool reveals = false;
    };
    bool reload = false;
    bool refresh = false;
    bool validatesToolbar = false;
    std::vector<Step> steps;
    // Rows to redisplay when no reload is due.
    std::vector<KWTDataEntryPtr> redisplayed;
};

bool MyDocument::defersReactions()
{
    // Without a window there is nothing to put off. The level is that of the whole process and not
    // of this document's undo manager, so a group opened by another document holds reactions back
    // as well.
    return m_window && UndoManager::processGroupingLevel() > 0;
}

MyDocument::PendingReactions& MyDocument::pendingReactions()
{
    if (!m_pendingReactions)
        m_pendingReactions = std::make_unique<PendingReactions>();
    return *m_pendingReactions;
}

void MyDocument::answerPendingReactions()
{
    if (!m_pendingReactions)
        return;
    // Taken out of the member first, so that anything reported while these are being answered
    // starts a fresh set and is not lost with this one.
    const std::unique_ptr<PendingReactions> pending = std::move(m_pendingReactions);
    if (!m_window)
        return;
    if (pending->reload) {
        reloadOutline();
    } else {
        // A reload renews all rows, so single ones are redisplayed only if none is due.
        for (const KWTDataEntryPtr& entry : pending->redisplayed)
            m_outlineModel->reloadItem(entry.get());
    }
    // Each group opens once, however many of the step's entries lie in it.
    OpenedGroups groups(*barcodeOutlineView(), *m_outlineModel);
    // Groups are opened after the reload, in the order of the steps, and before the selection,
    // which needs the parent of its row to be open.
    for (const PendingReactions::Step& step : pending->steps) {
        if (step.reveals)
            groups.openPathTo(*step.entry);
        else
            groups.openGroup(*step.entry);
    }
    // An addition with a row took the selection. One that has left the tree since took it with it,
    // and a later reload emptied the selection; one that never had a row (search results shown)
    // left it alone. So the last addition that did either decides.
    TreeMembership tree(*m_model->realDataRoot());
    // Read from the last step backwards. If X and then Y were added and Y was removed again, Y has
    // no row and is not in the tree, so the selection is cleared. If Y is in the tree but hidden
    // by a search, the loop goes on to X.
    for (auto step = pending->steps.rbegin(); step != pending->steps.rend(); ++step) {
        if (!step->reveals)
            continue;
        if (m_outlineModel->indexForItem(step->entry.get()).isValid()) {
            selectEntryRow(*step->entry);
            break;
        }
        if (!tree.contains(*step->entry)) {
            barcodeOutlineView()->clearSelection();
            break;
        }
    }
    // updateUI() validates the toolbar itself, so a separate validation is due only without it.
    if (pending->refresh)
        updateUI();
    else if (pending->validatesToolbar && m_toolbar)
        m_toolbar->validateVisibleItems();
}

void MyDocument::validateToolbarAfterChange()
{
    if (!m_toolbar)
        return;
    if (defersReactions()) {
        pendingReactions().validatesToolbar = true;
        return;
    }
    m_toolbar->validateVisibleItems();
}

void MyDocument::documentModelDataDidChanged(DocumentModel* model)
{
    Q_UNUSED(model)
    if (defersReactions()) {
        // However many reports arrive in one group, a single reload is noted.
        pendingReactions().reload = true;
        return;
    }
    reloadOutline();
}

void MyDocument::attributesChangedOfDataEntry(KWTDataEntry* entry)
{
    // Comes before the window is asked for: a document without a window has been changed all the
    // same.
    updateChangeCount(ChangeType::ChangeDone);
    if (!m_window)
        return;
    if (defersReactions()) {
        PendingReactions& pending = pendingReactions();
        // The pointer is shared, so the entry outlives the step even if it is removed before the
        // group closes.
        pending.redisplayed.push_back(entry->shared_from_this());
        pending.refresh = true;
        return;
    }
    m_outlineModel->reloadItem(entry);
    updateUI();
}

void MyDocument::dataEntryDidAddEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry)
{
    Q_UNUSED(parent)
    updateChangeCount(ChangeType::ChangeDone);
    if (!m_window)
        return;
    if (defersReactions()) {
        PendingReactions& pending = pendingReactions();
        pending.reload = true;
        // No refresh is asked for here, unlike after an insertion or a removal: selecting the new
        // row reports a change of selection, and that calls updateUI().
        if (entry)
            pending.steps.push_back({entry, true});
        return;
    }
    reloadOutline();
    revealAndSelectEntry(entry);
}

void MyDocument::dataEntryDidInsertEntrysAtIndex(KWTDataEntry* parent, const KWTDataEntryList& entries, qsizetype index)
{
    Q_UNUSED(entries)
    Q_UNUSED(index)
    updateChangeCount(ChangeType::ChangeDone);
    if (!m_window)
        return;
    if (defersReactions()) {
        PendingReactions& pending = pendingReactions();
        pending.reload = true;
        pending.refresh = true;
        // Only a group has a row that can be opened; entries inserted at the top level need none.
        if (isGroup(parent))
            pending.steps.push_back({parent->shared_from_this(), false});
        return;
    }
    reloadOutline();
    if (isGroup(parent)) {
        const QModelIndex parentIndex = m_outlineModel->indexForItem(parent);
        if (parentIndex.isValid())
            barcodeOutlineView()->expand(parentIndex);
    }
    // An insertion selects nothing, so the refresh has to be called for.
    updateUI();
}

void MyDocument::dataEntryDidRemoveEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry)
{
    Q_UNUSED(parent)
    Q_UNUSED(entry)
    updateChangeCount(ChangeType::ChangeDone);
    if (!m_window)
        return;
    if (defersReactions()) {
        PendingReactions& pending = pendingReactions();
        pending.reload = true;
        // The removed entry may have been the one the inspector and the preview show, so they are
        // refreshed along with the rows.
        pending.refresh = true;
        return;
    }
    reloadOutline();
    updateUI();
}

void MyDocument::dataEntryDidRemoveEntryInRange(KWTDataEntry* parent, TRVRange range,
                                                const KWTDataEntryList& removedEntries)
{
    // A range is treated like a single removal. The null entry does no harm, since the method
    // called does not use it.
    Q_UNUSED(range)
    Q_UNUSED(removedEntries)
    dataEntryDidRemoveEntry(parent, nullptr);
}

void MyDocument::previewedBarcodeChanged(KWTGenericBarcode* barcode)
{
    updateChangeCount(ChangeType::ChangeDone);
    if (!m_window)
        return;
    // An add-on's change shows in the preview of its main barcode.
    const KWTGenericBarcode* shown = m_previewView->barcode().get();
    // Either the shown barcode itself has changed or its add-on, whose parent it is. The repaint
    // is asked for at once even inside an undo group, since it touches no rows.
    if (shown && (shown == barcode || shown == barcode->parent().get()))
        m_previewView->setNeedsUpdate();
    if (defersReactions()) {
        // The rows are not affected by a drawing change, so no reload is noted, only a refresh of
        // the inspector.
        pendingReactions().refresh = true;
        return;
    }
    updateUI();
}

void MyDocument::drawingAttributeChanged(KWTGenericBarcode* barcode)
{
    previewedBarcodeChanged(barcode);
}

void MyDocument::barcodeWorkAreaChanged(KWTGenericBarcode* barcode)
{
    previewedBarcodeChanged(barcode);
}
