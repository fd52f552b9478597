/*
 * Drives the bulk import of a data file from the open panel to the finished barcodes, with the
 * dialog's buttons, headers and keys worked as a user would. The fixture holds a document whose
 * controller owns the panel, the dialog and the rows read; choose() brings a test to the dialog or
 * to an alert, and runToEnd() takes it through the import. Results are then read from the
 * document's entry tree, its undo manager and the user defaults. The defaults are shared by the
 * whole process, so they are reset around each test. The last test calls the static barcode maker
 * directly, without a document.
 */
#include "Batch/DocumentBulkDataWindowController.h"

#include "../Documents/EntryFixtures.h"
#include "Alerts/TRVAlert.h"
#include "Application/PreferencePanels/Preferences.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Bundle/Bundle.h"
#include "Documents/DocumentModel.h"
#include "Documents/MyDocument.h"
#include "TableGrid/TRVTableGrid.h"
#include "TableGrid/TRVTableGridHeaderView.h"
#include "TestSupport.h"
#include "UndoManager/UndoManager.h"
#include "UserDefaults/UserDefaults.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Upper limit for each polling wait; a wait ends as soon as its condition holds.
constexpr int bulkWaitMilliseconds = 20000;

// Looks up the text the application itself shows, so the comparisons do not depend on the language
// or the wording.
QString bulkDocumentText(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
}

QString fixture(const char* name)
{
    return TestSupport::dataPath(QStringLiteral("app/bulk-data/") + QString::fromLatin1(name));
}

// The import settings the dialog keeps in the user defaults. A value left by one test would change
// the starting state of the next.
const QStringList dataKeys = {STVDataBarcodePopupTagKey, STVDataCreateGroupKey, STVDataFirstRowIsHeaderKey};

// The buttons argument is the state after the event: LeftButton for a press and during a drag,
// NoButton for a release. Sending the events directly lets a test keep the button down across
// several moves.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, widget->mapToGlobal(position), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class DocumentBulkDataWindowControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered defaults are the fallback for keys without a stored value, so removing the
        // three keys brings the registered values back into force.
        // CancelAnywhereStoresAndAddsNothing relies on that when it expects the group setting to
        // be true.
        Preferences::registerDefaults();
        for (const QString& key : dataKeys)
            UserDefaults::standardUserDefaults().removeObjectForKey(key);
        document.makeWindowControllers();
        document.showWindows();
    }
    void TearDown() override
    {
        for (const QString& key : dataKeys)
            UserDefaults::standardUserDefaults().removeObjectForKey(key);
    }

    DocumentBulkDataWindowController* controller() const { return document.bulkDataWindowController(); }
    KWTDataEntryPtr root() const { return document.documentModel()->realDataRoot(); }
    // Looks through the alerts below the document window and skips hidden ones, so an alert that
    // was answered but still exists is not taken for a new one. Null means that no alert is on
    // screen.
    TRVAlert* shownAlert() const
    {
        for (TRVAlert* alert : document.window()->findChildren<TRVAlert*>())
            if (alert->isVisible())
                return alert;
        return nullptr;
    }
    // Tests each pointer in turn, so it can also be asked before there is a controller or a
    // dialog.
    bool dialogShown() const { return controller() && controller()->window() && controller()->window()->isVisible(); }

    // Chooses the file in the open panel, as the user would; answers once the dialog or an alert shows.
    void choose(const QString& path)
    {
        // A failed ASSERT in this helper leaves only the helper, not the test. That is why callers
        // check dialogShown() or shownAlert() again straight after it.
        document.newBarcodesFromDataFile();
        ASSERT_TRUE(controller());
        QFileDialog* panel = controller()->openPanel();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->isVisible(); }, bulkWaitMilliseconds));
        panel->selectFile(path);
        // The cast is needed because accept is protected in QFileDialog but public in QDialog.
        static_cast<QDialog*>(panel)->accept(); // as the Open button does
        // Either outcome ends the wait, so a file that cannot be read shows up at once as an alert
        // and does not run into the time limit.
        ASSERT_TRUE(QTest::qWaitFor([this] { return dialogShown() || shownAlert(); }, bulkWaitMilliseconds));
    }
    void answerAlert()
    {
        ASSERT_TRUE(shownAlert());
        // Clicks the first button, then delivers the queued events so that whatever the answer
        // sets off has happened before the test goes on.
        shownAlert()->buttons().first()->click();
        ASSERT_TRUE(TestSupport::deliverQueuedEvents());
    }
    void selectPopupClass(const char* className)
    {
        QComboBox* popup = controller()->barcodePopup();
        popup->setCurrentIndex(popup->findData(QString::fromLatin1(className)));
        // Setting the index from code does not emit activated; without this line the dialog would
        // not learn of the choice as it does from a user.
        Q_EMIT popup->activated(popup->currentIndex());
    }
    void clickColumnHeader(qsizetype column)
    {
        TRVTableGridHeaderView* strip = controller()->gridView()->columnHeaderView();
        // The point is the centre of the header, in the strip's own coordinates; sendMouse adds
        // the global position.
        const QPointF point = strip->headerRectOfColumn(column).center();
        sendMouse(strip, QEvent::MouseButtonPress, point, Qt::LeftButton);
        sendMouse(strip, QEvent::MouseButtonRelease, point, Qt::NoButton);
    }
    // Presses OK until the dialog closes and waits for the run to end.
    void runToEnd()
    {
        controller()->okButton()->click();
        // A symbology with an add-on step is still open after the first press and needs a second.
        // One that is already in its last step, or has just one, closes at once.
        if (dialogShown())
            controller()->okButton()->click();
        ASSERT_FALSE(dialogShown());
        // Waits first for the progress window to appear and then for it to go. Waiting only for
        // its absence would succeed before the run had begun.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return document.progressWindowController() != nullptr; }, bulkWaitMilliseconds));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !document.progressWindowController(); }, bulkWaitMilliseconds));
    }
    // Joins the fields with a bar so that rows can be compared as plain strings. A row of two
    // empty fields gives "|", and a row with a single field has no bar at all.
    QStringList rowTexts() const
    {
        QStringList texts;
        for (const QStringList& row : controller()->rowArrays())
            texts << row.join(u'|');
        return texts;
    }
    // Asks the grid for its header strings, so the result covers both the titles from a header row
    // and the numbers shown without one.
    QStringList titles() const
    {
        QStringList texts;
        for (qsizetype column = 0; column < controller()->numberOfColumns(); ++column)
            texts << controller()->gridView()->_headerStringForColumn(column);
        return texts;
    }

    // GoogleTest builds a new fixture object for each test, so every test starts with its own
    // document, entry tree and undo history.
    MyDocument document;
};
} // namespace

TEST_F(DocumentBulkDataWindowControllerTest, ReadsRowsWithTheDetectedSeparatorAndDropsBlankLines)
{
    // The rows are written as rowTexts() gives them. In the third file the line with only a
    // separator stays as "|", two empty fields, since it is not a blank line.
    const struct
    {
        const char* file;
        QStringList rows;
    } cases[] = {
        {"semicolons/data.csv", {"a|b|c", "1|2|3"}},
        {"no-separator/data.txt", {"4006381333931", "9780201379624"}},
        {"ean13-with-add-ons/data.csv", {"400638133393|12", "978020137962|", "|", "501234567890|54321"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.file);
        choose(fixture(row.file));
        ASSERT_TRUE(dialogShown());
        EXPECT_EQ(rowTexts(), row.rows);
        EXPECT_EQ(controller()->gridView()->numberOfRows(), row.rows.size());
        // Without a header row the columns are titled by their index, starting at 0.
        EXPECT_EQ(titles().first(), QStringLiteral("0"));
        // Closing the dialog lets the next file start from the panel again in the same document.
        controller()->cancelButton()->click();
        EXPECT_FALSE(dialogShown());
    }
    EXPECT_EQ(root()->objectCount(), 0);
}

TEST_F(DocumentBulkDataWindowControllerTest, HeaderRowGivesTheTitlesAndMovesWhenToggled)
{
    // Switches the header setting on beforehand, so that the one-line file has to override it.
    UserDefaults::standardUserDefaults().setBoolForKey(true, STVDataFirstRowIsHeaderKey);
    choose(fixture("one-line/data.csv"));
    ASSERT_TRUE(dialogShown());
    // A single row cannot be the header, as no data would be left. The box is therefore off and
    // disabled, and the row stays among the data.
    EXPECT_FALSE(controller()->firstRowIsHeaderButton()->isChecked());
    EXPECT_FALSE(controller()->firstRowIsHeaderButton()->isEnabled());
    EXPECT_EQ(rowTexts(), QStringList{"only|line"});
    controller()->cancelButton()->click();

    choose(fixture("three-lines/data.csv"));
    ASSERT_TRUE(dialogShown());
    EXPECT_TRUE(controller()->firstRowIsHeaderButton()->isEnabled());
    // The stored setting applies again to this file, so the one-line file did not overwrite it.
    // The first of the three lines has moved out of the rows into the titles.
    EXPECT_EQ(rowTexts(), (QStringList{"4006381333931|12|a rather long third field", "9780201379624"}));
    // The header line has two fields but the widest row has three, so the third column falls back
    // to its index, 2.
    EXPECT_EQ(titles(), (QStringList{"Code", "Add-on", "2"}));

    // Switching the box off puts the header line back among the rows, three in all, and the titles
    // become indexes. Switching it on again takes the same line out once more.
    controller()->firstRowIsHeaderButton()->click();
    EXPECT_EQ(controller()->rowArrays().size(), 3);
    EXPECT_EQ(titles(), (QStringList{"0", "1", "2"}));
    controller()->firstRowIsHeaderButton()->click();
    EXPECT_EQ(rowTexts().first(), QStringLiteral("4006381333931|12|a rather long third field"));
    EXPECT_EQ(titles().first(), QStringLiteral("Code"));

    // Widths come from the top row shown: at least 60 points, else its text plus 5.
    QFont font = QApplication::font();
    // The expected width has to be measured with the size the grid uses, or the comparison below
    // would fail.
    font.setPixelSize(12);
    TRVTableGrid* grid = controller()->gridView();
    // The top row shown has "12" in column 1, far narrower than 60 points, so the minimum applies.
    EXPECT_EQ(grid->_widthForColumn(1), 60.0f);
    EXPECT_FLOAT_EQ(grid->_widthForColumn(2),
                    float(QFontMetricsF(font).horizontalAdvance(QStringLiteral("a rather long third field")) + 5));
    // Column 3 lies past the last column, 2, and still gets the minimum width.
    EXPECT_EQ(grid->_widthForColumn(3), 60.0f);

    controller()->cancelButton()->click();
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(STVDataFirstRowIsHeaderKey));
}

TEST_F(DocumentBulkDataWindowControllerTest, OneColumnAtATimeAndNeverARow)
{
    choose(fixture("semicolons/data.csv"));
    ASSERT_TRUE(dialogShown());
    TRVTableGrid* grid = controller()->gridView();
    // No column is selected yet, and without a content column there is nothing to import, so OK is
    // disabled.
    EXPECT_FALSE(controller()->okButton()->isEnabled());

    // Proposes a range of columns that begins at 1; the grid may keep only the lowest of them, and
    // that one becomes the content column.
    grid->setSelectedColumnIndexes(TRVTableGrid::indexSetWithIndexesInRange(1, 2));
    EXPECT_EQ(*grid->selectedColumnIndexes(), TRVIndexSet{1});
    EXPECT_EQ(controller()->contentColumnIndex(), 1);
    EXPECT_TRUE(controller()->okButton()->isEnabled());

    // A row header proposes its row and every column: no row, and the first column.
    TRVTableGridHeaderView* rowStrip = grid->rowHeaderView();
    const QPointF rowPoint = rowStrip->headerRectOfRow(1).center();
    sendMouse(rowStrip, QEvent::MouseButtonPress, rowPoint, Qt::LeftButton);
    sendMouse(rowStrip, QEvent::MouseButtonRelease, rowPoint, Qt::NoButton);
    EXPECT_TRUE(grid->selectedRowIndexes()->empty());
    EXPECT_EQ(controller()->contentColumnIndex(), 0);

    // Dragging across the headers from column 2 to column 0 keeps the lowest.
    TRVTableGridHeaderView* strip = grid->columnHeaderView();
    // The moves carry the held left button, which makes them a drag. The proposed range grows from
    // column 2 down to column 0, so the selection ends on 0.
    sendMouse(strip, QEvent::MouseButtonPress, strip->headerRectOfColumn(2).center(), Qt::LeftButton);
    sendMouse(strip, QEvent::MouseMove, strip->headerRectOfColumn(1).center(), Qt::LeftButton);
    sendMouse(strip, QEvent::MouseMove, strip->headerRectOfColumn(0).center(), Qt::LeftButton);
    sendMouse(strip, QEvent::MouseButtonRelease, strip->headerRectOfColumn(0).center(), Qt::NoButton);
    EXPECT_EQ(*grid->selectedColumnIndexes(), TRVIndexSet{0});
    // A plain click after the drag selects its own column, so nothing of the dragged range is left
    // over.
    clickColumnHeader(2);
    EXPECT_EQ(controller()->contentColumnIndex(), 2);
    controller()->cancelButton()->click();
}

TEST_F(DocumentBulkDataWindowControllerTest, EAN13TakesTwoStepsAndMakesEveryRowInANewGroupAsOneUndoStep)
{
    // A search text that fits none of the new names; the search field has to be empty once the
    // import is done.
    document.setSearchString(QStringLiteral("nothing matches this"));
    choose(fixture("ean13-with-add-ons/data.csv"));
    ASSERT_TRUE(dialogShown());
    // The button text shows how many steps are left: Code 128 has no add-on and can finish at
    // once, while EAN-13 first leads to the add-on step.
    selectPopupClass("Code128");
    EXPECT_EQ(controller()->okButton()->text(), bulkDocumentText("LSok"));
    selectPopupClass("EAN13");
    EXPECT_EQ(controller()->okButton()->text(), bulkDocumentText("NextTitle"));
    EXPECT_EQ(controller()->dataInfoTextField()->text(), bulkDocumentText("SelectContentColumn"));
    clickColumnHeader(0);
    controller()->okButton()->click();
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(controller()->dataInfoTextField()->text(), bulkDocumentText("SelectAddOnContentColumn"));
    EXPECT_EQ(controller()->okButton()->text(), bulkDocumentText("LSok"));
    // The add-on is optional, so OK is enabled before a second column is chosen. The pop-up is
    // locked, which keeps the symbology fixed between the two steps.
    EXPECT_TRUE(controller()->okButton()->isEnabled());
    EXPECT_FALSE(controller()->barcodePopup()->isEnabled());
    // In the second step a header click sets the add-on column and leaves the content column
    // alone.
    clickColumnHeader(1);
    EXPECT_EQ(controller()->contentColumnIndex(), 0);
    EXPECT_EQ(controller()->addOnContentColumnIndex(), 1);
    // Read before the run, while the dialog is still open, to compare it with the name of the
    // group that is made.
    const QString groupName = controller()->createGroupNameTextField()->text();
    runToEnd();

    EXPECT_TRUE(document.outlet<QLineEdit>(QStringLiteral("barcodeSearchField"))->text().isEmpty());
    ASSERT_EQ(root()->objectCount(), 1);
    const KWTDataEntryPtr group = root()->objectAtIndex(0);
    EXPECT_EQ(group->name(), groupName);
    // The "|" row also gives a barcode: its content column exists, even though it is empty. Only a
    // row that lacks the column is skipped, as the last test in this file shows.
    ASSERT_EQ(group->objectCount(), 4);
    const auto first = std::dynamic_pointer_cast<KWTGenericBarcode>(group->objectAtIndex(0));
    const auto second = std::dynamic_pointer_cast<KWTGenericBarcode>(group->objectAtIndex(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->className(), QStringLiteral("EAN13"));
    // The name has the content with its check digit, then the add-on after "//": 400638133393 has
    // the weighted sum 89, so the check digit is 1.
    EXPECT_EQ(first->name(), QStringLiteral("EAN-13: 4006381333931//12"));
    EXPECT_EQ(first->addOnContent(), QStringLiteral("12"));
    // The add-on field of this row exists but is empty, so the name ends in a bare "//". A row
    // without the field gets no slashes.
    EXPECT_EQ(second->name(), QStringLiteral("EAN-13: 9780201379624//"));
    EXPECT_TRUE(second->addOnContent().isEmpty());
    EXPECT_EQ(document.undoManager().undoActionName(), bulkDocumentText("NewBarcodesFromDataUndoName"));
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Each pop-up item carries its class name under Qt::UserRole, where findData looks, and its
    // number under the role after it. That number is what a completed import stores.
    EXPECT_EQ(
        controller()->barcodePopup()->itemData(controller()->barcodePopup()->currentIndex(), Qt::UserRole + 1).toInt(),
        int(defaults.integerForKey(STVDataBarcodePopupTagKey)));
    // The rows read are let go once the run is over.
    EXPECT_TRUE(controller()->rowArrays().isEmpty());

    document.undoManager().undo();
    EXPECT_EQ(root()->objectCount(), 0);
    document.undoManager().redo();
    ASSERT_EQ(root()->objectCount(), 1);
    EXPECT_EQ(root()->objectAtIndex(0)->objectCount(), 4);
}

TEST_F(DocumentBulkDataWindowControllerTest, Code128TakesOneStepAndCopyModeCopiesTheTemplate)
{
    // Without a group the new barcodes go straight into the root, next to the template.
    UserDefaults::standardUserDefaults().setBoolForKey(false, STVDataCreateGroupKey);
    auto selected = EntryFixtures::code128(QStringLiteral("Code 128: template"), QStringLiteral("1"));
    // A label colour set on the template, to show below that the copies do not take it over: they
    // have -1.
    selected->setLabelColorType(3);
    root()->addObject(selected);
    // The selection has to be made before the file is chosen, because the dialog takes its mode
    // and template from it.
    document.selectEntrys({selected});
    choose(fixture("no-separator/data.txt"));
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(controller()->mode(), DocumentBulkDataWindowController::CopyMode);
    EXPECT_EQ(controller()->barcodeInforLabel()->text(), QStringLiteral("Code 128: template"));
    // Whatever the pop-up shows, copies take the template's class.
    controller()->barcodePopup()->setCurrentIndex(controller()->barcodePopup()->findData(QStringLiteral("EAN13")));
    // Copies of a Code 128 barcode need no add-on step, so the button offers OK even with EAN-13
    // in the pop-up.
    EXPECT_EQ(controller()->okButton()->text(), bulkDocumentText("LSok"));
    clickColumnHeader(0);
    runToEnd();
    ASSERT_EQ(root()->objectCount(), 3);
    // Index 0 is the template, so the two copies, one for each line of the file, are at 1 and 2.
    for (int index = 1; index < 3; ++index) {
        const auto copy = std::dynamic_pointer_cast<KWTGenericBarcode>(root()->objectAtIndex(index));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->className(), QStringLiteral("Code128"));
        EXPECT_EQ(copy->labelColorType(), -1);
    }
    EXPECT_EQ(std::dynamic_pointer_cast<KWTGenericBarcode>(root()->objectAtIndex(1))->content(),
              QStringLiteral("4006381333931"));
}

// The grid keeps Tab and Return for its cells; Control-Tab leaves it for the dialog's other controls.
TEST_F(DocumentBulkDataWindowControllerTest, TheKeyboardAloneCanFinishTheImport)
{
    // Keyboard focus exists only in an active window, so the document window has to be active
    // before the dialog opens.
    document.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(document.window()));
    choose(fixture("ean13-with-add-ons/data.csv"));
    ASSERT_TRUE(dialogShown());
    QDialog* dialog = controller()->window();
    // Focus moves into the dialog some time after it becomes visible; keys sent earlier would go
    // to another widget.
    ASSERT_TRUE(QTest::qWaitFor(
        [dialog] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog; }));
    EXPECT_EQ(QApplication::focusWidget(), controller()->gridView());
    // Looks up the focused widget for each key, so the typing follows the focus when Control-Tab
    // moves it.
    const auto type = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    type(Qt::Key_A, Qt::ControlModifier); // Select All: the first column
    EXPECT_EQ(controller()->contentColumnIndex(), 0);
    type(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_NE(QApplication::focusWidget(), controller()->gridView());
    EXPECT_EQ(QApplication::focusWidget()->window(), dialog);
    type(Qt::Key_Return); // Next: the add-on step
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(controller()->dataInfoTextField()->text(), bulkDocumentText("SelectAddOnContentColumn"));
    type(Qt::Key_Return); // OK, without add-ons
    EXPECT_FALSE(dialogShown());
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return document.progressWindowController() != nullptr; }, bulkWaitMilliseconds));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !document.progressWindowController(); }, bulkWaitMilliseconds));
    ASSERT_EQ(root()->objectCount(), 1);
    ASSERT_EQ(root()->objectAtIndex(0)->objectCount(), 4);
    // The file has add-ons in its second column, but none was chosen, so the name stops after the
    // check digit.
    EXPECT_EQ(root()->objectAtIndex(0)->objectAtIndex(0)->name(), QStringLiteral("EAN-13: 4006381333931"));
}

TEST_F(DocumentBulkDataWindowControllerTest, CancelAnywhereStoresAndAddsNothing)
{
    // At the panel, in the content step and in the add-on step.
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Stores a known number, so that a cancelled dialog which saved its own choice would be
    // noticed below.
    defaults.setIntegerForKey(3, STVDataBarcodePopupTagKey);
    document.newBarcodesFromDataFile();
    ASSERT_TRUE(controller()->openPanel());
    // Rejecting the panel ends the import before a file is read, so no dialog may follow.
    controller()->openPanel()->reject();
    ASSERT_TRUE(TestSupport::deliverQueuedEvents());
    EXPECT_FALSE(dialogShown());
    // False cancels in the content step, true after one press of OK, in the add-on step.
    for (bool secondStep : {false, true}) {
        SCOPED_TRACE(secondStep);
        choose(fixture("ean13-with-add-ons/data.csv"));
        ASSERT_TRUE(dialogShown());
        selectPopupClass("EAN13");
        // Changes the group box as well as the pop-up, so that there are two settings a cancel
        // could wrongly store.
        controller()->createGroupButton()->setChecked(false);
        clickColumnHeader(0);
        if (secondStep)
            controller()->okButton()->click();
        controller()->cancelButton()->click();
        ASSERT_TRUE(TestSupport::deliverQueuedEvents());
        EXPECT_FALSE(dialogShown());
        EXPECT_FALSE(document.progressWindowController());
    }
    EXPECT_EQ(defaults.integerForKey(STVDataBarcodePopupTagKey), 3);
    // The key was removed in SetUp, so true is the registered default and shows that the unchecked
    // box was not saved.
    EXPECT_TRUE(defaults.boolForKey(STVDataCreateGroupKey));
    EXPECT_EQ(root()->objectCount(), 0);
    EXPECT_FALSE(document.undoManager().canUndo());
}

TEST_F(DocumentBulkDataWindowControllerTest, BadFilesGiveAnAlertAndChangeNothing)
{
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("picture.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(png));
    const QString huge = folder.filePath(QStringLiteral("huge.csv"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The size is 2147483648 bytes, one more than a 32-bit int can hold. Starting with qint64
        // makes the whole product 64-bit; as int it would overflow.
        ASSERT_TRUE(file.resize(qint64(2) * 1024 * 1024 * 1024)); // sparse: never written, never read
    }
    const struct
    {
        const char* name;
        QString path;
        const char* titleKey; // null: rows or an alert, either is fine
    } cases[] = {
        {"empty file", fixture("empty/data.csv"), "ANoDataAvilableTitle"},
        {"blank lines", fixture("blank-lines/data.txt"), "ANoDataAvilableTitle"},
        {"directory", folder.path(), "ANoDataAvilableTitle"},
        {"2 GB", huge, "ADataFileTooLargeTitle"},
        {"picture", png, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        document.newBarcodesFromDataFile();
        ASSERT_TRUE(controller());
        // The panel lists files only; the reading is what must stand up to a folder.
        if (QFileDialog* panel = controller()->openPanel())
            panel->reject();
        // The rejected panel has to be dealt with first, so that its end does not mix with the
        // reading started directly below.
        ASSERT_TRUE(TestSupport::deliverQueuedEvents());
        controller()->readDataFile(row.path);
        if (row.titleKey) {
            // Checked without waiting, so the alert has to be up by the time readDataFile returns.
            ASSERT_TRUE(shownAlert());
            EXPECT_EQ(shownAlert()->messageText(), bulkDocumentText(row.titleKey));
            answerAlert();
        } else if (shownAlert()) {
            answerAlert();
            // A file can give an alert and still show the rows read before the trouble, so the
            // dialog may be open after the answer.
            if (dialogShown())
                controller()->cancelButton()->click();
        } else {
            // Without an alert the bytes must have been taken as rows, so the dialog has to be
            // there.
            ASSERT_TRUE(dialogShown());
            controller()->cancelButton()->click();
        }
        EXPECT_FALSE(dialogShown());
    }
    EXPECT_EQ(root()->objectCount(), 0);
    EXPECT_FALSE(document.undoManager().canUndo());
}

TEST_F(DocumentBulkDataWindowControllerTest, AFileCutByBadBytesKeepsTheRowsBeforeAndSaysWhere)
{
    choose(fixture("cut-by-bad-bytes/data.csv"));
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->messageText(), bulkDocumentText("ADataReadStoppedTitle"));
    // The alert names the file and the place, row 3, since two rows were read before the bad
    // bytes. The space in " 3" keeps the digit from matching inside a number such as 13.
    EXPECT_TRUE(shownAlert()->informativeText().contains(QStringLiteral("data.csv")));
    EXPECT_TRUE(shownAlert()->informativeText().contains(QStringLiteral(" 3")));
    answerAlert();
    // The dialog with the rows that were kept is awaited only after the alert has been answered.
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogShown(); }, bulkWaitMilliseconds));
    EXPECT_EQ(rowTexts(), (QStringList{"a|1", "b|2"}));
    controller()->cancelButton()->click();
}

TEST_F(DocumentBulkDataWindowControllerTest, TheOpenPanelShowsCommaSeparatedAndTextFilesAtOnce)
{
    const QTemporaryDir folder;
    for (const char* name : {"rows.csv", "rows.tsv", "rows.tab", "notes.txt", "picture.png"})
        TestSupport::writeFile(folder.path(), QString::fromLatin1(name), "a,b\n");
    document.newBarcodesFromDataFile();
    QFileDialog* panel = controller()->openPanel();
    ASSERT_TRUE(panel);
    panel->setDirectory(folder.path());
    // "listView" is the object name Qt gives the list in its own file dialog; a native dialog has
    // no such child.
    const QListView* list = panel->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_TRUE(list);
    // Reads the names through the view's model and root index, so they are the ones left after the
    // name filter. Sorting makes the comparison independent of the list's order.
    const auto shownNames = [list] {
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            names << list->model()->index(row, 0, list->rootIndex()).data().toString();
        names.sort();
        return names;
    };
    const QStringList dataFiles = {"notes.txt", "rows.csv", "rows.tab", "rows.tsv"};
    // The file system model fills the folder in the background, so the list is polled until it
    // matches.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownNames() == dataFiles; }, bulkWaitMilliseconds))
        << shownNames().join(u' ').toStdString();

    // Each type alone, then every file.
    const QStringList filters = panel->nameFilters();
    ASSERT_EQ(filters.size(), 4);
    // Entry 0 belongs to filter 1, because filter 0, the combined one, has already been checked
    // above.
    const QStringList shownByFilter[] = {
        {"rows.csv"}, {"notes.txt", "rows.tab", "rows.tsv"}, dataFiles + QStringList{"picture.png"}};
    for (int filter = 1; filter < 4; ++filter) {
        panel->selectNameFilter(filters.at(filter));
        QStringList expected = shownByFilter[filter - 1];
        // picture.png was appended after rows.tsv but sorts before the rows files, so the expected
        // list needs sorting too.
        expected.sort();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownNames() == expected; }, bulkWaitMilliseconds))
            << filters.at(filter).toStdString() << ": " << shownNames().join(u' ').toStdString();
    }
    panel->reject();
}

TEST(DocumentBulkDataRows, RowsWithoutTheContentColumnAreSkippedAndMissingAddOnsLeftOut)
{
    // One row with both fields, one with none and one without an add-on, for content column 0 and
    // add-on column 1.
    const QList<QStringList> rows = {{"400638133393", "12"}, {}, {"978020137962"}};
    qint64 lastProgress = 0;
    const KWTDataEntryList made = DocumentBulkDataWindowController::makeDataBarcodes(
        rows, 0, 1, QStringLiteral("EAN13"), nullptr, {}, [&lastProgress](qint64 value) { lastProgress = value; });
    ASSERT_EQ(made.size(), 2u);
    // Progress counts the rows gone through, including the skipped one, so it reaches 3 although
    // two barcodes are made.
    EXPECT_EQ(lastProgress, 3);
    EXPECT_EQ(made.at(0)->name(), QStringLiteral("EAN-13: 4006381333931//12"));
    EXPECT_EQ(made.at(1)->name(), QStringLiteral("EAN-13: 9780201379624"));
    // The last argument asks whether to cancel. When it answers true from the start the result is
    // empty, and an empty progress callback is accepted.
    EXPECT_TRUE(
        DocumentBulkDataWindowController::makeDataBarcodes(rows, 0, 1, QStringLiteral("EAN13"), nullptr, {}, {}, [] {
            return true;
        }).empty());
}
