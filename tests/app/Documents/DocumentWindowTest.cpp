/*
 * Drives a document and its window through real widgets and checks what the user would see:
 * inspector fields, preview, outline rows, zoom, edited mark and saved view state. The shared
 * fixture builds a small tree of groups and barcodes, makes the window and clears the change
 * count, so a test starts from an unedited document. Tests then select entries, change the tree
 * directly or through the undoable steps, and read the result back from widgets found by outlet
 * name. The persistence tests write the document to bytes, read them into a second document and
 * make its window afterwards, since the stored view state has to be in the model by then.
 */
#include "Documents/MyDocument.h"

#include "Application/PreferencePanels/Preferences.h"
#include "Barcodes/DocumentStrings.h"
#include "Barcodes/Matrix/DataMatrix.h"
#include "Barcodes/Matrix/QR.h"
#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "Barcodes/Symbologies/Code39.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "Documents/DocumentLink.h"
#include "EntryFixtures.h"
#include "KeyedArchiver/RectString.h"
#include "Measurement/TRVNumberContainer.h"
#include "MyDocumentTestAccess.h"
#include "Outline/TRVOutlineModel.h"
#include "Outline/TRVOutlineView.h"
#include "Preferences/TRVNamedImage.h"
#include "ScrollView/TRVClipView.h"
#include "ScrollView/TRVScrollView.h"
#include "SplitView/TRVSplitViewToolbarButton.h"
#include "Views/STVBarcodeView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using namespace EntryFixtures;

namespace {

std::shared_ptr<EAN13> ean13(const QString& name, const QString& content)
{
    auto barcode = KWTDataEntry::create<EAN13>();
    barcode->setName(name);
    barcode->setContent(content);
    return barcode;
}

// A document with its window: root: Shelf (Box (one, two), three), four.
// Counts the events of one type that reach the watched object.
class EventCounter : public QObject
{
public:
    // The count is held by reference, so the caller's integer must outlive the counter.
    EventCounter(QEvent::Type type, int& count)
        : m_type(type)
        , m_count(count)
    {
    }
    // Qt hands the filter an event before the watched object gets it. Returning false lets it pass
    // on, so the window still reacts as it would without the counter.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int& m_count;
};

// Googletest builds a new fixture object for each test, so entries added or renamed in one test do
// not reach the next.
class DocumentWindowTest : public ::testing::Test
{
protected:
    // The order matters: the tree is filled before the window is made, so the window starts with
    // all of the entries, and the change count is cleared last, so an edited mark found later
    // comes from the test's own steps.
    void SetUp() override
    {
        DocumentModel::registerClass();
        shelf = group(QStringLiteral("Shelf"));
        box = group(QStringLiteral("Box"));
        one = ean13(QStringLiteral("one"), QStringLiteral("400638133393"));
        two = code128(QStringLiteral("two"), QStringLiteral("2"));
        three = code128(QStringLiteral("three"), QStringLiteral("3"));
        four = code128(QStringLiteral("four"), QStringLiteral("4"));
        // The tree is joined from the inside out, so the root receives Shelf with its contents
        // already in place.
        box->addObjects({one, two});
        shelf->addObjects({box, three});
        document.documentModel()->realDataRoot()->addObjects({shelf, four});
        document.makeWindowControllers();
        document.updateChangeCount(Document::ChangeType::ChangeCleared);
    }
    // The outlet is looked up again at each call, so the helper reads the present state of the
    // widget and can be used before and after a selection change.
    QString fieldText(const char* key) { return document.outlet<QLineEdit>(QString::fromLatin1(key))->text(); }
    // Qt reports a control as disabled when a parent is disabled too, so false does not prove that
    // the control itself was switched off.
    bool enabled(const char* key) { return document.outlet(QString::fromLatin1(key))->isEnabled(); }
    // Uses isHidden() and not !isVisible(): in a window that has not been shown no child is
    // visible, while isHidden() still tells which controls were hidden on purpose.
    bool hidden(const char* key) { return document.outlet(QString::fromLatin1(key))->isHidden(); }
    QString title() { return document.outlet<QGroupBox>(QStringLiteral("parameterBox"))->title(); }
    // An entry without a row gives an invalid index, which lets tests ask about entries already
    // taken out of the tree.
    bool hasRow(const KWTDataEntryPtr& entry) { return document.outlineModel()->indexForItem(entry.get()).isValid(); }

    // Members are destroyed in reverse order, so the document goes last. The shared pointers below
    // keep an entry alive after its removal from the tree, so a test may still ask about it.
    MyDocument document;
    std::shared_ptr<KWTDataGroupEntry> shelf, box;
    std::shared_ptr<KWTGenericBarcode> one, two, three, four;
};

} // namespace

TEST_F(DocumentWindowTest, EffectiveSelectedBarcodesListEachBarcodeOnceAtItsFirstPlaceWithoutAddOns)
{
    // The add-on is a barcode object of its own. It is made here so that the lists below would
    // show it if it were wrongly collected along with its owner.
    one->setAddOnContent(QStringLiteral("12"));
    ASSERT_TRUE(one->addOn());
    // In both filled rows the barcode selected directly comes before those found inside the
    // selected group. In the second row three is selected and also a child of Shelf, yet is listed
    // once: three, then one and two out of Box.
    const struct
    {
        const char* name;
        KWTDataEntryList selection;
        QList<std::shared_ptr<KWTGenericBarcode>> expected;
    } rows[] = {
        {"nothing", {}, {}},
        {"a barcode and its group", {shelf, three}, {three, one, two}},
        {"a group's barcodes below its subgroups", {box, four}, {four, one, two}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        document.selectEntrys(row.selection);
        EXPECT_EQ(document.effectiveSelectedBarcodes(), row.expected);
    }
}

TEST_F(DocumentWindowTest, UpdateUIShowsTheLastSelectedEntry)
{
    auto qr = KWTDataEntry::create<QR>();
    qr->setName(QStringLiteral("qr"));
    qr->setContent(QStringLiteral("hello"));
    document.documentModel()->realDataRoot()->addObject(qr);
    const QString plainTitle = QStringLiteral("Parameters");

    // The empty selection comes first, as the state to which the inspector must fall back: plain
    // title, disabled name field, empty content and no barcode in the preview.
    document.selectEntrys({});
    EXPECT_EQ(title(), plainTitle);
    EXPECT_FALSE(enabled("nameTextField"));
    EXPECT_EQ(fieldText("contentTextField"), QString());
    EXPECT_FALSE(document.removeBarcodeButton()->isEnabled());
    EXPECT_EQ(document.previewView()->barcode(), nullptr);

    document.selectEntrys({one});
    EXPECT_TRUE(title().endsWith(QStringLiteral("(EAN-13)"))) << title().toStdString();
    EXPECT_TRUE(enabled("addOnTextField"));
    EXPECT_FALSE(enabled("calculateCecksumButton"));
    EXPECT_TRUE(document.removeBarcodeButton()->isEnabled());
    EXPECT_EQ(document.previewView()->barcode(), one);
    // The label shows by its text colour whether an add-on applies: black for the EAN-13 here,
    // light grey for the QR code below.
    EXPECT_EQ(document.outlet<QLabel>(QStringLiteral("addonTextFieldLabel"))->palette().color(QPalette::WindowText),
              QColor(Qt::black));

    // A QR code is a square grid of modules, so the bar height goes away with the font while the
    // module width stays.
    document.selectEntrys({qr});
    EXPECT_TRUE(hidden("barcodeHeightComboBox"));
    EXPECT_TRUE(hidden("fontTextField"));
    EXPECT_FALSE(hidden("modulWidthComboBox"));
    EXPECT_EQ(document.outlet<QLabel>(QStringLiteral("addonTextFieldLabel"))->palette().color(QPalette::WindowText),
              QColor(Qt::lightGray));

    // A group has a name but no barcode parameters: the barcode part is hidden as a whole, the
    // name stays editable, and the title loses the symbology it had for the EAN-13.
    document.selectEntrys({box});
    EXPECT_TRUE(hidden("notAGroupParameterView"));
    EXPECT_TRUE(enabled("nameTextField"));
    EXPECT_EQ(fieldText("nameTextField"), QStringLiteral("Box"));
    EXPECT_EQ(title(), plainTitle);
    EXPECT_FALSE(document.previewView()->placeHolderIsMultiplySelection());

    // With two entries selected the fields follow the last one, four, while the preview shows
    // neither barcode and switches to its placeholder for a multiple selection.
    document.selectEntrys({three, four});
    EXPECT_EQ(fieldText("nameTextField"), QStringLiteral("four"));
    EXPECT_EQ(document.previewView()->barcode(), nullptr);
    EXPECT_TRUE(document.previewView()->placeHolderIsMultiplySelection());
}

// The font's controls come and go together: none of them for the 2D symbologies, which draw no caption.
TEST_F(DocumentWindowTest, TheFontButtonGoesWithItsLabel)
{
    auto qr = KWTDataEntry::create<QR>();
    auto dataMatrix = KWTDataEntry::create<DataMatrix>();
    document.documentModel()->realDataRoot()->addObjects({qr, dataMatrix});
    // The EAN-13 comes last on purpose: its font controls must return after two selections that
    // hid them.
    for (const KWTDataEntryPtr& barcode : KWTDataEntryList{qr, dataMatrix, one}) {
        SCOPED_TRACE(barcode->className().toStdString());
        document.selectEntrys({barcode});
        const bool is2D = barcode != one;
        EXPECT_EQ(hidden("chooseFontButtonLabel"), is2D);
        EXPECT_EQ(hidden("fontTextField"), is2D);
        EXPECT_EQ(hidden("chooseFontButton"), is2D);
    }
}

TEST_F(DocumentWindowTest, TheGlassBarCarriesTheApplicationsAddAndGearImages)
{
    // This array and the image names below are matched by index, and the loop runs to 3, so a
    // further button needs a change in all three places.
    const TRVSplitViewToolbarButton* buttons[] = {document.addBarcodeButton(), document.removeBarcodeButton(),
                                                  document.actionButton()};
    const char* images[] = {"TRVGlassBarAddAction", "NSRemoveTemplate", "TRVGlassBarGearImage"};
    // The window must be shown, because isVisible() is false for each child of a window that is
    // not.
    document.window()->show();
    buttons[0]->parentWidget()->grab();   // drawing lays the bar out
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(images[i]);
        EXPECT_EQ(TRVNamedImage::nameOfImage(buttons[i]->image()), QString::fromLatin1(images[i]));
        EXPECT_TRUE(buttons[i]->isVisible());
        EXPECT_FALSE(buttons[i]->geometry().isEmpty());
        // QRect::right() is x + width - 1, so buttons that touch still pass: one at x 0 with width
        // 24 has its right at 23, and its neighbour may start at 24.
        if (i > 0) {
            // Left to right in this order, none over another.
            EXPECT_LT(buttons[i - 1]->geometry().right(), buttons[i]->x());
        }
    }
}

// A new window on a 1366 x 768 screen below a 27-pixel top bar shows the inspector whole, with no
// scroll bar, for no selection, an EAN-13 and a Code 128; on a smaller screen it stays within the area.
TEST_F(DocumentWindowTest, TheFirstWindowShowsTheWholeInspectorOnA1366By768Screen)
{
    three->setContent(QStringLiteral("Stavelo-128-A"));
    // The 27 pixels of the bar are taken off the height: 768 - 27 = 741.
    const QRect available(0, 27, 1366, 741);
    document.sizeWindowToShowWholeInspector(available);
    QWidget* window = document.window();
    EXPECT_LE(window->width(), available.width());
    EXPECT_LE(window->height(), available.height());
    window->show();
    QWidget* box = document.outlet(QStringLiteral("parameterBox"));
    // A scroll area's widget is a child of its viewport, so the area is two parents up from the
    // box. If the box were wrapped in another widget the cast would give null, and the assertion
    // stops the test before the pointer is used.
    auto* inspector = qobject_cast<QScrollArea*>(box->parentWidget()->parentWidget());
    ASSERT_TRUE(inspector);
    for (const KWTDataEntryList& selection : {KWTDataEntryList{}, KWTDataEntryList{one}, KWTDataEntryList{three}}) {
        SCOPED_TRACE(selection.empty() ? std::string("no selection") : selection.front()->name().toStdString());
        document.selectEntrys(selection);
        if (selection.empty())
            document.barcodeOutlineView()->clearSelection();
        // Showing and hiding fields only posts layout requests. They are delivered here first,
        // because the scroll bars and geometries read below are those of the previous selection
        // until the layout has run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        EXPECT_FALSE(inspector->verticalScrollBar()->isVisible());
        EXPECT_FALSE(inspector->horizontalScrollBar()->isVisible());
        QWidget* heightField = document.outlet(QStringLiteral("barcodeHeightComboBox"));
        // The field's rectangle is mapped into the viewport's coordinates, so the check below
        // fails if even one edge of it is cut off.
        const QRect shown = QRect(heightField->mapTo(inspector->viewport(), QPoint(0, 0)), heightField->size());
        EXPECT_TRUE(inspector->viewport()->rect().contains(shown));
    }

    // This area is smaller than the first in both directions and the window is already shown, so
    // the same call must now be able to shrink it.
    const QRect small(0, 0, 1024, 600);
    document.sizeWindowToShowWholeInspector(small);
    EXPECT_LE(window->width(), small.width());
    EXPECT_LE(window->height(), small.height());
}

TEST_F(DocumentWindowTest, TheCharactersLeftNeverGoBelowZero)
{
    // Without a lower limit the text would count 13 - 15 = -2 characters left.
    one->setContent(QStringLiteral("400638133393123")); // 15 characters typed, 13 allowed
    document.selectEntrys({one});
    const QString info = document.outlet<QLabel>(QStringLiteral("contentInfoTextField"))->text();
    EXPECT_TRUE(info.endsWith(QStringLiteral("· 0 left"))) << info.toStdString();
}

// The content's information text holds all of its lines and overlaps no other control of the
// inspector, however wide the inspector is.
TEST_F(DocumentWindowTest, TheContentInformationHoldsItsTextWithoutOverlapAtAnyWidth)
{
    auto code39 = KWTDataEntry::create<Code39>();
    code39->setContent(QStringLiteral("CODE-39"));
    three->setContent(QStringLiteral("Stavelo-128-A"));   // 13 characters
    document.documentModel()->realDataRoot()->addObject(code39);
    auto* window = document.window();
    window->show();
    auto* splitView = document.outlet<QSplitter>(QStringLiteral("mainSplitView"));
    auto* info = document.outlet<QLabel>(QStringLiteral("contentInfoTextField"));
    auto* barcodePart = document.outlet(QStringLiteral("notAGroupParameterView"));
    for (const KWTDataEntryPtr& barcode : KWTDataEntryList{three, code39}) {
        // The widths run from narrow, where the text wraps onto more lines, to wide. Both barcodes
        // go through all five.
        for (const int inspectorWidth : {180, 240, 300, 360, 480}) {
            SCOPED_TRACE(testing::Message() << barcode->className().toStdString() << " at " << inspectorWidth);
            // The three sizes add up to the window's width, so the middle pane takes up what the
            // inspector gives or needs. The splitter may still adjust them to the panes' minimum
            // sizes, which is why the checks read the label's real geometry and not
            // inspectorWidth.
            splitView->setSizes({200, window->width() - 200 - inspectorWidth, inspectorWidth});
            document.selectEntrys({one});   // a short text first: the longer one must make room
            QApplication::processEvents();
            document.selectEntrys({barcode});
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
            const QRect infoRect = info->geometry();
            // The text is measured as wrapped at the label's present width. The height of 10000 is
            // only room enough not to limit the result, so needed.height() is what all lines
            // together take.
            const QRect needed = info->fontMetrics().boundingRect(QRect(0, 0, infoRect.width(), 10000),
                                                                  Qt::TextWordWrap, info->text());
            EXPECT_GE(infoRect.height(), needed.height()) << info->text().toStdString();
            EXPECT_GE(infoRect.width(), needed.width());
            // Only direct children are compared, because geometry() is relative to the parent and
            // rectangles of deeper widgets would be in other coordinates.
            for (QWidget* other : barcodePart->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                // The label would intersect itself, and a hidden control takes no room in the
                // layout, so its old rectangle means nothing.
                if (other == info || other->isHidden())
                    continue;
                EXPECT_FALSE(other->geometry().intersects(infoRect))
                    << other->metaObject()->className() << " " << other->objectName().toStdString();
            }
        }
    }
}

TEST_F(DocumentWindowTest, TheContentHintGoesWithTheSelection)
{
    document.selectEntrys({one});
    const auto* info = document.outlet<QLabel>(QStringLiteral("contentInfoTextField"));
    EXPECT_FALSE(info->text().isEmpty());
    // The hint describes the selected barcode, so it must be emptied and not keep the text of the
    // last one.
    document.selectEntrys({});
    EXPECT_TRUE(info->text().isEmpty()) << info->text().toStdString();
}

TEST_F(DocumentWindowTest, ReactionsToTreeChanges)
{
    // An addition into a collapsed group opens it and selects the new row.
    document.barcodeOutlineView()->collapseAll();
    auto added = code128(QStringLiteral("added"), QStringLiteral("5"));
    // The entry goes straight into the group, without an undoable step, so the reactions below
    // come from the document watching its tree.
    box->addObject(added);
    EXPECT_EQ(document.selectedEntrys(), KWTDataEntryList{added});
    EXPECT_EQ(fieldText("nameTextField"), QStringLiteral("added"));
    EXPECT_TRUE(document.isDocumentEdited());

    // A rename redisplays that row.
    QSignalSpy redisplays(document.outlineModel(), &QAbstractItemModel::dataChanged);
    three->setName(QStringLiteral("renamed"));
    // An assertion and not an expectation, since front() below needs a recorded signal. The
    // signal's first argument is the top left index of the changed range.
    ASSERT_EQ(redisplays.count(), 1);
    EXPECT_EQ(redisplays.front().at(0).value<QModelIndex>().data().toString(), QStringLiteral("renamed"));

    // Another barcode's change marks the document changed and leaves the preview alone.
    document.updateChangeCount(Document::ChangeType::ChangeCleared);
    // The selection is still on added, so a change to four must not bring four into the preview.
    four->setBarWidth(2);
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_EQ(document.previewView()->barcode(), added);

    // Removing the selected entry leaves the inspector.
    box->removeObject(added);
    EXPECT_TRUE(document.selectedEntrys().empty());
    EXPECT_EQ(fieldText("nameTextField"), QString());
}

// A step reports a change for each entry it moves; the window's edited mark, which sets its title
// again on the display server each time, is told once, when it changes.
TEST_F(DocumentWindowTest, AStepOfManyEntriesTellsTheWindowsEditedMarkOnce)
{
    QWidget* window = document.windows().front();
    int told = 0;
    // Declared after the integer it counts into and therefore destroyed before it. Qt drops an
    // event filter when the filter object dies, so the window keeps no pointer to it.
    EventCounter counter(QEvent::ModifiedChange, told);
    window->installEventFilter(&counter);
    // The three entries come from two parents, one and two from Box and four from the root, so a
    // single step causes several tree changes.
    KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(document.undoManager(), shelf, {one, two, four}, 0,
                                                      MyDocumentTestAccess::openTrees(document));
    EXPECT_TRUE(window->isWindowModified());
    // One event for the turn to modified, and a second below for the turn back, make two in all.
    EXPECT_EQ(told, 1);
    document.updateChangeCount(Document::ChangeType::ChangeCleared);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(told, 2);
}

TEST_F(DocumentWindowTest, UndoingAMultiEntryInsertionRemovesItsRows)
{
    const KWTDataEntryList batch = {code128(QStringLiteral("s1"), QStringLiteral("1")),
                                    code128(QStringLiteral("s2"), QStringLiteral("2"))};
    KWTDataEntryUndoables::dataEntryInsertEntrysAtIndex(document.undoManager(), shelf, batch, 0,
                                                        MyDocumentTestAccess::openTrees(document));
    EXPECT_TRUE(hasRow(batch[0]) && hasRow(batch[1]));
    // A single undo must take both entries back, so the insertion has to be recorded as one step.
    document.undoManager().undo();
    EXPECT_FALSE(hasRow(batch[0]) || hasRow(batch[1]));
}

TEST_F(DocumentWindowTest, TheReactionsOfOneUndoGroupAreAnsweredOnceWhenItCloses)
{
    UndoManager& undoManager = document.undoManager();
    TRVOutlineView* outline = document.barcodeOutlineView();
    // A model reset stands for a reload of the outline, so the spy's count tells how often the
    // reactions were answered.
    QSignalSpy reloads(document.outlineModel(), &QAbstractItemModel::modelReset);
    outline->collapseAll();
    auto first = code128(QStringLiteral("first"), QStringLiteral("5"));
    auto second = code128(QStringLiteral("second"), QStringLiteral("6"));
    undoManager.beginUndoGrouping();
    KWTDataEntryUndoables::dataEntryAddEntry(undoManager, box, first, MyDocumentTestAccess::openTrees(document));
    KWTDataEntryUndoables::dataEntryAddEntry(undoManager, box, second, MyDocumentTestAccess::openTrees(document));
    KWTDataEntryUndoables::dataEntryRemoveEntry(undoManager, shelf, three, MyDocumentTestAccess::openTrees(document));
    // The edited mark does not wait for the group to close, while the reload does: its count is
    // still 0 here.
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_EQ(reloads.count(), 0);
    undoManager.endUndoGrouping();
    // As one reaction after another would have left it: the group open, the last addition selected.
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_TRUE(outline->isExpanded(document.outlineModel()->indexForItem(box.get())));
    EXPECT_EQ(document.selectedEntrys(), KWTDataEntryList{second});
    EXPECT_EQ(fieldText("nameTextField"), QStringLiteral("second"));
    EXPECT_FALSE(hasRow(three));

    // The undo is one group too: one reload, the rows back as they were. Putting the removed
    // entry back is an addition, which selects it.
    reloads.clear();
    // Undo runs the steps backwards: three is put back first, then second and first are taken out.
    // The only addition among them is three, which is why it ends up selected.
    undoManager.undo();
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_FALSE(hasRow(first) || hasRow(second));
    EXPECT_EQ(document.selectedEntrys(), KWTDataEntryList{three});
    EXPECT_EQ(fieldText("nameTextField"), QStringLiteral("three"));

    // An addition removed again in the same group takes the selection with it.
    document.selectEntrys({four});
    // The entry used here has no row after the undo above, so it can be added afresh. When the
    // group closes it is gone again, and the selection must neither point to it nor fall back to
    // four.
    undoManager.beginUndoGrouping();
    KWTDataEntryUndoables::dataEntryAddEntry(undoManager, shelf, first, MyDocumentTestAccess::openTrees(document));
    KWTDataEntryUndoables::dataEntryRemoveEntry(undoManager, shelf, first, MyDocumentTestAccess::openTrees(document));
    undoManager.endUndoGrouping();
    EXPECT_TRUE(document.selectedEntrys().empty());
}

namespace {

// A document read from the data with its window made afterwards, as opening a file does.
std::unique_ptr<MyDocument> reopened(const QByteArray& data)
{
    auto document = std::make_unique<MyDocument>();
    QString error;
    // Googletest's fatal assertions work only in functions returning void, so this one is not
    // fatal: after a failed read the caller still gets a document, and its own checks fail as
    // well.
    EXPECT_TRUE(document->readFromData(data, MyDocument::typeName, &error)) << error.toStdString();
    // Comes after the read, so that the window is built from the stored selection, zoom and frame.
    document->makeWindowControllers();
    return document;
}

} // namespace

// Long texts show their start when the selection brings them; typing moves the caret as usual.
TEST_F(DocumentWindowTest, ALongNameAndContentShowTheirStartUntilTheUserTypes)
{
    const QString longText = QStringLiteral("(01)04006381333931(10)LOT42-(21)SERIAL-000000000000000000000");
    // The caret position of 61 expected below rests on this length.
    ASSERT_EQ(longText.size(), 60);
    const auto gs1 = code128(longText, longText);
    document.documentModel()->realDataRoot()->addObject(gs1);
    auto* name = document.outlet<QLineEdit>(QStringLiteral("nameTextField"));
    auto* content = document.outlet<QLineEdit>(QStringLiteral("contentTextField"));
    document.selectEntrys({gs1});
    // QLineEdit puts the caret at the end when its text is set, which would scroll a long text to
    // its tail, so the inspector has to move it back to 0.
    EXPECT_EQ(name->cursorPosition(), 0);
    EXPECT_EQ(content->cursorPosition(), 0);

    content->end(false);
    QTest::keyClicks(content, QStringLiteral("7"));
    EXPECT_EQ(gs1->content(), longText + QLatin1Char('7'));
    // The typed character changes the entry, and the entry's change comes back to the inspector.
    // That must not send the caret to the start again: 60 characters and one more leave it at 61.
    EXPECT_EQ(content->cursorPosition(), 61);
}

TEST_F(DocumentWindowTest, AReopenedWindowShowsTheInspectorAsWideAsTheFirstOne)
{
    // Measures the scroll area around the parameter box, once the window is shown and its pending
    // layout requests are delivered; before that the width is not final.
    const auto shownInspectorWidth = [](MyDocument& shown) {
        shown.showWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        return shown.outlet(QStringLiteral("parameterBox"))->parentWidget()->parentWidget()->width();
    };
    MyDocument fresh;
    fresh.makeWindowControllers();
    const int firstWidth = shownInspectorWidth(fresh);
    QString error;
    const QByteArray saved = fresh.dataOfType(MyDocument::typeName, &error);
    const auto opened = reopened(saved);
    // One pixel of difference is allowed, while the window sizes below must match exactly.
    EXPECT_NEAR(shownInspectorWidth(*opened), firstWidth, 1);
    EXPECT_EQ(opened->window()->size(), fresh.window()->size());
    // The panes' sizes are not stored: the file holds the view state it held before.
    for (const QString& key : opened->documentModel()->documentAttributes().keys())
        EXPECT_TRUE((QStringList{DocumentModel::windowFrameKey, DocumentModel::selectedEntryKey,
                                 DocumentModel::zoomPopupTagKey, DocumentModel::rulersVisibleKey}
                         .contains(key)))
            << key.toStdString();
}

TEST_F(DocumentWindowTest, ANewWindowShowsAnEmptyOutlineAtOneHundredPercent)
{
    MyDocument empty;
    empty.makeWindowControllers();
    EXPECT_EQ(empty.outlineModel()->rowCount(), 0);
    EXPECT_EQ(empty.zoomPopupButton()->currentData().toInt(), 100);
    // The first and last items fix the range of the pop-up at 25 to 1600 percent.
    EXPECT_EQ(empty.zoomPopupButton()->itemData(0).toInt(), 25);
    EXPECT_EQ(empty.zoomPopupButton()->itemData(empty.zoomPopupButton()->count() - 1).toInt(), 1600);
    EXPECT_TRUE(empty.previewScrollView()->horRightSlots().contains(empty.zoomPopupButton()));
}

TEST_F(DocumentWindowTest, AReopenedEntryThreeGroupsDeepIsShownSelected)
{
    auto inner = group(QStringLiteral("Inner"));
    auto deep = ean13(QStringLiteral("deep"), QStringLiteral("400638133393"));
    // Empty is added before deep, so it sits at index 0 of Inner. It serves below as the group
    // that must stay closed.
    inner->addObject(group(QStringLiteral("Empty")));
    inner->addObject(deep);
    box->addObject(inner);
    document.selectEntrys({deep});
    document.zoomPopupButton()->setCurrentIndex(document.zoomPopupButton()->findData(400));
    document.previewScrollView()->setRulersVisible(true);
    QString error;
    const QByteArray data = document.dataOfType(MyDocument::typeName, &error);

    const auto opened = reopened(data);
    ASSERT_EQ(opened->selectedEntrys().size(), 1u);
    const KWTDataEntryPtr selected = opened->selectedEntrys().front();
    EXPECT_EQ(selected->name(), QStringLiteral("deep"));
    TRVOutlineView* outline = opened->barcodeOutlineView();
    int expandedAbove = 0;
    // The walk stops at the root, which has no parent and is not counted. Inner, Box and Shelf
    // remain, hence the 3 expected below.
    for (KWTDataEntryPtr ancestor = selected->parent(); ancestor && ancestor->parent(); ancestor = ancestor->parent())
        expandedAbove += outline->isExpanded(opened->outlineModel()->indexForItem(ancestor.get())) ? 1 : 0;
    EXPECT_EQ(expandedAbove, 3);
    // Only the way down to the selected entry is opened: its sibling Empty at index 0 stays
    // collapsed.
    EXPECT_FALSE(outline->isExpanded(opened->outlineModel()->indexForItem(selected->parent()->objectAtIndex(0).get())));
    EXPECT_EQ(opened->zoomPopupButton()->currentData().toInt(), 400);
    EXPECT_TRUE(opened->previewScrollView()->rulersVisible());
}

TEST_F(DocumentWindowTest, TheWindowFrameIsSavedCountingUpFromTheBottomOfThePrimaryScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    document.window()->setGeometry(40, 50, 420, 300);
    QString error;
    // Called for its side effect: saving writes the window's frame into the document's attributes,
    // where it is read below. The bytes are not needed.
    document.dataOfType(MyDocument::typeName, &error);
    const std::optional<QRectF> saved =
        rectFromString(document.documentModel()->objectForKey(DocumentModel::windowFrameKey).toString());
    ASSERT_TRUE(saved);
    // The window's lower edge is 50 + 300 = 350 pixels below the top, and QRect::bottom() is one
    // less than y + height, hence the + 1. On a screen 1080 pixels high starting at 0 the stored y
    // is 1080 - 350 = 730.
    EXPECT_EQ(*saved, QRectF(40, screen.bottom() + 1 - 350, 420, 300));
}

// Each step of the pop-up, and the 75 and 300 % that earlier pop-ups offered, reopen as stored.
TEST_F(DocumentWindowTest, AStoredZoomOfEachStepReopensWithItsItemSelected)
{
    QList<int> tags(STVBarcodeView::zoomPercentages.begin(), STVBarcodeView::zoomPercentages.end());
    tags << 75 << 300;
    const auto scaleOf = [](const MyDocument& opened) {
        return opened.previewScrollView()->contentView()->scale(Qt::Horizontal);
    };
    // The scale at 100 percent is measured and not taken to be 1, so the comparison below holds
    // whatever base scale the view uses.
    document.documentModel()->setObjectForKey(QVariant(qint64(100)), DocumentModel::zoomPopupTagKey);
    QString error;
    // Written by the model itself and not by dataOfType, which stores the state of the open window
    // and so could replace the tag set here.
    const double scaleAtOneHundred = scaleOf(*reopened(document.documentModel()->dataRepresentation(&error)));
    for (const int tag : tags) {
        SCOPED_TRACE(tag);
        document.documentModel()->setObjectForKey(QVariant(qint64(tag)), DocumentModel::zoomPopupTagKey);
        const auto opened = reopened(document.documentModel()->dataRepresentation(&error));
        QComboBox* popup = opened->zoomPopupButton();
        EXPECT_EQ(popup->currentData().toInt(), tag);
        EXPECT_EQ(popup->currentText(), QStringLiteral("%1%").arg(tag));
        // The scale is proportional to the tag: 400 must give four times the scale measured at
        // 100.
        EXPECT_DOUBLE_EQ(scaleOf(*opened), scaleAtOneHundred * tag / 100);
        // Collects the items to show that a percentage outside the usual steps, such as 75, is
        // placed in order and not appended at the end.
        QList<int> items;
        for (int index = 0; index < popup->count(); ++index)
            items << popup->itemData(index).toInt();
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
    }
}

TEST_F(DocumentWindowTest, ASavedAddOnOrABadZoomTagSelectsNothing)
{
    one->setAddOnContent(QStringLiteral("12"));
    // An add-on belongs to its barcode and is no entry of the tree, so a stored selection that
    // names one must end as no selection.
    document.documentModel()->setObjectForKey(keyedObjectVariant(one->addOn()), DocumentModel::selectedEntryKey);
    // Zero and negative values cannot be a scale, and 33 is positive but not among the accepted
    // steps. All three fall back to 100.
    for (const qint64 badTag : {0, -5, 33}) {
        SCOPED_TRACE(badTag);
        document.documentModel()->setObjectForKey(QVariant(badTag), DocumentModel::zoomPopupTagKey);
        QString error;
        const auto opened = reopened(document.documentModel()->dataRepresentation(&error));
        EXPECT_TRUE(opened->selectedEntrys().empty());
        EXPECT_EQ(opened->zoomPopupButton()->currentData().toInt(), 100);
    }
}

TEST_F(DocumentWindowTest, AnAddOnChangeReframesTheBarcodeOnDisplay)
{
    one->setAddOnContent(QStringLiteral("12"));
    document.selectEntrys({one});
    const QSize before = document.previewView()->size();
    // The change is made on the add-on and not on the selected barcode, so the preview must follow
    // both to grow wider.
    one->addOn()->setBarWidth(one->addOn()->barWidth() * 3);
    EXPECT_GT(document.previewView()->width(), before.width());
}

TEST_F(DocumentWindowTest, AModuleWidthShowsItsPresetOrThePlainNumber)
{
    const auto presets = Preferences::modulWidthArray();
    ASSERT_FALSE(presets.isEmpty());
    const float presetWidth = presets.front()->numberObject().toFloat();
    auto* comboBox = document.outlet<QComboBox>(QStringLiteral("modulWidthComboBox"));

    // This width is set before the selection and the next one while the barcode is on display, so
    // the combo box is checked both when filled and when updated.
    one->setBarWidth(presetWidth);
    document.selectEntrys({one});
    EXPECT_TRUE(comboBox->currentText().endsWith(presets.front()->infoString()))
        << comboBox->currentText().toStdString();
    // 1.25 pt = 0.44097 mm, in the line unit (millimetres by default) with four digits.
    one->setBarWidth(1.25);
    EXPECT_EQ(comboBox->currentText(), QStringLiteral("0.4410 mm"));
}

// Save As has the desktop's standard key, which no other item of the window takes.
TEST_F(DocumentWindowTest, SaveAsAnswersControlShiftS)
{
    const QKeySequence saveAsKey(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    QStringList taking;
    // The search goes through all descendants of the window, so an action deep in a menu or panel
    // counts as well.
    for (const QAction* item : document.window()->findChildren<QAction*>()) {
        if (item->shortcuts().contains(saveAsKey))
            taking.append(item->text());
    }
    // Comparing the whole list catches both failures: no item with the key, and a second one,
    // which would make the shortcut ambiguous in Qt.
    EXPECT_EQ(taking, QStringList{documentString("FileSaveAs")});
}
