#include "Documents/MyDocument.h"

#include "Barcodes/Canvas/BarcodeExport.h"
#include "Barcodes/DocumentStrings.h"
#include "Bundle/StringFormat.h"
#include "Controls/STVColorWell.h"
#include "Documents/DocumentWindow.h"
#include "Documents/ElidingTextField.h"
#include "Export/ExportViewController.h"
#include "Export/KWTPlaceholderTokenDelegate.h"
#include "LabelColors/TRVColorLabelWidget.h"
#include "Outline/TRVOutlineView.h"
#include "Preferences/TRVInterfaceFiles.h"
#include "Printing/PrintDocumentViewController.h"
#include "ScrollView/TRVScrollView.h"
#include "SplitView/TRVSplitSubview.h"
#include "SplitView/TRVSplitView.h"
#include "TokenField/TRVTokenField.h"
#include "Views/KWTBarcodeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The rows of the inspector stand this close, so that the whole form fits beside the preview on a
// screen 768 pixels high.
constexpr int inspectorRowSpacing = 2;

// The type pop-up's titles, by type tag.
constexpr const char* mailTypeTitleKeys[] = {"ExportTypePDF",      "ExportTypeEPS", "ExportTypeTIFF", "ExportTypeJPEG",
                                         "ExportTypeJPEG2000", "ExportTypePNG", "ExportTypeGIF"};

// The mail sheet: type (the export types, then 100 for one PDF document), resolution, colour, the
// file-name pattern with its token palette, and Send (tag 1) and Cancel (tag 0), all aimed at the
// document. It is a window-modal dialog of the document window, shown by sendAsEmail().
template <class Make>
void buildSendEmailWindow(MyDocument* document, QWidget* window, const Make& make)
{
    auto* sheet = make("sendEmailWindow", new QDialog(window));
    sheet->setObjectName(QStringLiteral("sendEmailWindow"));
    sheet->setWindowTitle(documentString("SendBarcodeAsEmailTitle"));
    sheet->setWindowModality(Qt::WindowModal);
    auto* form = new QFormLayout(sheet);
    auto* typePopup = make("sendEmailFileTypePopup", new QComboBox(sheet));
    for (const BarcodeExport::TypeEntry& type : BarcodeExport::types())
        typePopup->addItem(documentString(mailTypeTitleKeys[type.type]), int(type.type));
    typePopup->addItem(documentString("SendEmailTypePDFDocument"), MyDocument::sendEmailPDFDocumentTag);
    auto* resolutionTitle = make("sendEmailImageResolutionTitle", new QLabel(documentString("ExportResolution"), sheet));
    auto* resolutionPopup = make("sendEmailImageResolutionPopup", new QComboBox(sheet));
    for (const int dotsPerInch : ExportViewController::resolutions())
        resolutionPopup->addItem(stringWithFormat(documentString("ExportResolutionDPI"), {dotsPerInch}), dotsPerInch);
    resolutionPopup->setCurrentIndex(resolutionPopup->findData(ExportViewController::defaultResolution));
    auto* colorTitle = make("sendEmailImageColorSpaceTitle", new QLabel(documentString("ExportColorSpace"), sheet));
    auto* colorPopup = make("sendEmailImageColorSpacePopup", new QComboBox(sheet));
    colorPopup->addItem(documentString("ExportColorSpaceRGB"), 0);
    colorPopup->addItem(documentString("ExportColorSpaceCMYK"), 1);
    auto* patternField = make("sendEmailFilenameExtension", new QLineEdit(sheet));
    patternField->setMinimumWidth(260);
    auto* palette = new TRVTokenField(sheet);
    palette->setObjectName(QStringLiteral("emailAllTokenField"));
    palette->setToolTip(documentString("ExportTokenPaletteToolTip"));
    form->addRow(documentString("ExportFileType"), typePopup);
    form->addRow(resolutionTitle, resolutionPopup);
    form->addRow(colorTitle, colorPopup);
    form->addRow(documentString("SendEmailPattern"), patternField);
    form->addRow(QString(), palette);

    // The palettes' delegate of this file fills its palette with the four tokens.
    auto* tokenDelegate = new KWTPlaceholderTokenDelegate(sheet);
    tokenDelegate->setEmailAllTokenField(palette);
    tokenDelegate->awakeFromNib();

    auto* buttons = new QDialogButtonBox(sheet);
    QPushButton* cancel = buttons->addButton(documentString("SendEmailCancel"), QDialogButtonBox::RejectRole);
    QPushButton* send = buttons->addButton(documentString("SendEmailSend"), QDialogButtonBox::AcceptRole);
    send->setDefault(true);
    send->setProperty("tag", 1);
    cancel->setProperty("tag", 0);
    form->addRow(buttons);
    for (QPushButton* button : {send, cancel})
        QObject::connect(button, &QPushButton::clicked, window,
                         [document, button] { document->abortSendAsEmailSheet(button->property("tag").toInt()); });
    // Escape and the close box cancel, unless the sheet is already being closed by a button.
    QObject::connect(sheet, &QDialog::rejected, window, [document, sheet] {
        if (!sheet->property("closing").toBool())
            document->abortSendAsEmailSheet(0);
    });
    for (QComboBox* popup : {typePopup, resolutionPopup, colorPopup})
        QObject::connect(popup, &QComboBox::activated, window, [document] { document->sendEmailPopupChanged(); });
}

QObjectList buildMyDocument(KeyValueCoding& owner)
{
    auto* document = dynamic_cast<MyDocument*>(&owner);
    Q_ASSERT(document);
    auto* window = new DocumentWindow(document);
    QHash<QString, QWidget*> views;
    const auto make = [&views](const char* key, auto* view) {
        views.insert(QString::fromLatin1(key), view);
        return view;
    };

    auto* splitView = make("mainSplitView", new TRVSplitView);
    splitView->setVertical(true);
    auto* entryPane = new TRVSplitSubview;
    auto* entryLayout = new QVBoxLayout(entryPane);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    entryLayout->setSpacing(2);
    // The search field is the toolbar's "SearchFilter" item; while the toolbar does not show it,
    // the window keeps it hidden.
    auto* searchField = make("barcodeSearchField", new QLineEdit(window));
    searchField->hide();
    searchField->setClearButtonEnabled(true);
    searchField->setPlaceholderText(documentString("SearchFieldPlaceholder"));
    searchField->setFixedWidth(180);
    auto* outline = make("barcodeOutlineView", new TRVOutlineView);
    outline->setHeaderHidden(true);
    // Every row is one line of the same cell. Rows of one height let the outline place a row
    // without measuring all the rows above it, which a select-all of a long outline does for each range.
    outline->setUniformRowHeights(true);
    outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    outline->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    entryLayout->addWidget(outline);

    auto* previewScrollView = make("previewScrollView", new TRVScrollView);
    make("zoomPopupButton", KWTBarcodeView::makeZoomPopupButton());

    // Titled from the start, so that the box measures with its title before the first refresh.
    auto* parameterBox = make("parameterBox", new QGroupBox(documentString("ParameterBoxTitle")));
    auto* boxLayout = new QVBoxLayout(parameterBox);
    boxLayout->setSpacing(inspectorRowSpacing);
    auto* entryForm = new QFormLayout;
    entryForm->setVerticalSpacing(inspectorRowSpacing);
    entryForm->addRow(documentString("InspectorName"), make("nameTextField", new QLineEdit));
    entryForm->addRow(documentString("InspectorDescription"), make("descriptionTextField", new QLineEdit));
    entryForm->addRow(documentString("InspectorLabel"), make("colorLabelWidget", new TRVColorLabelWidget));
    boxLayout->addLayout(entryForm);

    auto* barcodePart = make("notAGroupParameterView", new QWidget);
    auto* form = new QFormLayout(barcodePart);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(inspectorRowSpacing);
    const auto labelled = [&](const char* labelKey, const char* textKey, QWidget* field) {
        auto* label = make(labelKey, new QLabel(documentString(textKey)));
        form->addRow(label, field);
    };
    form->addRow(documentString("InspectorContent"), make("contentTextField", new QLineEdit));
    auto* contentInfo = make("contentInfoTextField", new QLabel);
    contentInfo->setWordWrap(true);
    form->addRow(QString(), contentInfo);
    form->addRow(QString(), make("calculateCecksumButton", new QCheckBox(documentString("InspectorCalculateChecksum"))));
    labelled("addonTextFieldLabel", "InspectorAddOn", make("addOnTextField", new QLineEdit));
    form->addRow(documentString("InspectorAddOnOffset"), make("addOffsetTextField", new QLineEdit));
    auto* captionPosition = make("addOnCaptionDrawingPosition", new QComboBox);
    captionPosition->addItem(documentString("InspectorAddOnCaptionAbove"), 0);
    captionPosition->addItem(documentString("InspectorAddOnCaptionBelow"), 1);
    form->addRow(documentString("InspectorAddOnCaptionPosition"), captionPosition);
    labelled("infoTextFieldLabel", "InspectorInfoText", make("infoTextField", new QLineEdit));
    const auto comboBox = [&make](const char* key) {
        auto* box = make(key, new QComboBox);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        return box;
    };
    form->addRow(documentString("InspectorModuleWidth"), comboBox("modulWidthComboBox"));
    labelled("barcodeHeightComboBoxLabel", "InspectorBarcodeHeight", comboBox("barcodeHeightComboBox"));
    form->addRow(documentString("InspectorBarcodeWidth"), make("barcodeWidthTextField", new QLineEdit));
    // The four quiet zones two by two, top and bottom over left and right.
    auto* quietZones = new QGridLayout;
    quietZones->setContentsMargins(0, 0, 0, 0);
    quietZones->setVerticalSpacing(inspectorRowSpacing);
    const auto quietZone = [&](const char* labelKey, const char* textKey, const char* fieldKey, int row, int column) {
        quietZones->addWidget(make(labelKey, new QLabel(documentString(textKey))), row, 2 * column);
        auto* field = make(fieldKey, new QLineEdit);
        // Wide enough for a length with two digits before the point and its unit.
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00.00 mm")) + 12);
        quietZones->addWidget(field, row, 2 * column + 1);
    };
    quietZone("quietZoneTopFieldLabel", "InspectorQuietZoneTop", "quietZoneTop", 0, 0);
    quietZone("quietZoneBottomFieldLabel", "InspectorQuietZoneBottom", "quietZoneBottom", 0, 1);
    quietZone("quietZoneLeftFieldLabel", "InspectorQuietZoneLeft", "quietZoneLeft", 1, 0);
    quietZone("quietZoneRightFieldLabel", "InspectorQuietZoneRight", "quietZoneRight", 1, 1);
    form->addRow(documentString("InspectorQuietZone"), quietZones);
    form->addRow(QString(), make("autoCalcQuietZoneButton", new QCheckBox(documentString("InspectorAutoQuietZone"))));
    // The font's name takes what the button leaves; a name too long for it shows its start.
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(make("fontTextField", new ElidingTextField), 1);
    auto* chooseFont = make("chooseFontButton", new QPushButton(documentString("InspectorChooseFont")));
    fontRow->addWidget(chooseFont);
    form->addRow(make("chooseFontButtonLabel", new QLabel(documentString("InspectorFont"))), fontRow);
    labelled("fontHeightComboBoxLabel", "InspectorFontHeight", comboBox("fontHeightComboBox"));
    labelled("fontOffsetComboBoxLabel", "InspectorFontOffset", comboBox("fontOffsetComboBox"));
    form->addRow(QString(), make("drawCaptionButton", new QCheckBox(documentString("InspectorDrawCaption"))));
    form->addRow(QString(), make("drawCaptionAsVectorButton", new QCheckBox(documentString("InspectorCaptionAsOutlines"))));
    form->addRow(QString(), make("drawLightMarginIdicators", new QCheckBox(documentString("InspectorLightMarginIndicators"))));
    auto* colours = new QHBoxLayout;
    const auto colorWell = [&make](const char* key, const char* textKey) {
        auto* well = make(key, new STVColorWell);
        well->setText(documentString(textKey));
        well->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return well;
    };
    auto* textColor = colorWell("textColorWell", "InspectorTextColor");
    auto* barColor = colorWell("barcodeColorWell", "InspectorBarcodeColor");
    auto* backgroundColor = colorWell("backgroundColorWell", "InspectorBackgroundColor");
    colours->addWidget(textColor);
    colours->addWidget(barColor);
    colours->addWidget(backgroundColor);
    form->addRow(colours);
    form->addRow(QString(), make("drawBackgroundButton", new QCheckBox(documentString("InspectorDrawBackground"))));
    boxLayout->addWidget(barcodePart);
    boxLayout->addStretch();
    // The inspector scrolls in a short window.
    auto* inspector = new QScrollArea;
    inspector->setWidget(parameterBox);
    inspector->setWidgetResizable(true);
    inspector->setFrameShape(QFrame::NoFrame);
    inspector->setMinimumWidth(120);

    splitView->addWidget(entryPane);
    splitView->addWidget(previewScrollView);
    splitView->addWidget(inspector);
    splitView->setStretchFactor(1, 1);
    // The inspector starts wide enough for its form; the preview takes what the window leaves.
    const int inspectorWidth = std::max(320, parameterBox->minimumSizeHint().width()
                                                 + inspector->verticalScrollBar()->sizeHint().width()
                                                 + 2 * inspector->frameWidth());
    splitView->setSizes({220, 420, inspectorWidth});
    // The window's content view holds the split view; a sheet's dimming overlay goes over it and
    // must not become a pane of the split view.
    auto* contentView = new QWidget;
    auto* contentLayout = new QVBoxLayout(contentView);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(splitView);
    window->setCentralWidget(contentView);

    buildSendEmailWindow(document, window, make);

    views.insert(QStringLiteral("mainWindow"), window);
    for (auto it = views.cbegin(); it != views.cend(); ++it)
        owner.setValueForKey(TRVInterfaceFiles::outlet(it.value()), it.key());
    // The print panel's accessory lives as long as the window.
    owner.setValueForKey(QVariant::fromValue<QObject*>(new PrintDocumentViewController(window)),
                         QStringLiteral("printViewController"));

    // The document is the delegate of the editable text fields and the target of the actions.
    for (const char* key : {"nameTextField", "contentTextField", "addOnTextField", "descriptionTextField",
                            "infoTextField", "addOffsetTextField"}) {
        auto* field = qobject_cast<QLineEdit*>(views.value(QString::fromLatin1(key)));
        QObject::connect(field, &QLineEdit::textEdited, window,
                         [document, field] { document->controlTextDidChange(field); });
    }
    QObject::connect(chooseFont, &QPushButton::clicked, window, [document] { document->chooseFontButtonAction(); });
    QObject::connect(textColor, &STVColorWell::colorChanged, window, [document] { document->textColorChanged(); });
    QObject::connect(captionPosition, &QComboBox::activated, window,
                     [document] { document->addOnCaptionDrawingPositionChanged(); });
    return {window};
}

} // namespace

void MyDocument::registerInterfaceFile()
{
    TRVInterfaceFiles::registerBuilder(interfaceFileName, buildMyDocument);
}
