#include "Documents/MyDocument.h"

#include "Barcodes/Canvas/BarcodeExport.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "Controls/STVColorWell.h"
#include "Documents/DocumentWindow.h"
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
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString interfaceText(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
}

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
    sheet->setWindowTitle(interfaceText("SendBarcodeAsEmailTitle"));
    sheet->setWindowModality(Qt::WindowModal);
    auto* form = new QFormLayout(sheet);
    auto* typePopup = make("sendEmailFileTypePopup", new QComboBox(sheet));
    for (const BarcodeExport::TypeEntry& type : BarcodeExport::types())
        typePopup->addItem(interfaceText(mailTypeTitleKeys[type.type]), int(type.type));
    typePopup->addItem(interfaceText("SendEmailTypePDFDocument"), MyDocument::sendEmailPDFDocumentTag);
    auto* resolutionTitle = make("sendEmailImageResolutionTitle", new QLabel(interfaceText("ExportResolution"), sheet));
    auto* resolutionPopup = make("sendEmailImageResolutionPopup", new QComboBox(sheet));
    for (const int dotsPerInch : ExportViewController::resolutions())
        resolutionPopup->addItem(stringWithFormat(interfaceText("ExportResolutionDPI"), {dotsPerInch}), dotsPerInch);
    resolutionPopup->setCurrentIndex(resolutionPopup->findData(ExportViewController::defaultResolution));
    auto* colorTitle = make("sendEmailImageColorSpaceTitle", new QLabel(interfaceText("ExportColorSpace"), sheet));
    auto* colorPopup = make("sendEmailImageColorSpacePopup", new QComboBox(sheet));
    colorPopup->addItem(interfaceText("ExportColorSpaceRGB"), 0);
    colorPopup->addItem(interfaceText("ExportColorSpaceCMYK"), 1);
    auto* patternField = make("sendEmailFilenameExtension", new QLineEdit(sheet));
    patternField->setMinimumWidth(260);
    auto* palette = new TRVTokenField(sheet);
    palette->setObjectName(QStringLiteral("emailAllTokenField"));
    palette->setToolTip(interfaceText("ExportTokenPaletteToolTip"));
    form->addRow(interfaceText("ExportFileType"), typePopup);
    form->addRow(resolutionTitle, resolutionPopup);
    form->addRow(colorTitle, colorPopup);
    form->addRow(interfaceText("SendEmailPattern"), patternField);
    form->addRow(QString(), palette);

    // The palettes' delegate of this file fills its palette with the four tokens.
    auto* tokenDelegate = new KWTPlaceholderTokenDelegate(sheet);
    tokenDelegate->setEmailAllTokenField(palette);
    tokenDelegate->awakeFromNib();

    auto* buttons = new QDialogButtonBox(sheet);
    QPushButton* cancel = buttons->addButton(interfaceText("SendEmailCancel"), QDialogButtonBox::RejectRole);
    QPushButton* send = buttons->addButton(interfaceText("SendEmailSend"), QDialogButtonBox::AcceptRole);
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
    searchField->setPlaceholderText(interfaceText("SearchFieldPlaceholder"));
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

    auto* parameterBox = make("parameterBox", new QGroupBox);
    auto* boxLayout = new QVBoxLayout(parameterBox);
    auto* entryForm = new QFormLayout;
    entryForm->addRow(interfaceText("InspectorName"), make("nameTextField", new QLineEdit));
    entryForm->addRow(interfaceText("InspectorDescription"), make("descriptionTextField", new QLineEdit));
    entryForm->addRow(interfaceText("InspectorLabel"), make("colorLabelWidget", new TRVColorLabelWidget));
    boxLayout->addLayout(entryForm);

    auto* barcodePart = make("notAGroupParameterView", new QWidget);
    auto* form = new QFormLayout(barcodePart);
    form->setContentsMargins(0, 0, 0, 0);
    const auto labelled = [&](const char* labelKey, const char* textKey, QWidget* field) {
        auto* label = make(labelKey, new QLabel(interfaceText(textKey)));
        form->addRow(label, field);
    };
    form->addRow(interfaceText("InspectorContent"), make("contentTextField", new QLineEdit));
    auto* contentInfo = make("contentInfoTextField", new QLabel);
    contentInfo->setWordWrap(true);
    form->addRow(QString(), contentInfo);
    form->addRow(QString(), make("calculateCecksumButton", new QCheckBox(interfaceText("InspectorCalculateChecksum"))));
    labelled("addonTextFieldLabel", "InspectorAddOn", make("addOnTextField", new QLineEdit));
    form->addRow(interfaceText("InspectorAddOnOffset"), make("addOffsetTextField", new QLineEdit));
    auto* captionPosition = make("addOnCaptionDrawingPosition", new QComboBox);
    captionPosition->addItem(interfaceText("InspectorAddOnCaptionAbove"), 0);
    captionPosition->addItem(interfaceText("InspectorAddOnCaptionBelow"), 1);
    form->addRow(interfaceText("InspectorAddOnCaptionPosition"), captionPosition);
    labelled("infoTextFieldLabel", "InspectorInfoText", make("infoTextField", new QLineEdit));
    const auto comboBox = [&make](const char* key) {
        auto* box = make(key, new QComboBox);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        return box;
    };
    form->addRow(interfaceText("InspectorModuleWidth"), comboBox("modulWidthComboBox"));
    labelled("barcodeHeightComboBoxLabel", "InspectorBarcodeHeight", comboBox("barcodeHeightComboBox"));
    form->addRow(interfaceText("InspectorBarcodeWidth"), make("barcodeWidthTextField", new QLineEdit));
    labelled("quietZoneTopFieldLabel", "InspectorQuietZoneTop", make("quietZoneTop", new QLineEdit));
    labelled("quietZoneBottomFieldLabel", "InspectorQuietZoneBottom", make("quietZoneBottom", new QLineEdit));
    labelled("quietZoneLeftFieldLabel", "InspectorQuietZoneLeft", make("quietZoneLeft", new QLineEdit));
    labelled("quietZoneRightFieldLabel", "InspectorQuietZoneRight", make("quietZoneRight", new QLineEdit));
    form->addRow(QString(), make("autoCalcQuietZoneButton", new QCheckBox(interfaceText("InspectorAutoQuietZone"))));
    auto* fontRow = new QHBoxLayout;
    auto* fontName = make("fontTextField", new QLineEdit);
    fontName->setReadOnly(true);
    auto* chooseFont = new QPushButton(interfaceText("InspectorChooseFont"));
    fontRow->addWidget(fontName, 1);
    fontRow->addWidget(chooseFont);
    auto* fontLabel = make("chooseFontButtonLabel", new QLabel(interfaceText("InspectorFont")));
    form->addRow(fontLabel, fontRow);
    labelled("fontHeightComboBoxLabel", "InspectorFontHeight", comboBox("fontHeightComboBox"));
    labelled("fontOffsetComboBoxLabel", "InspectorFontOffset", comboBox("fontOffsetComboBox"));
    form->addRow(QString(), make("drawCaptionButton", new QCheckBox(interfaceText("InspectorDrawCaption"))));
    form->addRow(QString(), make("drawCaptionAsVectorButton", new QCheckBox(interfaceText("InspectorCaptionAsOutlines"))));
    form->addRow(QString(), make("drawLightMarginIdicators", new QCheckBox(interfaceText("InspectorLightMarginIndicators"))));
    auto* colours = new QHBoxLayout;
    const auto colorWell = [&make](const char* key, const char* textKey) {
        auto* well = make(key, new STVColorWell);
        well->setText(interfaceText(textKey));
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
    form->addRow(QString(), make("drawBackgroundButton", new QCheckBox(interfaceText("InspectorDrawBackground"))));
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
    splitView->setSizes({220, 420, 320});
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
