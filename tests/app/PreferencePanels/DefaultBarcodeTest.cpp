/*
 * Checks the default parameters for new barcodes along their whole way: typed into the pane or
 * written straight to the settings, held in the stored dictionary, and taken by a newly made
 * barcode. The dictionary has one entry for all classes and smaller entries for single classes,
 * whose values win over it. The settings are shared by the whole process, so the fixture empties
 * them around each test and then writes the start entries. A direct write does not go through the
 * pane, so tests select another class and come back to have the controls filled again.
 */
#include "Application/PreferencePanels/DefaultBarcode.h"
#include "Application/PreferencePanels/Preferences.h"

#include "TestSupport.h"
#include "TypedSizes.h"

#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Bundle/Bundle.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Measurement/TRVApplicationMeasurementCenter.h"
#include "MeasurementFields/FormattedTextField.h"
#include "PVNSUserDefaults_AppKitExtensions.h"
#include "TRVUnitConversion.h"
#include "UserDefaults/UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>

#include <array>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

// 1 inch = 25.4 mm = 72 points.
double defaultBarcodePoints(double millimetres)
{
    // For example, 0.33 mm is 0.33 * 72 / 25.4 = 0.9354 pt. Stored lengths are 32-bit floats, so
    // the tests compare with a small tolerance or cast the expected value to float as well.
    return millimetres * 72.0 / 25.4;
}

// The one settings object the pane and the barcodes use too. What a test leaves here would reach
// the next one, which is why the fixture clears it.
UserDefaults& defaultBarcodeDefaults()
{
    return UserDefaults::standardUserDefaults();
}

// Reads the settings anew on each call, so a result kept from earlier serves as a snapshot to
// compare with. It holds just what is stored; the values a class falls back to are not filled in.
QVariantMap storedDictionary()
{
    return defaultBarcodeDefaults().dictionaryForKey(KWTSVDefaultBarcodeDictKey);
}

// A barcode as its class makes it, without the default parameters.
std::shared_ptr<KWTGenericBarcode> builtInBarcode(const QString& className)
{
    // The registry can make a class by name only once it is registered. The cast gives null when
    // the object made is no barcode.
    registerBarcodeClasses();
    return std::dynamic_pointer_cast<KWTGenericBarcode>(ClassRegistry::shared().makeObject(className));
}

// The counterpart of builtInBarcode: the same object with the stored defaults laid over it, as a
// user would get it. A null barcode is passed on, so a test with a doubtful class name has to
// check it.
std::shared_ptr<KWTGenericBarcode> newBarcode(const QString& className)
{
    auto barcode = builtInBarcode(className);
    if (barcode)
        DefaultBarcode::setDefaultParameterToBarcode(*barcode);
    return barcode;
}

// Gives each test the settings of a first start, millimetres and points as units, and one pane
// that is built when first asked for.
class DefaultBarcodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DefaultBarcode::registerDefaultParameterSupport();
        // Has to come first: it also removes the keys of the units set below, and
        // registerUserDefaults needs empty settings to write its start entries.
        clear();
        // Lengths typed in the pane read as millimetres, font sizes as points.
        TRVApplicationMeasurementCenter& center = TRVApplicationMeasurementCenter::informationCenter();
        center.setMeasurementUnitTypeForQVRAppUnitType(TRVMillimeterUnit, TRVAppUnitLine);
        center.setMeasurementUnitTypeForQVRAppUnitType(TRVPointUnit, TRVAppUnitFont);
        // What every start does: an empty config folder gets the Laetus entry.
        DefaultBarcode::registerUserDefaults();
        m_fontPanelsBefore.clear();
        // The list of widgets includes hidden ones, so a font panel that is closed but still alive
        // is remembered too.
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* panel = qobject_cast<QFontDialog*>(widget))
                m_fontPanelsBefore.append(panel);
        }
    }
    void TearDown() override
    {
        // The pane goes before the settings it was filled from.
        m_pane.reset();
        clear();
    }
    static void clear()
    {
        for (const QString& key : {KWTSVDefaultBarcodeDictKey, KWTSVFontHeightArrayKey, KWTSVModulWidthArrayKey,
                                   KWTSVBarcodeHeightArrayKey, KWTSVFontOffsetArrayKey})
            defaultBarcodeDefaults().removeObjectForKey(key);
        // Walks the unit slots by their numbers, both ends included, so a slot added between these
        // two is cleared as well, one added outside them is not.
        for (TRVAppUnitType slot = TRVAppUnitPage; slot <= TRVAppUnitTextRuler; ++slot)
            defaultBarcodeDefaults().removeObjectForKey(TRVApplicationMeasurementCenter::defaultsKeyForAppUnitType(slot));
    }

    // Built on first use, so a test can write settings before the pane reads them, and a test that
    // needs no pane makes none. Later calls return the same pane until m_pane is reset.
    DefaultBarcode& pane()
    {
        if (!m_pane) {
            m_pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<DefaultBarcode>(QStringLiteral("DefaultParameter"),
                                                                                       QStringLiteral("DefaultParameter"));
        }
        return *m_pane;
    }
    // Finds a control by the name the pane knows it under, building the pane if need be. The
    // result is null when the value is no widget of the asked type.
    template <class Widget>
    Widget* outlet(const char* key)
    {
        return qobject_cast<Widget*>(pane().valueForKey(QString::fromLatin1(key)).value<QWidget*>());
    }
    // Goes through the table as a click would, so the pane refills its controls from the settings.
    // Selecting the row that is already selected is no change; tests that wrote settings directly
    // therefore select another class first. A failed ASSERT leaves only this helper, and the test
    // goes on.
    void selectClass(const QString& className)
    {
        const int row = int(pane().barcodeClassesNames().indexOf(className));
        ASSERT_GE(row, 0) << className.toStdString();
        outlet<QTableWidget>("barcodesTableView")->selectRow(row);
        ASSERT_EQ(pane().selectedClassName(), className);
    }
    // Made since set-up: the application's shared font panel, which an earlier test may have
    // made, is not the pane's.
    QList<QFontDialog*> newFontPanels() const
    {
        QList<QFontDialog*> panels;
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* panel = qobject_cast<QFontDialog*>(widget);
            if (panel && !m_fontPanelsBefore.contains(panel))
                panels.append(panel);
        }
        return panels;
    }

    std::shared_ptr<DefaultBarcode> m_pane;
    // Guarded pointers turn null when their panel is destroyed, so a new panel that happens to get
    // the same address is not taken for an old one.
    QList<QPointer<QFontDialog>> m_fontPanelsBefore;
};

struct NewBarcodeDefaults
{
    const char* className;
    double moduleWidthMillimetres;
    double barHeightMillimetres;
    bool drawsCaption;
};

} // namespace

TEST_F(DefaultBarcodeTest, StartsWithTheValuesForAllClassesAndTheLaetusEntry)
{
    const QVariantMap dictionary = storedDictionary();
    // The keys of a QVariantMap come sorted, so the list can be compared as it stands, whatever
    // the order of writing.
    EXPECT_EQ(dictionary.keys(), (QStringList{QStringLiteral("DefaultForAllKey"), QStringLiteral("Laetus")}));

    const QVariantMap laetus = dictionary.value(QStringLiteral("Laetus")).toMap();
    // A class entry holds only what differs: the other twelve of the fifteen parameters come from
    // the entry for all classes.
    EXPECT_EQ(laetus.size(), 3);
    EXPECT_NEAR(laetus.value(DefaultBarcode::barWidthKey).toDouble(), defaultBarcodePoints(0.5), 1e-5);
    EXPECT_NEAR(laetus.value(DefaultBarcode::heightKey).toDouble(), defaultBarcodePoints(6), 1e-5);
    EXPECT_EQ(laetus.value(DefaultBarcode::drawCaptionKey), QVariant(false));

    const QVariantMap forAll = dictionary.value(QStringLiteral("DefaultForAllKey")).toMap();
    // Fifteen are seven lengths, five switches, two colours and one font, each of them checked
    // below.
    EXPECT_EQ(forAll.size(), 15);
    const std::pair<QString, double> lengths[] = {
        {DefaultBarcode::barWidthKey, defaultBarcodePoints(0.33)},       {DefaultBarcode::heightKey, defaultBarcodePoints(26.26)},
        {DefaultBarcode::quietZoneTopKey, defaultBarcodePoints(1.25)},   {DefaultBarcode::quietZoneBottomKey, defaultBarcodePoints(1.25)},
        {DefaultBarcode::quietZoneLeftKey, defaultBarcodePoints(2.5)},   {DefaultBarcode::quietZoneRightKey, defaultBarcodePoints(2.5)},
        {DefaultBarcode::fontOffsetKey, 0.0}};
    for (const auto& [key, expected] : lengths) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(forAll.value(key).typeId(), QMetaType::Float);
        EXPECT_NEAR(forAll.value(key).toDouble(), expected, 1e-5);
    }
    const std::pair<QString, bool> switches[] = {
        {DefaultBarcode::drawCaptionKey, true},           {DefaultBarcode::autoCalcQuietZoneKey, true},
        {DefaultBarcode::drawBackgroundKey, true},        {DefaultBarcode::drawCaptionAsVectorKey, false},
        {DefaultBarcode::drawLightMarginIndicatorsKey, false}};
    for (const auto& [key, expected] : switches)
        EXPECT_EQ(forAll.value(key), QVariant(expected)) << key.toStdString();

    // Colours and fonts are stored as archived data, so they are read back before comparing; data
    // that cannot be read gives no value, which the ASSERT catches before the dereference.
    const auto barColor = PVAppKitExtensions::colorWithArchivedData(forAll.value(DefaultBarcode::barColorKey).toByteArray());
    const auto background =
        PVAppKitExtensions::colorWithArchivedData(forAll.value(DefaultBarcode::backgroundColorKey).toByteArray());
    ASSERT_TRUE(barColor && background);
    EXPECT_EQ(*barColor, PlatformColor::cmyk(0, 0, 0, 1, 1));
    EXPECT_EQ(*background, PlatformColor::cmyk(0, 0, 0, 0, 1));
    const auto font = PVAppKitExtensions::fontWithArchivedData(forAll.value(DefaultBarcode::fontKey).toByteArray());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 10.0);
}

TEST_F(DefaultBarcodeTest, NewBarcodesTakeTheirClassParameters)
{
    // Laetus has an entry of its own, the other two have none. The colour, the font and the
    // automatic quiet zone expected below are the same for the three, as the Laetus entry does not
    // mention them.
    constexpr NewBarcodeDefaults cases[] = {
        {"Laetus", 0.5, 6, false},
        {"EAN13", 0.33, 26.26, true},
        {"Code128", 0.33, 26.26, true},
    };
    for (const NewBarcodeDefaults& expected : cases) {
        SCOPED_TRACE(expected.className);
        const auto barcode = newBarcode(QString::fromLatin1(expected.className));
        ASSERT_TRUE(barcode);
        EXPECT_NEAR(barcode->barWidth(), defaultBarcodePoints(expected.moduleWidthMillimetres), 1e-5);
        EXPECT_NEAR(barcode->height(), defaultBarcodePoints(expected.barHeightMillimetres), 1e-5);
        EXPECT_EQ(barcode->drawCaption(), expected.drawsCaption);
        EXPECT_EQ(barcode->barColor(), QColor::fromCmykF(0, 0, 0, 1));
        EXPECT_EQ(barcode->font().pointSizeF(), 10.0);
        EXPECT_TRUE(barcode->calcQuietZone());
    }
}

TEST_F(DefaultBarcodeTest, AChangeForAllClassesReplacesOnlyThatParameterOfTheClassEntries)
{
    // Writing a parameter for all classes also takes it out of the class entries, so that it
    // really reaches each class. The Laetus entry had bar width, height and caption switch and
    // keeps the first and the last; its 6 mm height is gone, and new ones become 30 mm high.
    DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(float(defaultBarcodePoints(30)), DefaultBarcode::heightKey,
                                                                  QStringLiteral("DefaultForAllKey"));
    const QVariantMap laetus = storedDictionary().value(QStringLiteral("Laetus")).toMap();
    EXPECT_EQ(laetus.keys(), (QStringList{DefaultBarcode::barWidthKey, DefaultBarcode::drawCaptionKey}));

    const auto barcode = newBarcode(QStringLiteral("Laetus"));
    EXPECT_NEAR(barcode->height(), defaultBarcodePoints(30), 1e-5);
    EXPECT_NEAR(barcode->barWidth(), defaultBarcodePoints(0.5), 1e-5);
    EXPECT_FALSE(barcode->drawCaption());
}

TEST_F(DefaultBarcodeTest, AClassEntryMadeInThePaneEnablesResetAndResetRemovesIt)
{
    selectClass(QStringLiteral("EAN13"));
    auto* reset = outlet<QPushButton>("resetToForAllButton");
    // Without an entry of its own the class has nothing to reset.
    EXPECT_FALSE(reset->isEnabled());

    auto* height = outlet<QComboBox>("barcodeHeightComboBox");
    // Sets the text only; the pane's handler is then called by hand, as the end of typing would
    // do.
    height->setEditText(QStringLiteral("30 mm"));
    pane().barcodeHeightChanged(height);

    const QVariantMap own = storedDictionary().value(QStringLiteral("EAN13")).toMap();
    // Only the changed parameter goes into the new entry. Copying all fifteen would cut the class
    // off from later changes for all classes.
    EXPECT_EQ(own.keys(), QStringList{DefaultBarcode::heightKey});
    EXPECT_NEAR(own.value(DefaultBarcode::heightKey).toDouble(), defaultBarcodePoints(30), 1e-4);
    EXPECT_TRUE(reset->isEnabled());
    EXPECT_NEAR(newBarcode(QStringLiteral("EAN13"))->height(), defaultBarcodePoints(30), 1e-4);
    // Another class without an entry still takes the 26.26 mm for all classes.
    EXPECT_NEAR(newBarcode(QStringLiteral("EAN8"))->height(), defaultBarcodePoints(26.26), 1e-5);
    // The typed height joins the presets.
    EXPECT_EQ(Preferences::barcodeHeightArray().size(), 21);

    // The reset drops the whole entry instead of copying values into it, so the height falls back
    // to 26.26 mm by itself.
    reset->click();
    EXPECT_FALSE(storedDictionary().contains(QStringLiteral("EAN13")));
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_NEAR(newBarcode(QStringLiteral("EAN13"))->height(), defaultBarcodePoints(26.26), 1e-5);

    // The row for all classes never offers the reset.
    selectClass(QStringLiteral("DefaultForAllKey"));
    EXPECT_FALSE(reset->isEnabled());
}

TEST_F(DefaultBarcodeTest, PickingAPresetStoresItsNumber)
{
    selectClass(QStringLiteral("Code39"));
    auto* width = outlet<QComboBox>("modulWidthComboBox");
    // The index used below depends on this list: the presets come first at their fixed places,
    // with no typed width among them yet.
    ASSERT_EQ(width->count(), 10);
    width->setCurrentIndex(5);   // SC 5: 0.445 mm
    pane().modulWidthChanged(width);
    EXPECT_NEAR(newBarcode(QStringLiteral("Code39"))->barWidth(), defaultBarcodePoints(0.445), 1e-5);
    // A picked preset is in the list already, so the list stays at ten.
    EXPECT_EQ(Preferences::modulWidthArray().size(), 10);

    // A width typed in a document window shows up the next time the pane is filled.
    Preferences::usedModulWidth(float(defaultBarcodePoints(0.8)));
    // Filling the pane again rebuilds the list from the preferences. 0.8 mm equals none of the ten
    // presets and so becomes the eleventh item.
    pane().willSelect();
    EXPECT_EQ(width->count(), 11);
}

TEST_F(DefaultBarcodeTest, TypedTextFindsTheEqualPreset)
{
    auto* width = outlet<QComboBox>("modulWidthComboBox");
    auto* offset = outlet<QComboBox>("fontOffsetComboBox");
    // The text is read as a length and compared by value: "0.66" without a unit counts as
    // millimetres and finds item 9, while 0.331 mm is close to item 2 but not equal. Text without
    // a number and a value outside the list both give -1.
    const std::tuple<QComboBox*, const char*, int> cases[] = {
        {width, "0.33 mm", 2}, {width, "0.66", 9}, {width, "0.331 mm", -1}, {width, "no number", -1},
        {offset, "-10 pt", 0}, {offset, "2.5 pt", -1}};
    for (const auto& [comboBox, text, index] : cases)
        EXPECT_EQ(pane().comboBoxIndexOfItemWithStringValue(comboBox, QString::fromLatin1(text)), index) << text;
    // Without a combo box there is no item to find, and the answer is the same -1.
    EXPECT_EQ(pane().comboBoxIndexOfItemWithStringValue(nullptr, QStringLiteral("0.33 mm")), -1);
}

TEST_F(DefaultBarcodeTest, ATypedSizeStaysAsTypedAndAChosenItemSetsItsPreset)
{
    selectClass(QStringLiteral("Code128"));
    // Each size is typed, then checked twice: the new barcode must get the typed length and the
    // box must go on showing it, not the label of a preset nearby.
    for (const TypedSizes::TypedSize& size : TypedSizes::typedSizes) {
        SCOPED_TRACE(std::string(size.comboBox) + " " + size.typed);
        auto* box = outlet<QComboBox>(size.comboBox);
        TypedSizes::typeIntoSizeBox(box, QString::fromLatin1(size.typed));
        const auto barcode = newBarcode(QStringLiteral("Code128"));
        EXPECT_FLOAT_EQ(barcode->valueForKey(QString::fromLatin1(size.key)).toFloat(), TypedSizes::pointsOf(size));
        // Item texts may carry blanks for alignment, so the shown text is compared without them.
        EXPECT_EQ(box->currentText().trimmed(), QString::fromLatin1(size.shown));
    }

    // Choosing an item after the typing has to win over the typed width: the new barcode gets
    // 0.544 mm, which is 1.542 pt.
    TypedSizes::chooseSizeItem(outlet<QComboBox>("modulWidthComboBox"), QStringLiteral("(SC 7)"));
    EXPECT_FLOAT_EQ(float(newBarcode(QStringLiteral("Code128"))->barWidth()), float(defaultBarcodePoints(0.544)));
}

TEST_F(DefaultBarcodeTest, QuietZonesMapToLeftBottomRightTop)
{
    selectClass(QStringLiteral("Code128"));
    // The automatic quiet zone is on at the start, so one click turns it off and opens the four
    // fields.
    outlet<QCheckBox>("autoCalcQuietZoneButton")->click();
    // Four different lengths, so that two sides taken for each other would show.
    const std::pair<const char*, double> fields[] = {
        {"quietZoneLeft", 1}, {"quietZoneBottom", 2}, {"quietZoneRight", 3}, {"quietZoneTop", 4}};
    for (const auto& [name, millimetres] : fields) {
        auto* field = outlet<FormattedTextField>(name);
        ASSERT_TRUE(field->isEnabled()) << name;
        // Fields hold points whatever unit they show. Setting the value does not tell the pane, so
        // parameterChanged is called for each field.
        field->setObjectValue(float(defaultBarcodePoints(millimetres)));
        pane().parameterChanged(field);
    }
    const auto barcode = newBarcode(QStringLiteral("Code128"));
    EXPECT_FALSE(barcode->calcQuietZone());
    // The quiet zone is a QRectF used as four margins: x is the left, y the bottom, width the
    // right and height the top one.
    EXPECT_NEAR(barcode->quietZone().x(), defaultBarcodePoints(1), 1e-5);
    EXPECT_NEAR(barcode->quietZone().y(), defaultBarcodePoints(2), 1e-5);
    EXPECT_NEAR(barcode->quietZone().width(), defaultBarcodePoints(3), 1e-5);
    EXPECT_NEAR(barcode->quietZone().height(), defaultBarcodePoints(4), 1e-5);

    // Turning the automatic quiet zone back on disables the four fields.
    outlet<QCheckBox>("autoCalcQuietZoneButton")->click();
    for (const auto& [name, millimetres] : fields)
        EXPECT_FALSE(outlet<FormattedTextField>(name)->isEnabled()) << name;
}

TEST_F(DefaultBarcodeTest, ABarcodeStoredAsDefaultGivesItsParametersToNewOnes)
{
    const auto model = newBarcode(QStringLiteral("ITF14"));
    model->setBarWidth(defaultBarcodePoints(0.8));
    model->setDrawLightMarginIndicators(true);
    // The barcode's own quiet zone counts only while the automatic one is off.
    model->setCalcQuietZone(false);
    // Settings hold lengths as 32-bit floats.
    model->setQuietZone(QRectF(float(defaultBarcodePoints(5)), float(defaultBarcodePoints(1)), float(defaultBarcodePoints(6)), float(defaultBarcodePoints(2))));
    DefaultBarcode::setBarcodeParameterAsDefault(*model);
    // Storing a whole barcode writes the full set of fifteen parameters into the entry of its
    // class, even those equal to the values for all classes.
    EXPECT_EQ(storedDictionary().value(QStringLiteral("ITF14")).toMap().size(), 15);

    const auto copy = newBarcode(QStringLiteral("ITF14"));
    EXPECT_NEAR(copy->barWidth(), defaultBarcodePoints(0.8), 1e-5);
    EXPECT_TRUE(copy->drawLightMarginIndicators());
    EXPECT_EQ(copy->quietZone(), model->quietZone());
    // A class other than the stored barcode's keeps the width for all classes.
    EXPECT_NEAR(newBarcode(QStringLiteral("EAN13"))->barWidth(), defaultBarcodePoints(0.33), 1e-5);
}

TEST_F(DefaultBarcodeTest, TableListsAllClassesThenTheRegistryWithGroupRows)
{
    const QStringList& registry = barcodeClassNames();
    // Row 0 stands for all classes and row 1 is a group row below it; the registry follows from
    // row 2 on. With 42 rows in total the registry has 40 names, the empty ones included.
    ASSERT_EQ(pane().numberOfRowsInTableView(), registry.size() + 2);
    EXPECT_EQ(pane().numberOfRowsInTableView(), 42);
    EXPECT_EQ(pane().tableViewObjectValueForRow(0),
              Bundle::mainBundle().localizedString(QStringLiteral("DefaultPrefForAll"), QStringLiteral("Preferences")));
    EXPECT_TRUE(pane().tableViewShouldSelectRow(0));
    EXPECT_EQ(pane().tableViewHeightOfRow(0), 17.0);

    for (int row = 1; row < pane().numberOfRowsInTableView(); ++row) {
        // Row 2 shows registry name 0, row 3 name 1, and so on. An empty name in the registry
        // marks a group row, and row 1 is given one here to be checked the same way.
        const QString className = row == 1 ? QString() : registry.at(row - 2);
        SCOPED_TRACE(className.toStdString());
        const bool isGroup = className.isEmpty();
        EXPECT_EQ(pane().tableViewIsGroupRow(row), isGroup);
        EXPECT_EQ(pane().tableViewShouldSelectRow(row), !isGroup);
        // Group rows are thin separators, 4 high instead of 17.
        EXPECT_EQ(pane().tableViewHeightOfRow(row), isGroup ? 4.0 : 17.0);
        if (isGroup) {
            EXPECT_EQ(pane().tableViewObjectValueForRow(row), QStringLiteral(""));
        } else {
            // The table shows the class's localized display name, not the class name, so the
            // expected text is found through the registry.
            const auto registered = ClassRegistry::shared().classNamed(className);
            ASSERT_TRUE(registered);
            EXPECT_EQ(pane().tableViewObjectValueForRow(row),
                      Bundle::mainBundle().localizedString(registered->displayNameKey, QStringLiteral("BarcodeStrings")));
        }
    }

    // A group row cannot be selected: the class row stays selected.
    selectClass(QStringLiteral("EAN13"));
    outlet<QTableWidget>("barcodesTableView")->selectRow(1);
    EXPECT_EQ(pane().selectedClassName(), QStringLiteral("EAN13"));
}

TEST_F(DefaultBarcodeTest, MatrixClassesHideTheBarHeightAndCaptionControls)
{
    // The controls that make sense only for codes with bars and a caption; for a matrix class they
    // are hidden together with their labels.
    const char* const captionControls[] = {
        "barcodeHeightComboBox", "barcodeHeightComboBoxLabel", "fontHeightComboBox", "fontHeightComboBoxLabel",
        "fontOffsetComboBox", "fontOffsetComboBoxLabel", "fontTextField", "drawCaptionAsVectorButton",
        "drawCaptionButton", "drawLightMarginIdicators", "chooseFontButtonLabel"};
    const char* const alwaysShown[] = {"modulWidthComboBox", "barcodeColorWell", "backgroundColorWell",
                                       "autoCalcQuietZoneButton", "drawBackgroundButton", "quietZoneTop"};
    const QString boxTitle =
        Bundle::mainBundle().localizedString(QStringLiteral("DefaultPrefParameterBoxTitle"), QStringLiteral("Preferences"));
    // Matrix and other classes take turns, so each step has to change something: EAN13 must show
    // again what QR hid, and the row for all classes what DataMatrix hid.
    const std::pair<const char*, bool> rows[] = {{"QR", true}, {"EAN13", false}, {"DataMatrix", true}, {"DefaultForAllKey", false}};
    for (const auto& [className, isMatrix] : rows) {
        SCOPED_TRACE(className);
        selectClass(QString::fromLatin1(className));
        // isHidden tells whether a control was hidden itself. isVisible would be false for each of
        // them here, as the pane is not on the screen.
        for (const char* control : captionControls)
            EXPECT_EQ(outlet<QWidget>(control)->isHidden(), isMatrix) << control;
        for (const char* control : alwaysShown)
            EXPECT_FALSE(outlet<QWidget>(control)->isHidden()) << control;
    }
    selectClass(QStringLiteral("QR"));
    // The title names the selected class in brackets behind the general title.
    EXPECT_EQ(outlet<QGroupBox>("parameterBox")->title(),
              boxTitle + QStringLiteral(" (") + Bundle::mainBundle().localizedString(QStringLiteral("QR"), QStringLiteral("BarcodeStrings")) + u')');
}

TEST_F(DefaultBarcodeTest, TheFontPanelServesOnlyItsPaneAndGoesWithIt)
{
    selectClass(QStringLiteral("Code93"));
    pane().orderFrontFontPanel();
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSizeF(14);
    // Hands the pane a font as the panel would, without a click in the dialog.
    pane().changeFont(chosen);
    const auto font = PVAppKitExtensions::fontWithArchivedData(
        storedDictionary().value(QStringLiteral("Code93")).toMap().value(DefaultBarcode::fontKey).toByteArray());
    ASSERT_TRUE(font);
    // The archive holds the face's font name, written without blanks, not the family name "DejaVu
    // Sans" the QFont was made with.
    EXPECT_EQ(font->name(), QStringLiteral("DejaVuSans"));
    EXPECT_EQ(font->pointSize(), 14.0);
    // The font went into the Code93 entry, so another class keeps the 10 pt for all classes.
    EXPECT_EQ(newBarcode(QStringLiteral("Code39"))->font().pointSizeF(), 10.0);

    EXPECT_EQ(newFontPanels().size(), 1);
    m_pane.reset();
    // No events are processed in between, so the panel has to be destroyed together with the pane,
    // not at some later time.
    EXPECT_TRUE(newFontPanels().isEmpty());
}

TEST_F(DefaultBarcodeTest, TheFontFieldShowsTheFacesFullName)
{
    // Loads the fonts the tests name, so the result does not depend on what the system has
    // installed.
    TestSupport::loadTestFonts();
    struct Case {
        const char* storedName;   // as archived
        const char* shown;        // the full name (name ID 4) in the font file's own name table
    };
    const Case cases[] = {
        {"DejaVuSans-Bold", "DejaVu Sans Bold"},
        {"DejaVuSans", "DejaVu Sans"},
        {"DejaVuSerif", "DejaVu Serif"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.storedName);
        DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(
            PVAppKitExtensions::archivedDataWithFont(PlatformFont(QString::fromLatin1(row.storedName), 12)),
            DefaultBarcode::fontKey, QStringLiteral("Code93"));
        // From the second round on Code93 is already selected, and the direct write above does not
        // refresh the field. Going to EAN13 and back makes the pane read the new font.
        selectClass(QStringLiteral("EAN13"));
        selectClass(QStringLiteral("Code93"));
        EXPECT_EQ(outlet<QLineEdit>("fontTextField")->text(), QString::fromLatin1(row.shown));
    }
}

TEST_F(DefaultBarcodeTest, AFaceChosenInTheFontPanelStaysChosenThereAndShowsInTheField)
{
    TestSupport::loadTestFonts();
    selectClass(QStringLiteral("Code93"));
    pane().orderFrontFontPanel();
    const QList<QFontDialog*> panels = newFontPanels();
    // The panel is used through first() below, so the test has to stop here if there is none.
    ASSERT_EQ(panels.size(), 1);
    QFontDialog* panel = panels.first();
    QFont bold(QStringLiteral("DejaVu Sans"), 12, QFont::Bold);
    panel->setCurrentFont(bold);   // as a click in the panel does
    // The choice is stored by the pane, and the panel must still show it as the bold face of the
    // family "DejaVu Sans", not as a family of another name.
    EXPECT_EQ(panel->currentFont().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(panel->currentFont().bold());
    EXPECT_EQ(outlet<QLineEdit>("fontTextField")->text(), QStringLiteral("DejaVu Sans Bold"));

    // Coming back to the class, the panel shows the stored face under the family it lists.
    selectClass(QStringLiteral("EAN13"));
    selectClass(QStringLiteral("Code93"));
    EXPECT_EQ(panel->currentFont().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(panel->currentFont().bold());
}

TEST_F(DefaultBarcodeTest, AFontSizeOfZeroStoresNothing)
{
    selectClass(QStringLiteral("Code93"));
    auto* fontHeight = outlet<QComboBox>("fontHeightComboBox");
    // A font cannot be 0 pt high, so the text is refused, and not even an empty entry for Code93
    // may appear.
    fontHeight->setEditText(QStringLiteral("0 pt"));
    pane().parameterChanged(fontHeight);
    EXPECT_FALSE(storedDictionary().contains(QStringLiteral("Code93")));

    // The same control with a usable size: the font is stored with 15 pt, and the size joins the
    // presets as a 32-bit float.
    fontHeight->setEditText(QStringLiteral("15 pt"));
    pane().parameterChanged(fontHeight);
    EXPECT_EQ(newBarcode(QStringLiteral("Code93"))->font().pointSizeF(), 15.0);
    EXPECT_TRUE(Preferences::fontHeightArray().contains(QVariant(15.0f)));
}

TEST_F(DefaultBarcodeTest, TheClassListAndTheComboBoxesShowTheirWholeText)
{
    // The view as the preference window shows it: at the size it has after loading.
    QWidget* view = pane().mainView();
    // The size after loading is held fixed, so that showing the view cannot widen it and hide a
    // column that is too narrow. Activating the layout gives the controls their final widths at
    // once.
    const QSize loaded = view->size();
    view->show();
    view->setFixedSize(loaded);
    view->layout()->activate();
    auto* table = outlet<QTableWidget>("barcodesTableView");
    // The text has to be narrower than the visible part of the table, scroll bars and frame left
    // out, or the name would be cut off.
    for (int row = 0; row < pane().numberOfRowsInTableView(); ++row)
        EXPECT_GT(table->viewport()->width(), table->fontMetrics().horizontalAdvance(pane().tableViewObjectValueForRow(row)))
            << pane().tableViewObjectValueForRow(row).toStdString();
    for (const char* key : {"modulWidthComboBox", "barcodeHeightComboBox", "fontHeightComboBox", "fontOffsetComboBox"}) {
        // Measured against the line edit, not the box, since the arrow button takes a part of the
        // box's width.
        auto* comboBox = outlet<QComboBox>(key);
        for (int index = 0; index < comboBox->count(); ++index)
            EXPECT_GT(comboBox->lineEdit()->width(), comboBox->fontMetrics().horizontalAdvance(comboBox->itemText(index)))
                << key << ": " << comboBox->itemText(index).toStdString();
    }
}

TEST_F(DefaultBarcodeTest, ComboTextWithoutANumberStoresNothing)
{
    selectClass(QStringLiteral("Code39"));
    auto* width = outlet<QComboBox>("modulWidthComboBox");
    // Counted before typing, to show that refused text does not join the presets either.
    const qsizetype presets = Preferences::modulWidthArray().size();
    width->setEditText(QStringLiteral("wide"));
    pane().modulWidthChanged(width);
    EXPECT_FALSE(storedDictionary().contains(QStringLiteral("Code39")));
    EXPECT_EQ(Preferences::modulWidthArray().size(), presets);
}

// A length outside what the field takes, a text that holds no length and an emptied field store
// nothing, add no preset, and the field shows the stored value again.
TEST_F(DefaultBarcodeTest, ALengthOutsideTheFieldsLimitsStoresNothing)
{
    // Each row is one attempt at typing. A quiet zone may be 0, which the last row stores, whereas
    // a bar height of 0 is refused. 10000.1 pt lies just beyond the largest length taken.
    const struct
    {
        const char* outletKey;
        const QString& key;
        const char* typed;
        std::optional<double> storedMillimetres; // nothing: the value before stays
    } rows[] = {
        {"modulWidthComboBox", DefaultBarcode::barWidthKey, "-1", std::nullopt},
        {"barcodeHeightComboBox", DefaultBarcode::heightKey, "0", std::nullopt},
        {"barcodeHeightComboBox", DefaultBarcode::heightKey, "10000.1 pt", std::nullopt},
        {"quietZoneTop", DefaultBarcode::quietZoneTopKey, "300000000000000000000000000000000000000 pt", std::nullopt},
        {"quietZoneTop", DefaultBarcode::quietZoneTopKey, "-1", std::nullopt},
        {"quietZoneTop", DefaultBarcode::quietZoneTopKey, "abc", std::nullopt},
        {"quietZoneTop", DefaultBarcode::quietZoneTopKey, "", std::nullopt},
        {"quietZoneTop", DefaultBarcode::quietZoneTopKey, "0", 0},
    };
    selectClass(QStringLiteral("Code128"));
    // Opens the quiet zone fields for typing. It also gives Code128 an entry of its own, so the
    // loop compares the effective value before and after instead of asking whether an entry
    // exists.
    outlet<QCheckBox>("autoCalcQuietZoneButton")->click();
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.outletKey) + " \"" + row.typed + "\"");
        QWidget* control = outlet<QWidget>(row.outletKey);
        auto* box = qobject_cast<QComboBox*>(control);
        // A combo box is typed into through its line edit; the quiet zone fields are line edits
        // themselves. Either way the test has one place to read the shown text from.
        QLineEdit* text = box ? box->lineEdit() : qobject_cast<QLineEdit*>(control);
        ASSERT_TRUE(text);
        const QVariant before = DefaultBarcode::effectiveParameters(QStringLiteral("Code128")).value(row.key);
        const QString shownBefore = text->text();
        // Both lists are added up, so one number shows whether either of them has grown.
        const qsizetype presets = Preferences::modulWidthArray().size() + Preferences::barcodeHeightArray().size();

        if (box) {
            TypedSizes::typeIntoSizeBox(box, QString::fromLatin1(row.typed));
        } else {
            // Emptied first, so the row with no text really ends with an empty field. Return
            // finishes the typing and lets the pane take or refuse it.
            text->selectAll();
            QTest::keyClick(text, Qt::Key_Backspace);
            QTest::keyClicks(text, QString::fromLatin1(row.typed));
            QTest::keyClick(text, Qt::Key_Return);
        }

        const QVariant after = DefaultBarcode::effectiveParameters(QStringLiteral("Code128")).value(row.key);
        // An accepted length is compared with what was typed; the checks after this that nothing
        // changed do not apply to it.
        if (row.storedMillimetres) {
            EXPECT_FLOAT_EQ(after.toFloat(), float(defaultBarcodePoints(*row.storedMillimetres)));
            continue;
        }
        EXPECT_EQ(after, before);
        // A refused text must not stay in the field, or the pane would show a value that new
        // barcodes do not get.
        EXPECT_EQ(text->text(), shownBefore);
        EXPECT_EQ(Preferences::modulWidthArray().size() + Preferences::barcodeHeightArray().size(), presets);
    }
}

namespace {

// A length the defaults hold for a parameter, and what a new EAN-13 makes of it.
struct StoredParameterLength
{
    // Points to one of the static keys of DefaultBarcode, so a row can be copied freely without
    // holding a key of its own.
    const QString* key;
    QVariant value;
    const char* attribute; // of the barcode
    std::optional<double> takenPoints; // nothing: the barcode keeps its built-in value
};

struct StoredParameterLengths
{
    const char* name;
    std::vector<StoredParameterLength> lengths;
};

// GoogleTest finds this by its name and argument and prints the row's name in messages, where it
// would otherwise print the bytes of the struct.
void PrintTo(const StoredParameterLengths& row, std::ostream* out)
{
    *out << row.name;
}

QByteArray archivedDejaVuSans(double points)
{
    return PVAppKitExtensions::archivedDataWithFont(PlatformFont(QStringLiteral("DejaVuSans"), points));
}

std::vector<StoredParameterLengths> storedParameterLengths()
{
    // Stored as a float, like the lengths the pane writes; -1 mm becomes about -2.8346 pt.
    const auto millimetres = [](double length) { return QVariant(float(defaultBarcodePoints(length))); };
    // Rows without a taken length expect the built-in value of the barcode. The pairs around a
    // limit show where it lies: a height of 10000 pt is taken and 10000.1 pt is not, and a module
    // width of 0.01 pt is taken while the smallest float is not.
    return {
        {"ModuleWidthMinusOneMillimetre", {{&DefaultBarcode::barWidthKey, millimetres(-1), "barWidth", std::nullopt}}},
        {"BarHeightZero", {{&DefaultBarcode::heightKey, QVariant(0.0f), "height", std::nullopt}}},
        {"BarHeightMinusTenPoints", {{&DefaultBarcode::heightKey, QVariant(-10.0f), "height", std::nullopt}}},
        // The font reader itself refuses a size of 0 or less.
        {"FontSizeZero", {{&DefaultBarcode::fontKey, archivedDejaVuSans(0), "fontSize", std::nullopt}}},
        // A quiet zone side takes the built-in length for all classes instead, as the pane shows it.
        {"QuietZoneMinusOneMillimetre",
         {{&DefaultBarcode::quietZoneLeftKey, millimetres(-1), "quietZoneLeft", defaultBarcodePoints(2.5)}}},
        // Only a number is a length: Qt reads true as 1 (false, as 0, is out of range anyway).
        {"ModuleWidthTrue", {{&DefaultBarcode::barWidthKey, QVariant(true), "barWidth", std::nullopt}}},
        {"ModuleWidthFalse", {{&DefaultBarcode::barWidthKey, QVariant(false), "barWidth", std::nullopt}}},
        {"ModuleWidthDate",
         {{&DefaultBarcode::barWidthKey, QVariant(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1), QTimeZone::utc())),
           "barWidth", std::nullopt}}},
        {"ModuleWidthArray",
         {{&DefaultBarcode::barWidthKey, QVariant(QVariantList{millimetres(0.5)}), "barWidth", std::nullopt}}},
        // Finite, yet too large or too small for the sizes drawn from them to be computed.
        {"ModuleWidthNearTheLargestFloat", {{&DefaultBarcode::barWidthKey, QVariant(3e38f), "barWidth", std::nullopt}}},
        {"BarHeightJustBeyondTenThousandPoints",
         {{&DefaultBarcode::heightKey, QVariant(10000.1f), "height", std::nullopt}}},
        {"ModuleWidthTheSmallestFloat",
         {{&DefaultBarcode::barWidthKey, QVariant(std::numeric_limits<float>::denorm_min()), "barWidth",
           std::nullopt}}},
        {"FontSizeJustBeyondTenThousandPoints",
         {{&DefaultBarcode::fontKey, archivedDejaVuSans(10000.1), "fontSize", std::nullopt}}},
        {"FontOffsetNearTheLowestFloat",
         {{&DefaultBarcode::fontOffsetKey, QVariant(-3e38f), "fontOffset", std::nullopt}}},
        {"QuietZoneNearTheLargestFloat",
         {{&DefaultBarcode::quietZoneLeftKey, QVariant(3e38f), "quietZoneLeft", defaultBarcodePoints(2.5)}}},
        {"AtTheLimits",
         {{&DefaultBarcode::barWidthKey, QVariant(0.01f), "barWidth", 0.01},
          {&DefaultBarcode::heightKey, QVariant(10000.0f), "height", 10000.0},
          {&DefaultBarcode::quietZoneLeftKey, QVariant(10000.0f), "quietZoneLeft", 10000.0},
          {&DefaultBarcode::fontOffsetKey, QVariant(-10.0f), "fontOffset", -10.0}}},
        {"WithinTheLimits",
         {{&DefaultBarcode::barWidthKey, millimetres(0.5), "barWidth", defaultBarcodePoints(0.5)},
          {&DefaultBarcode::heightKey, QVariant(10.0f), "height", 10.0},
          {&DefaultBarcode::fontKey, archivedDejaVuSans(12), "fontSize", 12.0},
          {&DefaultBarcode::quietZoneLeftKey, QVariant(0.0f), "quietZoneLeft", 0.0},
          {&DefaultBarcode::fontOffsetKey, QVariant(-2.0f), "fontOffset", -2.0}}},
    };
}

// The lengths, stored for one class or for all ("DefaultForAllKey").
class AStoredLength : public DefaultBarcodeTest,
                      public ::testing::WithParamInterface<std::tuple<StoredParameterLengths, QString>>
{
};

} // namespace

// A new barcode takes a stored length only within what the pane's field for it takes: settings
// written by an earlier version or by hand may hold any number. The settings stay as they are.
TEST_P(AStoredLength, ReachesNewBarcodesOnlyWithinTheFieldsLimits)
{
    TestSupport::loadTestFonts();
    const auto& [row, className] = GetParam();
    // Quiet zones of their own only without the automatic one.
    DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(false, DefaultBarcode::autoCalcQuietZoneKey,
                                                                  className);
    // Written directly to the settings, past the limits of the pane's fields, either for EAN13 or
    // for all classes; the barcode made below is an EAN13 in both cases.
    for (const StoredParameterLength& length : row.lengths)
        DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(length.value, *length.key, className);
    // Taken after the writes, so the comparison at the end shows that making a barcode does not
    // repair or remove the stored values.
    const QVariantMap stored = storedDictionary();
    // The barcode to compare with where a stored length is not taken. Its automatic quiet zone is
    // turned off as well, so both barcodes are read in the same state.
    const auto builtIn = builtInBarcode(QStringLiteral("EAN13"));
    builtIn->setCalcQuietZone(false);

    const auto barcode = newBarcode(QStringLiteral("EAN13"));

    for (const StoredParameterLength& length : row.lengths) {
        SCOPED_TRACE(length.attribute);
        const QString attribute = QString::fromLatin1(length.attribute);
        // For "BarHeightZero" nothing is taken, so the height must equal the built-in one; for
        // "WithinTheLimits" it must be the stored 10 pt.
        EXPECT_NEAR(barcode->valueForKey(attribute).toDouble(),
                    length.takenPoints.value_or(builtIn->valueForKey(attribute).toDouble()), 1e-4);
    }
    EXPECT_EQ(storedDictionary(), stored);
}

// Combines each row with both places a value can be stored in, the entry of EAN13 and the one for
// all classes, so both ways to a new barcode meet the same limits.
INSTANTIATE_TEST_SUITE_P(Defaults, AStoredLength,
                         ::testing::Combine(::testing::ValuesIn(storedParameterLengths()),
                                            ::testing::Values(QStringLiteral("EAN13"),
                                                              DefaultBarcode::defaultForAllKey)),
                         [](const ::testing::TestParamInfo<std::tuple<StoredParameterLengths, QString>>& info) {
                             const bool forAll = std::get<1>(info.param) == DefaultBarcode::defaultForAllKey;
                             // Yields names such as "BarHeightZeroForEAN13". GoogleTest wants them
                             // unique and made of letters, digits and underscores, so the row
                             // names must contain no blanks.
                             return std::string(std::get<0>(info.param).name) + (forAll ? "ForAllTypes" : "ForEAN13");
                         });

// The pane shows what new barcodes take: a stored size outside what its field takes shows as the
// built-in value (with its preset's label where it is one), and stays stored as it is until a value
// is typed there.
TEST_F(DefaultBarcodeTest, AStoredSizeNewBarcodesCannotUseShowsAsTheBuiltInValue)
{
    TestSupport::loadTestFonts();
    const auto millimetres = [](double length) { return QVariant(float(defaultBarcodePoints(length))); };
    // Expected texts carry the preset's label where the built-in value is a preset, as 0.33 mm is
    // SC 2. 0.5 mm is usable and no preset, so it shows as a bare length.
    const struct
    {
        const char* what;
        const char* outletKey;
        const QString& key;
        QVariant stored;
        const char* shown;
    } rows[] = {
        {"module width -1 mm", "modulWidthComboBox", DefaultBarcode::barWidthKey, millimetres(-1), "0.3300 mm (SC 2)"},
        {"module width true", "modulWidthComboBox", DefaultBarcode::barWidthKey, true, "0.3300 mm (SC 2)"},
        {"module width 0.5 mm", "modulWidthComboBox", DefaultBarcode::barWidthKey, millimetres(0.5), "0.5000 mm"},
        {"bar height 0", "barcodeHeightComboBox", DefaultBarcode::heightKey, 0.0f, "26.2600 mm (SC 2 GTIN-13)"},
        {"top quiet zone -1 mm", "quietZoneTop", DefaultBarcode::quietZoneTopKey, millimetres(-1), "1.25 mm"},
        // Not the 12 pt font for all classes, which the class's own font replaces.
        {"font size 0", "fontHeightComboBox", DefaultBarcode::fontKey, archivedDejaVuSans(0), "10.00 pt"},
    };
    const QString ean13 = QStringLiteral("EAN13");
    // Makes the font for all classes differ from the built-in 10 pt, so the last row can tell
    // which of the two an unusable font falls back to.
    DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(archivedDejaVuSans(12), DefaultBarcode::fontKey,
                                                                  DefaultBarcode::defaultForAllKey);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Leaves EAN13 before its entry is changed, so that selecting it afterwards is a real
        // change and fills the controls from the new values.
        selectClass(DefaultBarcode::defaultForAllKey);
        DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(row.stored, row.key, ean13);
        const QVariantMap stored = storedDictionary();

        selectClass(ean13);

        QWidget* control = outlet<QWidget>(row.outletKey);
        const auto* box = qobject_cast<QComboBox*>(control);
        // The module width, bar height and font size are combo boxes, the quiet zone is a line
        // edit; the shown text is read from whichever it is.
        const QString shown = box ? box->currentText() : qobject_cast<QLineEdit*>(control)->text();
        EXPECT_EQ(shown.trimmed(), QString::fromLatin1(row.shown));
        EXPECT_EQ(storedDictionary(), stored);
        // Removes the EAN13 entry, so a stored value of one row cannot influence the next. It
        // works on the selected class, which is EAN13 at this point.
        pane().resetToForAllAction();
    }

    // Quiet zones of their own, each side shown on its own: the stored length where new barcodes
    // can use it, else the built-in one. A new barcode gets exactly what the pane shows.
    const QVariant three = millimetres(3);
    // NaN and infinity are numbers to QVariant, so a check of the type alone would let them pass;
    // they have to be refused by value.
    const QVariant nan = std::numeric_limits<float>::quiet_NaN();
    const QVariant infinite = std::numeric_limits<float>::infinity();
    const QVariant text = QStringLiteral("3 mm");
    // One bad side must not spoil the others: with the top at -1 mm only the top falls back, to
    // 1.25 mm, and the other three keep their 3 mm. In the last row the left and right sides fall
    // back to 2.5 mm.
    const struct
    {
        const char* what;
        QVariant top, bottom, left, right;
        std::array<const char*, 4> shown; // top, bottom, left, right
    } quietZoneRows[] = {
        {"top -1 mm", millimetres(-1), three, three, three, {"1.25 mm", "3.00 mm", "3.00 mm", "3.00 mm"}},
        {"top NaN", nan, three, three, three, {"1.25 mm", "3.00 mm", "3.00 mm", "3.00 mm"}},
        {"top infinite", infinite, three, three, three, {"1.25 mm", "3.00 mm", "3.00 mm", "3.00 mm"}},
        {"top true", true, three, three, three, {"1.25 mm", "3.00 mm", "3.00 mm", "3.00 mm"}},
        {"top a text", text, three, three, three, {"1.25 mm", "3.00 mm", "3.00 mm", "3.00 mm"}},
        {"all four unusable", millimetres(-1), nan, true, text, {"1.25 mm", "1.25 mm", "2.50 mm", "2.50 mm"}},
    };
    for (const auto& row : quietZoneRows) {
        SCOPED_TRACE(row.what);
        selectClass(DefaultBarcode::defaultForAllKey);
        // The automatic quiet zone is switched off in the class's own entry, as the stored sides
        // count only then.
        DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(false, DefaultBarcode::autoCalcQuietZoneKey, ean13);
        const std::pair<const QString&, const QVariant&> sides[] = {{DefaultBarcode::quietZoneTopKey, row.top},
                                                                    {DefaultBarcode::quietZoneBottomKey, row.bottom},
                                                                    {DefaultBarcode::quietZoneLeftKey, row.left},
                                                                    {DefaultBarcode::quietZoneRightKey, row.right}};
        for (const auto& [key, value] : sides)
            DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(value, key, ean13);

        selectClass(ean13);
        const auto barcode = newBarcode(ean13);

        EXPECT_FALSE(barcode->calcQuietZone());
        // In the same order as the expected texts, top, bottom, left, right, because the loop
        // below uses one index for both.
        const std::pair<const char*, double> made[] = {{"quietZoneTop", barcode->quietZoneTop()},
                                                       {"quietZoneBottom", barcode->quietZoneBottom()},
                                                       {"quietZoneLeft", barcode->quietZoneLeft()},
                                                       {"quietZoneRight", barcode->quietZoneRight()}};
        for (size_t side = 0; side < 4; ++side) {
            SCOPED_TRACE(made[side].first);
            const auto* field = outlet<FormattedTextField>(made[side].first);
            EXPECT_EQ(field->text().trimmed(), QString::fromLatin1(row.shown[side]));
            // Beyond the rounded text, the number behind the field is compared with the barcode's,
            // both in points, so pane and barcode cannot fall back to different lengths.
            EXPECT_NEAR(made[side].second, field->objectValue().toDouble(), 1e-4);
        }
        pane().resetToForAllAction();
    }

    // A width typed there replaces the stored one.
    DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(millimetres(-1), DefaultBarcode::barWidthKey, ean13);
    selectClass(ean13);
    // Without a unit this is 0.4 mm, or about 1.1339 pt, which overwrites the -1 mm stored above.
    TypedSizes::typeIntoSizeBox(outlet<QComboBox>("modulWidthComboBox"), QStringLiteral("0.4"));
    EXPECT_FLOAT_EQ(storedDictionary().value(ean13).toMap().value(DefaultBarcode::barWidthKey).toFloat(),
                    float(defaultBarcodePoints(0.4)));
}

// A switch the settings hold as something else (a text, a date: written by hand or by an earlier
// version) counts as its built-in value, in the pane and for new barcodes alike, and stays stored
// as it is until the user changes it.
TEST_F(DefaultBarcodeTest, AStoredSwitchThatIsNoSwitchCountsAsTheBuiltInOneInThePaneAndForNewBarcodes)
{
    // Ties the three names of one switch together: the key in the settings, the check box in the
    // pane and the attribute of the barcode. They differ in places, as with drawBackgroundButton
    // and shouldDrawBackground.
    const struct
    {
        const QString& key;
        const char* checkBox;
        const char* attribute; // of the barcode
    } switches[] = {
        {DefaultBarcode::autoCalcQuietZoneKey, "autoCalcQuietZoneButton", "calcQuietZone"},
        {DefaultBarcode::drawCaptionKey, "drawCaptionButton", "drawCaption"},
        {DefaultBarcode::drawBackgroundKey, "drawBackgroundButton", "shouldDrawBackground"},
        {DefaultBarcode::drawCaptionAsVectorKey, "drawCaptionAsVectorButton", "convertTextToVector"},
        {DefaultBarcode::drawLightMarginIndicatorsKey, "drawLightMarginIdicators", "drawLightMarginIndicators"},
    };
    // Qt itself converts both of these to false. For a switch that is built in as true, such as
    // the caption, a plain conversion would therefore give the wrong answer, and the test tells
    // the two apart.
    const QVariant storedValues[] = {QStringLiteral("false"),
                                     QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1), QTimeZone::utc())};
    const QString ean13 = QStringLiteral("EAN13");
    for (const auto& stored : storedValues) {
        for (const auto& row : switches) {
            SCOPED_TRACE(row.attribute);
            SCOPED_TRACE(stored.toString().toStdString());
            // Read from the built-in parameters and not from the settings, so it is the value to
            // fall back to even while the EAN13 entry holds something else.
            const bool builtIn = DefaultBarcode::builtInParametersForAllClasses().value(row.key).toBool();
            // Moves away from EAN13 before the write, so that selecting it again below reads the
            // stored value into the check box.
            selectClass(DefaultBarcode::defaultForAllKey);
            DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(stored, row.key, ean13);
            const QVariantMap storedBefore = storedDictionary();

            selectClass(ean13);
            const auto barcode = newBarcode(ean13);

            EXPECT_EQ(outlet<QCheckBox>(row.checkBox)->isChecked(), builtIn);
            EXPECT_EQ(barcode->valueForKey(QString::fromLatin1(row.attribute)).toBool(), builtIn);
            // Neither showing the class nor making a barcode may replace the odd value in the
            // settings.
            EXPECT_EQ(storedDictionary(), storedBefore);
            // Empties the EAN13 entry again, so in each round just one switch is odd.
            pane().resetToForAllAction();
        }
    }
}

// A barcode read from a file that holds a module width new barcodes cannot use gives its other
// parameters as defaults; the module width stays as the defaults had it, and the barcode keeps its own.
TEST_F(DefaultBarcodeTest, ABarcodeStoredAsDefaultGivesOnlyTheSizesNewBarcodesCanUse)
{
    // The second and third columns set up the width in the file and the one already stored; the
    // last says what the entry holds afterwards. In the first row the -1 mm from the file is
    // refused and the earlier 0.4 mm stays.
    const struct
    {
        const char* name;
        double fileModuleWidthMillimetres;
        std::optional<double> ownModuleWidthBefore; // millimetres, in the EAN-13 entry
        std::optional<double> ownModuleWidthAfter; // nothing: the entry holds none
    } rows[] = {
        {"the class's own width stays", -1, 0.4, 0.4},
        {"no width of the class's own", -1, std::nullopt, std::nullopt},
        {"a width within the limits is stored", 0.5, 0.4, 0.5},
    };
    const QString ean13 = QStringLiteral("EAN13");
    const QColor red = QColor::fromCmykF(0, 1, 1, 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row begins as after a first start, since the entry stored by the row before would
        // otherwise supply a width.
        clear();
        DefaultBarcode::registerUserDefaults();
        if (row.ownModuleWidthBefore)
            DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(
                float(defaultBarcodePoints(*row.ownModuleWidthBefore)), DefaultBarcode::barWidthKey, ean13);
        // Made without the defaults, so the 0.4 mm stored above cannot get into the barcode that
        // is written.
        const auto written = builtInBarcode(ean13);
        written->setBarWidth(defaultBarcodePoints(row.fileModuleWidthMillimetres));
        written->setHeight(defaultBarcodePoints(20));
        written->setBarColor(red);
        // Archiving and reading back gives a barcode as it comes from a file, with the unusable
        // width still in it.
        const auto read = KeyedUnarchiver::unarchivedObjectOfClass<KWTGenericBarcode>(
            KeyedArchiver::archivedDataWithRootObject(written), {QStringLiteral("KWTGenericBarcode")});
        ASSERT_TRUE(read);

        DefaultBarcode::setBarcodeParameterAsDefault(*read);

        const QVariantMap own = storedDictionary().value(ean13).toMap();
        // A refused width is left out of what is stored, which makes 14 instead of 15 parameters,
        // unless the entry already had a usable one to keep.
        EXPECT_EQ(own.size(), row.ownModuleWidthAfter ? 15 : 14);
        // Storing its parameters as defaults must not alter the barcode itself: it still has the
        // width from the file, even -1 mm.
        EXPECT_NEAR(read->barWidth(), defaultBarcodePoints(row.fileModuleWidthMillimetres), 1e-4);
        const auto made = newBarcode(ean13);
        // The three rows expect 0.4 mm, then 0.33 mm from the entry for all classes as the class
        // has no width, then the 0.5 mm from the file.
        EXPECT_NEAR(made->barWidth(), defaultBarcodePoints(row.ownModuleWidthAfter.value_or(0.33)), 1e-4);
        // The height and the colour arrive in each row, so one refused size does not hold back the
        // other parameters.
        EXPECT_NEAR(made->height(), defaultBarcodePoints(20), 1e-4);
        EXPECT_EQ(made->barColor(), red);
    }
}
