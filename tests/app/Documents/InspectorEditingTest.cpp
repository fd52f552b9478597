/*
 * Drives the inspector controls of a document window as a user would, with key presses, clicks and
 * panel choices, and checks what arrives in the selected barcodes. The fixture fills one document
 * with a group and three barcodes under fixed units; a test selects entries, works a control found
 * by its outlet key, then reads back the entry, the control or the stored presets. The selection
 * has to come before the edit, because the controls show and write the selected entries. Presets
 * and units live in the user defaults and the colour and font panels belong to the application, so
 * the fixture cleans up around the tests.
 */
#include "Documents/MyDocument.h"

#include "Application/PreferencePanels/Preferences.h"
#include "Controls/STVColorWell.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "Bindings/BindingMarker.h"
#include "Documents/InspectorBinding.h"
#include "Controls/FontManager.h"
#include "Documents/ElidingTextField.h"
#include "EntryFixtures.h"
#include "../PreferencePanels/TypedSizes.h"
#include "LabelColors/TRVColorLabelWidget.h"
#include "Measurement/TRVApplicationMeasurementCenter.h"
#include "Measurement/TRVNumberContainer.h"
#include "OpenedWindows.h"
#include "TRVUnitConversion.h"
#include "UserDefaults/UserDefaults.h"
#include "Views/STVBarcodeView.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace EntryFixtures;

namespace {

// Expected lengths go through the application's own conversion, so the tests can speak in
// millimetres while comparing in points, the unit the entries store.
double inspectorPoints(double millimetres)
{
    return TRVConvertFloatUnit(TRVMillimeterUnit, TRVPointUnit, millimetres);
}

// Removes the stored presets and units so that reads fall back to the registered defaults. It runs
// before and after a test because the user defaults outlive the document: a width typed in one
// test would otherwise change the count of ten that another test expects.
void clearPresetsAndUnits()
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    for (const QString& key : {KWTSVFontHeightArrayKey, KWTSVModulWidthArrayKey, KWTSVBarcodeHeightArrayKey, KWTSVFontOffsetArrayKey})
        defaults.removeObjectForKey(key);
    // Walks the slots by enum value, with the text ruler slot included. A slot placed outside this
    // range would keep its unit from one test to the next.
    for (TRVAppUnitType slot = TRVAppUnitPage; slot <= TRVAppUnitTextRuler; ++slot)
        defaults.removeObjectForKey(TRVApplicationMeasurementCenter::defaultsKeyForAppUnitType(slot));
}

// Sets the unit through the measurement centre instead of writing the default itself, since fields
// already on screen have to follow the change.
void setUnit(TRVUnitType unit, TRVAppUnitType slot)
{
    TRVApplicationMeasurementCenter::informationCenter().setMeasurementUnitTypeForQVRAppUnitType(unit, slot);
}

// What a user does: replaces the field's text by typing, then presses Return.
void typeInto(QLineEdit* field, const QString& text)
{
    // A failed ASSERT leaves this helper but not the calling test, which then goes on with its own
    // checks.
    ASSERT_TRUE(field);
    // Selecting the text and pressing Backspace empties the field first, as the keys would
    // otherwise be inserted into the value already shown. With an empty text the field is simply
    // blank when Return arrives.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    // Return ends the editing, which is when a QLineEdit reports the text as finished; the number
    // fields are checked only after this.
    QTest::keyClick(field, Qt::Key_Return);
}

// Three Code 128 barcodes and a group, in a document with its window; lengths in millimetres,
// font sizes in points.
class InspectorEditingTest : public ::testing::Test
{
protected:
    // The order counts: old values are cleared before the defaults are registered and the units
    // set, the tree is filled before its window is made, and the change count is cleared last. The
    // tests can then read isDocumentEdited() as the effect of their own steps.
    void SetUp() override
    {
        DocumentModel::registerClass();
        clearPresetsAndUnits();
        Preferences::registerDefaults();
        // Fixed units give a number typed without one a single meaning: "0.5" in the module width
        // box is 0.5 mm.
        setUnit(TRVMillimeterUnit, TRVAppUnitLine);
        setUnit(TRVPointUnit, TRVAppUnitFont);
        folder = group(QStringLiteral("Folder"));
        a = code128(QStringLiteral("A"), QStringLiteral("AAA"));
        b = code128(QStringLiteral("B"), QStringLiteral("BBB"));
        c = code128(QStringLiteral("C"), QStringLiteral("CCC"));
        // The automatic quiet zone is off so that the four sides hold what a test gives them.
        for (const auto& barcode : {a, b, c})
            barcode->setCalcQuietZone(false);
        document.documentModel()->realDataRoot()->addObjects({folder, a, b, c});
        document.makeWindowControllers();
        document.updateChangeCount(Document::ChangeType::ChangeCleared);
    }
    // Clears presets and units once more, so that what was typed here does not reach the tests of
    // another fixture in the same process.
    void TearDown() override
    {
        // The colour and font panels are the application's and outlive the document.
        openedWindows.closeShownSince();
        clearPresetsAndUnits();
    }

public:

    // Finds a control by its outlet key, as a plain QWidget unless a class is named. The helpers
    // from here on are public because the table rows call them through an InspectorEditingTest
    // reference; TEST_F runs the test in a derived class, which may not reach protected members
    // through a reference to the base.
    template <class Widget = QWidget>
    Widget* control(const char* key)
    {
        return document.outlet<Widget>(QString::fromLatin1(key));
    }
    QLineEdit* field(const char* key) { return control<QLineEdit>(key); }
    // Typing into a combo box goes to the line edit inside it. lineEdit() is null for a box that
    // is not editable, so this suits the editable size boxes only.
    QLineEdit* comboField(const char* key) { return control<QComboBox>(key)->lineEdit(); }
    // The wells share one colour panel, so the well is activated first to become the one that
    // receives the panel's colour. Setting the current colour then makes the dialog report a
    // change without its OK button.
    void pickColor(const char* wellKey, const QColor& color)
    {
        control<STVColorWell>(wellKey)->activate();
        STVColorWell::sharedColorPanel()->setCurrentColor(color);
    }

    // Declared ahead of the document, so it is constructed before the document's windows exist and
    // destroyed after them.
    TestSupport::OpenedWindows openedWindows;
    MyDocument document;
    // These point to the same objects as the document's tree, so reading them shows what a control
    // has written.
    std::shared_ptr<KWTDataGroupEntry> folder;
    std::shared_ptr<KWTGenericBarcode> a, b, c;
};

// One row of the binding table: a control, the entry key it writes, a way to work it, and the
// value the selected barcodes must hold afterwards.
struct BoundEdit
{
    // Outlet key of the control. It may differ from the entry key below, as modulWidthComboBox and
    // barWidth do.
    const char* control;
    const char* key;
    // Receives the fixture when it is run, so a row can be built before there is a selection to
    // work on.
    std::function<void(InspectorEditingTest&)> edit;
    QVariant expected;   // lengths compare to 1e-4 points
};

// The type of the expected value picks the comparison. A double such as 13.0 passes within the
// tolerance, which absorbs rounding in conversion and storage; a bool, colour or integer must be
// equal. A length therefore has to be given as a double.
bool matches(const QVariant& value, const QVariant& expected)
{
    if (expected.typeId() == QMetaType::Double)
        return std::abs(value.toDouble() - expected.toDouble()) < 1e-4;
    return value == expected;
}

} // namespace

// Works the table's controls on a selection that mixes a group with three barcodes. The barcodes
// must take the value, the group must let barcode keys pass without an exception, and no undo step
// may result. The rows share one document, so a row starts from what the rows before it have left.
TEST_F(InspectorEditingTest, EachBoundControlWritesToEverySelectedBarcodeAndTheGroupIgnoresIt)
{
    // These helpers return a function instead of acting, so that a row only describes its edit.
    // The captured pointers lead to string literals, which stay valid until the row is run.
    const auto click = [](const char* key) { return [key](InspectorEditingTest& test) { test.control<QCheckBox>(key)->click(); }; };
    const auto type = [](const char* key, const char* text) {
        return [key, text](InspectorEditingTest& test) { typeInto(test.field(key), QString::fromUtf8(text)); };
    };
    // Same as above for combo boxes, whose outlet is not itself a line edit.
    const auto typeInBox = [](const char* key, const char* text) {
        return [key, text](InspectorEditingTest& test) { typeInto(test.comboField(key), QString::fromUtf8(text)); };
    };
    // The label row clicks at x = 3 * 16 + 8 = 56, the middle of the fourth field when fields are
    // 16 wide and counted from 0, hence the expected 3. The check box rows expect true after one
    // click and so rely on those options starting out off.
    const BoundEdit edits[] = {
        {"colorLabelWidget", "labelColorType",
         [](InspectorEditingTest& test) { QTest::mouseClick(test.control("colorLabelWidget"), Qt::LeftButton, {}, QPoint(3 * 16 + 8, 8)); },
         QVariant(qint32(3))},
        {"drawCaptionButton", "drawCaption", click("drawCaptionButton"), true},
        {"drawCaptionAsVectorButton", "convertTextToVector", click("drawCaptionAsVectorButton"), true},
        {"drawBackgroundButton", "shouldDrawBackground", click("drawBackgroundButton"), true},
        {"autoCalcQuietZoneButton", "calcQuietZone", click("autoCalcQuietZoneButton"), true},
        {"barcodeColorWell", "barColor", [](InspectorEditingTest& test) { test.pickColor("barcodeColorWell", Qt::red); }, QColor(Qt::red)},
        {"backgroundColorWell", "backgroundColor", [](InspectorEditingTest& test) { test.pickColor("backgroundColorWell", Qt::yellow); },
         QColor(Qt::yellow)},
        {"modulWidthComboBox", "barWidth", typeInBox("modulWidthComboBox", "0.5 mm"), inspectorPoints(0.5)},
        {"barcodeHeightComboBox", "height", typeInBox("barcodeHeightComboBox", "20 mm"), inspectorPoints(20)},
        {"fontHeightComboBox", "fontSize", typeInBox("fontHeightComboBox", "13 pt"), 13.0},
        {"fontOffsetComboBox", "fontOffset", typeInBox("fontOffsetComboBox", "3 pt"), 3.0},
        {"quietZoneTop", "quietZoneTop", type("quietZoneTop", "4 mm"), inspectorPoints(4)},
        {"quietZoneBottom", "quietZoneBottom", type("quietZoneBottom", "5 mm"), inspectorPoints(5)},
        {"quietZoneLeft", "quietZoneLeft", type("quietZoneLeft", "6 mm"), inspectorPoints(6)},
        {"quietZoneRight", "quietZoneRight", type("quietZoneRight", "7 mm"), inspectorPoints(7)},
        {"addOffsetTextField", "addonOffset", type("addOffsetTextField", "2 mm"), inspectorPoints(2)},
    };
    for (const BoundEdit& row : edits) {
        SCOPED_TRACE(row.control);
        document.selectEntrys({folder, a, b, c});
        // The row for autoCalcQuietZoneButton switches the calculation on. Without this reset the
        // quiet zone rows after it would no longer type into barcodes with freely set sides.
        for (const auto& barcode : {a, b, c})
            barcode->setCalcQuietZone(false);
        ASSERT_TRUE(control(row.control)) << row.control;
        // Qt sends no mouse or key input to a disabled widget. The test is about the way from
        // control to entry, so it does not depend on whether the selection enables the control.
        control(row.control)->setEnabled(true);
        const QString key = QString::fromLatin1(row.key);
        // Read before the edit, because the group's answer for a barcode key is compared with
        // itself afterwards.
        const QVariant groupValue = folder->valueForKey(key);
        EXPECT_NO_THROW(row.edit(*this));
        for (const auto& barcode : {a, b, c})
            EXPECT_TRUE(matches(barcode->valueForKey(QString::fromLatin1(row.key)), row.expected))
                << barcode->name().toStdString() << ": " << barcode->valueForKey(QString::fromLatin1(row.key)).toString().toStdString();
        // Every entry has a label; a group drops the barcode keys.
        EXPECT_EQ(folder->valueForKey(key), key == QLatin1String("labelColorType") ? row.expected : groupValue);
    }
    // Checked once for the whole table: edits in the inspector change the entries without
    // registering an undo step.
    EXPECT_FALSE(document.undoManager().canUndo());
}

// Where two barcodes differ, the kinds of control show it in their own way: a partly checked box,
// an empty text with a placeholder, a well without colour, label type -1. Going back to one
// barcode must clear these signs again.
TEST_F(InspectorEditingTest, MixedValuesShowEachControlsMarker)
{
    // The pairs are given different values, since equal ones would show as a plain value. The
    // third barcode is not selected and plays no part.
    a->setDrawCaption(true);
    b->setDrawCaption(false);
    a->setBarWidth(inspectorPoints(0.33));
    b->setBarWidth(inspectorPoints(0.5));
    a->setQuietZoneTop(1);
    b->setQuietZoneTop(2);
    a->setBarColor(Qt::red);
    b->setBarColor(Qt::blue);
    a->setLabelColorType(2);
    b->setLabelColorType(5);
    // Both fonts have size 10, so the marker in the font field comes from the family.
    a->setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    b->setFont(QFont(QStringLiteral("DejaVu Serif"), 10));
    document.selectEntrys({a, b});

    EXPECT_EQ(control<QCheckBox>("drawCaptionButton")->checkState(), Qt::PartiallyChecked);
    // The marker sits in the placeholder and not in the text, so it cannot be read back as a typed
    // value.
    for (QLineEdit* lineEdit : {comboField("modulWidthComboBox"), field("quietZoneTop"), field("fontTextField")}) {
        EXPECT_TRUE(lineEdit->text().isEmpty()) << lineEdit->text().toStdString();
        EXPECT_EQ(lineEdit->placeholderText(), QStringLiteral("Multiple values"));
    }
    EXPECT_FALSE(control<STVColorWell>("barcodeColorWell")->hasColor());
    EXPECT_EQ(control<TRVColorLabelWidget>("colorLabelWidget")->colorLabelType(), -1);

    // One barcode again: the plain values.
    document.selectEntrys({a});
    EXPECT_EQ(control<QCheckBox>("drawCaptionButton")->checkState(), Qt::Checked);
    EXPECT_TRUE(control<STVColorWell>("barcodeColorWell")->hasColor());
    // The field only displays the font name; the font itself is chosen in the panel.
    EXPECT_TRUE(field("fontTextField")->isReadOnly());
    EXPECT_EQ(field("fontTextField")->text(), QStringLiteral("DejaVu Sans"));
}

TEST_F(InspectorEditingTest, AUnitChangeShowsTheFieldsInTheNewUnit)
{
    a->setQuietZoneTop(inspectorPoints(2));
    a->setBarWidth(inspectorPoints(0.4));
    document.selectEntrys({a});
    EXPECT_EQ(field("quietZoneTop")->text(), QStringLiteral("2.00 mm"));
    setUnit(TRVCentimeterUnit, TRVAppUnitLine);
    EXPECT_EQ(field("quietZoneTop")->text(), QStringLiteral("0.20 cm"));
    EXPECT_EQ(comboField("modulWidthComboBox")->text(), QStringLiteral("0.0400 cm"));
    EXPECT_EQ(control<QComboBox>("modulWidthComboBox")->itemText(2), QStringLiteral("0.0330 cm (SC 2)"));
}

// Content is written at each key and does not wait for Return, so entry, preview and info text are
// compared inside the loop.
TEST_F(InspectorEditingTest, TypingContentUpdatesPreviewAndInfoAtEveryKeystrokeWithoutUndo)
{
    document.selectEntrys({a});
    auto* info = control<QLabel>("contentInfoTextField");
    QString lastInfo = info->text();
    // Starts from the content "AAA", so the expected text grows to "AAA1", "AAA12" and "AAA123".
    QString typed = a->content();
    field("contentTextField")->end(false);   // a selected field shows the start of its text
    for (const char key : {'1', '2', '3'}) {
        QTest::keyClick(field("contentTextField"), key);
        typed += QLatin1Char(key);
        EXPECT_EQ(a->content(), typed);
        EXPECT_EQ(document.previewView()->barcode(), a);
        // Compared with the text of the key before, not with a fixed wording: it is enough that
        // the label was rebuilt for the new content.
        EXPECT_NE(info->text(), lastInfo);
        lastInfo = info->text();
    }
    // Typing marks the document as edited although it leaves nothing to undo.
    EXPECT_FALSE(document.undoManager().canUndo());
    EXPECT_TRUE(document.isDocumentEdited());
}

TEST_F(InspectorEditingTest, ColourWellsColourTheSelection)
{
    document.selectEntrys({a, b, c});
    pickColor("barcodeColorWell", Qt::green);
    pickColor("backgroundColorWell", Qt::cyan);
    for (const auto& barcode : {a, b, c}) {
        EXPECT_EQ(barcode->barColor(), QColor(Qt::green));
        EXPECT_EQ(barcode->backgroundColor(), QColor(Qt::cyan));
    }
    // The text colour well changes nothing.
    const QColor bars = a->barColor();
    pickColor("textColorWell", Qt::magenta);
    EXPECT_EQ(a->barColor(), bars);
    // The panel has passed to the text colour well by now. The bar colour well must have let go of
    // it, or the magenta would have reached the bars.
    EXPECT_FALSE(control<STVColorWell>("barcodeColorWell")->isActive());
}

// Presets belong to the application, so a width typed in one document must appear in the box of
// another. A width that is already a preset is not added twice, the list stays sorted, and a typed
// value that is no size is not kept.
TEST_F(InspectorEditingTest, TypedValuesJoinThePresetsOfEveryDocument)
{
    MyDocument other;
    auto otherBarcode = code128(QStringLiteral("other"), QStringLiteral("1"));
    other.documentModel()->realDataRoot()->addObject(otherBarcode);
    other.makeWindowControllers();
    document.selectEntrys({a});

    const int presetCount = int(Preferences::modulWidthArray().size());
    typeInto(comboField("modulWidthComboBox"), QStringLiteral("0.33 mm"));   // a preset
    EXPECT_EQ(Preferences::modulWidthArray().size(), presetCount);
    typeInto(comboField("modulWidthComboBox"), QStringLiteral("0.5 mm"));
    const auto presets = Preferences::modulWidthArray();
    ASSERT_EQ(presets.size(), presetCount + 1);
    // Starts at 1 to compare each preset with the one before it. The comparison is strict, so a
    // width listed twice would fail as well.
    for (qsizetype index = 1; index < presets.size(); ++index)
        EXPECT_LT(presets.at(index - 1)->numberObject().toFloat(), presets.at(index)->numberObject().toFloat());

    other.selectEntrys({otherBarcode});
    auto* otherBox = other.outlet<QComboBox>(QStringLiteral("modulWidthComboBox"));
    EXPECT_EQ(otherBox->count(), presetCount + 1);
    // A typed preset has an empty info text, shown after the number's blank.
    EXPECT_NE(otherBox->findText(QStringLiteral("0.5000 mm ")), -1);

    // A font height of 0 is no size: not kept, and the barcode keeps its font.
    const qsizetype fontHeights = Preferences::fontHeightArray().size();
    const double size = a->fontSize();
    typeInto(comboField("fontHeightComboBox"), QStringLiteral("0"));
    EXPECT_EQ(Preferences::fontHeightArray().size(), fontHeights);
    EXPECT_EQ(a->fontSize(), size);
    typeInto(comboField("fontOffsetComboBox"), QStringLiteral("-3.5 pt"));
    // Negative offsets are kept, unlike a font height of 0. The value -3.5 has an exact float
    // form, so the list can be searched by equality.
    EXPECT_TRUE(Preferences::fontOffsetArray().contains(QVariant(-3.5f)));
}

// Items are found by their number and not by their whole text: "0.33 mm" gives index 2, whose item
// reads "0.3300 mm (SC 2)". A width without a preset, here 0.5, gives -1.
TEST_F(InspectorEditingTest, TheModuleWidthBoxListsPresetsInMillimetres)
{
    document.selectEntrys({a});
    auto* box = control<QComboBox>("modulWidthComboBox");
    // Ten is the number of registered defaults; it holds because the set-up has removed stored
    // presets.
    ASSERT_EQ(box->count(), 10);
    EXPECT_EQ(box->itemText(0), QStringLiteral("0.2700 mm (SC 0)"));
    EXPECT_EQ(box->itemText(2), QStringLiteral("0.3300 mm (SC 2)"));
    EXPECT_EQ(document.comboBoxIndexOfItemWithStringValue(box, QStringLiteral("0.33 mm")), 2);
    EXPECT_EQ(document.comboBoxIndexOfItemWithStringValue(box, QStringLiteral("0.5")), -1);
    EXPECT_EQ(document.numberOfItemsInComboBox(box), 10);
    EXPECT_EQ(document.numberOfItemsInComboBox(control<QComboBox>("addOnCaptionDrawingPosition")), 0);

    // Without a unit the number is read in the line unit, millimetres here. The shown text is
    // trimmed because a preset without info text ends in a blank.
    typeInto(box->lineEdit(), QStringLiteral("0.5"));
    EXPECT_NEAR(a->barWidth(), inspectorPoints(0.5), 1e-4);
    EXPECT_EQ(box->currentText().trimmed(), QStringLiteral("0.5000 mm"));
}

// Types the sizes of the shared table with one barcode selected and again with three. The entries
// are compared as floats within a few rounding steps, which is stricter than the fixed tolerance
// of the binding table.
TEST_F(InspectorEditingTest, ATypedSizeStaysAsTypedForEverySelectedBarcode)
{
    document.showWindows();
    for (const TypedSizes::TypedSize& size : TypedSizes::typedSizes) {
        const QString key = QString::fromLatin1(size.key);
        // Put back into the three barcodes before both rounds. Otherwise the second round would
        // start from the size typed in the first, and an edit that did nothing would pass.
        const QVariant before = a->valueForKey(key);
        for (const KWTDataEntryList& selection : {KWTDataEntryList{a}, KWTDataEntryList{a, b, c}}) {
            SCOPED_TRACE(std::string(size.comboBox) + " " + size.typed
                         + ", barcodes: " + std::to_string(selection.size()));
            for (const auto& barcode : {a, b, c})
                barcode->setValueForKey(before, key);
            // Selecting comes after the reset so that the box is loaded with the restored value.
            document.selectEntrys(selection);
            auto* box = control<QComboBox>(size.comboBox);
            TypedSizes::typeIntoSizeBox(box, QString::fromLatin1(size.typed));
            for (const KWTDataEntryPtr& entry : selection)
                EXPECT_FLOAT_EQ(entry->valueForKey(key).toFloat(), TypedSizes::pointsOf(size))
                    << entry->name().toStdString();
            EXPECT_EQ(box->currentText().trimmed(), QString::fromLatin1(size.shown));
        }
    }

    // An item chosen from the list still sets its preset.
    document.selectEntrys({a, b, c});
    // The item is picked by its info text; the preset labelled SC 7 is 0.544 mm wide.
    TypedSizes::chooseSizeItem(control<QComboBox>("modulWidthComboBox"), QStringLiteral("(SC 7)"));
    for (const auto& barcode : {a, b, c})
        EXPECT_FLOAT_EQ(float(barcode->barWidth()), float(inspectorPoints(0.544))) << barcode->name().toStdString();
}

// With two barcodes selected, the content and name fields show the last one and write to it alone.
// This differs from the bound controls, which write to the whole selection.
TEST_F(InspectorEditingTest, TextFieldsWriteIntoTheEntryTheyShow)
{
    document.selectEntrys({a, b});
    ASSERT_EQ(field("contentTextField")->text(), QStringLiteral("BBB"));
    // A selected field shows the start of its text; the user types at its end.
    field("contentTextField")->end(false);
    QTest::keyClick(field("contentTextField"), 'x');
    EXPECT_EQ(a->content(), QStringLiteral("AAA"));
    EXPECT_EQ(b->content(), QStringLiteral("BBBx"));
    field("nameTextField")->end(false);
    QTest::keyClick(field("nameTextField"), 'y');
    EXPECT_EQ(a->name(), QStringLiteral("A"));
    EXPECT_EQ(b->name(), QStringLiteral("By"));
}

// Typing one side must leave the other three as each barcode has them, also where the fields are
// empty because the barcodes differ.
TEST_F(InspectorEditingTest, AQuietZoneFieldWithoutASingleValueKeepsThatSide)
{
    a->setQuietZone(QRectF(1, 2, 3, 4));
    b->setQuietZone(QRectF(5, 6, 7, 8));
    document.selectEntrys({a, b});
    // The left sides are 1 and 5, so this field has no single value. Its blank text must not be
    // written back as a 0.
    ASSERT_TRUE(field("quietZoneLeft")->text().isEmpty());
    typeInto(field("quietZoneTop"), QStringLiteral("3 mm"));
    // The rectangle carries four separate numbers and the top is the fourth, so (1, 2, 3, 4)
    // becomes (1, 2, 3, top). QRectF compares doubles almost exactly, so the expected top is
    // narrowed to float like the typed one.
    EXPECT_EQ(a->quietZone(), QRectF(1, 2, 3, float(inspectorPoints(3))));
    EXPECT_EQ(b->quietZone(), QRectF(5, 6, 7, float(inspectorPoints(3))));
}

// Letters or an empty field followed by Return must bring the old text back, with the entry, the
// preset list and the edited state unchanged.
TEST_F(InspectorEditingTest, TextThatHoldsNoNumberChangesNothing)
{
    a->setQuietZoneTop(inspectorPoints(2));
    a->setBarWidth(inspectorPoints(0.4));
    document.selectEntrys({a});
    // The setters above are not what is tested; clearing here makes the last check speak of the
    // typing alone.
    document.updateChangeCount(Document::ChangeType::ChangeCleared);
    const qsizetype presetCount = Preferences::modulWidthArray().size();
    for (const char* text : {"abc", ""}) {
        SCOPED_TRACE(text);
        EXPECT_NO_THROW(typeInto(field("quietZoneTop"), QString::fromLatin1(text)));
        EXPECT_DOUBLE_EQ(a->quietZoneTop(), inspectorPoints(2));
        EXPECT_EQ(field("quietZoneTop")->text(), QStringLiteral("2.00 mm"));
        EXPECT_NO_THROW(typeInto(comboField("modulWidthComboBox"), QString::fromLatin1(text)));
        EXPECT_NEAR(a->barWidth(), inspectorPoints(0.4), 1e-5);
        EXPECT_EQ(comboField("modulWidthComboBox")->text(), QStringLiteral("0.4000 mm"));
    }
    EXPECT_EQ(Preferences::modulWidthArray().size(), presetCount);
    EXPECT_FALSE(document.isDocumentEdited());
}

namespace {

// The panel's list of families, and a click on one of them.
void chooseFamilyInPanel(QFontDialog& panel, const QString& family)
{
    // A QFontDialog holds several list views, for families, styles and sizes, so the family list
    // is recognised by its rows.
    for (QListView* list : panel.findChildren<QListView*>()) {
        // An exact match keeps "DejaVu Sans" from finding "DejaVu Sans Mono". One hit is enough.
        const QModelIndexList rows =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, family, 1, Qt::MatchExactly);
        // A list of one or two rows is passed over even when it holds the name.
        if (!rows.isEmpty() && list->model()->rowCount() > 2) {
            list->setCurrentIndex(rows.first());
            return;
        }
    }
    ADD_FAILURE() << "the panel lists no family " << family.toStdString();
}

} // namespace

// The panel opens on the caption font's own face; another family keeps that face's style, and the
// font field shows the whole name, or its start with the whole name as tool tip.
TEST_F(InspectorEditingTest, TheFontPanelKeepsTheCaptionsFaceAcrossFamilies)
{
    // A row gives the caption's family and weight, the family to click and the name to be shown.
    // The bold row must keep its weight and so reads "DejaVu Serif Bold"; a normal weight adds no
    // word. The DejaVu fonts have to be installed.
    const struct
    {
        const char* family;
        QFont::Weight weight;
        const char* otherFamily;
        const char* shownName;
    } rows[] = {{"DejaVu Sans", QFont::Normal, "DejaVu Serif", "DejaVu Serif"},
                {"DejaVu Sans", QFont::Bold, "DejaVu Serif", "DejaVu Serif Bold"},
                {"DejaVu Serif", QFont::Normal, "DejaVu Sans", "DejaVu Sans"}};
    FontManager& manager = FontManager::sharedFontManager();
    QWidget* window = document.window();
    // The window is shown so that the font field has a real width, which decides how much of the
    // name it can display.
    window->show();
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.family << " " << int(row.weight));
        QFont caption(QString::fromLatin1(row.family), 12);
        caption.setWeight(row.weight);
        a->setFont(caption);
        // From the second row on, the first barcode is still selected. Going through another one
        // makes its selection a real change, which loads the font just set.
        document.selectEntrys({b});
        document.selectEntrys({a});
        document.chooseFontButtonAction();
        QFontDialog* panel = manager.fontPanel();
        EXPECT_EQ(panel->currentFont().family(), QString::fromLatin1(row.family));
        EXPECT_EQ(panel->currentFont().style(), QFont::StyleNormal);
        EXPECT_EQ(panel->currentFont().weight(), row.weight);

        chooseFamilyInPanel(*panel, QString::fromLatin1(row.otherFamily));
        // QFontInfo reports the font really in use, so a substitute for a family that is not
        // installed would be noticed.
        EXPECT_EQ(QFontInfo(a->font()).family(), QString::fromLatin1(row.otherFamily));
        EXPECT_EQ(QFontInfo(a->font()).style(), QFont::StyleNormal);
        EXPECT_EQ(QFontInfo(a->font()).weight(), row.weight);
        // Lets pending events such as a new layout run before the displayed text is read.
        QCoreApplication::processEvents();
        auto* fontField = control<ElidingTextField>("fontTextField");
        EXPECT_EQ(fontField->text(), QString::fromLatin1(row.shownName));
        EXPECT_EQ(fontField->displayedText(), fontField->text());
    }

    // Too narrow for the name: its start and an ellipsis, and the whole name as tool tip.
    auto* fontField = control<ElidingTextField>("fontTextField");
    // The last row has left "DejaVu Sans" in the field. Only displayedText() is shortened; text()
    // keeps the whole name.
    fontField->setFixedWidth(60);
    EXPECT_TRUE(fontField->displayedText().endsWith(QChar(0x2026))) << fontField->displayedText().toStdString();
    // Sent by hand to spare the wait for a resting mouse. The tool tip is read after the event,
    // when the field has had its chance to set it.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), fontField->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(fontField, &help);
    EXPECT_EQ(fontField->toolTip(), fontField->text());
}

// The font goes to the first selected entry, and only if that is a barcode: with the group in
// front, the barcode behind it keeps its font.
TEST_F(InspectorEditingTest, AFontFromThePanelGoesToTheFirstBarcodeOnly)
{
    document.selectEntrys({a});
    FontManager& manager = FontManager::sharedFontManager();
    EXPECT_EQ(manager.target(), &document);
    EXPECT_EQ(document.validModesForFontPanel(manager), 7);
    document.chooseFontButtonAction();
    // Setting the dialog's current font reports a change at once and so stands for the user's
    // choice.
    manager.fontPanel()->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 17));
    EXPECT_EQ(a->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(a->fontSize(), 17);

    // A group first in the selection: nothing changes.
    document.selectEntrys({folder, b});
    const QFont before = b->font();
    manager.fontPanel()->setCurrentFont(QFont(QStringLiteral("DejaVu Sans Mono"), 11));
    EXPECT_EQ(b->font(), before);
}

// The bindings name their key paths as text: a misspelt one leaves its control showing "Not
// applicable" for every barcode and writing nowhere.
TEST_F(InspectorEditingTest, EveryBindingReadsAKeyPathOfTheBarcode)
{
    const QString selectionPrefix = QStringLiteral("selection.");
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(document.inspectorBindings().empty());
    for (const std::unique_ptr<InspectorBinding>& binding : document.inspectorBindings()) {
        const std::optional<TRVBindingInfo> info = binding->infoForBinding(Binding::valueBinding);
        ASSERT_TRUE(info);
        SCOPED_TRACE(info->observedKeyPath.toStdString());
        ASSERT_TRUE(info->observedKeyPath.startsWith(selectionPrefix));
        // The prefix is cut off because the path is read from a barcode directly:
        // "selection.barWidth" would be asked for as "barWidth". The value does not matter, only
        // that the key is known.
        EXPECT_NO_THROW(a->valueForKeyPath(info->observedKeyPath.mid(selectionPrefix.size())));
    }
}
