/*
 * Tests the label sheets' preference pane, from its list to its editor, against the shared label
 * store and the user defaults behind it. Tests usually fill the store first and then call pane(),
 * which loads and shows the pane on its first use. After that, a change made directly in the store
 * is followed by reloadData(). Widgets of the editor are reached by their interface keys through
 * outlet(), and the result is read from the store or, through storedNames(), from the defaults.
 * Store, defaults and measurement unit are shared by the process, so the fixture resets them
 * around each test.
 */
#include "Application/LabelPreviewView.h"
#include "Application/LabelsPrefPanel.h"
#include "Application/LabelsPrefTableCellView.h"
#include "Application/PreferencePanels/Preferences.h"
#include "Barcodes/DocumentStrings.h"
#include "Labels/STVLabelManager.h"

#include "TestSupport.h"

#include "Alerts/TRVAlert.h"
#include "Alerts/TRVAppKitSuppressAlertsAndWarnings.h"
#include "Measurement/TRVApplicationMeasurementCenter.h"
#include "MeasurementFields/FormattedTextField.h"
#include "PageFormat/TRVPageFormat.h"
#include "ScrollView/TRVClipView.h"
#include "ScrollView/TRVScrollView.h"
#include "SplitView/TRVSplitViewToolbar.h"
#include "SplitView/TRVSplitViewToolbarButton.h"
#include "UserDefaults/UserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The longest a wait may last. The waits end as soon as their condition holds.
constexpr int labelsWaitMilliseconds = 5000;

UserDefaults& labelsDefaults()
{
    return UserDefaults::standardUserDefaults();
}

STVLabelManager& store()
{
    return STVLabelManager::sharedLabelManager();
}

// Images are brought to one format without transparency, so that comparing two of them compares
// the visible pixels.
QImage picture(QWidget* view)
{
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// By default a sheet has one cell, no margins and standard format 4, which the tests below expect
// to be named "A4".
std::shared_ptr<STVLabel> namedSheet(const char* name, quint64 columns = 1, quint64 rows = 1,
                                QSizeF paper = TRVPageFormat::sizeOfPageStandardFormat(4))
{
    return std::make_shared<STVLabel>(QString::fromLatin1(name), columns, rows, QRectF(), paper);
}

QStringList storedNames()
{
    QStringList names;
    // A second manager reads the defaults afresh, so the names are those really stored and not
    // those the shared manager holds in memory.
    STVLabelManager stored(labelsDefaults());
    for (const std::shared_ptr<STVLabel>& label : stored.labels())
        names << label->name();
    return names;
}

class LabelsPrefPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sheets live in memory and in the defaults, and clearing one does not clear the
        // other.
        store().labels().clear();
        labelsDefaults().removeObjectForKey(STVLabelManager::storageKey);
        // A test here suppresses the question before removal. Without the reset that choice would
        // reach the tests after it.
        TRVAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(labelsDefaults());
        // The pane is loaded by this interface's name, so the registration has to come before the
        // first pane().
        LabelsPrefPanel::registerInterfaceFile();
        // Margins are typed in millimetres.
        TRVApplicationMeasurementCenter::informationCenter().setMeasurementUnitTypeForQVRAppUnitType(TRVMillimeterUnit,
                                                                                                    TRVAppUnitPage);
    }
    void TearDown() override
    {
        // The pane is let go before the store it shows is emptied.
        m_pane.reset();
        store().labels().clear();
        labelsDefaults().removeObjectForKey(STVLabelManager::storageKey);
        // Takes back the unit set in SetUp(), so that tests elsewhere meet the default again.
        labelsDefaults().removeObjectForKey(TRVApplicationMeasurementCenter::defaultsKeyForAppUnitType(TRVAppUnitPage));
    }

    // The pane shown in a window, as the preference window shows it.
    LabelsPrefPanel& pane()
    {
        // Later calls return the same pane, so tests can call pane() freely. What a test puts in
        // the store before the first call is in the list when the pane appears.
        if (!m_pane) {
            m_pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<LabelsPrefPanel>(LabelsPrefPanel::interfaceFileName,
                                                                                        LabelsPrefPanel::interfaceFileName);
            auto* layout = new QVBoxLayout(&m_window);
            layout->addWidget(m_pane->mainView());
            m_window.resize(500, 400);
            m_window.show();
            m_pane->willSelect();
        }
        return *m_pane;
    }
    template <class Widget>
    Widget* outlet(const char* key)
    {
        // Gives null when the key leads to no widget or to one of another class, so the template
        // argument must fit the widget.
        return qobject_cast<Widget*>(pane().valueForKey(QString::fromLatin1(key)).value<QWidget*>());
    }

    void selectRows(std::initializer_list<int> rows)
    {
        QTableView* table = pane().tableView();
        // The selection is replaced and not added to. The rows are then selected one by one in the
        // order given.
        table->clearSelection();
        for (int row : rows)
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    TRVAlert* shownAlert()
    {
        // Alerts may remain children of the window after they are answered, so being found is not
        // enough and visibility decides.
        for (TRVAlert* alert : m_window.findChildren<TRVAlert*>()) {
            if (alert->isVisible())
                return alert;
        }
        return nullptr;
    }
    void answerAlert(const QString& title)
    {
        // The alert may come up after the call that asked for it has returned. A failure here
        // leaves this helper but not the calling test.
        ASSERT_TRUE(QTest::qWaitFor([this] { return shownAlert() != nullptr; }, labelsWaitMilliseconds));
        for (QPushButton* button : shownAlert()->buttons()) {
            if (button->text() == title) {
                button->click();
                // Returns right after the click, since the alert and its list of buttons may be on
                // their way out.
                return;
            }
        }
        FAIL() << "no button " << title.toStdString();
    }
    // click() does nothing on a disabled button. Tests use this to show that a refused sheet
    // cannot be confirmed.
    void confirmEditor() { outlet<QAbstractButton>("labelEditorConfirmButton")->click(); }
    void cancelEditor() { outlet<QAbstractButton>("labelEditorCancelButton")->click(); }

    QWidget m_window;
    std::shared_ptr<LabelsPrefPanel> m_pane;
};

} // namespace

// The paper's name is found by its size. 500 by 700 points fits no standard format, so that row
// shows none.
TEST_F(LabelsPrefPanelTest, RowsShowNameCountsAndPaperName)
{
    store().addLabels({namedSheet("Address", 3, 8), namedSheet("Odd paper", 2, 2, QSizeF(500, 700))});
    ASSERT_EQ(pane().numberOfRowsInTableView(), 2);
    struct Row {
        int row;
        const char* name;
        const char* counts;
        const char* paper;
    };
    for (const Row& expected : {Row{0, "Address", "3 x 8", "A4"}, Row{1, "Odd paper", "2 x 2", ""}}) {
        SCOPED_TRACE(expected.name);
        // The caller owns the returned view.
        const std::unique_ptr<LabelsPrefTableCellView> view(pane().tableViewViewForTableColumnRow(expected.row));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->textField()->text(), QString::fromLatin1(expected.name));
        EXPECT_EQ(view->columnsAndRowsTextField()->text(), QString::fromLatin1(expected.counts));
        EXPECT_EQ(view->papersizeTextField()->text(), QString::fromLatin1(expected.paper));
    }
}

// The editor must be open between press and release, so the mouse events are sent apart and not as
// one click.
TEST_F(LabelsPrefPanelTest, GlassBarAddsOnMouseDownAndRemovesOnlyWithASelectedRow)
{
    EXPECT_EQ(pane().numberOfRowsInTableView(), 0);
    ASSERT_NE(pane().removeButton(), nullptr);
    EXPECT_EQ(pane().bottomToolbar()->items(),
              (QList<TRVSplitViewToolbarButton*>{pane().addButton(), pane().removeButton()}));
    EXPECT_EQ(pane().addButton()->toolbarButtonImage(), 1);
    EXPECT_EQ(pane().removeButton()->toolbarButtonImage(), 2);
    EXPECT_FALSE(pane().removeButton()->isEnabled());

    QTest::mousePress(pane().addButton(), Qt::LeftButton);
    EXPECT_TRUE(pane().labelEditorWindow()->isVisible());
    cancelEditor();
    QTest::mouseRelease(pane().addButton(), Qt::LeftButton);

    store().addLabel(namedSheet("A"));
    // The sheet was added behind the pane's back, so the list has to be read again before row 0
    // can be selected.
    pane().reloadData();
    selectRows({0});
    EXPECT_TRUE(pane().removeButton()->isEnabled());
}

// Answers the question with No first and then with Yes on the same three rows. After No the stored
// bytes must be unchanged, not just the number of rows.
TEST_F(LabelsPrefPanelTest, RemovingAsksAndTakesTheSelectedSheetsOnYesOnly)
{
    store().addLabels({namedSheet("1"), namedSheet("2"), namedSheet("3"), namedSheet("4"), namedSheet("5")});
    store().storeLabels();
    pane();
    const QByteArray before = labelsDefaults().dataForKey(STVLabelManager::storageKey);

    selectRows({0, 2, 3});
    pane().removeLabel();
    answerAlert(QStringLiteral("No"));
    // The alert must be gone before the next question, or answerAlert() could find the old one and
    // press its button.
    ASSERT_TRUE(QTest::qWaitFor([this] { return shownAlert() == nullptr; }, labelsWaitMilliseconds));
    EXPECT_EQ(pane().numberOfRowsInTableView(), 5);
    EXPECT_EQ(labelsDefaults().dataForKey(STVLabelManager::storageKey), before);

    // The rows are selected out of order. Removing them one at a time in that order from 1 to 5
    // would take "4", "1" and then "5", because the rows move up. Taken by their original places,
    // "1", "3" and "4" go, and "2" and "5" stay.
    selectRows({3, 0, 2});
    pane().removeLabel();
    answerAlert(QStringLiteral("Yes"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return pane().numberOfRowsInTableView() == 2; }, labelsWaitMilliseconds));
    EXPECT_EQ(storedNames(), (QStringList{"2", "5"}));
    // The table's model is compared too, as the store could be right while the list still shows
    // removed rows.
    EXPECT_EQ(pane().tableView()->model()->rowCount(), 2);
}

// Nothing is waited for here: without a question the removal is finished when removeLabel()
// returns.
TEST_F(LabelsPrefPanelTest, ASuppressedQuestionRemovesWithoutAsking)
{
    store().addLabels({namedSheet("1"), namedSheet("2")});
    TRVAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(labelsDefaults(), false,
                                                                          LabelsPrefPanel::removeLabelsAlertIdentifier);
    pane().reloadData();
    selectRows({1});
    pane().removeLabel();
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(storedNames(), QStringList{"1"});
}

// Confirms the editor untouched, so the values stored are the defaults it opens with.
TEST_F(LabelsPrefPanelTest, ANewSheetConfirmedIsOneCellOnA4)
{
    pane().addLabel();
    ASSERT_TRUE(pane().labelEditorWindow()->isVisible());
    EXPECT_TRUE(pane().editorCreatMode());
    EXPECT_EQ(outlet<QLabel>("labelEditorTitleTextField")->text(), QStringLiteral("New Label Sheet"));
    EXPECT_EQ(outlet<QComboBox>("labelEditorPopupButton")->currentText(), QStringLiteral("A4"));
    confirmEditor();

    EXPECT_FALSE(pane().labelEditorWindow()->isVisible());
    // The editor lets go of its sheet when it closes, so a later edit cannot write to this one.
    EXPECT_EQ(pane().editLabel(), nullptr);
    // Read by a new manager from the defaults, which shows that confirming also stores the sheet.
    const QList<std::shared_ptr<STVLabel>> stored = STVLabelManager(labelsDefaults()).labels();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]->name(), QStringLiteral("New Label Sheet"));
    EXPECT_EQ(stored[0]->columns(), 1u);
    EXPECT_EQ(stored[0]->rows(), 1u);
    EXPECT_EQ(stored[0]->borderRect(), QRectF());
    EXPECT_EQ(stored[0]->pageFormat(), TRVPageFormat::sizeOfPageStandardFormat(4));
    EXPECT_EQ(pane().tableView()->model()->rowCount(), 1);
}

// The editor opens with the keys going to the name and the whole name selected, so that a typed
// name replaces it.
TEST_F(LabelsPrefPanelTest, ANameTypedInTheEditorReplacesTheSheetsNameWhole)
{
    store().addLabel(namedSheet("Address", 3, 8));
    // The rows build on one another: the first adds a second sheet, and the second renames the
    // sheet in row 0 and leaves the added one alone. "Address" was not stored by hand, and it
    // appears because confirming stores the whole list.
    const struct
    {
        const char* name;
        std::function<void()> open;
        const char* typed;
        QStringList storedNames;
    } rows[] = {
        {"new sheet", [this] { pane().addLabel(); }, "Etiketten 3x7", {"Address", "Etiketten 3x7"}},
        {"existing sheet", [this] { pane().handleTableViewDoubleClick(0); }, "Adressen", {"Adressen", "Etiketten 3x7"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.open();
        // A sheet counts as active with its parent window; the keys go to it once it is the active window.
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == pane().labelEditorWindow(); },
                                    labelsWaitMilliseconds));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // The keys go to whichever widget has the focus, not to the name field by key. The name
        // comes out right only if the editor put the focus there and selected the old text.
        QTest::keyClicks(focus, QString::fromLatin1(row.typed));
        confirmEditor();
        EXPECT_FALSE(pane().labelEditorWindow()->isVisible());
        EXPECT_EQ(storedNames(), row.storedNames);
        // The event loop turns before the user opens the editor again.
        QCoreApplication::processEvents();
    }
}

// Tries both ways out, the Cancel button with a new sheet and the Escape key with an existing one.
TEST_F(LabelsPrefPanelTest, CancellingLeavesTheStoreAsItWas)
{
    const auto existing = namedSheet("Kept", 2, 3);
    store().addLabel(existing);
    store().storeLabels();
    const QByteArray before = labelsDefaults().dataForKey(STVLabelManager::storageKey);

    pane().addLabel();
    outlet<QLineEdit>("labelEditorNameTextField")->setText(QStringLiteral("Discarded"));
    cancelEditor();
    pane().handleTableViewDoubleClick(0);
    EXPECT_FALSE(pane().editorCreatMode());
    outlet<QLineEdit>("labelEditorRowsTextField")->setText(QStringLiteral("9"));
    QTest::keyClick(pane().labelEditorWindow(), Qt::Key_Escape);

    EXPECT_FALSE(pane().labelEditorWindow()->isVisible());
    EXPECT_EQ(labelsDefaults().dataForKey(STVLabelManager::storageKey), before);
    // The list holds shared pointers, so this asks for the very same object and not for an equal
    // one.
    EXPECT_EQ(store().labels(), QList<std::shared_ptr<STVLabel>>{existing});
    // The 9 typed into the editor must not have reached the sheet, which still has its 3 rows.
    EXPECT_EQ(existing->rows(), 3u);
}

// A margin in millimetres becomes mm * 72 / 25.4 points, so 10 gives 28.3465 and 5 gives 14.1732.
TEST_F(LabelsPrefPanelTest, MarginsAreTypedInThePageUnitAndStoredInPoints)
{
    pane().addLabel();
    auto* top = outlet<FormattedTextField>("labelEditorBorderTopTextField");
    top->setText(QStringLiteral("10"));
    // setText() does not end the editing, so the signal is sent by hand. The left margin is set
    // without it, and confirming has to take that value over itself.
    Q_EMIT top->editingFinished();
    outlet<FormattedTextField>("labelEditorBorderLeftTextField")->setText(QStringLiteral("5"));
    confirmEditor();

    ASSERT_EQ(store().countOfLabels(), 1u);
    const QRectF border = store().objectInLabelsAtIndex(0)->borderRect();
    // The border rectangle holds margins and not an area: height is the top margin, x the left and
    // y the bottom, which was not typed and stays 0.
    EXPECT_NEAR(border.height(), 28.3465, 1e-3);
    EXPECT_NEAR(border.x(), 14.1732, 1e-3);
    EXPECT_EQ(border.y(), 0.0);
}

// Covers three kinds of paper: a standard size lying on its side, a size outside the table, and
// none at all.
TEST_F(LabelsPrefPanelTest, ASidewaysSheetOpensOnItsTableItemAndIsSavedPortrait)
{
    const QSizeF a4 = TRVPageFormat::sizeOfPageStandardFormat(4);
    store().addLabels({namedSheet("Landscape", 1, 1, a4.transposed()), namedSheet("Odd", 1, 1, QSizeF(500, 700)),
                       namedSheet("No paper", 1, 1, QSizeF(0, 0))});
    pane().reloadData();
    auto* paper = outlet<QComboBox>("labelEditorPopupButton");

    selectRows({0});
    pane().handleTableViewDoubleClick(0);
    EXPECT_EQ(paper->currentText(), QStringLiteral("A4"));
    confirmEditor();
    // The editor matched the transposed size to A4, and confirming writes the table's upright size
    // back.
    EXPECT_EQ(store().objectInLabelsAtIndex(0)->pageFormat(), a4);
    // Row 0 is still selected after saving, so the remove button stays usable.
    EXPECT_TRUE(pane().removeButton()->isEnabled());

    // No item selected: the sheet keeps its paper, unless it has none to keep.
    pane().handleTableViewDoubleClick(1);
    // An index of -1 means no item is chosen. Confirming in this state must leave the odd size
    // alone.
    EXPECT_EQ(paper->currentIndex(), -1);
    confirmEditor();
    EXPECT_EQ(store().objectInLabelsAtIndex(1)->pageFormat(), QSizeF(500, 700));

    pane().handleTableViewDoubleClick(2);
    auto* confirm = outlet<QAbstractButton>("labelEditorConfirmButton");
    // A sheet of size 0 by 0 has no paper to keep, so an item must be chosen before it can be
    // confirmed.
    EXPECT_FALSE(confirm->isEnabled());
    paper->setCurrentIndex(5);
    EXPECT_TRUE(confirm->isEnabled());
    cancelEditor();
    EXPECT_EQ(store().objectInLabelsAtIndex(2)->pageFormat(), QSizeF(0, 0));
}

TEST_F(LabelsPrefPanelTest, CountsMustBeWholeNumbersFromOneTo999)
{
    pane().addLabel();
    auto* confirm = outlet<QAbstractButton>("labelEditorConfirmButton");
    for (auto* field : {outlet<QLineEdit>("labelEditorColumnsTextField"), outlet<QLineEdit>("labelEditorRowsTextField")}) {
        // The values lie just outside the range on both sides or are no numbers. The loop ends by
        // setting 999, so this field is valid while the other one is tested.
        for (const char* refused : {"0", "-1", "abc", "1000", ""}) {
            SCOPED_TRACE(refused);
            field->setText(QString::fromLatin1(refused));
            EXPECT_FALSE(confirm->isEnabled());
            // The button is disabled, so this click must have no effect.
            confirmEditor();
            EXPECT_TRUE(pane().labelEditorWindow()->isVisible());
        }
        field->setText(QStringLiteral("999"));
        EXPECT_TRUE(confirm->isEnabled());
    }
    // A typed letter is refused by the field itself, while setText() above could put in any text.
    QTest::keyClicks(outlet<QLineEdit>("labelEditorRowsTextField"), QStringLiteral("x"));
    EXPECT_EQ(outlet<QLineEdit>("labelEditorRowsTextField")->text(), QStringLiteral("999"));
    confirmEditor();
    EXPECT_EQ(store().objectInLabelsAtIndex(0)->columns(), 999u);
}

// Compares the preview's picture with that of a second view set up by hand, so the test needs no
// stored images.
TEST_F(LabelsPrefPanelTest, PreviewFollowsEachKeystrokeInTheCountsAndMarginsWhenEditingEnds)
{
    pane().addLabel();
    auto* preview = outlet<LabelPreviewView>("labelEditorPreview");
    LabelPreviewView expected;
    expected.setPageFormat(TRVPageFormat::sizeOfPageStandardFormat(4));
    expected.setColumns(1);
    expected.setRows(1);
    const auto looksLikeExpected = [&] {
        // The sizes are matched for every comparison, since a different size alone would make the
        // pictures differ.
        expected.resize(preview->size());
        return picture(preview) == picture(&expected);
    };
    ASSERT_TRUE(looksLikeExpected());

    auto* rows = outlet<QLineEdit>("labelEditorRowsTextField");
    // With the old "1" selected, the typed 4 replaces it. Otherwise the field would hold two
    // digits.
    rows->selectAll();
    QTest::keyClicks(rows, QStringLiteral("4"));
    expected.setRows(4);
    EXPECT_TRUE(looksLikeExpected());

    auto* bottom = outlet<FormattedTextField>("labelEditorBorderBottomTextField");
    // The text has changed but the editing has not ended, so the preview must still look as
    // before.
    bottom->setText(QStringLiteral("20"));
    EXPECT_TRUE(looksLikeExpected());
    Q_EMIT bottom->editingFinished();
    // The bottom margin is kept in y. The value comes from the field itself, so the expected view
    // uses the same number as the preview.
    expected.setBorderRect(QRectF(0, bottom->objectValue().toDouble(), 0, 0));
    LabelPreviewView marginless;
    marginless.resize(preview->size());
    marginless.setPageFormat(TRVPageFormat::sizeOfPageStandardFormat(4));
    marginless.setColumns(1);
    marginless.setRows(4);
    // Shows that the margin changes the picture at this size. If it did not, the next check would
    // pass even with a preview that ignores margins.
    EXPECT_NE(picture(&expected), picture(&marginless));
    EXPECT_TRUE(looksLikeExpected());
    cancelEditor();
}

// The list is a model over the store: no widget per sheet, and nothing read before the pane shows.
// Rows are drawn with one row view that belongs to no window, so every widget of its class counts.
TEST_F(LabelsPrefPanelTest, TheListIsFilledOnlyOnceShownAndMakesNoWidgetPerSheet)
{
    // Looks through all widgets of the application, including those without a window.
    const auto rowViewCount = [] {
        const QWidgetList widgets = QApplication::allWidgets();
        return std::count_if(widgets.cbegin(), widgets.cend(), [](const QWidget* widget) {
            return qobject_cast<const LabelsPrefTableCellView*>(widget);
        });
    };
    QList<std::shared_ptr<STVLabel>> many;
    for (int index = 0; index < 2000; ++index)
        many.append(namedSheet("Sheet", 3, 8));
    store().addLabels(many);
    auto loaded = TRVPreferencePanel::paneWithNibNameAndIndentifier<LabelsPrefPanel>(
        LabelsPrefPanel::interfaceFileName, LabelsPrefPanel::interfaceFileName);
    // A pane that is loaded but not shown has no model, so the store has not been read for it.
    EXPECT_EQ(loaded->tableView()->model(), nullptr);
    // This pane must be gone before the count, as a row view of its own would be counted with the
    // others.
    loaded.reset();

    EXPECT_EQ(pane().tableView()->model()->rowCount(), 2000);
    // Draw the rows in sight at the top and at the bottom of the list.
    TRVScrollView* scrollView = pane().tableViewScrollView();
    // Grabbing the view makes it paint at once, so the row view is used without waiting for the
    // window system.
    scrollView->grab();
    scrollView->contentView()->scrollToPoint(QPointF(0, pane().tableView()->height()));
    // Proves that the list did scroll, so the second grab draws other rows than the first.
    ASSERT_GT(scrollView->contentView()->bounds().y(), 0);
    scrollView->grab();
    // 2000 sheets and two paintings share one row view. A view for each drawn row would give more.
    EXPECT_EQ(rowViewCount(), 1);
}

// A name far longer than the row is shortened in the middle to the row's width; the whole name
// is the row's tool tip, and the pane keeps its size.
TEST_F(LabelsPrefPanelTest, ALongNameIsShortenedToTheRowWithTheWholeNameAsToolTip)
{
    const QString longName = QStringLiteral("Begin ") + QString(5000, QLatin1Char('W')) + QStringLiteral(" end");
    // The long name is set afterwards, because the helper takes a plain character string.
    auto label = namedSheet("", 2, 2);
    label->setName(longName);
    store().addLabel(label);
    const QSize paneSize = pane().mainView()->minimumSizeHint();
    pane().reloadData();
    EXPECT_EQ(pane().mainView()->minimumSizeHint(), paneSize);
    const QModelIndex row = pane().tableView()->model()->index(0, 0);
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(), longName);

    const std::unique_ptr<LabelsPrefTableCellView> view(pane().tableViewViewForTableColumnRow(0));
    ASSERT_NE(view, nullptr);
    // The view stands in no layout, so it is given a width to shorten the name to.
    view->resize(400, 71);
    view->elideTextsToFit();
    const QString shown = view->textField()->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Begin "))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" end"))) << shown.toStdString();
    // 5000 letters take far more than 400 pixels, so both ends can be in sight at this width only
    // with the middle cut out.
    EXPECT_LE(view->textField()->fontMetrics().horizontalAdvance(shown), 400);
}

// Margins below 0 and counts outside 1 to 999 are refused with the reason beside their field,
// also when OK is pressed before the field ends editing; the sheet is saved only once each
// field holds what it may.
TEST_F(LabelsPrefPanelTest, RefusedValuesSayWhyBesideTheirField)
{
    // The refused values lie close to the limits: -0.01 with 0 still accepted, 0 for a count that
    // starts at 1, and 1000 just above 999.
    const struct {
        const char* field;
        const char* reasonField;
        const char* refused;
        const char* accepted;
        const char* reason;
    } rows[] = {
        {"labelEditorBorderTopTextField", "labelEditorBorderTopReasonField", "-5", "5", "LabelEditorMarginReason"},
        {"labelEditorBorderLeftTextField", "labelEditorBorderLeftReasonField", "-0.01", "0", "LabelEditorMarginReason"},
        {"labelEditorColumnsTextField", "labelEditorColumnsReasonField", "0", "3", "LabelEditorCountReason"},
        {"labelEditorRowsTextField", "labelEditorRowsReasonField", "1000", "8", "LabelEditorCountReason"},
    };
    pane().addLabel();
    auto* confirm = outlet<QAbstractButton>("labelEditorConfirmButton");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        auto* field = outlet<QLineEdit>(row.field);
        auto* reason = outlet<QLabel>(row.reasonField);
        // Both lookups give null for a wrong key, and the loop uses the pointers right away.
        ASSERT_TRUE(field && reason);
        EXPECT_FALSE(reason->isVisible());
        field->setText(QString::fromLatin1(row.refused));
        // A margin is taken when its field ends editing, which pressing OK does too.
        confirmEditor();
        EXPECT_TRUE(pane().labelEditorWindow()->isVisible());
        EXPECT_TRUE(reason->isVisible());
        EXPECT_EQ(reason->text(), Preferences::localizedString(QString::fromLatin1(row.reason)));
        EXPECT_FALSE(confirm->isEnabled());
        // Confirming with a refused value must not have added a sheet.
        EXPECT_EQ(store().countOfLabels(), 0u);

        // The accepted value stays in its field, so the next row starts from a sheet that can be
        // confirmed, and all four values are in place at the end.
        field->setText(QString::fromLatin1(row.accepted));
        Q_EMIT field->editingFinished();
        EXPECT_FALSE(reason->isVisible());
        EXPECT_TRUE(confirm->isEnabled());
    }
    confirmEditor();
    ASSERT_EQ(store().countOfLabels(), 1u);
    const std::shared_ptr<STVLabel> saved = store().objectInLabelsAtIndex(0);
    EXPECT_EQ(saved->columns(), 3u);
    EXPECT_EQ(saved->rows(), 8u);
    // The top margin of 5 mm is stored as 5 * 72 / 25.4 = 14.1732 points.
    EXPECT_NEAR(saved->borderRect().height(), 14.1732, 1e-3);
    EXPECT_EQ(saved->borderRect().x(), 0.0);
}

// A sheet nothing can be printed on is refused as a whole, with its reason under the fields.
TEST_F(LabelsPrefPanelTest, ASheetNothingCanBePrintedOnIsRefusedWithItsReason)
{
    // 20000 by 30000 points is about 278 by 417 inches.
    store().addLabel(namedSheet("Huge", 1, 1, QSizeF(20000, 30000)));
    pane().reloadData();
    pane().handleTableViewDoubleClick(0);
    auto* reason = outlet<QLabel>("labelEditorSheetReasonField");
    auto* confirm = outlet<QAbstractButton>("labelEditorConfirmButton");
    // The reason is there as soon as the editor opens, before anything has been typed.
    EXPECT_TRUE(reason->isVisible());
    EXPECT_EQ(reason->text(), documentString("LabelSheetPaperTooLarge"));
    EXPECT_FALSE(confirm->isEnabled());

    // Choosing a standard paper clears the refusal at once. The reason goes and the sheet can be
    // confirmed without another step.
    outlet<QComboBox>("labelEditorPopupButton")->setCurrentIndex(4);
    EXPECT_FALSE(reason->isVisible());
    EXPECT_TRUE(confirm->isEnabled());
    cancelEditor();
}
