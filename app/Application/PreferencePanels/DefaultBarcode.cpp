/*
 * Keeps the parameters that new barcodes start with and runs the preference pane that edits them.
 * One dictionary in the user defaults holds an entry for all classes and, where needed, one per
 * barcode class; effectiveParameters lays these over the built-in values. A change in a control is
 * stored under the selected class, and willSelect then reads the settings back into the controls,
 * guarded by m_isFilling so that the refill is not taken for an edit. Barcodes take their values
 * through the same readers that the pane uses. Registration must come before any of this.
 */
#include "Application/PreferencePanels/DefaultBarcode.h"

#include "Application/PreferencePanels/Preferences.h"
#include "Application/PreferencePanels/PresetComboBox.h"
#include "Application/PreferencePanels/dummyFirstResponderView.h"
#include "Controls/STVColorWell.h"

#include "Barcodes/Model/BarcodeKeys.h"
#include "Barcodes/Model/BarcodeLengthRanges.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Bundle/StringFormat.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "Measurement/TRV0_1to0_100ValueTransformer.h"
#include "Measurement/TRVAppMeasurementNumberFormatter.h"
#include "Measurement/TRVNumberContainer.h"
#include "MeasurementFields/FormattedTextField.h"
#include "PVNSUserDefaults_AppKitExtensions.h"
#include "Preferences/TRVInterfaceFiles.h"
#include "Preferences/TRVNamedImage.h"
#include "TRVNSNumber_Extensions.h"
#include "TRVUnitConversion.h"
#include "UserDefaults/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <mutex>

namespace {

const QString paneName = QStringLiteral("DefaultParameter");
const QString laetusClassName = QStringLiteral("Laetus");
const QString twoDimensionalBaseClassName = QStringLiteral("KWTGeneric2DBarcode");

// Lengths are stored in points, while the built-in values are written in millimetres. A bar width
// of 0.33 mm becomes about 0.94 pt, and a height of 26.26 mm about 74.4 pt.
float points(double millimetres)
{
    return float(TRVConvertFloatUnit(TRVMillimeterUnit, TRVPointUnit, millimetres));
}

UserDefaults& defaults()
{
    return UserDefaults::standardUserDefaults();
}

QVariantMap storedDictionary()
{
    return defaults().dictionaryForKey(KWTSVDefaultBarcodeDictKey);
}

// A caption font, archived; Monaco where the machine has it, else the system font, at 10 pt.
QByteArray defaultFontData()
{
    const QString preferredFamily = QStringLiteral("Monaco");
    QFont font = QFontDatabase::hasFamily(preferredFamily) ? QFont(preferredFamily)
                                                           : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(10);
    return PVAppKitExtensions::archivedDataWithFont(PlatformFont::fromFont(font));
}

// A length is stored as an integer or a real number. Anything else in its place (a switch, a date,
// a text, data, an array, a dictionary) reads as none, also where Qt would make a number of it, as
// it does of a switch.
std::optional<float> floatValue(const QVariantMap& parameters, const QString& key)
{
    // A missing key gives an invalid variant, which is no number and so reads as none, like a
    // value of the wrong type.
    const QVariant value = parameters.value(key);
    if (!TRVNSNumberExtensions::isNumber(value, TRVNSNumberExtensions::Booleans::AreNotNumbers))
        return std::nullopt;
    return value.toFloat();
}

// The lengths of a parameter that new barcodes can use, as the pane's fields take them: those the
// barcode attribute it sets takes in the inspector.
LengthRange lengthRangeOfParameter(const QString& key)
{
    // The table holds references, not copies, so both sides must be strings that live as long as
    // the program. The font key stands beside the font size because the size is the one part of a
    // font that is a length.
    static const std::pair<const QString&, const QString&> attributes[] = {
        {DefaultBarcode::barWidthKey, BarcodeKeys::barWidth},
        {DefaultBarcode::heightKey, BarcodeKeys::height},
        {DefaultBarcode::fontKey, BarcodeKeys::fontSize},
        {DefaultBarcode::fontOffsetKey, BarcodeKeys::fontOffset},
        {DefaultBarcode::quietZoneTopKey, BarcodeKeys::quietZoneTop},
        {DefaultBarcode::quietZoneBottomKey, BarcodeKeys::quietZoneBottom},
        {DefaultBarcode::quietZoneLeftKey, BarcodeKeys::quietZoneLeft},
        {DefaultBarcode::quietZoneRightKey, BarcodeKeys::quietZoneRight},
    };
    for (const auto& [parameter, attribute] : attributes)
        if (parameter == key)
            return BarcodeLengthRanges::lengthRangeOfAttribute(attribute);
    // Keys outside the table, such as the colours and switches, have no length range to keep.
    return LengthRange::Any;
}

// A stored length within its parameter's range. Settings written by hand or by an earlier version
// may hold any number; one outside the range is left unused, as a value of another type is.
std::optional<float> lengthValue(const QVariantMap& parameters, const QString& key)
{
    const std::optional<float> number = floatValue(parameters, key);
    return number ? BarcodeLengthRanges::lengthWithinRange(*number, lengthRangeOfParameter(key)) : std::nullopt;
}

// The length the pane shows: the stored one where new barcodes take it, else the built-in one.
float shownLength(const QVariantMap& parameters, const QString& key)
{
    // There are two fallbacks. A left quiet zone that is missing or out of range shows the
    // built-in 2.5 mm, about 7.09 pt; the final 0 serves a key for which the built-in set has no
    // usable length either.
    return lengthValue(parameters, key)
        .value_or(lengthValue(DefaultBarcode::builtInParametersForAllClasses(), key).value_or(0.0f));
}

bool isUsableFontSize(double points)
{
    // The size is narrowed to float first, the type in which lengths are stored and checked, so a
    // value is judged as it will be kept.
    return BarcodeLengthRanges::lengthWithinRange(float(points), lengthRangeOfParameter(DefaultBarcode::fontKey))
        .has_value();
}

std::optional<bool> boolValue(const QVariantMap& parameters, const QString& key)
{
    const QVariant value = parameters.value(key);
    // Text and raw data are refused by hand because Qt would convert them: the text "no" would
    // read as true. Numbers do pass, with 0 as off and any other number as on.
    if (!value.isValid() || value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray
        || !value.canConvert<bool>())
        return std::nullopt;
    return value.toBool();
}

// The switch new barcodes take and the pane shows: the stored one where it is a switch, else the
// built-in one, as for a length.
bool shownSwitch(const QVariantMap& parameters, const QString& key)
{
    return boolValue(parameters, key)
        .value_or(boolValue(DefaultBarcode::builtInParametersForAllClasses(), key).value_or(false));
}

std::optional<PlatformColor> colorValue(const QVariantMap& parameters, const QString& key)
{
    const QVariant value = parameters.value(key);
    // A colour is stored as archived bytes. Anything else is refused before unarchiving, and the
    // caller then chooses its own fallback.
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return PVAppKitExtensions::colorWithArchivedData(value.toByteArray());
}

std::optional<PlatformFont> fontValue(const QVariantMap& parameters)
{
    const QVariant value = parameters.value(DefaultBarcode::fontKey);
    // As with colours, only archived bytes are tried. Whether the font can be used for drawing is
    // a separate question, answered by usableFontValue.
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return PVAppKitExtensions::fontWithArchivedData(value.toByteArray());
}

// The stored caption font where new barcodes can draw with it.
std::optional<PlatformFont> usableFontValue(const QVariantMap& parameters)
{
    const std::optional<PlatformFont> font = fontValue(parameters);
    // A font that can be unarchived may still be null or have a size outside the range; both count
    // as no font at all.
    if (!font || font->isNull() || !isUsableFontSize(font->pointSize()))
        return std::nullopt;
    return font;
}

// A copy of the stored dictionary, without the entry of `withoutClassName` when one is given.
QVariantMap copyOfStoredDictionary(const QString& withoutClassName = {})
{
    // The map is a copy, so changes to it reach the settings only through storeDictionary. With
    // the default argument nothing is removed.
    QVariantMap dictionary = storedDictionary();
    if (!withoutClassName.isEmpty())
        dictionary.remove(withoutClassName);
    return dictionary;
}

void storeDictionary(const QVariantMap& dictionary)
{
    // The dictionary is written as a whole. Callers read it, change their copy and write it back,
    // so two such sequences must not overlap or the later write would undo the earlier one.
    defaults().setObjectForKey(dictionary, KWTSVDefaultBarcodeDictKey);
}

QComboBox* makeComboBox(QWidget* parent)
{
    auto* comboBox = new QComboBox(parent);
    // Editable, so that the user can type a length that is not among the presets.
    comboBox->setEditable(true);
    return comboBox;
}

QObjectList buildDefaultParameterPane(KeyValueCoding& owner)
{
    // The view has no parent and is handed back as the pane's top-level object. The other widgets
    // are created beneath it and are destroyed with it.
    auto* view = new dummyFirstResponderView;
    auto* layout = new QHBoxLayout(view);

    auto* table = new QTableWidget(view);
    table->setColumnCount(1);
    table->horizontalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    // Tab goes on to the parameters; the arrows move between the symbologies.
    table->setTabKeyNavigation(false);
    layout->addWidget(table, 1);

    auto* box = new QGroupBox(view);
    auto* grid = new QGridLayout(box);
    layout->addWidget(box, 2);

    auto* barColor = new STVColorWell(box);
    auto* backgroundColor = new STVColorWell(box);
    auto* modulWidth = makeComboBox(box);
    auto* barcodeHeight = makeComboBox(box);
    auto* fontHeight = makeComboBox(box);
    auto* fontOffset = makeComboBox(box);
    auto* barcodeHeightLabel = new QLabel(Preferences::localizedString(QStringLiteral("DefaultPrefBarHeight")), box);
    auto* fontHeightLabel = new QLabel(Preferences::localizedString(QStringLiteral("DefaultPrefFontHeight")), box);
    auto* fontOffsetLabel = new QLabel(Preferences::localizedString(QStringLiteral("DefaultPrefFontOffset")), box);
    auto* chooseFontLabel = new QLabel(Preferences::localizedString(QStringLiteral("DefaultPrefFont")), box);
    auto* fontName = new QLineEdit(box);
    fontName->setReadOnly(true);
    auto* chooseFont = new QPushButton(Preferences::localizedString(QStringLiteral("DefaultPrefChooseFont")), box);
    auto* drawCaption = new QCheckBox(Preferences::localizedString(QStringLiteral("DefaultPrefDrawCaption")), box);
    auto* captionAsVector =
        new QCheckBox(Preferences::localizedString(QStringLiteral("DefaultPrefDrawCaptionAsVector")), box);
    auto* lightMargin =
        new QCheckBox(Preferences::localizedString(QStringLiteral("DefaultPrefDrawLightMarginIndicators")), box);
    auto* drawBackground =
        new QCheckBox(Preferences::localizedString(QStringLiteral("DefaultPrefDrawBackground")), box);
    auto* autoQuietZone =
        new QCheckBox(Preferences::localizedString(QStringLiteral("DefaultPrefAutoCalcQuietZone")), box);
    auto* quietZoneTop = new FormattedTextField(box);
    auto* quietZoneBottom = new FormattedTextField(box);
    auto* quietZoneLeft = new FormattedTextField(box);
    auto* quietZoneRight = new FormattedTextField(box);
    auto* reset = new QPushButton(Preferences::localizedString(QStringLiteral("DefaultPrefResetToForAll")), box);

    // The counter advances with the last widget of each line, through row++ in the call itself. A
    // widget added to a line must go before that call, or it lands one line too low.
    int row = 0;
    grid->addWidget(new QLabel(Preferences::localizedString(QStringLiteral("DefaultPrefBarColor")), box), row, 0);
    grid->addWidget(barColor, row, 1);
    grid->addWidget(new QLabel(Preferences::localizedString(QStringLiteral("DefaultPrefBackgroundColor")), box), row,
                    2);
    grid->addWidget(backgroundColor, row++, 3);
    grid->addWidget(new QLabel(Preferences::localizedString(QStringLiteral("DefaultPrefModulWidth")), box), row, 0);
    grid->addWidget(modulWidth, row, 1);
    grid->addWidget(barcodeHeightLabel, row, 2);
    grid->addWidget(barcodeHeight, row++, 3);
    grid->addWidget(chooseFontLabel, row, 0);
    grid->addWidget(fontName, row, 1, 1, 2);
    grid->addWidget(chooseFont, row++, 3);
    grid->addWidget(fontHeightLabel, row, 0);
    grid->addWidget(fontHeight, row, 1);
    grid->addWidget(fontOffsetLabel, row, 2);
    grid->addWidget(fontOffset, row++, 3);
    grid->addWidget(drawCaption, row, 0, 1, 2);
    grid->addWidget(captionAsVector, row++, 2, 1, 2);
    grid->addWidget(lightMargin, row, 0, 1, 2);
    grid->addWidget(drawBackground, row++, 2, 1, 2);
    grid->addWidget(autoQuietZone, row++, 0, 1, 4);
    grid->addWidget(new QLabel(Preferences::localizedString(QStringLiteral("DefaultPrefQuietZoneTop")), box), row, 0);
    grid->addWidget(quietZoneTop, row, 1);
    grid->addWidget(new QLabel(Preferences::localizedString(QStringLiteral("DefaultPrefQuietZoneBottom")), box), row,
                    2);
    grid->addWidget(quietZoneBottom, row++, 3);
    grid->addWidget(new QLabel(Preferences::localizedString(QStringLiteral("DefaultPrefQuietZoneLeft")), box), row, 0);
    grid->addWidget(quietZoneLeft, row, 1);
    grid->addWidget(new QLabel(Preferences::localizedString(QStringLiteral("DefaultPrefQuietZoneRight")), box), row, 2);
    grid->addWidget(quietZoneRight, row++, 3);
    // The counter is not advanced here: the button sits in row 9 and the stretch goes to the empty
    // row 10, so spare height gathers below the controls instead of spreading them apart.
    grid->addWidget(reset, row, 3);
    grid->setRowStretch(row + 1, 1);

    // The widgets reach the pane by name. Each name must match a key in classKeyValueTable letter
    // for letter, including the spelling of drawLightMarginIdicators, or the pane's pointer for
    // that control stays null.
    owner.setValueForKey(TRVInterfaceFiles::outlet(view), QStringLiteral("paneMainView"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(table), QStringLiteral("barcodesTableView"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(modulWidth), QStringLiteral("modulWidthComboBox"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(barcodeHeight), QStringLiteral("barcodeHeightComboBox"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(fontHeight), QStringLiteral("fontHeightComboBox"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(fontOffset), QStringLiteral("fontOffsetComboBox"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(barColor), QStringLiteral("barcodeColorWell"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(backgroundColor), QStringLiteral("backgroundColorWell"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(quietZoneTop), QStringLiteral("quietZoneTop"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(quietZoneBottom), QStringLiteral("quietZoneBottom"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(quietZoneLeft), QStringLiteral("quietZoneLeft"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(quietZoneRight), QStringLiteral("quietZoneRight"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(fontName), QStringLiteral("fontTextField"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(autoQuietZone), QStringLiteral("autoCalcQuietZoneButton"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(drawCaption), QStringLiteral("drawCaptionButton"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(drawBackground), QStringLiteral("drawBackgroundButton"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(captionAsVector), QStringLiteral("drawCaptionAsVectorButton"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(lightMargin), QStringLiteral("drawLightMarginIdicators"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(box), QStringLiteral("parameterBox"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(chooseFontLabel), QStringLiteral("chooseFontButtonLabel"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(barcodeHeightLabel), QStringLiteral("barcodeHeightComboBoxLabel"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(fontHeightLabel), QStringLiteral("fontHeightComboBoxLabel"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(fontOffsetLabel), QStringLiteral("fontOffsetComboBoxLabel"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(reset), QStringLiteral("resetToForAllButton"));

    // Any key-value coded owner can receive the outlets, but the actions below need a
    // DefaultBarcode. Another owner gets the view without them.
    auto* pane = dynamic_cast<DefaultBarcode*>(&owner);
    if (!pane)
        return {view};
    // The view is the context of these connections, so they end with it. The lambdas hold a bare
    // pane pointer, which is why the destructor silences the controls before it lets the view go.
    QObject::connect(table, &QTableWidget::itemSelectionChanged, view, [pane] { pane->tableViewSelectionDidChange(); });
    for (STVColorWell* well : {barColor, backgroundColor})
        QObject::connect(well, &STVColorWell::colorChanged, view, [pane, well] { pane->parameterChanged(well); });
    // The clicked signal comes from the user alone. With toggled, the setChecked calls in
    // willSelect would arrive here as well.
    for (QCheckBox* checkBox : {drawCaption, captionAsVector, lightMargin, drawBackground, autoQuietZone})
        QObject::connect(checkBox, &QCheckBox::clicked, view, [pane, checkBox] { pane->parameterChanged(checkBox); });
    for (FormattedTextField* field : {quietZoneTop, quietZoneBottom, quietZoneLeft, quietZoneRight}) {
        // The object value also changes when willSelect fills the field. The mark set by typing
        // tells the two apart, and takeUserEdit lets only a marked change through to be stored.
        PresetComboBox::markUserEdits(field);
        QObject::connect(field, &FormattedTextField::objectValueChanged, view, [pane, field] {
            if (PresetComboBox::takeUserEdit(field))
                pane->parameterChanged(field);
        });
        // A refused text ends the edit too: the stored value shown again is no edit of the user's.
        QObject::connect(field, &QLineEdit::editingFinished, view, [field] { PresetComboBox::clearUserEdit(field); });
    }
    // The combo boxes get no connection here; viewDidLoad wires them through their PresetComboBox
    // objects, which do not exist yet.
    QObject::connect(chooseFont, &QPushButton::clicked, view, [pane] { pane->orderFrontFontPanel(); });
    QObject::connect(reset, &QPushButton::clicked, view, [pane] { pane->resetToForAllAction(); });
    return {view};
}

// Gives the key-value table a getter and a setter for one outlet. The member pointer is a template
// argument, so each outlet has its own pair of plain static functions and nothing has to be
// captured.
template <class Widget, QPointer<Widget> DefaultBarcode::*Member>
struct Outlet
{
    static QWidget* get(const DefaultBarcode& pane) { return pane.*Member; }
    static void set(DefaultBarcode& pane, const QVariant& value)
    {
        // A value that is no widget, or a widget of another class, clears the outlet. The pane
        // therefore tests most outlets for null before using them.
        pane.*Member = qobject_cast<Widget*>(value.value<QWidget*>());
    }
};

} // namespace

// --- Registration ------------------------------------------------------------------------------

void DefaultBarcode::registerDefaultParameterSupport()
{
    // The setup runs once per process, whichever entry point comes first. Nothing called inside
    // the block may call registerDefaultParameterSupport again, as waiting on the same once_flag
    // from within would never end.
    static std::once_flag once;
    std::call_once(once, [] {
        Preferences::registerDefaults();
        TRVNumberContainer::registerArchiveClass();
        TRV0_1to0_100ValueTransformer::registerValueTransformer();
        registerBarcodeClasses();
        TRVInterfaceFiles::registerBuilder(paneName, buildDefaultParameterPane);
        registerUserDefaults();
    });
}

// This set holds all fifteen parameters and is the last fallback for lengths and switches. A new
// parameter needs a value here, or its readers end at 0 or false where nothing is stored.
QVariantMap DefaultBarcode::builtInParametersForAllClasses()
{
    // Built once: the fonts a machine has do not change while the program runs.
    static const QVariantMap parameters = {
        {barColorKey, PVAppKitExtensions::archivedDataWithColor(PlatformColor::cmyk(0, 0, 0, 1, 1))},
        {backgroundColorKey, PVAppKitExtensions::archivedDataWithColor(PlatformColor::cmyk(0, 0, 0, 0, 1))},
        {barWidthKey, points(0.33)},
        {heightKey, points(26.26)},
        {fontKey, defaultFontData()},
        {drawCaptionKey, true},
        {autoCalcQuietZoneKey, true},
        {quietZoneTopKey, points(1.25)},
        {quietZoneBottomKey, points(1.25)},
        {quietZoneLeftKey, points(2.5)},
        {quietZoneRightKey, points(2.5)},
        {drawBackgroundKey, true},
        {drawCaptionAsVectorKey, false},
        {drawLightMarginIndicatorsKey, false},
        {fontOffsetKey, 0.0f},
    };
    return parameters;
}

void DefaultBarcode::registerUserDefaults()
{
    // The registered value carries just the entry for all classes. It serves as the fallback for
    // the whole dictionary key, so gaps inside a stored dictionary are filled by
    // effectiveParameters instead.
    defaults().registerDefaults(
        {{KWTSVDefaultBarcodeDictKey, QVariantMap{{defaultForAllKey, builtInParametersForAllClasses()}}}});
    // The pharmacode is far smaller than the retail symbols the values for all classes suit, so it
    // gets an entry of its own, written (not only registered) so that it shows as the class's own.
    QVariantMap dictionary = defaults().dictionaryForKey(KWTSVDefaultBarcodeDictKey);
    // This method runs at registration and again at each init of the pane. An existing entry is
    // left as the user has it; a missing one is written anew.
    if (dictionary.contains(laetusClassName))
        return;
    // Only three values differ: a bar width of 0.5 mm (about 1.42 pt), a height of 6 mm (about 17
    // pt) and no caption. The other parameters still follow the values for all classes.
    dictionary.insert(laetusClassName,
                      QVariantMap{{barWidthKey, points(0.5)}, {heightKey, points(6)}, {drawCaptionKey, false}});
    // What is written back is the complete dictionary as read, so the entries of other classes are
    // kept.
    storeDictionary(dictionary);
}

QVariantMap DefaultBarcode::effectiveParameters(const QString& className)
{
    const QVariantMap dictionary = storedDictionary();
    // Layers go from general to specific, and a later insert replaces an earlier one. For Laetus
    // the caption switch starts as true from the built-in set and ends as false from its own
    // entry, while the bar colour comes from the layers below.
    QVariantMap parameters = builtInParametersForAllClasses();
    // An entry that is missing or is no dictionary gives an empty map and so adds nothing.
    const QVariantMap forAll = dictionary.value(defaultForAllKey).toMap();
    for (auto it = forAll.constBegin(); it != forAll.constEnd(); ++it)
        parameters.insert(it.key(), it.value());
    // The entry for all classes has already been applied. A class's own value covers it even when
    // that value is unusable; shownLength and shownSwitch then go to the built-in value, not to
    // the one for all classes.
    if (className != defaultForAllKey) {
        const QVariantMap own = dictionary.value(className).toMap();
        for (auto it = own.constBegin(); it != own.constEnd(); ++it)
            parameters.insert(it.key(), it.value());
    }
    return parameters;
}

bool DefaultBarcode::hasOwnEntry(const QString& className)
{
    // The entry for all classes never counts as an own entry, as there is nothing above it to
    // reset to. The pane enables its reset button by this answer.
    return className != defaultForAllKey && storedDictionary().contains(className);
}

void DefaultBarcode::setDefaultParameterToBarcode(KWTGenericBarcode& barcode)
{
    // Barcodes can be created before the pane is ever opened, so registration is ensured here too.
    registerDefaultParameterSupport();
    const QVariantMap parameters = effectiveParameters(barcode.className());
    // The work area follows once, after all the values.
    const KWTGenericBarcode::LayoutBatch batch(barcode);
    // A colour, font or size that damaged settings hold in another type is left as the barcode
    // has it; a switch takes the built-in value the pane shows for it.
    barcode.setCalcQuietZone(shownSwitch(parameters, autoCalcQuietZoneKey));
    // Each side on its own, as the pane shows it: a side the settings hold no usable length for
    // takes the built-in one rather than whatever the barcode had before.
    barcode.setQuietZone(QRectF(shownLength(parameters, quietZoneLeftKey), shownLength(parameters, quietZoneBottomKey),
                                shownLength(parameters, quietZoneRightKey), shownLength(parameters, quietZoneTopKey)));
    // The colours, the font, the bar width, the height and the font offset are set only where a
    // usable value exists. The quiet zone and the switches are always set, because their readers
    // end in a fallback.
    if (const auto color = colorValue(parameters, barColorKey))
        barcode.setBarColor(color->color());
    if (const auto color = colorValue(parameters, backgroundColorKey))
        barcode.setBackgroundColor(color->color());
    barcode.setDrawCaption(shownSwitch(parameters, drawCaptionKey));
    if (const auto font = usableFontValue(parameters))
        barcode.setFont(font->font());
    // Calls the same range check as the pane's fields, so a number the pane would refuse never
    // reaches the barcode from the settings.
    if (const auto barWidth = lengthValue(parameters, barWidthKey))
        barcode.setBarWidth(*barWidth);
    if (const auto height = lengthValue(parameters, heightKey))
        barcode.setHeight(*height);
    barcode.setShouldDrawBackground(shownSwitch(parameters, drawBackgroundKey));
    barcode.setConvertTextToVector(shownSwitch(parameters, drawCaptionAsVectorKey));
    barcode.setDrawLightMarginIndicators(shownSwitch(parameters, drawLightMarginIndicatorsKey));
    if (const auto fontOffset = lengthValue(parameters, fontOffsetKey))
        barcode.setFontOffset(*fontOffset);
}

void DefaultBarcode::setBarcodeParameterAsDefault(const KWTGenericBarcode& barcode)
{
    registerDefaultParameterSupport();
    // The former entry is read before it is replaced, since keepOwnBefore may need values from it.
    const QVariantMap ownBefore = storedDictionary().value(barcode.className()).toMap();
    QVariantMap entry{
        {barColorKey, PVAppKitExtensions::archivedDataWithColor(PlatformColor::fromColor(barcode.barColor()))},
        {backgroundColorKey,
         PVAppKitExtensions::archivedDataWithColor(PlatformColor::fromColor(barcode.backgroundColor()))},
        {autoCalcQuietZoneKey, barcode.calcQuietZone()},
        {drawCaptionKey, barcode.drawCaption()},
        {drawBackgroundKey, barcode.shouldDrawBackground()},
        {drawCaptionAsVectorKey, barcode.convertTextToVector()},
        {drawLightMarginIndicatorsKey, barcode.drawLightMarginIndicators()},
    };
    // A file may give the barcode a size new barcodes cannot use; that key keeps what the class's
    // entry held, if anything.
    const auto keepOwnBefore = [&](const QString& key) {
        // If the class had no such value either, the key stays out of the entry and the class goes
        // on following the values for all classes.
        if (ownBefore.contains(key))
            entry.insert(key, ownBefore.value(key));
    };
    // Each length is paired with its key so that one loop applies the range check to all of them.
    // The references point to the static keys and are used only within this call.
    const std::pair<const QString&, double> lengths[] = {
        {quietZoneLeftKey, barcode.quietZoneLeft()},
        {quietZoneBottomKey, barcode.quietZoneBottom()},
        {quietZoneRightKey, barcode.quietZoneRight()},
        {quietZoneTopKey, barcode.quietZoneTop()},
        {barWidthKey, barcode.barWidth()},
        {heightKey, barcode.height()},
        {fontOffsetKey, barcode.fontOffset()},
    };
    for (const auto& [key, points] : lengths) {
        // The checked value is stored in place of the barcode's number, so what is written is what
        // lengthValue will accept when it reads it back.
        if (const auto usable = BarcodeLengthRanges::lengthWithinRange(float(points), lengthRangeOfParameter(key)))
            entry.insert(key, *usable);
        else
            keepOwnBefore(key);
    }
    // The font follows the same rule as the lengths, judged by its size: an unusable size keeps
    // the font the class had before, name included.
    const PlatformFont font = PlatformFont::fromFont(barcode.font());
    if (isUsableFontSize(font.pointSize()))
        entry.insert(fontKey, PVAppKitExtensions::archivedDataWithFont(font));
    else
        keepOwnBefore(fontKey);
    // The class's entry is replaced as a whole, not merged. Settings of other classes are carried
    // over unchanged in the copy.
    QVariantMap dictionary = copyOfStoredDictionary(barcode.className());
    dictionary.insert(barcode.className(), entry);
    storeDictionary(dictionary);
}

void DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(const QVariant& value, const QString& key,
                                                                   const QString& className)
{
    registerDefaultParameterSupport();
    // Works on a copy of the whole dictionary and stores it once at the end, so the settings never
    // hold a half-applied change.
    QVariantMap dictionary = copyOfStoredDictionary();
    if (className == defaultForAllKey) {
        // A new value for all classes replaces every class's own value of that parameter.
        for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
            // toMap() returns a copy, so the entry has to be assigned back, which is done only if
            // the key was there. Setting a bar width for all classes removes the 1.42 pt of
            // Laetus, but its own height and caption switch stay.
            QVariantMap entry = it.value().toMap();
            if (entry.remove(key) > 0)
                it.value() = entry;
        }
    }
    // A class without an entry starts from an empty map, so its first change creates an entry
    // holding just that one parameter. For all classes, this puts back the key that the loop has
    // just removed.
    QVariantMap entry = dictionary.value(className).toMap();
    entry.insert(key, value);
    dictionary.insert(className, entry);
    storeDictionary(dictionary);
}

// --- The pane ----------------------------------------------------------------------------------

const KeyValueTable& DefaultBarcode::classKeyValueTable()
{
    using P = DefaultBarcode;
    // Built once and extended from the base panel's table, so that paneMainView and the other
    // inherited keys go on working. The names are those under which buildDefaultParameterPane
    // hands over its widgets.
    static const KeyValueTable table =
        KeyValueTable::Builder<P>(TRVPreferencePanel::classKeyValueTable())
            .key(QStringLiteral("barcodesTableView"), &Outlet<QTableWidget, &P::m_barcodesTableView>::get,
                 &Outlet<QTableWidget, &P::m_barcodesTableView>::set)
            .key(QStringLiteral("modulWidthComboBox"), &Outlet<QComboBox, &P::m_modulWidthComboBox>::get,
                 &Outlet<QComboBox, &P::m_modulWidthComboBox>::set)
            .key(QStringLiteral("barcodeHeightComboBox"), &Outlet<QComboBox, &P::m_barcodeHeightComboBox>::get,
                 &Outlet<QComboBox, &P::m_barcodeHeightComboBox>::set)
            .key(QStringLiteral("fontHeightComboBox"), &Outlet<QComboBox, &P::m_fontHeightComboBox>::get,
                 &Outlet<QComboBox, &P::m_fontHeightComboBox>::set)
            .key(QStringLiteral("fontOffsetComboBox"), &Outlet<QComboBox, &P::m_fontOffsetComboBox>::get,
                 &Outlet<QComboBox, &P::m_fontOffsetComboBox>::set)
            .key(QStringLiteral("barcodeColorWell"), &Outlet<STVColorWell, &P::m_barcodeColorWell>::get,
                 &Outlet<STVColorWell, &P::m_barcodeColorWell>::set)
            .key(QStringLiteral("backgroundColorWell"), &Outlet<STVColorWell, &P::m_backgroundColorWell>::get,
                 &Outlet<STVColorWell, &P::m_backgroundColorWell>::set)
            .key(QStringLiteral("quietZoneTop"), &Outlet<FormattedTextField, &P::m_quietZoneTop>::get,
                 &Outlet<FormattedTextField, &P::m_quietZoneTop>::set)
            .key(QStringLiteral("quietZoneBottom"), &Outlet<FormattedTextField, &P::m_quietZoneBottom>::get,
                 &Outlet<FormattedTextField, &P::m_quietZoneBottom>::set)
            .key(QStringLiteral("quietZoneLeft"), &Outlet<FormattedTextField, &P::m_quietZoneLeft>::get,
                 &Outlet<FormattedTextField, &P::m_quietZoneLeft>::set)
            .key(QStringLiteral("quietZoneRight"), &Outlet<FormattedTextField, &P::m_quietZoneRight>::get,
                 &Outlet<FormattedTextField, &P::m_quietZoneRight>::set)
            .key(QStringLiteral("fontTextField"), &Outlet<QLineEdit, &P::m_fontTextField>::get,
                 &Outlet<QLineEdit, &P::m_fontTextField>::set)
            .key(QStringLiteral("autoCalcQuietZoneButton"), &Outlet<QCheckBox, &P::m_autoCalcQuietZoneButton>::get,
                 &Outlet<QCheckBox, &P::m_autoCalcQuietZoneButton>::set)
            .key(QStringLiteral("drawCaptionButton"), &Outlet<QCheckBox, &P::m_drawCaptionButton>::get,
                 &Outlet<QCheckBox, &P::m_drawCaptionButton>::set)
            .key(QStringLiteral("drawBackgroundButton"), &Outlet<QCheckBox, &P::m_drawBackgroundButton>::get,
                 &Outlet<QCheckBox, &P::m_drawBackgroundButton>::set)
            .key(QStringLiteral("drawCaptionAsVectorButton"), &Outlet<QCheckBox, &P::m_drawCaptionAsVectorButton>::get,
                 &Outlet<QCheckBox, &P::m_drawCaptionAsVectorButton>::set)
            .key(QStringLiteral("drawLightMarginIdicators"), &Outlet<QCheckBox, &P::m_drawLightMarginIdicators>::get,
                 &Outlet<QCheckBox, &P::m_drawLightMarginIdicators>::set)
            .key(QStringLiteral("parameterBox"), &Outlet<QGroupBox, &P::m_parameterBox>::get,
                 &Outlet<QGroupBox, &P::m_parameterBox>::set)
            .key(QStringLiteral("chooseFontButtonLabel"), &Outlet<QLabel, &P::m_chooseFontButtonLabel>::get,
                 &Outlet<QLabel, &P::m_chooseFontButtonLabel>::set)
            .key(QStringLiteral("barcodeHeightComboBoxLabel"), &Outlet<QLabel, &P::m_barcodeHeightComboBoxLabel>::get,
                 &Outlet<QLabel, &P::m_barcodeHeightComboBoxLabel>::set)
            .key(QStringLiteral("fontHeightComboBoxLabel"), &Outlet<QLabel, &P::m_fontHeightComboBoxLabel>::get,
                 &Outlet<QLabel, &P::m_fontHeightComboBoxLabel>::set)
            .key(QStringLiteral("fontOffsetComboBoxLabel"), &Outlet<QLabel, &P::m_fontOffsetComboBoxLabel>::get,
                 &Outlet<QLabel, &P::m_fontOffsetComboBoxLabel>::set)
            .key(QStringLiteral("resetToForAllButton"), &Outlet<QPushButton, &P::m_resetToForAllButton>::get,
                 &Outlet<QPushButton, &P::m_resetToForAllButton>::set)
            .build();
    return table;
}

DefaultBarcode::DefaultBarcode() = default;

DefaultBarcode::~DefaultBarcode()
{
    // A focused field ends its editing while it is destroyed; its action must not reach a pane
    // that is half gone, so the controls fall silent before the view goes.
    if (QWidget* view = mainView()) {
        // findChildren searches the whole tree, so the labels, the layouts and the inner line
        // edits of the combo boxes are silenced too.
        for (QObject* control : view->findChildren<QObject*>())
            control->blockSignals(true);
    }
    // The view is released here, while the pane's own members still exist, and not left to the
    // base class, whose destructor runs after they are gone.
    setAboutTopLevelObjects({});
}

bool DefaultBarcode::init()
{
    // The class names and the interface builder must be registered before the list of names below
    // is read.
    registerDefaultParameterSupport();
    registerUserDefaults();
    m_barcodeClassesNames = barcodeClassNames();
    // Both inserts go to the front, so the later one ends up first: row 0 stands for all classes,
    // row 1 is the name inserted here, and the barcode classes start at row 2. Table rows and list
    // indexes are the same numbers everywhere in the pane.
    m_barcodeClassesNames.insert(0, QStringLiteral(""));
    m_barcodeClassesNames.insert(0, defaultForAllKey);
    return true;
}

void DefaultBarcode::viewDidLoad()
{
    // Each call makes a formatter of its own, bound to a unit slot and not to a fixed unit.
    // Without a digit count the formatter keeps its own setting.
    const auto makeFormatter = [](TRVAppUnitType slot, std::optional<quint32> digits) {
        auto formatter = std::make_shared<TRVAppMeasurementNumberFormatter>();
        formatter->setAppUnitType(slot);
        if (digits)
            formatter->setNumberOfDigitsAfterPoint(*digits);
        return formatter;
    };
    using List = PresetComboBox::PresetList;
    // The preset objects can be made only now, as they need the combo boxes that the builder has
    // handed over. Each gets the range that lengthValue applies to stored settings, so the pane
    // accepts exactly what barcodes will use.
    m_fontHeightPresets = PresetComboBox(m_fontHeightComboBox, List::FontHeight, makeFormatter(TRVAppUnitFont, 2),
                                         lengthRangeOfParameter(fontKey));
    m_fontOffsetPresets = PresetComboBox(m_fontOffsetComboBox, List::FontOffset, makeFormatter(TRVAppUnitFont, 2),
                                         lengthRangeOfParameter(fontOffsetKey));
    m_modulWidthPresets =
        PresetComboBox(m_modulWidthComboBox, List::ModulWidth, makeFormatter(TRVAppUnitLine, std::nullopt),
                       lengthRangeOfParameter(barWidthKey));
    m_barcodeHeightPresets =
        PresetComboBox(m_barcodeHeightComboBox, List::BarcodeHeight, makeFormatter(TRVAppUnitLine, std::nullopt),
                       lengthRangeOfParameter(heightKey));
    // A combo box acts when the user picks a preset or ends typing a value.
    QWidget* view = mainView();
    m_modulWidthPresets.onUserChange(view, [this] { modulWidthChanged(m_modulWidthComboBox); });
    m_barcodeHeightPresets.onUserChange(view, [this] { barcodeHeightChanged(m_barcodeHeightComboBox); });
    m_fontOffsetPresets.onUserChange(view, [this] { fontOffsetChanged(m_fontOffsetComboBox); });
    // The font size takes another route than the three lengths: it is not stored as a number but
    // archived together with the selected font, which parameterChanged does.
    m_fontHeightPresets.onUserChange(view, [this] { parameterChanged(m_fontHeightComboBox); });
    const std::pair<FormattedTextField*, const QString&> quietZoneFields[] = {
        {m_quietZoneTop, quietZoneTopKey},
        {m_quietZoneBottom, quietZoneBottomKey},
        {m_quietZoneLeft, quietZoneLeftKey},
        {m_quietZoneRight, quietZoneRightKey},
    };
    for (const auto& [field, key] : quietZoneFields) {
        if (!field)
            continue;
        // Field and text reader share this formatter, so text is read in the same unit in which it
        // is shown. The lambda's copy of the shared pointer keeps it alive.
        const auto formatter = makeFormatter(TRVAppUnitLine, 2);
        field->setFormatter(formatter);
        // An emptied field, text that holds no length and a negative one store nothing.
        field->setTextReader(
            [formatter, range = lengthRangeOfParameter(key)](const QString& text) -> std::optional<QVariant> {
                if (const std::optional<float> points = PresetComboBox::readLength(*formatter, text, range))
                    return QVariant(*points);
                return std::nullopt;
            });
    }

    if (m_barcodesTableView) {
        // Selecting a row would call tableViewSelectionDidChange, and with it willSelect, while
        // the table is still being filled. The pane is filled once, after the list is complete.
        const QSignalBlocker blocker(m_barcodesTableView.data());
        m_barcodesTableView->setRowCount(numberOfRowsInTableView());
        for (int row = 0; row < numberOfRowsInTableView(); ++row) {
            // The table takes ownership of the item in setItem, so it is not deleted here.
            auto* item = new QTableWidgetItem(tableViewObjectValueForRow(row));
            // The group row gets no flags at all, so neither the mouse nor the arrow keys can
            // select it.
            item->setFlags(tableViewShouldSelectRow(row) ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags);
            m_barcodesTableView->setItem(row, 0, item);
            m_barcodesTableView->setRowHeight(row, int(tableViewHeightOfRow(row)));
        }
        m_barcodesTableView->selectRow(m_selectedRow);
        // Wide enough for the longest class name, beside the frame, the cell margins and a vertical scroll bar.
        int longest = 0;
        for (int row = 0; row < numberOfRowsInTableView(); ++row)
            longest = std::max(longest,
                               m_barcodesTableView->fontMetrics().horizontalAdvance(tableViewObjectValueForRow(row)));
        // With a longest name of 150 pixels, a frame of 1, a focus margin of 3 and a scroll bar of
        // 16, the width is 150 + 2 + 12 + 12 + 16 = 192. The fixed 12 is extra room on top of what
        // the style reports.
        const QStyle* style = m_barcodesTableView->style();
        m_barcodesTableView->setMinimumWidth(longest + 2 * m_barcodesTableView->frameWidth()
                                             + 4 * style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12
                                             + style->pixelMetric(QStyle::PM_ScrollBarExtent));
    }
    // The first fill must follow the presets, formatters and list above, since it uses all three.
    // It also gives the controls their contents before the view's size hint is taken.
    willSelect();
    // The window takes the view's size: at least what the list and the filled boxes need.
    if (QWidget* view = mainView())
        view->resize(view->sizeHint().expandedTo(view->size()));
}

QString DefaultBarcode::label() const
{
    return Preferences::localizedString(QStringLiteral("DefaultPrefPanelName"));
}
QString DefaultBarcode::toolTip() const
{
    return Preferences::localizedString(QStringLiteral("DefaultPrefToolTip"));
}
QImage DefaultBarcode::icon() const
{
    return TRVNamedImage::imageNamed(QStringLiteral("ToolbarDefaultDocument.pdf"));
}
QString DefaultBarcode::category() const
{
    return QStringLiteral("Stavelo");
}

QString DefaultBarcode::selectedClassName() const
{
    // A row outside the list or on the group row counts as the entry for all classes, so callers
    // always get a key they can read and store under.
    if (m_selectedRow < 0 || m_selectedRow >= m_barcodeClassesNames.size() || !tableViewShouldSelectRow(m_selectedRow))
        return defaultForAllKey;
    return m_barcodeClassesNames.at(m_selectedRow);
}

void DefaultBarcode::panelDidBecomeMain()
{
    // The settings may have changed while another panel was in front, for example through
    // setBarcodeParameterAsDefault, so the pane is filled again from what is stored.
    willSelect();
}

// Fills the whole pane from the settings for the selected class. Each change ends here, accepted
// or refused, so the controls show what is stored and not what was typed.
void DefaultBarcode::willSelect()
{
    const QString className = selectedClassName();
    const QVariantMap parameters = effectiveParameters(className);
    QString title = Preferences::localizedString(QStringLiteral("DefaultPrefParameterBoxTitle"));
    bool is2D = false;
    if (className != defaultForAllKey) {
        title = stringWithFormat(QStringLiteral("%@ (%@)"), {title, tableViewObjectValueForRow(m_selectedRow)});
        // The registry answers by class name, so no barcode has to be created to learn whether it
        // is a matrix symbol.
        is2D = ClassRegistry::shared().isKindOfClass(className, twoDimensionalBaseClassName);
    }

    // While this is set, parameterChanged and storeComboBoxValue return at once, so values written
    // into the controls are not stored as the class's own. It is cleared on the last line; an
    // early return in between would leave the pane deaf to edits.
    m_isFilling = true;
    // The presets may have grown elsewhere, and a unit slot may have changed, since the last fill.
    for (PresetComboBox* presets :
         {&m_modulWidthPresets, &m_barcodeHeightPresets, &m_fontHeightPresets, &m_fontOffsetPresets})
        presets->reload();
    if (m_parameterBox)
        m_parameterBox->setTitle(title);
    // Visibility is set in both directions, so the controls come back when a linear barcode is
    // selected after a matrix one.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_barcodeHeightComboBox, m_barcodeHeightComboBoxLabel, m_fontHeightComboBox, m_fontHeightComboBoxLabel,
             m_fontOffsetComboBox, m_fontOffsetComboBoxLabel, m_fontTextField, m_drawCaptionAsVectorButton,
             m_drawCaptionButton, m_drawLightMarginIdicators, m_chooseFontButtonLabel}) {
        // Matrix symbols have no bar height and no caption.
        if (widget)
            widget->setHidden(is2D);
    }
    // Changes as soon as the first own value is stored, because every edit ends in this method.
    if (m_resetToForAllButton)
        m_resetToForAllButton->setEnabled(hasOwnEntry(className));

    if (m_barcodeColorWell)
        m_barcodeColorWell->setColor(colorValue(parameters, barColorKey).value_or(PlatformColor()));
    if (m_backgroundColorWell)
        m_backgroundColorWell->setColor(colorValue(parameters, backgroundColorKey).value_or(PlatformColor::white(1)));
    const std::pair<FormattedTextField*, QString> quietZones[] = {{m_quietZoneTop, quietZoneTopKey},
                                                                  {m_quietZoneBottom, quietZoneBottomKey},
                                                                  {m_quietZoneRight, quietZoneRightKey},
                                                                  {m_quietZoneLeft, quietZoneLeftKey}};
    for (const auto& [field, key] : quietZones) {
        if (field) {
            // Filling the field changes its object value just as typing does. Clearing the mark
            // afterwards makes sure that no edit left unfinished is later credited to this value.
            field->setObjectValue(shownLength(parameters, key));
            PresetComboBox::clearUserEdit(field);
        }
    }
    const std::pair<QCheckBox*, QString> checkBoxes[] = {{m_autoCalcQuietZoneButton, autoCalcQuietZoneKey},
                                                         {m_drawCaptionButton, drawCaptionKey},
                                                         {m_drawBackgroundButton, drawBackgroundKey},
                                                         {m_drawCaptionAsVectorButton, drawCaptionAsVectorKey},
                                                         {m_drawLightMarginIdicators, drawLightMarginIndicatorsKey}};
    for (const auto& [checkBox, key] : checkBoxes) {
        // Reads through shownSwitch, as setDefaultParameterToBarcode does, so the box shows what a
        // new barcode would get.
        if (checkBox)
            checkBox->setChecked(shownSwitch(parameters, key));
    }

    // A font new barcodes cannot use shows as the one they take instead.
    std::optional<PlatformFont> font = usableFontValue(parameters);
    if (!font)
        font = usableFontValue(builtInParametersForAllClasses());
    if (font) {
        // Remembered for later: a new size from the combo box is applied to this font, and the
        // font panel opens with it.
        m_selectedFont = *font;
        m_fontHeightPresets.showValue(float(font->pointSize()));
        if (m_fontTextField)
            m_fontTextField->setText(font->displayName());
        // While a choice made in the panel is being stored, the panel already shows it. Setting it
        // again could swap the user's selection for the converted font in the middle of the
        // choice.
        if (!m_isTakingFontFromPanel)
            showSelectedFontInFontPanel();
    }

    // Read from the check box, so it must come after the boxes have been filled above. The four
    // fields stay visible but cannot be edited while the quiet zone is calculated.
    const bool automaticQuietZone = m_autoCalcQuietZoneButton && m_autoCalcQuietZoneButton->isChecked();
    for (FormattedTextField* field :
         {m_quietZoneTop.data(), m_quietZoneBottom.data(), m_quietZoneLeft.data(), m_quietZoneRight.data()}) {
        if (field)
            field->setEnabled(!automaticQuietZone);
    }

    // A value equal to a preset shows as that preset, with its label.
    m_modulWidthPresets.showValue(shownLength(parameters, barWidthKey));
    m_barcodeHeightPresets.showValue(shownLength(parameters, heightKey));
    m_fontOffsetPresets.showValue(shownLength(parameters, fontOffsetKey));
    m_isFilling = false;
}

void DefaultBarcode::parameterChanged(QObject* sender)
{
    // Controls being filled by willSelect end here, and so does a call without a sender.
    if (m_isFilling || !sender)
        return;
    // The class is taken when the change arrives, so the value goes to the row that is selected at
    // that moment.
    const QString className = selectedClassName();
    QString key;
    QVariant value;
    if (sender == m_fontHeightComboBox) {
        // Text that holds no usable size becomes 0, which the test below refuses; the key then
        // stays empty and nothing is stored.
        const float size = m_fontHeightPresets.value().value_or(0.0f);
        // A font needs a name and a size above zero; otherwise nothing is stored and the
        // controls show the stored font again.
        if (size > 0 && !m_selectedFont.isNull()) {
            m_fontHeightPresets.addToPresets(size);
            key = fontKey;
            // Name and flags come from the font shown last and only the size is new. Going from 10
            // to 12 pt on a bold font therefore keeps it bold.
            value = PVAppKitExtensions::archivedDataWithFont(
                PlatformFont(m_selectedFont.name(), size, m_selectedFont.flags()));
        }
    } else if (sender == m_barcodeColorWell || sender == m_backgroundColorWell) {
        key = sender == m_barcodeColorWell ? barColorKey : backgroundColorKey;
        value = PVAppKitExtensions::archivedDataWithColor(static_cast<STVColorWell*>(sender)->color());
    } else if (sender == m_quietZoneTop || sender == m_quietZoneBottom || sender == m_quietZoneLeft
               || sender == m_quietZoneRight) {
        key = sender == m_quietZoneTop    ? quietZoneTopKey
            : sender == m_quietZoneBottom ? quietZoneBottomKey
            : sender == m_quietZoneLeft   ? quietZoneLeftKey
                                          : quietZoneRightKey;
        // The field's text reader has already refused text outside the range, so the object value
        // can be stored as it is.
        value = static_cast<FormattedTextField*>(sender)->objectValue().toFloat();
    } else {
        // Senders that are none of the controls above are looked up among the check boxes. One
        // that is not found leaves the key empty.
        const std::pair<QCheckBox*, QString> checkBoxes[] = {
            {m_drawCaptionButton, drawCaptionKey},
            {m_autoCalcQuietZoneButton, autoCalcQuietZoneKey},
            {m_drawBackgroundButton, drawBackgroundKey},
            {m_drawCaptionAsVectorButton, drawCaptionAsVectorKey},
            {m_drawLightMarginIdicators, drawLightMarginIndicatorsKey}};
        for (const auto& [checkBox, checkBoxKey] : checkBoxes) {
            if (sender == checkBox) {
                key = checkBoxKey;
                value = checkBox->isChecked();
            }
        }
    }
    // An empty key means that the value was refused or the sender is unknown. The refill below
    // still runs, so a refused entry is replaced by the stored one.
    if (!key.isEmpty())
        setObjectToDefaultsForKeyWithBarcodeClassName(value, key, className);
    willSelect();
}

void DefaultBarcode::storeComboBoxValue(QComboBox* sender, const QString& key)
{
    // An unknown or null combo box has no presets and stores nothing.
    const PresetComboBox* presets = presetsOf(sender);
    if (m_isFilling || !presets)
        return;
    // Text that holds no length the box takes stores nothing; the box shows the stored value again.
    if (const std::optional<float> value = presets->value()) {
        // Stored first and then added to the presets, so that willSelect reloads a list that
        // already holds the value and can show it as a preset.
        setObjectToDefaultsForKeyWithBarcodeClassName(*value, key, selectedClassName());
        presets->addToPresets(*value);
    }
    willSelect();
}

void DefaultBarcode::modulWidthChanged(QComboBox* sender)
{
    // The three combo box actions differ only in the key they store under; reading, checking and
    // refilling are shared.
    storeComboBoxValue(sender, barWidthKey);
}
void DefaultBarcode::barcodeHeightChanged(QComboBox* sender)
{
    storeComboBoxValue(sender, heightKey);
}
void DefaultBarcode::fontOffsetChanged(QComboBox* sender)
{
    storeComboBoxValue(sender, fontOffsetKey);
}

void DefaultBarcode::changeFont(const QFont& font)
{
    const PlatformFont converted = PlatformFont::fromFont(font);
    // A font without a name or a positive size is not stored, and the refill then shows the former
    // one again.
    if (!converted.isNull() && converted.pointSize() > 0) {
        // Family, style and size from the panel replace the selected font together, unlike a
        // change in the size box, which keeps everything but the size.
        m_selectedFont = converted;
        setObjectToDefaultsForKeyWithBarcodeClassName(PVAppKitExtensions::archivedDataWithFont(converted), fontKey,
                                                      selectedClassName());
    }
    willSelect();
}

void DefaultBarcode::orderFrontFontPanel()
{
    // The panel belongs to the pane: its choices reach this pane only, and it goes with the pane's view.
    if (!m_fontPanel) {
        // Created on first use as a child of the pane's view. The guarded pointer becomes null
        // when the view takes the panel with it, so a later call makes a new one.
        m_fontPanel = new QFontDialog(mainView());
        // Without buttons there is nothing to confirm: each choice takes effect as soon as
        // currentFontChanged reports it.
        m_fontPanel->setOption(QFontDialog::NoButtons);
        QObject::connect(m_fontPanel, &QFontDialog::currentFontChanged, m_fontPanel, [this](const QFont& font) {
            // The flag is set for the length of this call and restored on any way out. willSelect
            // reads it to leave the panel alone while its own choice is being stored.
            const QScopedValueRollback taking(m_isTakingFontFromPanel, true);
            changeFont(font);
        });
    }
    // Done each time, since the selected class and with it the font may have changed while the
    // panel was closed.
    showSelectedFontInFontPanel();
    m_fontPanel->show();
    m_fontPanel->raise();
}

void DefaultBarcode::showSelectedFontInFontPanel()
{
    // Until the panel has been opened there is nothing to update, although willSelect calls this
    // on nearly every fill.
    if (!m_fontPanel)
        return;
    // The panel lists families as the font database names them ("DejaVu Sans"), not by the stored
    // PostScript-style name ("DejaVuSans"), which it would not find.
    QFont font = m_selectedFont.font();
    // QFontInfo reports the family that the system really matched, which is a name the panel can
    // find in its list.
    font.setFamily(QFontInfo(font).family());
    // Without the blocker, showing the font would be reported as a choice and stored as the
    // class's own value just because its row was selected.
    const QSignalBlocker blocker(m_fontPanel.data());
    m_fontPanel->setCurrentFont(font);
}

void DefaultBarcode::resetToForAllAction()
{
    // Removing the entry is enough: effectiveParameters then finds nothing for the class and ends
    // at the values for all classes. The button is enabled only where an own entry exists, so the
    // entry for all classes is not removed this way.
    storeDictionary(copyOfStoredDictionary(selectedClassName()));
    willSelect();
}

// --- Class table -------------------------------------------------------------------------------

QString DefaultBarcode::tableViewObjectValueForRow(int row) const
{
    if (row < 0 || row >= m_barcodeClassesNames.size())
        return {};
    const QString& className = m_barcodeClassesNames.at(row);
    if (className == defaultForAllKey)
        return Preferences::localizedString(QStringLiteral("DefaultPrefForAll"));
    if (className.isEmpty())
        return QStringLiteral("");
    // The readable name belongs to the barcode object, so one is created briefly to ask for it. A
    // class that the registry cannot make, or that is no barcode, shows its class name instead.
    const auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(ClassRegistry::shared().makeObject(className));
    return barcode ? barcode->barcodeName() : className;
}

bool DefaultBarcode::tableViewIsGroupRow(int row) const
{
    // A row is a group row when its name is empty. It divides the list and stands for no class, so
    // it can be neither selected nor stored under.
    return row >= 0 && row < m_barcodeClassesNames.size() && m_barcodeClassesNames.at(row).isEmpty();
}

double DefaultBarcode::tableViewHeightOfRow(int row) const
{
    // The group row is only a thin gap of 4 pixels between the entry for all classes and the
    // barcode classes, which take 17 each.
    return tableViewIsGroupRow(row) ? 4.0 : 17.0;
}

bool DefaultBarcode::tableViewShouldSelectRow(int row) const
{
    // Checks the range as well, so -1, used for an empty selection, is refused along with the
    // group row.
    return row >= 0 && row < m_barcodeClassesNames.size() && !tableViewIsGroupRow(row);
}

void DefaultBarcode::tableViewSelectionDidChange()
{
    if (m_barcodesTableView) {
        const QModelIndexList rows = m_barcodesTableView->selectionModel()->selectedRows();
        // An empty selection, as after a click that clears it, becomes -1 and takes the path that
        // restores the previous row.
        const int row = rows.isEmpty() ? -1 : rows.first().row();
        if (tableViewShouldSelectRow(row)) {
            m_selectedRow = row;
        } else {
            // Keep one class row selected.
            const QSignalBlocker blocker(m_barcodesTableView.data());
            m_barcodesTableView->selectRow(m_selectedRow);
        }
    }
    willSelect();
}

// --- Combo boxes -------------------------------------------------------------------------------

const PresetComboBox* DefaultBarcode::presetsOf(const QComboBox* comboBox) const
{
    // The null test is needed because a preset object may have no combo box yet, and a null
    // argument would then match it.
    for (const PresetComboBox* presets :
         {&m_modulWidthPresets, &m_barcodeHeightPresets, &m_fontHeightPresets, &m_fontOffsetPresets})
        if (comboBox && presets->comboBox() == comboBox)
            return presets;
    return nullptr;
}

int DefaultBarcode::numberOfItemsInComboBox(const QComboBox* comboBox) const
{
    // These lookups go by combo box, so one set of methods serves all four. A box that is not
    // among them has no items.
    const PresetComboBox* presets = presetsOf(comboBox);
    return presets ? presets->numberOfItems() : 0;
}

QVariant DefaultBarcode::comboBoxObjectValueForItemAtIndex(const QComboBox* comboBox, int index) const
{
    const PresetComboBox* presets = presetsOf(comboBox);
    // An unknown box gives an empty text instead of an invalid variant, so callers can show the
    // result without a check.
    return presets ? presets->objectValueForItemAtIndex(index) : QVariant(QStringLiteral(""));
}

int DefaultBarcode::comboBoxIndexOfItemWithStringValue(const QComboBox* comboBox, const QString& string) const
{
    const PresetComboBox* presets = presetsOf(comboBox);
    // An unknown box gives -1, which is also how Qt marks an index that was not found.
    return presets ? presets->indexOfItemWithStringValue(string) : -1;
}

float DefaultBarcode::comboBoxFloatValue(const QComboBox* comboBox) const
{
    const PresetComboBox* presets = presetsOf(comboBox);
    // Text that holds no length and an unknown box both give 0. Code that must tell a refused text
    // from a real zero, such as a font offset of 0, has to ask the presets for their optional
    // value, as storeComboBoxValue does.
    return presets ? presets->value().value_or(0.0f) : 0.0f;
}
