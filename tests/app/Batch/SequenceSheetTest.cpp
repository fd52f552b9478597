/*
 * Drives the dialog that turns start, end, increment and format fields into a numbered run of
 * barcodes, first by itself and then through a document. The tests set the fields directly and
 * read back the item count, preview rows, refusal text and OK button. After OK the run continues
 * while events are processed, so the document tests wait on the progress controller before they
 * look at the data root or the undo manager. The fixture resets the shared user defaults around
 * each test. The end value is exclusive: 0 to 1000 by 1 gives 1000 items.
 */
#include "Batch/SequenceSheet.h"

#include "../Documents/EntryFixtures.h"
#include "Application/PreferencePanels/Preferences.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "Documents/DocumentModel.h"
#include "Documents/MyDocument.h"
#include "ProgressSheet/TRVProgressWindow.h"
#include "ProgressSheet/TRVProgressWindowController.h"
#include "Rulers/TRVLineNumberRuler.h"
#include "TabCycle.h"
#include "TestSupport.h"
#include "UndoManager/UndoManager.h"
#include "UserDefaults/UserDefaults.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontMetricsF>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// An upper bound, not a delay: QTest::qWaitFor returns as soon as its condition holds, so a
// passing test does not spend the twenty seconds.
constexpr int sequenceWaitMilliseconds = 20000;

// Expected texts come from the localized string table, so the comparisons do not tie the tests to
// one language.
QString sequenceDocumentText(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
}

// The settings that storeValues() writes and a new sheet opens with. A key missing here would let
// a value stored by one test show up in the next.
const QStringList sequenceKeys = {STVSequenceStartValueKey,      STVSequenceEndValueKey,
                                  STVSequenceIncrementByKey,     STVSequenceFormatKey,
                                  STVSequenceBarcodePopupTagKey, STVSequenceCreateGroupKey};

class SequenceSheetTest : public ::testing::Test
{
protected:
    // Removing the stored values uncovers the registered defaults, so each test starts from 1, 100
    // and 10. TearDown() repeats this so that values stored by the last test do not stay behind.
    void SetUp() override
    {
        Preferences::registerDefaults();
        for (const QString& key : sequenceKeys)
            UserDefaults::standardUserDefaults().removeObjectForKey(key);
    }
    void TearDown() override { SetUp(); }
    static QString ean13Name() { return symbologyName(QStringLiteral("EAN13")); }
    static QString groupSuffix() { return sequenceDocumentText("NewGroupName"); }
    // The document's sheet, opened from its active window, once it has the keyboard; none when not.
    static SequenceSheet* openWithTheKeyboard(MyDocument& document)
    {
        document.makeWindowControllers();
        document.showWindows();
        // Key events need an active window. If the platform does not grant activation in time, the
        // nullptr makes the caller's ASSERT_TRUE stop the test before keys go to the wrong place.
        document.window()->activateWindow();
        if (!QTest::qWaitForWindowActive(document.window()))
            return nullptr;
        document.startSequenceEditor();
        SequenceSheet* sheet = document.sequenceEditorWindow();
        // The sheet becomes active through the event loop, not within startSequenceEditor(), so
        // keys sent at once could still reach the document window.
        if (!sheet || !QTest::qWaitFor([sheet] { return QApplication::activeWindow() == sheet; }))
            return nullptr;
        return sheet;
    }
};
} // namespace

TEST_F(SequenceSheetTest, OpensWithTheStoredDefaults)
{
    SequenceSheet sheet(nullptr);
    EXPECT_EQ(sheet.sequenceStartValueTextField()->text(), QStringLiteral("1"));
    EXPECT_EQ(sheet.sequenceEndValue()->text(), QStringLiteral("100"));
    EXPECT_EQ(sheet.sequenceIcrementByTextField()->text(), QStringLiteral("10"));
    EXPECT_EQ(sheet.sequenceFormatTextField()->text(), QStringLiteral("$$$$$$$$$$$$"));
    EXPECT_EQ(sheet.selectedClassName(), QStringLiteral("EAN13"));
    EXPECT_EQ(sheet.mode(), SequenceSheet::TypeMode);
    // With no selected barcode passed in there is nothing to copy, so only the type mode is on
    // offer.
    EXPECT_FALSE(sheet.sequenceBarcodeCreateRadioButton()->button(SequenceSheet::CopyMode)->isEnabled());
    EXPECT_TRUE(sheet.sequenceCreateGroupButton()->isChecked());
    EXPECT_EQ(sheet.groupName(), ean13Name() + QStringLiteral(": ") + groupSuffix());
    // The series is 1, 11, 21 and so on up to 91; the next value, 101, lies past the end value
    // 100.
    EXPECT_EQ(sheet.itemCount(), 10);
    EXPECT_EQ(sheet.sequenceTableView()->rowCount(), 10);
    EXPECT_TRUE(sheet.sequenceOkButton()->isEnabled());
    EXPECT_EQ(sheet.sequenceZoomPopupButton()->currentData().toInt(), 100);
}

// The count is computed from the fields, not by building the items, so even an absurdly long
// series gets an exact number while OK stays disabled.
TEST_F(SequenceSheetTest, CountsHugeSeriesButRefusesThemAndEmptyOnes)
{
    SequenceSheet sheet(nullptr);
    sheet.sequenceEndValue()->setText(QStringLiteral("1000000000001"));
    // The preview stops at 99 rows however long the series is. The full count is (1000000000001 -
    // 1) / 10 = 100000000000, which does not fit in 32 bits.
    EXPECT_EQ(sheet.sequenceTableView()->rowCount(), 99);
    EXPECT_EQ(sheet.itemCount(), 100000000000);
    EXPECT_TRUE(sheet.sequenceCreateInfoLabel()->text().contains(QStringLiteral("100000000000")));
    EXPECT_FALSE(sheet.sequenceOkButton()->isEnabled());
    // Start and end are now both 1. As the end is exclusive, this gives no item at all rather than
    // one.
    sheet.sequenceEndValue()->setText(QStringLiteral("1"));
    EXPECT_EQ(sheet.itemCount(), 0);
    EXPECT_EQ(sheet.sequenceTableView()->rowCount(), 0);
    EXPECT_FALSE(sheet.sequenceOkButton()->isEnabled());
}

TEST_F(SequenceSheetTest, SaysWhyTheFieldsMakeNoSeries)
{
    const QString tooMany = stringWithFormat(sequenceDocumentText("SequenceTooManyItems"), {100000});
    const QString noProgress = sequenceDocumentText("SequenceNoProgress");
    // Each row is one state of the three fields with the refusal text it must give. The limit is
    // exact: 0 to 100000 by 1 makes 100000 items and passes, while 100001 as the end makes one
    // more and is refused. A thousands separator, as in 1,000, makes the text no number. The last
    // row has a twenty-digit start and a minute increment, which together need too many digits.
    const struct {
        const char* start;
        const char* end;
        const char* increment;
        QString reason;   // empty: none
        bool canMake;
    } cases[] = {
        {"1", "100", "10", {}, true},
        {"abc", "100", "10", stringWithFormat(sequenceDocumentText("SequenceNotANumber"), {QStringLiteral("abc")}), false},
        {"1", "100", "1,000", stringWithFormat(sequenceDocumentText("SequenceNotANumber"), {QStringLiteral("1,000")}), false},
        {"1", "10000000", "1", tooMany, false},
        {"0", "100000", "1", {}, true},
        {"0", "100001", "1", tooMany, false},
        {"1", "100", "0", noProgress, false},
        {"1", "100", "-1", noProgress, false},
        {"100", "1", "1", noProgress, false},
        {"5", "5", "1", noProgress, false},
        {"12345678901234567890", "12345678901234567890.0000000000000001", "0.000000000000000000001",
         sequenceDocumentText("SequenceTooManyDigits"), false},
    };
    // One sheet serves all rows, so a refusal must also be cleared again: the row from 0 to 100000
    // comes right after a refused one and must show no reason.
    SequenceSheet sheet(nullptr);
    for (const auto& fields : cases) {
        SCOPED_TRACE(std::string(fields.start) + " " + fields.end + " " + fields.increment);
        sheet.sequenceStartValueTextField()->setText(QLatin1String(fields.start));
        sheet.sequenceEndValue()->setText(QLatin1String(fields.end));
        sheet.sequenceIcrementByTextField()->setText(QLatin1String(fields.increment));
        // The label must be up to date as soon as setText() returns, since no events are processed
        // in between. A row without a reason holds a null QString, which compares equal to the
        // label's empty text.
        EXPECT_EQ(sheet.sequenceRefusalLabel()->text(), fields.reason);
        EXPECT_EQ(sheet.sequenceOkButton()->isEnabled(), fields.canMake);
    }
}

TEST_F(SequenceSheetTest, SelectedBarcodeOpensInCopyMode)
{
    const auto selected = EntryFixtures::code128(QStringLiteral("Code 128: 000123"), QStringLiteral("000123"));
    SequenceSheet sheet(selected);
    EXPECT_EQ(sheet.mode(), SequenceSheet::CopyMode);
    EXPECT_FALSE(sheet.sequenceBarcodePopup()->isEnabled());
    // Copy mode hands out the very object that was selected, compared here by address; type mode
    // below has no template and returns nullptr.
    EXPECT_EQ(sheet.effectiveTemplate(), selected.get());
    // The group name keeps the symbology part and drops the barcode's own number, 000123.
    EXPECT_EQ(sheet.groupName(), QStringLiteral("Code 128: ") + groupSuffix());

    sheet.sequenceBarcodeCreateRadioButton()->button(SequenceSheet::TypeMode)->click();
    EXPECT_TRUE(sheet.sequenceBarcodePopup()->isEnabled());
    EXPECT_EQ(sheet.effectiveTemplate(), nullptr);
    EXPECT_EQ(sheet.groupName(), ean13Name() + QStringLiteral(": ") + groupSuffix());
}

// On a change of symbology only the part before the colon is replaced. "EAN-8: My Series" becomes
// the Code 128 name followed by ": My Series", even though EAN-8 was not the selected type; text
// without a prefix, such as "MySeries", is kept whole and gets one.
TEST_F(SequenceSheetTest, SymbologyChangeKeepsTheGroupNameSuffix)
{
    SequenceSheet sheet(nullptr);
    QComboBox* popup = sheet.sequenceBarcodePopup();
    const int ean8 = popup->findData(QStringLiteral("EAN8"));
    const int code128 = popup->findData(QStringLiteral("Code128"));
    ASSERT_GE(ean8, 0);
    ASSERT_GE(code128, 0);
    sheet.sequenceCreateGroupNameTextField()->setText(QStringLiteral("EAN-8: My Series"));
    popup->setCurrentIndex(code128);
    // QComboBox::setCurrentIndex() does not emit activated(), the signal for a choice by the user,
    // so the test calls the handler itself.
    sheet.sequenceBarcodePopupChanged();
    EXPECT_EQ(sheet.groupName(), popup->itemText(code128) + QStringLiteral(": My Series"));

    sheet.sequenceCreateGroupNameTextField()->setText(QStringLiteral("MySeries"));
    popup->setCurrentIndex(ean8);
    sheet.sequenceBarcodePopupChanged();
    EXPECT_EQ(sheet.groupName(), popup->itemText(ean8) + QStringLiteral(": MySeries"));

    // With grouping off, groupName() is null, and a change of symbology leaves the text in the
    // field alone. The field therefore still shows the EAN-8 name at the end.
    sheet.sequenceCreateGroupButton()->setChecked(false);
    popup->setCurrentIndex(code128);
    sheet.sequenceBarcodePopupChanged();
    EXPECT_TRUE(sheet.groupName().isNull());
    EXPECT_EQ(sheet.sequenceCreateGroupNameTextField()->text(), popup->itemText(ean8) + QStringLiteral(": MySeries"));
}

TEST_F(SequenceSheetTest, OnlyStoringKeepsTheValues)
{
    {
        SequenceSheet sheet(nullptr);
        sheet.sequenceStartValueTextField()->setText(QStringLiteral("5"));
        sheet.reject();
    }
    // The registered default still shows through, so reject() has stored nothing.
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(STVSequenceStartValueKey), QStringLiteral("1"));

    SequenceSheet sheet(nullptr);
    sheet.sequenceStartValueTextField()->setText(QStringLiteral("5"));
    sheet.sequenceEndValue()->setText(QStringLiteral("50"));
    sheet.sequenceIcrementByTextField()->setText(QStringLiteral("5"));
    sheet.sequenceFormatTextField()->setText(QStringLiteral("A$$"));
    sheet.sequenceBarcodePopup()->setCurrentIndex(sheet.sequenceBarcodePopup()->findData(QStringLiteral("Code128")));
    sheet.sequenceCreateGroupButton()->setChecked(false);
    sheet.storeValues();
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.stringForKey(STVSequenceStartValueKey), QStringLiteral("5"));
    EXPECT_EQ(defaults.stringForKey(STVSequenceEndValueKey), QStringLiteral("50"));
    EXPECT_EQ(defaults.stringForKey(STVSequenceIncrementByKey), QStringLiteral("5"));
    EXPECT_EQ(defaults.stringForKey(STVSequenceFormatKey), QStringLiteral("A$$"));
    // Checks only that a tag was stored. That it leads back to Code 128 is shown by the reopened
    // sheet below.
    EXPECT_NE(defaults.integerForKey(STVSequenceBarcodePopupTagKey), 0);
    EXPECT_FALSE(defaults.boolForKey(STVSequenceCreateGroupKey));

    SequenceSheet reopened(nullptr);
    EXPECT_EQ(reopened.selectedClassName(), QStringLiteral("Code128"));
    // 5, 10 and so on up to 45: nine values, with the end value 50 left out.
    EXPECT_EQ(reopened.itemCount(), 9);
}

TEST_F(SequenceSheetTest, RunInsertsGroupAndBarcodesAsOneUndoStep)
{
    MyDocument document;
    document.makeWindowControllers();
    document.showWindows();
    ASSERT_TRUE(MyDocument::commands().contains(MyDocument::startSequenceEditorAction));
    document.startSequenceEditor();
    SequenceSheet* sheet = document.sequenceEditorWindow();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(document.isDocumentEdited());
    QComboBox* zoom = sheet->sequenceZoomPopupButton();
    zoom->setCurrentIndex(zoom->findData(200));
    // Sent by hand because setCurrentIndex() does not emit activated(). Opening the sheet leaves
    // the document unedited, but choosing a zoom marks it as edited.
    Q_EMIT zoom->activated(zoom->currentIndex());
    EXPECT_TRUE(document.isDocumentEdited());
    sheet->sequenceStartValueTextField()->setText(QStringLiteral("0"));
    sheet->sequenceEndValue()->setText(QStringLiteral("1000"));
    sheet->sequenceIcrementByTextField()->setText(QStringLiteral("1"));
    sheet->sequenceOkButton()->click();
    const KWTDataEntryPtr root = document.documentModel()->realDataRoot();
    // Both conditions are needed: the group must be in the tree and the progress controller gone,
    // or the checks could run before the run has finished. The root gains one object, since the
    // 1000 barcodes sit inside the group.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->objectCount() == 1 && !document.progressWindowController(); },
                                sequenceWaitMilliseconds));
    const KWTDataEntryPtr group = root->objectAtIndex(0);
    EXPECT_EQ(group->objectCount(), 1000);
    EXPECT_EQ(document.undoManager().undoActionName(), sequenceDocumentText("NewBarcodeSequenceUndoName"));
    // A single undo must remove the group with its contents, and a single redo must bring back all
    // 1000 barcodes.
    document.undoManager().undo();
    EXPECT_EQ(root->objectCount(), 0);
    document.undoManager().redo();
    ASSERT_EQ(root->objectCount(), 1);
    EXPECT_EQ(root->objectAtIndex(0)->objectCount(), 1000);
}

// Typing replaces the start value as the sheet opens; a second field is reached by Tab.
TEST_F(SequenceSheetTest, TypingAsTheSheetOpensReplacesTheStartValue)
{
    MyDocument document;
    SequenceSheet* sheet = openWithTheKeyboard(document);
    ASSERT_TRUE(sheet);
    // The result is "5" and not "15" or "51" only if the start value is selected when the sheet
    // opens. The focus widget is asked for anew before each key because Tab moves it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    EXPECT_EQ(sheet->sequenceStartValueTextField()->text(), QStringLiteral("5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20"));
    EXPECT_EQ(sheet->sequenceEndValue()->text(), QStringLiteral("20"));
    sheet->reject();
}

// The preview list takes the arrows; Tab goes on round the sheet's controls.
TEST_F(SequenceSheetTest, TabGoesRoundEveryControlOfTheSheet)
{
    MyDocument document;
    SequenceSheet* sheet = openWithTheKeyboard(document);
    ASSERT_TRUE(sheet);
    const std::optional<QWidgetList> cycle = TestSupport::tabCycle();
    ASSERT_TRUE(cycle) << "Tab is caught or loses the focus";
    // Checked control by control so that a failure names the class of the widget that Tab misses.
    for (QWidget* control : TestSupport::usableControls(sheet))
        EXPECT_TRUE(TestSupport::tabReaches(*cycle, control)) << control->metaObject()->className();
    sheet->reject();
}

TEST_F(SequenceSheetTest, TheRulerBesideThePreviewFitsItsWidestRowNumber)
{
    SequenceSheet sheet(nullptr);
    sheet.show();
    const TRVLineNumberRuler* ruler = sheet.sequencePreviewRulerView();
    ASSERT_TRUE(ruler);
    // A number sits 6 points inside the ruler's right edge and needs as much room on its left.
    const auto fits = [ruler](const char* widest) {
        // The 12 is 6 points on each side of the number. Measuring with the ruler's own font keeps
        // the check valid for other fonts.
        return ruler->width() >= QFontMetricsF(ruler->font()).horizontalAdvance(QString::fromLatin1(widest)) + 12;
    };
    ASSERT_EQ(sheet.sequenceTableView()->rowCount(), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fits("10"); }, sequenceWaitMilliseconds)) << ruler->width();
    sheet.sequenceEndValue()->setText(QStringLiteral("1000"));
    sheet.sequenceIcrementByTextField()->setText(QStringLiteral("1"));
    // The series has 999 items, but the preview is cut at 99 rows, so the widest number the ruler
    // has to fit is 99.
    ASSERT_EQ(sheet.sequenceTableView()->rowCount(), 99);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fits("99"); }, sequenceWaitMilliseconds)) << ruler->width();
}

TEST_F(SequenceSheetTest, CancelOnTheProgressSheetAddsNothingAndLeavesNoUndoStep)
{
    MyDocument document;
    document.makeWindowControllers();
    document.showWindows();
    document.startSequenceEditor();
    SequenceSheet* sheet = document.sequenceEditorWindow();
    ASSERT_TRUE(sheet);
    // The largest run a sheet allows: long enough to be cancelled midway.
    sheet->sequenceStartValueTextField()->setText(QStringLiteral("0"));
    // 0 to the maximum by 1 gives exactly the maximum number of items, which is still accepted.
    sheet->sequenceEndValue()->setText(QString::number(SequenceBatch::maximumItemCount));
    sheet->sequenceIcrementByTextField()->setText(QStringLiteral("1"));
    ASSERT_TRUE(sheet->sequenceOkButton()->isEnabled());
    sheet->sequenceOkButton()->click();

    // Holding a shared pointer keeps the controller alive here even when the document drops its
    // own reference after the cancel.
    std::shared_ptr<TRVProgressWindowController> progress;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (progress = document.progressWindowController()) != nullptr; }, sequenceWaitMilliseconds));
    TRVProgressWindow* progressSheet = progress->window();
    ASSERT_TRUE(progressSheet->isVisible());
    ASSERT_TRUE(progressSheet->cancelButton->isVisible());
    ASSERT_TRUE(progressSheet->cancelButton->isEnabled());
    progressSheet->cancelButton->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !document.progressWindowController(); }, sequenceWaitMilliseconds));
    // Delivers what is still queued, so that an insertion arriving late would be seen by the two
    // checks below.
    ASSERT_TRUE(TestSupport::deliverQueuedEvents());
    EXPECT_EQ(document.documentModel()->realDataRoot()->objectCount(), 0);
    EXPECT_FALSE(document.undoManager().canUndo());
}
