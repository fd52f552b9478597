/*
 * Lets the user edit the values of an inspector form in place, inside one text document where
 * attribute runs mark which characters are a value and which field they belong to. The shared
 * state is m_currentEditedStartLocation, the start of the value being edited: mouse presses, Tab
 * and caret moves change it, and validateProposedRange fits the selection to that value. Typed,
 * pasted, composed and completed text goes through replaceCharactersInRange, which first asks
 * shouldChangeTextInRange. endEditing reads the text back into the field and then informs bindings
 * and delegate, so mouse presses and Tab call it before they pick the next value. Painting works
 * out the frame around the value afresh.
 */
#include "Inspector/Fields/TRVInspectorFieldValue.h"
#include "Inspector/Fields/TRVTextViewInspectorTextField.h"
#include "Inspector/Fields/TRVTextViewInspectorViewField.h"
#include "Inspector/TRVTextViewInspector.h"

#include "TRVNSObject_Extension.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <cmath>
#include <vector>

namespace {
// Counted from the latest edit inside a value, because startCompletionTimer replaces a timer that
// is still running.
constexpr int completionDelayMilliseconds = 500;
// A line separator breaks the line without starting a new text block, so a value of several lines
// stays one run in one paragraph.
constexpr QChar lineSeparator(0x2028);
// Room around the frame for the blurred shadow. A blur radius of 5.52 gives a box reach of 3
// pixels, so three passes spread the shadow by 9; with the downward offset of 4.48 that is about
// 13.5, which fits in 15. A larger radius or offset needs a larger margin, or the shadow is cut
// off.
constexpr int shadowMargin = 15;
constexpr double shadowOffset = 4.479167;
constexpr double shadowBlurRadius = 5.520833;

using Range = TRVTextViewInspector::CharacterRange;

// The overlap of two ranges; {0, 0} when they do not overlap.
Range intersection(const Range& one, const Range& other)
{
    // {8, 4} and {10, 5} give start 10 and end 12, so {10, 2}. Ranges that merely touch, such as
    // {8, 2} and {10, 5}, have start equal to end and count as not overlapping.
    const qsizetype start = qMax(one.location, other.location);
    const qsizetype end = qMin(one.end(), other.end());
    return start < end ? Range{start, end - start} : Range{0, 0};
}

bool isMove(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: return false;
    }
}

// Blurs the alpha of a black shadow picture with three box passes, close to a Gaussian.
void blurShadow(QImage& image, double radius)
{
    const int width = image.width();
    const int height = image.height();
    // A radius of 5.52 gives 3, so one pass averages 7 pixels: the pixel itself and three on
    // either side. With a reach of 0 a pass would just copy its input, hence the minimum of 1.
    const int box = qMax(1, int(std::lround(radius / 2)));
    std::vector<float> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * width + x] = float(qAlpha(image.pixel(x, y)));
    std::vector<float> line;
    // One routine serves rows and columns: stride is the step between neighbours within a line,
    // lineStride the step from one line to the next. The line is copied out first because averages
    // written back in place would leak into the sums of the pixels after them.
    const auto pass = [&](int count, int stride, int lines, int lineStride) {
        line.resize(size_t(count));
        for (int l = 0; l < lines; ++l) {
            float* first = alpha.data() + size_t(l) * lineStride;
            for (int i = 0; i < count; ++i)
                line[size_t(i)] = first[size_t(i) * stride];
            for (int i = 0; i < count; ++i) {
                float sum = 0;
                for (int k = -box; k <= box; ++k) {
                    const int j = i + k;
                    if (j >= 0 && j < count)
                        sum += line[size_t(j)];
                }
                // The divisor stays at the full box width near the border, so positions outside
                // the picture count as transparent and the shadow fades towards the edge.
                first[size_t(i) * stride] = sum / float(2 * box + 1);
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(width, 1, height, width);
        pass(height, width, width, 1);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, qBound(0, int(alpha[size_t(y) * width + x] + 0.5f), 255)));
}
} // namespace

// The range runs in ascending order and so loses which end is the caret. Code that needs it
// compares the cursor's position with its anchor, as keyPressEvent does.
TRVTextViewInspector::CharacterRange TRVTextViewInspector::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

// Sets the selection without validating it against the edited value; changeSelection does that
// first. Both ends are clamped to the text, and caretAtStart puts the anchor at the far end so
// that a selection extended backwards keeps growing from its left edge.
void TRVTextViewInspector::applySelection(const CharacterRange& range, bool caretAtStart)
{
    const qsizetype length = textLength();
    const int start = int(qBound(qsizetype(0), range.location, length));
    const int end = int(qBound(qsizetype(0), range.end(), length));
    QTextCursor cursor(document());
    cursor.setPosition(caretAtStart ? end : start);
    cursor.setPosition(caretAtStart ? start : end, QTextCursor::KeepAnchor);
    QTextEdit::setTextCursor(cursor);
    viewport()->update();
}

void TRVTextViewInspector::setSelectedRange(const CharacterRange& range)
{
    changeSelection(range, false);
}

// The common way to set a selection: the range is validated, the edited location updated, then the
// cursor moved. It does nothing while the inspector is not editable.
void TRVTextViewInspector::changeSelection(const CharacterRange& range, bool caretAtStart)
{
    if (!m_editableState || m_correctingSelection)
        return;
    // Moving the cursor emits signals, and a slot may ask for another selection. The flag makes
    // such a nested call return at once, so the validated range stands.
    m_correctingSelection = true;
    const CharacterRange validated = validateProposedRange(range, true);
    // An edit leaves the caret at m_nextInsertionIndex, and the completion timer it started must
    // survive that move. A selection anywhere else means the user went elsewhere, so the pending
    // completion is dropped.
    if (!(validated.length == 0 && validated.location == m_nextInsertionIndex))
        stopCompletionTimer();
    applySelection(validated, caretAtStart);
    m_correctingSelection = false;
}

TRVTextViewInspectorField* TRVTextViewInspector::activeField() const
{
    return isEditing() ? fieldAtIndex(m_currentEditedStartLocation) : nullptr;
}

// Returns the run of the value being edited, or an empty range whose location is NSNotFound. The
// run must begin exactly at the remembered location; if the text has shifted and it no longer
// does, the location is treated as stale.
TRVTextViewInspector::CharacterRange TRVTextViewInspector::currentEditingCharRange() const
{
    if (!isEditing())
        return {};
    QVariant placeholder;
    const CharacterRange run =
        attributeRunAt(PlaceholderValueAttributeName, m_currentEditedStartLocation, &placeholder);
    if (!placeholder.isValid() || run.location != m_currentEditedStartLocation)
        return {};
    return run;
}

// Turns a proposed selection into one the form allows, or {0, 0} when it lies in no value. With
// updateEditingInfo it also moves or clears m_currentEditedStartLocation, which is how setting a
// selection starts or ends an edit. It does not store the value in the field; that is the work of
// endEditing.
TRVTextViewInspector::CharacterRange TRVTextViewInspector::validateProposedRange(const CharacterRange& proposed,
                                                                                 bool updateEditingInfo)
{
    CharacterRange range = proposed;
    if (isEditing()) {
        QVariant editedValue;
        const CharacterRange edited =
            attributeRunAt(PlaceholderValueAttributeName, m_currentEditedStartLocation, &editedValue);
        if (edited.location != NSNotFound && editedValue.isValid()) {
            // A caret just behind the edited value still belongs to it.
            if (proposed.length == 0 && proposed.end() == edited.end())
                range = {edited.location, 0};
            else if (proposed.length > 0)
                range = intersection(proposed, edited);
        }
    }
    CharacterRange run;
    QVariant placeholder;
    bool inValueRun = false;
    // For a caret at the end of the edited value, range was moved to the value's start above,
    // because the character behind the caret no longer carries the attribute and the lookup would
    // miss the run.
    if (range.end() < textLength()) {
        run = attributeRunAt(PlaceholderValueAttributeName, range.location, &placeholder);
        inValueRun = placeholder.isValid() && range.location >= run.location && range.end() <= run.end();
    }
    if (!inValueRun) {
        if (updateEditingInfo) {
            viewport()->update();
            m_currentEditedStartLocation = NSNotFound;
        }
        return {0, 0};
    }
    CharacterRange answer = run;
    // Inside the edited value the selection moves freely; a placeholder is always taken whole.
    if (textInRange(run) != placeholder.toString() && run.location == m_currentEditedStartLocation) {
        // The bounds come from the original proposal, not from the adjusted range. With a value
        // from 10 to 15, a caret proposed at 15 stays {15, 0}, and {8, 4} becomes {10, 2}.
        const qsizetype start = qBound(run.location, proposed.location, run.end());
        const qsizetype end = qBound(start, proposed.end(), run.end());
        answer = {start, end - start};
    }
    if (updateEditingInfo) {
        viewport()->update();
        m_currentEditedStartLocation = run.location;
    }
    return answer;
}

// Tells what a proposal would become while leaving the edited location alone, so a drag can be
// fitted to the value before it is applied.
TRVTextViewInspector::CharacterRange TRVTextViewInspector::selectionRangeForProposedRange(
    const CharacterRange& proposed)
{
    return validateProposedRange(proposed, false);
}

// Gives the format for new text: that of the value's first character, with the field's typing
// attributes merged over it. Starting from the existing format keeps whatever the merge does not
// override.
QTextCharFormat TRVTextViewInspector::typingAttributes() const
{
    if (!isEditing())
        return {};
    QTextCharFormat format = formatAt(m_currentEditedStartLocation);
    if (auto* textField = dynamic_cast<TRVTextViewInspectorTextField*>(fieldAtIndex(m_currentEditedStartLocation))) {
        const QVariant placeholder =
            textField->placeholder().isNull() ? QVariant() : QVariant(textField->placeholder());
        format.merge(typingAttributesForPlaceholderValue(placeholder, textField));
    }
    return format;
}

// Decides whether the caller may make the change. False has two meanings: the change was refused,
// or it replaced the whole value and has already been made here. A caller must therefore not take
// false as a sign that the text is unchanged.
bool TRVTextViewInspector::shouldChangeTextInRange(const CharacterRange& range, const QString& replacement)
{
    if (!m_editableState || !isEditing())
        return false;
    // Every change stays inside the edited value (typing at its end included): taking the tab,
    // label or paragraph break around it would break the form.
    const CharacterRange edited = currentEditingCharRange();
    if (edited.location == NSNotFound || range.location < edited.location || range.end() > edited.end())
        return false;

    QVariant placeholder;
    const CharacterRange run = attributeRunAt(PlaceholderValueAttributeName, range.location, &placeholder);
    // This also covers deleting the last remaining character. With the value "7" at 10, Backspace
    // gives {10, 1}, which equals the run, so the placeholder comes back instead of an empty run
    // that no click or Tab could find.
    if (placeholder.isValid() && run == range) {
        // The whole value is replaced: by the typed text in black, or by the placeholder in grey.
        QTextCharFormat format = formatAt(range.location);
        QString text = replacement;
        if (replacement.isEmpty()) {
            text = placeholder.toString();
            format.merge(placeholderValueAttributesWithValue(placeholder, fieldAtIndex(run.location)));
        } else {
            format.merge(typingAttributes());
        }
        QTextCursor cursor(document());
        cursor.setPosition(int(range.location));
        cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
        cursor.insertText(text, format);
        stopCompletionTimer();
        // After a deletion this asks for {location, 0}, and since the text is now the placeholder,
        // validation widens it to the whole run. The next typed character then replaces the
        // placeholder in one go.
        setSelectedRange({range.location + replacement.size(), 0});
        return false;
    }
    // Set before the caller inserts and moves the caret, so that changeSelection recognises the
    // move as part of this edit. Replacing {12, 1} with two characters gives 14.
    m_nextInsertionIndex = range.location + replacement.size();
    startCompletionTimer();
    return true;
}

// Makes the change itself only when shouldChangeTextInRange has allowed it and not already done
// it. The result is false in both other cases.
bool TRVTextViewInspector::replaceCharactersInRange(const CharacterRange& range, const QString& replacement)
{
    if (!shouldChangeTextInRange(range, replacement))
        return false;
    // Passed explicitly, because text added at the end of the value has to join its run and not
    // take on the format of whatever follows.
    const QTextCharFormat format = typingAttributes();
    QTextCursor cursor(document());
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    cursor.insertText(replacement, format);
    setSelectedRange({range.location + replacement.size(), 0});
    return true;
}

QString TRVTextViewInspector::valueTextForInsertedText(const QString& text) const
{
    // A value is one run of text: breaks become line separators where the field takes new lines,
    // else spaces, and tabs become spaces, so inserted text never splits the form's paragraphs.
    const auto* textField = dynamic_cast<const TRVTextViewInspectorTextField*>(activeField());
    const QChar lineBreak = textField && textField->supportNewLine() ? lineSeparator : QLatin1Char(' ');
    QString value = text;
    // Pairs are replaced before single characters, so "a\r\nb" gets one break. The loop alone
    // would turn it into two.
    value.replace(QStringLiteral("\r\n"), QString(lineBreak));
    for (QChar& character : value) {
        if (character == QLatin1Char('\n') || character == QLatin1Char('\r') || character == QChar::ParagraphSeparator)
            character = lineBreak;
        else if (character == QLatin1Char('\t'))
            character = QLatin1Char(' ');
    }
    return value;
}

// In a field that takes new lines, Return adds a line separator; in other fields it finishes the
// edit and stores the value.
void TRVTextViewInspector::insertNewline()
{
    const auto* textField = dynamic_cast<const TRVTextViewInspectorTextField*>(activeField());
    if (textField && textField->supportNewLine())
        replaceCharactersInRange(selectedRange(), QString(lineSeparator));
    else
        endEditing();
}

void TRVTextViewInspector::insertTab()
{
    moveToNextEditableField(true);
}

void TRVTextViewInspector::insertBacktab()
{
    moveToNextEditableField(false);
}

// Stores the current value, then looks for the next field that can take input, wrapping round at
// the ends of the text. A text field gets its whole value selected, which also starts the edit; a
// view field gets the keyboard focus for its widget.
void TRVTextViewInspector::moveToNextEditableField(bool forward)
{
    // Saved first because endEditing clears the location the search has to start from.
    const qsizetype remembered = m_currentEditedStartLocation;
    endEditing();
    QSet<qsizetype> tested;
    qsizetype index = remembered;
    CharacterRange found;
    TRVTextViewInspectorField* field = nullptr;
    for (;;) {
        found = nextEditableRange(index, forward);
        // Meeting a location again means the search has gone round without success. With value
        // runs at 5, 20 and 40 and none editable, starting from 5 visits 20, 40 and 5, then stops
        // at the second 20.
        if (tested.contains(found.location))
            return;
        tested.insert(found.location);
        if (editableFieldAtIndex(found.location, &field))
            break;
        index = found.location;
    }
    if (dynamic_cast<TRVTextViewInspectorTextField*>(field)) {
        setSelectedRange(found);
    } else if (auto* viewField = dynamic_cast<TRVTextViewInspectorViewField*>(field)) {
        if (QWidget* view = viewField->view())
            view->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    scrollRangeToVisible(found);
}

// A view field that is not editable itself still counts when its widget is enabled and accepts Tab
// focus. The out parameter may be null; otherwise it receives the field, or null when nothing
// there can be edited.
bool TRVTextViewInspector::editableFieldAtIndex(qsizetype characterIndex, TRVTextViewInspectorField** field) const
{
    TRVTextViewInspectorField* candidate = characterIndex < textLength() ? fieldAtIndex(characterIndex) : nullptr;
    bool editable = candidate && candidate->isEditable();
    if (!editable && candidate) {
        if (auto* viewField = dynamic_cast<TRVTextViewInspectorViewField*>(candidate)) {
            const QWidget* view = viewField->view();
            editable = view && (view->focusPolicy() & Qt::TabFocus) && view->isEnabled();
        }
    }
    if (field)
        *field = editable ? candidate : nullptr;
    return editable;
}

// Finds the next value run without asking whether its field is editable, so
// moveToNextEditableField tests that and searches on. With no starting point it returns {0, 0},
// which starts the search at the beginning of the text.
TRVTextViewInspector::CharacterRange TRVTextViewInspector::nextEditableRange(qsizetype characterIndex,
                                                                             bool forward) const
{
    if (characterIndex == NSNotFound)
        return {0, 0};
    return nextRunOfAttribute(PlaceholderValueAttributeName, characterIndex, forward);
}

// Steps through field runs, not value runs, so labels and other parts of a field count as well. It
// does not test whether the field found is editable.
TRVTextViewInspectorField* TRVTextViewInspector::nextEditableFieldForwardFieldRange(qsizetype characterIndex,
                                                                                    bool forward,
                                                                                    CharacterRange* fieldRange) const
{
    if (characterIndex == NSNotFound) {
        if (fieldRange)
            *fieldRange = {};
        return nullptr;
    }
    const CharacterRange run = nextRunOfAttribute(TRVTextInspectorFieldAttributeName, characterIndex, forward);
    if (fieldRange)
        *fieldRange = run;
    return run.location != NSNotFound && run.location < textLength() ? fieldAtIndex(run.location) : nullptr;
}

// Finds the nearest run carrying the attribute before or after the one at characterIndex. If that
// side has none, the search restarts from the opposite end of the text, and if this fails too the
// starting run is returned.
TRVTextViewInspector::CharacterRange TRVTextViewInspector::nextRunOfAttribute(const QString& attributeName,
                                                                              qsizetype characterIndex,
                                                                              bool forward) const
{
    const qsizetype length = textLength();
    const auto carries = [&](qsizetype index) {
        QVariant value;
        if (index < 0 || index >= length)
            return false;
        attributeRunAt(attributeName, index, &value);
        return value.isValid();
    };
    const auto searchFrom = [&](qsizetype index) -> CharacterRange {
        const CharacterRange run = attributeRunAt(attributeName, index);
        if (run.location == NSNotFound)
            return {};
        // Two runs can touch, so the direct neighbour is tried before a gap is skipped. With runs
        // 5 to 8 and 12 to 15, going forward from 6 gives candidate 8, which is in the gap 8 to
        // 12, and beyond is 12, the start of the next run.
        const qsizetype candidate = forward ? run.end() : run.location - 1;
        if (carries(candidate))
            return attributeRunAt(attributeName, candidate);
        if (candidate < 0 || candidate >= length)
            return {};
        // Skip the gap up to the next run that carries the attribute.
        const CharacterRange gap = attributeRunAt(attributeName, candidate);
        const qsizetype beyond = forward ? gap.end() : gap.location - 1;
        if (carries(beyond))
            return attributeRunAt(attributeName, beyond);
        return {};
    };
    const CharacterRange start = attributeRunAt(attributeName, characterIndex);
    if (const CharacterRange found = searchFrom(characterIndex); found.location != NSNotFound)
        return found;
    if (const CharacterRange found = searchFrom(forward ? 0 : length - 1); found.location != NSNotFound)
        return found;
    return start;
}

// Finishes the edit and, for a text field whose value differs, stores the new value. Calling it
// with no edit running just resets selection and frame, so callers need not check first.
void TRVTextViewInspector::endEditing()
{
    // Kept in a local because the rest of the method still needs the run, while the member has to
    // show that no edit is running before the selection changes and field or delegate code is
    // called.
    const qsizetype start = m_currentEditedStartLocation;
    m_currentEditedStartLocation = NSNotFound;
    setSelectedRange({0, 0});
    m_selectedRect = QRectF();
    viewport()->update();
    if (start == NSNotFound)
        return;
    QVariant placeholder;
    const CharacterRange run = attributeRunAt(PlaceholderValueAttributeName, start, &placeholder);
    if (!placeholder.isValid() || run.location != start)
        return;
    // Holding shared ownership keeps the field alive to the last line, even if a binding or the
    // delegate rebuilds the form in response to the new value.
    const auto field = std::dynamic_pointer_cast<TRVTextViewInspectorTextField>(sharedField(fieldAtIndex(start)));
    if (!field)
        return;
    const QVariant value = field->valueObjectForString(textInRange(run));
    // An unchanged value ends here, so merely visiting a field sends no notification.
    if (TRVInspectorFieldValue::isEqual(value, field->value()))
        return;
    // The field gets its value before bindings, delegate and the field's own hook are called, so
    // each of them already reads the new one.
    field->setValue(value);
    TRVNSObjectExtension::propagateValueForBinding(*field, value, QStringLiteral("value"));
    if (delegateResponds(didChangeValueSignature))
        QMetaObject::invokeMethod(m_inspectorDelegate, "textViewInspectorDidChangedValueOfField", Qt::DirectConnection,
                                  Q_ARG(TRVTextViewInspector*, this), Q_ARG(TRVTextViewInspectorField*, field.get()));
    field->valueDidChangedFromTextInspector();
}

// Delegate methods are optional and are found by name through the meta-object. The signature is
// normalised because indexOfMethod matches the normalised form.
bool TRVTextViewInspector::delegateResponds(const char* signature) const
{
    return m_inspectorDelegate
        && m_inspectorDelegate->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) >= 0;
}

// The early returns leave indexOfSelectedItem untouched, so the caller has to initialise it;
// doCompletion uses -1 for no selection.
QStringList TRVTextViewInspector::completionsForPartialWordRange(const CharacterRange& range,
                                                                 int* indexOfSelectedItem) const
{
    if (!isEditing() || range.length == 0)
        return {};
    const auto* textField = dynamic_cast<const TRVTextViewInspectorTextField*>(activeField());
    if (!textField)
        return {};
    return textField->completionsForPartialStringIndexOfSelectedItem(textInRange(range), indexOfSelectedItem);
}

void TRVTextViewInspector::startCompletionTimer()
{
    TRVTextViewInspectorField* field = activeField();
    if (!field)
        return;
    if (const auto* textField = dynamic_cast<const TRVTextViewInspectorTextField*>(field);
        textField && !textField->supportTextCompletion())
        return;
    stopCompletionTimer();
    m_completionTimer = new QTimer(this);
    m_completionTimer->setSingleShot(true);
    m_completionTimer->setInterval(completionDelayMilliseconds);
    connect(m_completionTimer, &QTimer::timeout, this, &TRVTextViewInspector::doCompletion);
    m_completionTimer->start();
}

// May run inside the timer's own timeout, since doCompletion calls it, so the timer is released
// with deleteLater and not deleted on the spot.
void TRVTextViewInspector::stopCompletionTimer()
{
    if (!m_completionTimer)
        return;
    m_completionTimer->stop();
    m_completionTimer->deleteLater();
    m_completionTimer = nullptr;
}

// Asks the field for completions of the word before the caret and shows them in a popup, or hides
// an open popup when there are none.
void TRVTextViewInspector::doCompletion()
{
    stopCompletionTimer();
    const CharacterRange edited = currentEditingCharRange();
    if (edited.location == NSNotFound)
        return;
    // The partial word: from the last space in the value up to the caret.
    const qsizetype caret = selectedRange().end();
    const QString text = textInRange(edited);
    // Positions count from the start of the document, while text starts at the value. For "New Yo"
    // at 10 with the caret at 16, the walk stops at 14 and the partial range is {14, 2}, "Yo". A
    // line separator counts as a space here too.
    qsizetype start = caret;
    while (start > edited.location && !text.at(start - 1 - edited.location).isSpace())
        --start;
    const CharacterRange partial{start, caret - start};
    int selectedItem = -1;
    const QStringList completions = completionsForPartialWordRange(partial, &selectedItem);
    if (completions.isEmpty()) {
        if (m_completer)
            m_completer->popup()->hide();
        return;
    }
    if (!m_completer) {
        m_completer = new QCompleter(this);
        m_completer->setWidget(this);
        // The field has already chosen the matches, so the completer must show the list as it is
        // and not filter it again by a prefix.
        m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        m_completer->setModel(new QStringListModel(m_completer));
        connect(m_completer, QOverload<const QString&>::of(&QCompleter::activated), this,
                &TRVTextViewInspector::insertCompletion);
    }
    static_cast<QStringListModel*>(m_completer->model())->setStringList(completions);
    // Remembered for insertCompletion, which runs later, when the user picks an entry, and has to
    // replace exactly the word the list was made for.
    m_completionRange = partial;
    // Below the caret's line, in the inspector's coordinates.
    const QRectF caretRect = rectForCharacter(caret);
    // Subtracting the scroll offsets gives viewport coordinates, and adding the viewport's
    // position gives those of the widget, which QCompleter expects.
    QRect rect = caretRect.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value())
                     .toAlignedRect()
                     .translated(viewport()->pos());
    rect.setWidth(m_completer->popup()->sizeHintForColumn(0) + 24);
    m_completer->complete(rect);
    if (selectedItem >= 0 && selectedItem < completions.size())
        m_completer->popup()->setCurrentIndex(m_completer->model()->index(selectedItem, 0));
}

// The popup may outlast the edit, hence the check. The normal replacement path then refuses a
// remembered range that no longer lies inside the edited value.
void TRVTextViewInspector::insertCompletion(const QString& completion)
{
    if (isEditing())
        replaceCharactersInRange(m_completionRange, completion);
}

// Returns an empty rectangle when the position has no laid-out line. Taking the smaller x and the
// absolute width also makes it work for right-to-left text.
QRectF TRVTextViewInspector::rectForCharacter(qsizetype characterIndex) const
{
    const QTextBlock block = document()->findBlock(int(characterIndex));
    if (!block.isValid() || !block.layout())
        return {};
    const int inBlock = int(characterIndex - block.position());
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    if (!line.isValid())
        return {};
    const double start = line.cursorToX(inBlock);
    // Capped at the end of the line, so a caret behind the last character gets a rectangle of no
    // width but full height, enough to place the completion popup.
    const double end = line.cursorToX(qMin(inBlock + 1, line.textStart() + line.textLength()));
    return QRectF(qMin(start, end), line.y(), std::abs(end - start), line.height());
}

// Joins the rectangles of the value's characters one by one, because a value may wrap over several
// lines. A null result means no value is being edited, and the frame is then not drawn.
void TRVTextViewInspector::calcSelectedRect()
{
    const CharacterRange range = currentEditingCharRange();
    if (range.location == NSNotFound || range.length == 0) {
        m_selectedRect = QRectF();
        return;
    }
    QRectF united;
    const QRectF first = rectForCharacter(range.location);
    QRectF last;
    for (qsizetype i = range.location; i < range.end(); ++i) {
        last = rectForCharacter(i);
        united = united.isNull() ? last : united.united(last);
    }
    // An empty line after a closing line separator belongs to the value too.
    if (document()->characterAt(int(range.end() - 1)) == lineSeparator)
        united = united.united(QRectF(first.x(), last.y() + first.height(), last.width(), last.height()));
    m_selectedRect = united;
}

// Draws the frame, with a shadow while the inspector has the focus in an active window, and caches
// the picture by size and by that state. A frame of 80 by 20 gives a picture of 110 by 50, with
// the margin on all sides.
QImage TRVTextViewInspector::shadowImageAroundPath(const QSizeF& pathSize) const
{
    const bool raised = hasFocus() && window()->isActiveWindow();
    if (!m_shadowImage.isNull() && m_shadowImageSize == pathSize && m_shadowImageRaised == raised)
        return m_shadowImage;
    QImage image(int(std::ceil(pathSize.width())) + 2 * shadowMargin,
                 int(std::ceil(pathSize.height())) + 2 * shadowMargin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF path(QPointF(0, 0), pathSize);
    QPainter painter(&image);
    painter.translate(shadowMargin, shadowMargin);
    if (raised) {
        QImage shadow(image.size(), QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        {
            // Scoped so that this painter has finished before blurShadow reads and writes the same
            // picture's pixels.
            QPainter shadowPainter(&shadow);
            shadowPainter.fillRect(path.translated(shadowMargin, shadowMargin + shadowOffset), QColor(0, 0, 0, 85));
        }
        blurShadow(shadow, shadowBlurRadius);
        painter.drawImage(QPointF(-shadowMargin, -shadowMargin), shadow);
        painter.fillRect(path, Qt::white);
    }
    // The inside stays open: the value shows through the frame.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Painting transparent in the default mode would change nothing. Source mode overwrites the
    // pixels and so cuts the part of the shadow under the frame away.
    painter.fillRect(path, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(QColor::fromRgbF(0.6f, 0.6f, 0.6f, 1.0f), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(path);
    painter.end();
    m_shadowImage = image;
    m_shadowImageSize = pathSize;
    m_shadowImageRaised = raised;
    return image;
}

// Widens the value by 2 on each side and rounds the size: 76.3 by 16 becomes 80.3 by 20, then 80
// by 20. Whole sizes let small width changes reuse the cached picture. The margin is subtracted so
// that the frame, not the picture's corner, lands on the value.
void TRVTextViewInspector::drawRaisedEditorIfNecessaryInRect(QPainter& painter)
{
    if (m_selectedRect.isNull())
        return;
    QRectF rect = m_selectedRect.adjusted(-2, -2, 2, 2);
    rect.setSize(QSizeF(std::floor(rect.width() + 0.5), std::floor(rect.height() + 0.5)));
    const QImage image = shadowImageAroundPath(rect.size());
    painter.drawImage(QPointF(rect.x() - shadowMargin, rect.y() - shadowMargin), image);
}

// The rectangle is worked out before painting and the frame drawn after the text, on top of it.
// The painter is shifted by the scroll offsets because the rectangle is in unscrolled coordinates.
void TRVTextViewInspector::paintEvent(QPaintEvent* event)
{
    calcSelectedRect();
    QTextEdit::paintEvent(event);
    if (m_selectedRect.isNull())
        return;
    QPainter painter(viewport());
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    drawRaisedEditorIfNecessaryInRect(painter);
}

// With onCharacter it gives the character under the point, for finding what was hit; without it,
// the nearest gap between characters, for placing a caret. A point beside a line still maps to
// that line, while one on no line gives NSNotFound.
qsizetype TRVTextViewInspector::characterIndexForViewportPoint(const QPoint& point, bool onCharacter) const
{
    const QPointF position = QPointF(point) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (position.y() >= line.y() && position.y() < line.y() + line.height())
                return block.position()
                    + line.xToCursor(position.x(),
                                     onCharacter ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters);
        }
    }
    return NSNotFound;
}

// A first click on a value selects all of it and starts the edit; a further click inside places
// the caret and allows dragging. While the inspector is not editable, a click asks the delegate to
// switch the state.
void TRVTextViewInspector::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    const qsizetype index = characterIndexForViewportPoint(point, true);
    const bool inText = index != NSNotFound && index < textLength();
    TRVTextViewInspectorField* field = inText ? fieldAtIndex(index) : nullptr;
    QVariant placeholder;
    const CharacterRange valueRun =
        inText ? attributeRunAt(PlaceholderValueAttributeName, index, &placeholder) : CharacterRange{};
    const bool onValue = placeholder.isValid();
    // A click on the value works with the value's run; elsewhere in the field, such as on its
    // label, the field's run is used.
    const CharacterRange run = onValue ? valueRun
        : field                        ? attributeRunAt(TRVTextInspectorFieldAttributeName, index)
                                       : CharacterRange{};

    if (!m_editableState) {
        if (!delegateResponds(shouldChangeEditStateSignature))
            return;
        // Asks whether the field would be editable after the switch, and the compound field around
        // it has to agree. The field is noted before the delegate is called, since that call is
        // direct and may change the state at once.
        if (field && field->shouldBeEditableWithEditableState(true)) {
            const auto compound = field->compoundField();
            if (!compound || compound->shouldBeEditableWithEditableState(true))
                m_fieldToEdit = sharedField(field);
        }
        QMetaObject::invokeMethod(m_inspectorDelegate, "delegateShouldChangeEditStateForTextViewInspector",
                                  Qt::DirectConnection, Q_ARG(TRVTextViewInspector*, this));
        return;
    }
    if (!field || !field->isEditable())
        return;
    if (run.location == m_currentEditedStartLocation) {
        // Inside the edited value: place the caret and follow the drag.
        m_dragAnchor = characterIndexForViewportPoint(point, false);
        setSelectedRange({m_dragAnchor, 0});
        return;
    }
    // Has to come before the new location is set: it stores the previous value and then clears the
    // very same member.
    endEditing();
    m_currentEditedStartLocation = run.location;
    viewport()->update();
    setSelectedRange(onValue ? run : CharacterRange{0, 0});
    // Without an anchor mouseMoveEvent does nothing, so a shaky first click does not shrink the
    // selection of the whole value.
    m_dragAnchor = NSNotFound;
}

// Extends the selection from the anchor set by the press. With a value from 10 to 15 and the
// anchor at 12, dragging to 3 proposes {3, 9}, which becomes {10, 2} with the caret at its start.
void TRVTextViewInspector::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_dragAnchor == NSNotFound || !m_editableState)
        return;
    const QPoint point = event->position().toPoint();
    qsizetype caret = characterIndexForViewportPoint(point, false);
    if (caret == NSNotFound)
        caret = point.y() < 0 ? 0 : textLength();
    const CharacterRange proposed{qMin(caret, m_dragAnchor), std::abs(caret - m_dragAnchor)};
    changeSelection(selectionRangeForProposedRange(proposed), caret < m_dragAnchor);
}

void TRVTextViewInspector::mouseReleaseEvent(QMouseEvent*)
{
    m_dragAnchor = NSNotFound;
}

// Qt sends this in place of the second press, so it is handled as one: the second click of a pair
// places the caret in the value the first one selected.
void TRVTextViewInspector::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void TRVTextViewInspector::keyPressEvent(QKeyEvent* event)
{
    if (!m_editableState) {
        event->ignore();
        return;
    }
    // The completer offers keys to this widget before handling them itself. Ignoring these lets it
    // accept or close the list; handling them here would end the edit or jump to another field.
    if (m_completer && m_completer->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: event->ignore(); return;
        default: break;
        }
    }
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier))) {
        insertBacktab();
    } else if (key == Qt::Key_Tab) {
        insertTab();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        insertNewline();
    } else if (event->matches(QKeySequence::Cut)) {
        // Copied first, because the replacement removes the text. Cutting the whole value brings
        // its placeholder back.
        if (selectedRange().length > 0) {
            copy();
            replaceCharactersInRange(selectedRange(), QString());
        }
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::SelectAll)) {
        // Proposes the whole text and leaves the trimming to validation: while a value from 10 to
        // 15 in a longer text is edited, {10, 5} is selected.
        setSelectedRange({0, textLength()});
    } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete || event->matches(QKeySequence::DeleteStartOfWord)
               || event->matches(QKeySequence::DeleteEndOfWord)) {
        // Works on a copy of the cursor, so the visible selection stays put if the deletion is
        // refused. That happens to Backspace at the start of a value: with the value at 10 the
        // range is {9, 1}, outside the run.
        QTextCursor cursor = textCursor();
        if (!cursor.hasSelection()) {
            const bool backward = key == Qt::Key_Backspace || event->matches(QKeySequence::DeleteStartOfWord);
            const bool word =
                event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfWord);
            cursor.movePosition(backward ? (word ? QTextCursor::PreviousWord : QTextCursor::PreviousCharacter)
                                         : (word ? QTextCursor::NextWord : QTextCursor::NextCharacter),
                                QTextCursor::KeepAnchor);
        }
        if (cursor.hasSelection())
            replaceCharactersInRange({cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()},
                                     QString());
    } else if (isMove(key)) {
        // The text system moves the caret; the move is then confined like any proposed selection.
        QTextEdit::keyPressEvent(event);
        const QTextCursor moved = textCursor();
        // The position lies before the anchor when a selection is extended backwards. Passing this
        // on keeps the moving end where the user left it, so the next Shift and arrow key
        // continues from there.
        changeSelection({moved.selectionStart(), moved.selectionEnd() - moved.selectionStart()},
                        moved.position() < moved.anchor());
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint()
               && !(modifiers & (Qt::ControlModifier | Qt::MetaModifier))) {
        replaceCharactersInRange(selectedRange(), valueTextForInsertedText(event->text()));
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

// Text still being composed is not shown in the value; only the committed string changes it. The
// base class is not called, as its own insertion would bypass the checks in
// replaceCharactersInRange.
void TRVTextViewInspector::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed text arrives whole; it is inserted like typed text.
    if (m_editableState && !event->commitString().isEmpty())
        replaceCharactersInRange(selectedRange(), valueTextForInsertedText(event->commitString()));
    event->accept();
}

// QTextEdit asks this before it accepts a drag or a paste, so with no value being edited there is
// no place to insert and the content is turned down.
bool TRVTextViewInspector::canInsertFromMimeData(const QMimeData* source) const
{
    return source && source->hasText() && isEditing();
}

void TRVTextViewInspector::insertFromMimeData(const QMimeData* source)
{
    // Pasted and dropped content arrives as plain text only.
    if (canInsertFromMimeData(source))
        replaceCharactersInRange(selectedRange(), valueTextForInsertedText(source->text()));
}

// Losing the focus for other reasons, such as a click on another widget, ends the edit and stores
// the value.
void TRVTextViewInspector::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    // The completion popup and another window taking the keyboard leave the edit running.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (m_completer && m_completer->popup()->isVisible())
        return;
    endEditing();
}
