/*
 * Builds the controls beside the export folder panel and moves the export settings between them
 * and the user defaults. The constructor makes sure a builder is registered and loads it; the
 * builder hands each widget to the controller by key, and the setters keep it in a guarded
 * pointer. Attaching a panel fills the controls from the defaults, a user's choice in a pop-up
 * readjusts them, and openPanelDidClose writes them back. The getters read the widgets at the time
 * of the call, so no second copy of the settings has to be kept in step.
 */
#include "Export/ExportViewController.h"

#include "Application/PreferencePanels/Preferences.h"
#include "Barcodes/Canvas/BarcodeExport.h"
#include "Barcodes/DocumentStrings.h"
#include "Bundle/StringFormat.h"
#include "Export/KWTPlaceholderTokenDelegate.h"
#include "Preferences/TRVInterfaceFiles.h"
#include "TokenField/TRVTokenField.h"
#include "UserDefaults/UserDefaults.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The type pop-up's titles, by type tag.
constexpr const char* typeTitleKeys[] = {"ExportTypePDF",  "ExportTypeEPS", "ExportTypeTIFF", "ExportTypeJPEG",
                                         "ExportTypeJPEG2000", "ExportTypePNG", "ExportTypeGIF"};

// All widgets are children of the view, directly or through its layout, so the view is the only
// top-level object returned and destroying it destroys the rest. The owner gets its references
// through key-value coding alone; each key used here must also be in classKeyValueTable.
QObjectList buildExportView(KeyValueCoding& owner)
{
    auto* view = new QWidget;
    auto* form = new QFormLayout(view);
    auto* typePopup = new QComboBox(view);
    // The type tag does two jobs: it picks the title from typeTitleKeys and travels as the item's
    // data, which selectedTag reads back. A new type therefore needs a title at the index equal to
    // its tag.
    for (const BarcodeExport::TypeEntry& type : BarcodeExport::types())
        typePopup->addItem(documentString(typeTitleKeys[type.type]), int(type.type));
    auto* resolutionTitle = new QLabel(documentString("ExportResolution"), view);
    auto* resolutionPopup = new QComboBox(view);
    for (const int dotsPerInch : ExportViewController::resolutions())
        resolutionPopup->addItem(stringWithFormat(documentString("ExportResolutionDPI"), {dotsPerInch}),
                                 dotsPerInch);
    // Selected before any stored setting is applied, so that a stored value which is not on offer,
    // such as 0, leaves 300 dpi standing.
    resolutionPopup->setCurrentIndex(resolutionPopup->findData(ExportViewController::defaultResolution));
    auto* colorTitle = new QLabel(documentString("ExportColorSpace"), view);
    auto* colorPopup = new QComboBox(view);
    // The tags 0 and 1 are what the defaults store, and updateAccessoryViewUI relies on 0 being
    // RGB.
    colorPopup->addItem(documentString("ExportColorSpaceRGB"), 0);
    colorPopup->addItem(documentString("ExportColorSpaceCMYK"), 1);
    auto* patternField = new QLineEdit(view);
    auto* palette = new TRVTokenField(view);
    palette->setToolTip(documentString("ExportTokenPaletteToolTip"));
    form->addRow(documentString("ExportFileType"), typePopup);
    form->addRow(resolutionTitle, resolutionPopup);
    form->addRow(colorTitle, colorPopup);
    form->addRow(documentString("ExportFilenamePattern"), patternField);
    form->addRow(QString(), palette);

    // The palette has to be connected before awakeFromNib, which fills only the fields it knows.
    // As a child of the view, the delegate lives as long as the palette it serves.
    auto* tokenDelegate = new KWTPlaceholderTokenDelegate(view);
    tokenDelegate->setExportAllTokenField(palette);
    tokenDelegate->awakeFromNib();

    owner.setValueForKey(TRVInterfaceFiles::outlet(view), QStringLiteral("view"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(typePopup), QStringLiteral("exportFileTypePopup"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(resolutionPopup), QStringLiteral("exportImageResolutionPopup"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(resolutionTitle), QStringLiteral("exportImageResolutionTitle"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(colorPopup), QStringLiteral("exportImageColorSpacePopup"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(colorTitle), QStringLiteral("exportImageColorSpaceTitle"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(patternField), QStringLiteral("exportFilenameExtension"));
    // The pop-ups emit activated only for a choice by the user, not for setCurrentIndex, so
    // restoring settings does not run this handler. Passing the controller as context ends the
    // connection when the controller is destroyed.
    if (auto* controller = dynamic_cast<ExportViewController*>(&owner))
        for (QComboBox* popup : {typePopup, resolutionPopup, colorPopup})
            QObject::connect(popup, &QComboBox::activated, controller, [controller] { controller->exportPopupChanged(); });
    return {view};
}

// A widget of the wrong class becomes null here, just like a missing one, which is why the code
// using these outlets checks them for null first.
template <class Widget>
void assignOutlet(QPointer<Widget>& outlet, QWidget* widget)
{
    outlet = qobject_cast<Widget*>(widget);
}

} // namespace

// Starts from the base class's table and is built once, on first use. The accessors all deal in
// QWidget pointers, so that one kind of value serves every outlet; the setters narrow it again.
const KeyValueTable& ExportViewController::classKeyValueTable()
{
    using C = ExportViewController;
    static const KeyValueTable table = KeyValueTable::Builder<C>(KeyValueCoding::classKeyValueTable())
        .key(QStringLiteral("view"), &C::viewOutlet, &C::setViewOutlet)
        .key(QStringLiteral("exportFileTypePopup"), &C::exportFileTypePopup, &C::setExportFileTypePopup)
        .key(QStringLiteral("exportImageResolutionPopup"), &C::exportImageResolutionPopup, &C::setExportImageResolutionPopup)
        .key(QStringLiteral("exportImageResolutionTitle"), &C::exportImageResolutionTitle, &C::setExportImageResolutionTitle)
        .key(QStringLiteral("exportImageColorSpacePopup"), &C::exportImageColorSpacePopup, &C::setExportImageColorSpacePopup)
        .key(QStringLiteral("exportImageColorSpaceTitle"), &C::exportImageColorSpaceTitle, &C::setExportImageColorSpaceTitle)
        .key(QStringLiteral("exportFilenameExtension"), &C::exportFilenameExtension, &C::setExportFilenameExtension)
        .build();
    return table;
}

void ExportViewController::registerInterfaceFile()
{
    TRVInterfaceFiles::registerBuilder(interfaceFileName, buildExportView);
}

const QList<int>& ExportViewController::resolutions()
{
    static const QList<int> dotsPerInch = {72, 150, 300, 600, 1200};
    return dotsPerInch;
}

// A builder registered earlier under the same name is left in place. Loading calls the outlet
// setters on this object while its constructor runs, which works because its members are already
// initialised.
ExportViewController::ExportViewController()
{
    if (!TRVInterfaceFiles::hasBuilder(interfaceFileName))
        registerInterfaceFile();
    QObjectList topLevelObjects;
    TRVInterfaceFiles::loadNibNamed(interfaceFileName, *this, &topLevelObjects);
}

// The guarded pointer is null if the panel has already destroyed the view, so it is not deleted
// twice.
ExportViewController::~ExportViewController()
{
    // The view belongs to the panel once installed there; otherwise it is ours.
    if (m_view && !m_view->parent())
        delete m_view;
}

void ExportViewController::setOpenPanel(QFileDialog* openPanel)
{
    m_openPanel = openPanel;
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (m_exportFilenameExtension)
        m_exportFilenameExtension->setText(defaults.stringForKey(STVExportFilenameExtension));
    // A stored tag that no item carries leaves the selection as it was.
    selectItemWithTag(m_exportFileTypePopup, defaults.integerForKey(STVExportFileTypeTag));
    // The resolution always has a selection, so that the export never works at 0 dpi.
    if (!selectItemWithTag(m_exportImageResolutionPopup, defaults.integerForKey(STVExportResolutionTag))
        && m_exportImageResolutionPopup && m_exportImageResolutionPopup->currentIndex() < 0)
        selectItemWithTag(m_exportImageResolutionPopup, defaultResolution);
    selectItemWithTag(m_exportImageColorSpacePopup, defaults.integerForKey(STVExportColorSpaceTag));
    // Comes after all selections, because it works from the chosen type: a stored CMYK together
    // with PNG, for example, is turned back to RGB here.
    updateAccessoryViewUI();
}

// Vector types hide the bitmap controls with their titles; bitmap types show them and enable what
// applies. A tag that is neither leaves them visible but disabled.
void ExportViewController::updateAccessoryViewUI()
{
    const int type = exportFileType();
    const bool isVector = type == BarcodeExport::PDF || type == BarcodeExport::EPS;
    // A range check, so the bitmap types must keep consecutive tags with TIFF first and GIF last.
    const bool isBitmap = type >= BarcodeExport::TIFF && type <= BarcodeExport::GIF;
    for (QWidget* control : {static_cast<QWidget*>(m_exportImageResolutionPopup.data()),
                             static_cast<QWidget*>(m_exportImageResolutionTitle.data()),
                             static_cast<QWidget*>(m_exportImageColorSpacePopup.data()),
                             static_cast<QWidget*>(m_exportImageColorSpaceTitle.data())})
        if (control)
            control->setVisible(!isVector);
    if (m_exportImageResolutionPopup)
        m_exportImageResolutionPopup->setEnabled(isBitmap);
    if (m_exportImageColorSpacePopup) {
        // Only TIFF is written in CMYK.
        m_exportImageColorSpacePopup->setEnabled(type == BarcodeExport::TIFF);
        // Going from TIFF in CMYK to JPEG selects RGB, and going back to TIFF does not bring CMYK
        // back. Vector types leave the hidden choice alone.
        if (isBitmap && type != BarcodeExport::TIFF)
            selectItemWithTag(m_exportImageColorSpacePopup, 0);
    }
    if (m_openPanel) {
        m_openPanel->setFileMode(QFileDialog::Directory);
        m_openPanel->setOption(QFileDialog::ShowDirsOnly, true);
    }
}

// A pop-up that is gone or has no selection is stored as 0. For the resolution this matches no
// item when it is next restored, so the fallback in setOpenPanel applies.
void ExportViewController::openPanelDidClose()
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (m_exportFilenameExtension)
        defaults.setObjectForKey(m_exportFilenameExtension->text(), STVExportFilenameExtension);
    defaults.setIntegerForKey(selectedTag(m_exportFileTypePopup), STVExportFileTypeTag);
    defaults.setIntegerForKey(selectedTag(m_exportImageResolutionPopup), STVExportResolutionTag);
    defaults.setIntegerForKey(selectedTag(m_exportImageColorSpacePopup), STVExportColorSpaceTag);
}

int ExportViewController::exportFileType() const
{
    return selectedTag(m_exportFileTypePopup);
}

QString ExportViewController::exportFileExtension() const
{
    return BarcodeExport::extensionForType(exportFileType());
}

uint ExportViewController::exportResolution() const
{
    // Clamped before the conversion, since a tag of -1 would otherwise become 4294967295 dpi.
    return uint(std::max(0, selectedTag(m_exportImageResolutionPopup)));
}

QString ExportViewController::exportColorSpaceName() const
{
    return BarcodeExport::colorSpaceNameForTag(selectedTag(m_exportImageColorSpacePopup));
}

QString ExportViewController::filenameWithExtensions() const
{
    return m_exportFilenameExtension ? m_exportFilenameExtension->text() : QString();
}

// The result 0 is ambiguous: it stands for no pop-up, no selection, or an item whose tag is 0,
// such as RGB.
int ExportViewController::selectedTag(const QComboBox* popup)
{
    return popup && popup->currentIndex() >= 0 ? popup->currentData().toInt() : 0;
}

bool ExportViewController::selectItemWithTag(QComboBox* popup, int tag)
{
    const int index = popup ? popup->findData(tag) : -1;
    if (index < 0)
        return false;
    popup->setCurrentIndex(index);
    return true;
}

// Takes any widget as it is, so it needs no cast, and does not delete a view set before.
void ExportViewController::setViewOutlet(QWidget* view) { m_view = view; }
QWidget* ExportViewController::exportFileTypePopup() const { return m_exportFileTypePopup; }
void ExportViewController::setExportFileTypePopup(QWidget* popup) { assignOutlet(m_exportFileTypePopup, popup); }
QWidget* ExportViewController::exportImageResolutionPopup() const { return m_exportImageResolutionPopup; }
void ExportViewController::setExportImageResolutionPopup(QWidget* popup) { assignOutlet(m_exportImageResolutionPopup, popup); }
QWidget* ExportViewController::exportImageResolutionTitle() const { return m_exportImageResolutionTitle; }
void ExportViewController::setExportImageResolutionTitle(QWidget* title) { assignOutlet(m_exportImageResolutionTitle, title); }
QWidget* ExportViewController::exportImageColorSpacePopup() const { return m_exportImageColorSpacePopup; }
void ExportViewController::setExportImageColorSpacePopup(QWidget* popup) { assignOutlet(m_exportImageColorSpacePopup, popup); }
QWidget* ExportViewController::exportImageColorSpaceTitle() const { return m_exportImageColorSpaceTitle; }
void ExportViewController::setExportImageColorSpaceTitle(QWidget* title) { assignOutlet(m_exportImageColorSpaceTitle, title); }
QWidget* ExportViewController::exportFilenameExtension() const { return m_exportFilenameExtension; }
void ExportViewController::setExportFilenameExtension(QWidget* field) { assignOutlet(m_exportFilenameExtension, field); }
