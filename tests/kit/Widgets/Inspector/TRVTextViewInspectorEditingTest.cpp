/*
 * Drives a visible TRVTextViewInspector with simulated clicks and keys and checks how it edits
 * field values in place. Each test adds fields to the fixture's inspector, finds a value in the
 * document with valueRun and clicks it, then compares text, selection, model or pixels with what
 * is expected. Ranges are document positions and shift when text before them changes, so valueRun
 * is asked again after an edit. A changed value goes to its field and the bound model when the
 * edit ends, and EditingDelegate and ChangeCounter record what is sent out then.
 */
#include "Inspector/Fields/TRVTextViewInspectorTextField.h"
#include "Inspector/TRVTextViewInspector.h"
#include "InspectorFieldTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

using Label = TRVTextViewInspectorFieldLabel;
using Range = TRVTextViewInspector::CharacterRange;
// This character breaks a line without starting a new text block, so a value of several lines can
// stay within one block.
constexpr QChar lineSeparator(0x2028);

// A text field that offers the words of a fixed list that start with the typed text.
class WordField : public TRVTextViewInspectorTextField
{
public:
    TRV_INSPECTOR_FIELD(WordField)

    QStringList completionsForPartialStringIndexOfSelectedItem(const QString& partialString, int*) const override
    {
        // Both "al" and "alp" give alpha and alpine, in that order; the completion test relies on
        // the count and on alpine being second. An empty string would match all three words.
        QStringList words;
        for (const QString& word : {QStringLiteral("alpha"), QStringLiteral("alpine"), QStringLiteral("beta")})
            if (word.startsWith(partialString))
                words.append(word);
        return words;
    }
};

// The identifier also serves as the label text. Without a value the field shows "Type here", which
// tests of the placeholder depend on.
std::shared_ptr<TRVTextViewInspectorTextField> valuedTextField(const QString& identifier, const QVariant& value = {})
{
    auto field = TRVTextViewInspectorTextField::fieldWithIdentifierPlaceholderAndLabel(
        identifier, QStringLiteral("Type here"), Label::fieldLabelWithString(identifier));
    field->setEditable(true);
    if (value.isValid())
        field->setValue(value);
    return field;
}

// Counts the delegate messages the inspector sends; switches to editable state when asked.
class EditingDelegate : public QObject
{
    Q_OBJECT
public:
    int switchRequests = 0;
    QList<TRVTextViewInspectorField*> changed;
public Q_SLOTS:
    // The state changes before this call returns, so the click that caused the request can go on
    // to select the value in the editable text.
    void delegateShouldChangeEditStateForTextViewInspector(TRVTextViewInspector* inspector)
    {
        ++switchRequests;
        inspector->setEditableState(true);
    }
    void textViewInspectorDidChangedValueOfField(TRVTextViewInspector*, TRVTextViewInspectorField* field)
    {
        changed.append(field);
    }
};

// Counts the change notices of one key of a model.
class ChangeCounter : public KeyValueObserver
{
public:
    void observeValueForKeyPath(const QString&, KeyValueCoding*, const KeyValueChange& change, void*) override
    {
        // A notice sent ahead of a change is skipped, so one write counts once.
        if (!change.isPrior)
            ++count;
    }
    int count = 0;
};

class InspectorEditing : public ::testing::Test
{
protected:
    // Key events and focus checks need a shown window that is active and has the focus, and clicks
    // need a text layout with a real size. Tests start in editable state; one that needs read-only
    // state switches it off itself.
    void SetUp() override
    {
        inspector.resize(400, 300);
        inspector.show();
        QApplication::setActiveWindow(&inspector);
        inspector.setFocus();
        inspector.setEditableState(true);
    }

    // Finds the value inside a field by its character format: the run carries the
    // PlaceholderValueAttributeName property, whether it shows a real value or the placeholder. A
    // cursor reports the format of the character before it, so character i is read from position i
    // + 1. With a value on characters 6 to 8, the property first shows at cursor position 7, the
    // inner loop stops with end at 9, and the result is {6, 3}. A field without such a run gives a
    // default range.
    Range valueRun(const TRVTextViewInspectorFieldPtr& field) const
    {
        const Range range = inspector.charRangeOfField(field.get());
        const int key =
            TRVTextViewInspector::formatPropertyForAttribute(TRVTextViewInspector::PlaceholderValueAttributeName);
        for (qsizetype i = range.location; i < range.end(); ++i) {
            QTextCursor cursor(inspector.document());
            cursor.setPosition(int(i + 1));
            if (cursor.charFormat().hasProperty(key)) {
                qsizetype end = i + 1;
                for (; end < range.end(); ++end) {
                    cursor.setPosition(int(end + 1));
                    if (!cursor.charFormat().hasProperty(key))
                        break;
                }
                return {i, end - i};
            }
        }
        return {};
    }
    QString text(const Range& range) const
    {
        // The raw text has one character for each document position and keeps line separators, so
        // a range can be used on it unchanged.
        return inspector.document()->toRawText().mid(range.location, range.length);
    }
    // The viewport point over a character: its middle, or its leading edge.
    QPoint pointAt(qsizetype index, bool middle = true) const
    {
        // The layout of a block counts characters from the start of that block, so the document
        // index is reduced by the block's position. The leading edge is taken one pixel inside the
        // character, which puts a caret before it; the middle serves for plain clicks.
        const QTextBlock block = inspector.document()->findBlock(int(index));
        const QTextLine line = block.layout()->lineForTextPosition(int(index - block.position()));
        const double start = line.cursorToX(int(index - block.position()));
        const double end = line.cursorToX(int(index - block.position() + 1));
        return QPoint(int(middle ? (start + end) / 2 : start + 1), int(line.y() + line.height() / 2));
    }
    void click(qsizetype index) { QTest::mouseClick(inspector.viewport(), Qt::LeftButton, {}, pointAt(index)); }
    QColor colourAt(qsizetype index) const
    {
        QTextCursor cursor(inspector.document());
        cursor.setPosition(int(index + 1));
        return cursor.charFormat().foreground().color();
    }

    TRVTextViewInspector inspector;
};

} // namespace

const KeyValueTable& WordField::classKeyValueTable()
{
    // The table adds no keys of its own and builds on the one of the text field, so the inherited
    // keys still work for WordField.
    static const KeyValueTable table =
        KeyValueTable::Builder<WordField>(TRVTextViewInspectorTextField::classKeyValueTable()).build();
    return table;
}

TEST_F(InspectorEditing, AClickSelectsTheWholeValueAndASecondPlacesTheCaret)
{
    auto name = valuedTextField(QStringLiteral("Name"), QStringLiteral("Ada Lovelace"));
    auto mail = valuedTextField(QStringLiteral("Mail"));
    inspector.addFieldsArray({name, mail});
    const Range run = valueRun(name);
    ASSERT_EQ(text(run), QStringLiteral("Ada Lovelace"));

    click(run.location + 2);
    EXPECT_EQ(inspector.selectedRange(), run);
    EXPECT_EQ(inspector.currentEditedStartLocation(), run.location);
    click(run.location + 2);
    EXPECT_EQ(inspector.selectedRange().length, 0);
    // The click hits the middle of the third character, where the caret may land on either side of
    // it. The test therefore asks only that it lies strictly inside the value.
    EXPECT_GT(inspector.selectedRange().location, run.location);
    EXPECT_LT(inspector.selectedRange().location, run.end());

    // A placeholder is always taken whole, even by a second click.
    const Range placeholder = valueRun(mail);
    click(placeholder.location + 3);
    click(placeholder.location + 3);
    EXPECT_EQ(inspector.selectedRange(), placeholder);
    // A click on a label ends the edit.
    click(inspector.charRangeOfField(name.get()).location + 1);
    EXPECT_FALSE(inspector.isEditing());
}

TEST_F(InspectorEditing, TypingReplacesThePlaceholderAndDeletingEverythingBringsItBack)
{
    auto name = valuedTextField(QStringLiteral("Name"));
    inspector.addField(name);
    const Range placeholder = valueRun(name);
    ASSERT_EQ(text(placeholder), QStringLiteral("Type here"));
    // The placeholder's colour is read from the document before the edit, so the later check
    // compares with the colour actually shown and not with a fixed one.
    const QColor grey = colourAt(placeholder.location);
    click(placeholder.location + 1);

    QTest::keyClick(&inspector, Qt::Key_X);
    EXPECT_EQ(text(valueRun(name)), QStringLiteral("x"));
    // The old location still holds after typing, because the value is replaced in place and
    // nothing before it changes.
    EXPECT_EQ(colourAt(placeholder.location), QColor(Qt::black));
    QTest::keyClicks(&inspector, QStringLiteral("yz"));
    EXPECT_EQ(text(valueRun(name)), QStringLiteral("xyz"));

    // Select the whole value and delete it: the placeholder is back, grey and selected.
    inspector.setSelectedRange(valueRun(name));
    QTest::keyClick(&inspector, Qt::Key_Backspace);
    EXPECT_EQ(text(valueRun(name)), QStringLiteral("Type here"));
    EXPECT_EQ(colourAt(placeholder.location), grey);
    EXPECT_EQ(inspector.selectedRange(), valueRun(name));
}

TEST_F(InspectorEditing, ChangesReachingOutsideTheEditedValueAreRefused)
{
    auto name = valuedTextField(QStringLiteral("Name"), QStringLiteral("Ada"));
    auto mail = valuedTextField(QStringLiteral("Mail"), QStringLiteral("ada@example.org"));
    inspector.addFieldsArray({name, mail});
    const QString before = inspector.document()->toRawText();
    const Range run = valueRun(mail);
    click(run.location);
    inspector.setSelectedRange({run.location, 0});
    QTest::keyClick(&inspector, Qt::Key_Backspace);
    EXPECT_EQ(inspector.document()->toRawText(), before);
    inspector.setSelectedRange({run.end(), 0});
    QTest::keyClick(&inspector, Qt::Key_Delete);
    EXPECT_EQ(inspector.document()->toRawText(), before);
    // The range takes one character before the value and its first one. Overlapping the value is
    // not enough: the whole change is refused, and nothing of it is applied.
    EXPECT_FALSE(inspector.replaceCharactersInRange({run.location - 1, 2}, QStringLiteral("x")));
    EXPECT_EQ(inspector.document()->toRawText(), before);

    // Typing at the end of the value is inside it.
    QTest::keyClick(&inspector, Qt::Key_M);
    // The caret still stands at the end, where it was set before the refused Delete, so the letter
    // is appended.
    EXPECT_EQ(text(valueRun(mail)), QStringLiteral("ada@example.orgm"));
}

TEST_F(InspectorEditing, SelectionsStayInsideTheEditedValue)
{
    auto name = valuedTextField(QStringLiteral("Name"), QStringLiteral("Ada Lovelace"));
    inspector.addField(name);
    const Range run = valueRun(name);
    click(run.location);
    // A caret right behind the value stays there.
    inspector.setSelectedRange({run.end(), 0});
    EXPECT_EQ(inspector.selectedRange(), (Range{run.end(), 0}));
    EXPECT_TRUE(inspector.isEditing());

    // Dragging from inside the value into its label selects only the part inside the value.
    const qsizetype labelIndex = inspector.charRangeOfField(name.get()).location + 1;
    // The press at the leading edge of the fifth character sets the anchor at offset 4, before the
    // "L". Dragging back into the label is cut off at the start of the value, which leaves the
    // four characters "Ada " selected.
    QTest::mousePress(inspector.viewport(), Qt::LeftButton, {}, pointAt(run.location + 4, false));
    QTest::mouseMove(inspector.viewport(), pointAt(labelIndex));
    // This event names the left button as held, which marks the move as part of a drag.
    QMouseEvent move(QEvent::MouseMove, pointAt(labelIndex), inspector.viewport()->mapToGlobal(pointAt(labelIndex)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(inspector.viewport(), &move);
    QTest::mouseRelease(inspector.viewport(), Qt::LeftButton, {}, pointAt(labelIndex));
    EXPECT_EQ(inspector.selectedRange(), (Range{run.location, 4}));
    EXPECT_EQ(inspector.currentEditedStartLocation(), run.location);
}

TEST_F(InspectorEditing, TabAndBacktabWrapAroundTheValues)
{
    auto first = valuedTextField(QStringLiteral("First"), QStringLiteral("one"));
    auto locked = valuedTextField(QStringLiteral("Locked"), QStringLiteral("two"));
    // The locked field lies between the two others, so stepping back from the last value reaches
    // the first only if it is skipped.
    locked->setEditable(false);
    auto last = valuedTextField(QStringLiteral("Last"), QStringLiteral("three"));
    inspector.addFieldsArray({first, locked, last});

    click(valueRun(last).location);
    QTest::keyClick(&inspector, Qt::Key_Tab);
    EXPECT_EQ(inspector.selectedRange(), valueRun(first));
    QTest::keyClick(&inspector, Qt::Key_Backtab);
    EXPECT_EQ(inspector.selectedRange(), valueRun(last));
    // Fields that are not editable are passed over.
    QTest::keyClick(&inspector, Qt::Key_Backtab);
    EXPECT_EQ(inspector.selectedRange(), valueRun(first));
}

TEST_F(InspectorEditing, ReturnInsertsALineSeparatorOrEndsTheEdit)
{
    auto notes = valuedTextField(QStringLiteral("Notes"), QStringLiteral("line"));
    notes->setSupportNewLine(true);
    auto name = valuedTextField(QStringLiteral("Name"), QStringLiteral("Ada"));
    inspector.addFieldsArray({notes, name});
    click(valueRun(notes).location);
    inspector.setSelectedRange({valueRun(notes).end(), 0});
    // Grabbing forces a paint before selectedRect is read, here and again after Return, so both
    // heights come from a viewport that has just been drawn.
    inspector.viewport()->grab();
    const QRectF oneLine = inspector.selectedRect();
    ASSERT_FALSE(oneLine.isNull());

    QTest::keyClick(&inspector, Qt::Key_Return);
    EXPECT_EQ(text(valueRun(notes)), QStringLiteral("line") + lineSeparator);
    inspector.viewport()->grab();
    // The new line counts although it is still empty. The rectangle grows downwards only, so its
    // top stays where it was.
    EXPECT_NEAR(inspector.selectedRect().height(), 2 * oneLine.height(), 1);
    EXPECT_EQ(inspector.selectedRect().top(), oneLine.top());

    click(valueRun(name).location);
    // The click selected all of "Ada", yet Return neither replaces nor removes it in a field
    // without line support; it just ends the edit.
    QTest::keyClick(&inspector, Qt::Key_Return);
    EXPECT_FALSE(inspector.isEditing());
    EXPECT_EQ(text(valueRun(name)), QStringLiteral("Ada"));
}

TEST_F(InspectorEditing, EndingAnEditWritesTheValueBackOnce)
{
    auto model = std::make_shared<InspectorTestModel>();
    model->setValue(QStringLiteral("Ada"));
    ChangeCounter changes;
    // The observer is added after the first value is set, so the count starts at zero with "Ada"
    // already stored.
    model->addObserver(&changes, QStringLiteral("value"), 0);
    auto name = valuedTextField(QStringLiteral("Name"));
    name->bind(QStringLiteral("value"), kvcVariant(model), QStringLiteral("value"));
    EditingDelegate delegate;
    inspector.setInspectorDelegate(&delegate);
    inspector.addField(name);

    // Typing the stored value again sends nothing.
    click(valueRun(name).location);
    // The click selects the whole value, so the first letter replaces it. The text passes through
    // "A" and "Ad" on the way, but only the final text is compared with the stored value.
    QTest::keyClicks(&inspector, QStringLiteral("Ada"));
    inspector.endEditing();
    EXPECT_EQ(changes.count, 0);
    EXPECT_TRUE(delegate.changed.isEmpty());

    click(valueRun(name).location);
    QTest::keyClicks(&inspector, QStringLiteral("Grace"));
    QTest::keyClick(&inspector, Qt::Key_Return);
    EXPECT_EQ(name->value(), QVariant(QStringLiteral("Grace")));
    EXPECT_EQ(model->value(), QVariant(QStringLiteral("Grace")));
    // Five letters were typed, but there is one write, made when Return ends the edit.
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(delegate.changed, QList<TRVTextViewInspectorField*>{name.get()});
    // The counter is destroyed before the model, since it was declared later, so it must be taken
    // off the model first.
    model->removeObserver(&changes, QStringLiteral("value"));
}

TEST_F(InspectorEditing, CompletionsWaitForAPauseInFieldsThatOfferThem)
{
    auto words = WordField::fieldWithIdentifierPlaceholderAndLabel(QStringLiteral("word"), QStringLiteral("Word"),
                                                                   Label::fieldLabelWithString(QStringLiteral("Word")));
    words->setEditable(true);
    words->setSupportTextCompletion(true);
    auto plain = valuedTextField(QStringLiteral("Plain"));
    inspector.addFieldsArray({words, plain});

    click(valueRun(plain).location);
    QTest::keyClicks(&inspector, QStringLiteral("al"));
    EXPECT_EQ(inspector.completionTimer(), nullptr);

    click(valueRun(words).location);
    QTest::keyClicks(&inspector, QStringLiteral("al"));
    ASSERT_NE(inspector.completionTimer(), nullptr);
    EXPECT_EQ(inspector.completionTimer()->interval(), 500);
    // An arrow key cancels the pending completion.
    QTest::keyClick(&inspector, Qt::Key_Left);
    EXPECT_EQ(inspector.completionTimer(), nullptr);

    // The arrow key moved the caret to between "a" and "l"; it goes back to the end so that the
    // next letter makes "alp".
    inspector.setSelectedRange({valueRun(words).end(), 0});
    QTest::keyClick(&inspector, Qt::Key_P);
    ASSERT_NE(inspector.completionTimer(), nullptr);
    // Waiting here runs the event loop, which the timer needs to fire. The limit of 2000 ms leaves
    // ample room beyond the 500 ms pause.
    QTRY_VERIFY_WITH_TIMEOUT(inspector.completer() && inspector.completer()->popup()->isVisible(), 2000);
    QCompleter* completer = inspector.completer();
    EXPECT_EQ(completer->completionModel()->rowCount(), 2);
    // The popup taking the keyboard does not end the edit; choosing a word puts it in.
    EXPECT_TRUE(inspector.isEditing());
    completer->popup()->setCurrentIndex(completer->completionModel()->index(1, 0));
    // Return goes to the popup and not to the inspector, so it picks the current word, and that
    // word replaces the typed "alp" instead of being added to it.
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    EXPECT_EQ(text(valueRun(words)), QStringLiteral("alpine"));
}

TEST_F(InspectorEditing, ReadOnlyClicksAskTheDelegateToSwitch)
{
    auto name = valuedTextField(QStringLiteral("Name"), QStringLiteral("Ada"));
    inspector.setEditableState(false);
    inspector.addField(name);
    const QString readOnly = inspector.document()->toRawText();
    // No delegate is set yet, so there is nobody to ask and the click must leave state and text as
    // they were.
    click(valueRun(name).location);
    EXPECT_FALSE(inspector.editableState());
    EXPECT_FALSE(inspector.isEditing());
    EXPECT_EQ(inspector.document()->toRawText(), readOnly);

    EditingDelegate delegate;
    inspector.setInspectorDelegate(&delegate);
    click(valueRun(name).location + 1);
    EXPECT_EQ(delegate.switchRequests, 1);
    EXPECT_TRUE(inspector.editableState());
    // One click does both jobs: the delegate switches the state, then the value is selected. The
    // run is looked up again, since the switch may have changed the text around it.
    EXPECT_EQ(inspector.selectedRange(), valueRun(name));
    EXPECT_EQ(inspector.activeField(), name.get());
}

TEST_F(InspectorEditing, TheEditedValueIsRaisedWithAFrameAndAShadowWhileFocused)
{
    auto name = valuedTextField(QStringLiteral("Name"), QStringLiteral("Ada"));
    inspector.addField(name);
    click(valueRun(name).location);
    ASSERT_TRUE(inspector.isEditing());
    // Paints the viewport and reads two pixels around the edited value: one on the left edge of
    // its rectangle widened by 2 pixels, where the frame runs, and one 5 pixels below the widened
    // bottom, where the shadow falls.
    const auto sample = [&] {
        const QImage image = inspector.viewport()->grab().toImage();
        const QRectF frame = inspector.selectedRect().adjusted(-2, -2, 2, 2);
        const int middle = int(frame.center().x());
        return std::pair{QColor(image.pixel(int(frame.left()), int(frame.center().y()))),
                         QColor(image.pixel(middle, int(frame.bottom()) + 5))};
    };
    ASSERT_TRUE(inspector.hasFocus());
    auto [frame, below] = sample();
    EXPECT_EQ(frame, QColor(153, 153, 153));
    EXPECT_LT(below.lightness(), 250);

    // Moving the focus to another window does not end the edit: the frame keeps its colour, while
    // the pixel below returns exactly to the base colour because the shadow is gone.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    other.setFocus();
    std::tie(frame, below) = sample();
    EXPECT_EQ(frame, QColor(153, 153, 153));
    EXPECT_EQ(below, inspector.palette().color(QPalette::Base));

    inspector.endEditing();
    inspector.viewport()->grab();
    EXPECT_TRUE(inspector.selectedRect().isNull());
}

#include "TRVTextViewInspectorEditingTest.moc"
