/*
 * Turns the list of fields into paragraphs and finds the way back from text to fields. A rebuild
 * measures the label column, detaches the hosted views, replaces the whole text and lets each
 * visible field append its tabs, label and value or attachment, all in one edit block; the tab
 * stops are applied at the end. The runs a field writes carry its address, which the lookups
 * compare. Formats own nothing, so the field lists and m_cells must keep alive whatever the text
 * points at.
 */
#include "Inspector/Fields/TRVTextViewInspectorTextField.h"
#include "Inspector/Fields/TRVTextViewInspectorViewField.h"
#include "Inspector/TRVTextViewInspector.h"
#include "Inspector/TRVTextViewInspectorLayoutManager.h"
#include "Inspector/TRVTextViewInspectorViewTextAttachmentCell.h"

#include "Fields/TRVPopUpButton.h"

#include "Bundle/Bundle.h"
#include "TRVNSObject_Extension.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {
// The Unicode object replacement character, which takes the place of an object in the text.
constexpr QChar attachmentCharacter(0xFFFC);

QTextCharFormat withField(QTextCharFormat format, const TRVTextViewInspectorField* field)
{
    // The parameter type makes this the address of the base class part, whichever kind the field
    // is. fieldAtIndex casts the number back to the same type, so both ends have to keep using it.
    format.setProperty(
        TRVTextViewInspector::formatPropertyForAttribute(TRVTextViewInspector::TRVTextInspectorFieldAttributeName),
        QVariant::fromValue(quintptr(field)));
    return format;
}
} // namespace

void TRVTextViewInspector::recalcMaxLabelWidth()
{
    const QFontMetricsF metrics(labelFont());
    double widest = 0;
    // Fields that are hidden at the moment count too, so the column keeps its width when the
    // editable state changes which ones are visible.
    for (const auto& field : std::as_const(m_fieldsArray))
        if (field->label() && !field->label()->label().isNull())
            widest = qMax(widest, metrics.horizontalAdvance(field->label()->label()) + 10);
    // A widest label of 63.4 gives 73.4 with its own margin and 83.4 here, cut to 83. Without
    // labels the result is 10, unless the minimum is larger.
    double width = std::trunc(float(widest + 10));
    if (width < minFieldLabelWidth())
        width = minFieldLabelWidth();
    m_maxLabelWidth = width;
}

void TRVTextViewInspector::setTextToSingleNewline()
{
    document()->setPlainText(QStringLiteral("\n"));
}

void TRVTextViewInspector::removeSubviewsAndEmptyTextStorage()
{
    // Only direct children are detached, so a control keeps its own inner widgets. They are
    // unparented and not deleted, because they belong to the fields.
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setParent(nullptr);
    }
    setTextToSingleNewline();
    m_cells.clear();
}

void TRVTextViewInspector::addHostedView(QWidget* view)
{
    view->hide();
    // The view gets no position here and stays hidden, as setParent does not show it.
    view->setParent(viewport());
    // Hosted controls show the arrow, not the text cursor.
    view->setCursor(Qt::ArrowCursor);
}

void TRVTextViewInspector::appendAttachment(QTextCursor& cursor,
                                            const std::shared_ptr<TRVTextViewInspectorViewTextAttachmentCell>& cell,
                                            const QTextCharFormat& baseFormat)
{
    // The format stores just the cell's address, so m_cells has to hold the cell for as long as
    // the text shows it.
    m_cells.push_back(cell);
    // Starting from the field's format makes the attachment part of the field's range.
    QTextCharFormat format = baseFormat;
    format.setObjectType(TRVTextViewInspectorLayoutManager::attachmentObjectType);
    format.setProperty(TRVTextViewInspectorLayoutManager::attachmentCellProperty,
                       QVariant::fromValue(quintptr(cell.get())));
    cursor.insertText(QString(attachmentCharacter), format);
}

bool TRVTextViewInspector::appendLabelMenu(QTextCursor& cursor, TRVTextViewInspectorField& field,
                                           const QTextCharFormat& fieldFormat)
{
    TRVPopUpButton* popUp = field.labelSelectionPopup();
    // Nothing has been written at this point, so on false the caller can still fall back to the
    // plain label.
    if (!popUp)
        return false;
    popUp->setFont(labelFont());
    auto cell = std::make_shared<TRVTextViewInspectorViewTextAttachmentCell>();
    cell->setView(popUp);
    // The text reserves a width of 1 and the full height of the pop-up, which floats over that
    // spot. The tab that leads to the value column is left to the caller.
    cell->setOverrideCellSize(QSizeF(1, popUp->height()));
    cell->setLabelFont(labelFont());
    addHostedView(popUp);
    cursor.insertText(QStringLiteral("\t"), fieldFormat);
    appendAttachment(cursor, cell, fieldFormat);
    return true;
}

void TRVTextViewInspector::recreateFieldTextStorage()
{
    // The nested call stores the new mode before it builds, so the recursion stops after one step.
    if (m_displayMode != FieldsMode)
        setDisplaymode(FieldsMode);
    recalcMaxLabelWidth();
    // Edit blocks count per document, so the insertions made through the cursors of the append
    // methods belong to this block as well, and the layout hears of the change once, at the end.
    QTextCursor batch(document());
    batch.beginEditBlock();
    m_visibleFieldsArray.clear();
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setParent(nullptr);
    }
    // The old cells live until the method returns. The text that points at them is replaced and
    // the layout notified before they go.
    const auto oldCells = std::move(m_cells);
    m_cells.clear();
    batch.select(QTextCursor::Document);
    // Replaces the selected text and leaves an empty first paragraph; the fields are appended
    // after it.
    batch.insertText(QStringLiteral("\n"), QTextCharFormat());
    for (const auto& field : std::as_const(m_fieldsArray)) {
        if (!field->shouldBeVisibleWithEditableState(m_editableState))
            continue;
        // Must come before the append, where appendViewField copies this state to the control.
        field->setEnabled(field->shouldBeEnabledWithEditableState(m_editableState));
        if (auto viewField = std::dynamic_pointer_cast<TRVTextViewInspectorViewField>(field))
            appendViewField(viewField);
        else if (auto textField = std::dynamic_pointer_cast<TRVTextViewInspectorTextField>(field))
            appendTextField(textField);
        // Compound fields lay out their sub-fields; other kinds have no paragraph.
    }
    // Selected again, since the earlier selection was used up by the insertion and the text has
    // grown. New paragraphs get their tab stops and spacing only here.
    batch.select(QTextCursor::Document);
    batch.setBlockFormat(tabStopAttributes());
    batch.endEditBlock();
}

bool TRVTextViewInspector::appendTextField(const std::shared_ptr<TRVTextViewInspectorTextField>& field)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat fieldFormat = withField(QTextCharFormat(), field.get());
    // appendLabelMenu stands last in the condition because it writes to the text; it has then
    // written the first tab and the pop-up, and the second tab follows here.
    if (!field->isLabelHidden() && field->shouldDisplayLabelMenu() && appendLabelMenu(cursor, *field, fieldFormat)) {
        cursor.insertText(QStringLiteral("\t"), fieldFormat);
    } else if (!field->isLabelHidden() && field->hasLabel()) {
        cursor.insertText(QStringLiteral("\t"), fieldFormat);
        cursor.insertText(field->label()->label(), withField(labelAttributes(), field.get()));
        cursor.insertText(QStringLiteral("\t"), fieldFormat);
    } else if (!m_visibleFieldsArray.isEmpty() && m_visibleFieldsArray.last()->shouldAppendNewline()) {
        // Skips the label column on a new line. After a field that ended with a space instead of a
        // newline, this one continues on the same line and gets no tabs; the first visible field
        // gets none either.
        cursor.insertText(QStringLiteral("\t\t"), fieldFormat);
    }
    const auto [valueText, valueFormat] = newTextFieldValueStringForTextField(*field);
    cursor.insertText(valueText, withField(valueFormat, field.get()));
    // The separator carries no field, so it ends the field's range and is not replaced with the
    // value.
    if (field->shouldAppendNewline())
        cursor.insertText(QStringLiteral("\n"), QTextCharFormat());
    else
        cursor.insertText(QStringLiteral(" "), QTextCharFormat());
    // Appended only now, because the check above needs last() to be the previous field.
    m_visibleFieldsArray.append(field);
    field->hasBecomeVisibleInInspector(m_host);
    return true;
}

bool TRVTextViewInspector::appendViewField(const std::shared_ptr<TRVTextViewInspectorViewField>& field)
{
    QWidget* view = field->view();
    // A field without a view leaves no text and does not enter the visible list.
    if (!view)
        return false;
    const double padding = m_layoutManager->lineFragmentPadding();
    const double containerWidth = viewport()->width();
    // With a viewport of 300, a label width of 90 and a padding of 5, a view in the value column
    // gets 195 and a separator 290.
    const double valueWidth = containerWidth - m_maxLabelWidth - padding - 10;
    const double fullWidth = containerWidth - 2 * padding;

    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat fieldFormat = withField(QTextCharFormat(), field.get());
    const QTextCharFormat labelFormat = withField(labelAttributes(), field.get());
    // Unlike for text fields, the menu appears only while the form is editable; otherwise the
    // plain label is used.
    if (!field->isLabelHidden() && field->shouldDisplayLabelMenu() && m_editableState
        && appendLabelMenu(cursor, *field, fieldFormat)) {
        cursor.insertText(QStringLiteral(":"), labelFormat);
        cursor.insertText(QStringLiteral("\t"), fieldFormat);
    } else if (!field->isLabelHidden() && field->hasLabel()) {
        const QString label = field->label()->label();
        cursor.insertText(QStringLiteral("\t"), fieldFormat);
        cursor.insertText(label, labelFormat);
        // A label that already ends in a colon does not get a second one.
        if (!label.endsWith(QLatin1Char(':')))
            cursor.insertText(QStringLiteral(":"), labelFormat);
        cursor.insertText(QStringLiteral("\t"), fieldFormat);
    } else if (!field->isSeparator() && !m_visibleFieldsArray.isEmpty()
               && m_visibleFieldsArray.last()->shouldAppendNewline()) {
        cursor.insertText(QStringLiteral("\t\t"), fieldFormat);
    }

    // In a form that is not editable, other views are replaced by text in the branch below.
    if (m_editableState || field->isSeparator() || field->viewShouldAlwaysBeVisible()) {
        auto cell = std::make_shared<TRVTextViewInspectorFieldTextAttachmentCell>();
        if (field->isSeparator()) {
            view->resize(int(fullWidth), view->height());
        } else {
            // Other kinds of widgets keep the enabled state they have.
            if (qobject_cast<Control*>(view))
                view->setEnabled(field->isEnabled());
            if (field->viewShouldNotShowAtAttachmentPosition()) {
                // The view keeps its size, and the line reserves just 6 in height for it.
                cell->setOverrideCellSize(QSizeF(1, 6));
            } else if (field->viewWidthShouldBeAdjusted()) {
                view->resize(int(valueWidth), view->height());
                // The reserved width of 1 keeps the wide view from forcing a line break; the
                // height is read after the resize.
                cell->setOverrideCellSize(QSizeF(1, view->height()));
            }
        }
        cell->setField(field);
        cell->setLabelFont(labelFont());
        addHostedView(view);
        appendAttachment(cursor, cell, fieldFormat);
    } else {
        cursor.insertText(field->notEditableReplacementString(), withField(replacementStringAttributes(), field.get()));
    }
    if (field->shouldAppendNewline())
        cursor.insertText(QStringLiteral("\n"), QTextCharFormat());
    else
        cursor.insertText(QStringLiteral(" "), QTextCharFormat());
    m_visibleFieldsArray.append(field);
    field->hasBecomeVisibleInInspector(m_host);
    return true;
}

std::pair<QString, QTextCharFormat> TRVTextViewInspector::newTextFieldValueStringForTextField(
    TRVTextViewInspectorTextField& field) const
{
    // An invalid variant means no placeholder. An empty string that is not null still counts as
    // one.
    const QVariant placeholder = field.placeholder().isNull() ? QVariant() : QVariant(field.placeholder());
    switch (field.valueState()) {
    case TRVTextViewInspectorField::NoSelection:
        return {Bundle::mainBundle().localizedString(QStringLiteral("TRVTextViewInspectorNoSelection"),
                                                     QStringLiteral("TRVTextViewInspector"), QString()),
                placeholderValueAttributesWithValue(placeholder, &field)};
    case TRVTextViewInspectorField::MultipleValues:
        return {TRVNSObjectExtension::bundle().localizedString(QStringLiteral("TRVTextViewInspectorMultipleValues"),
                                                               QStringLiteral("TRVTextViewInspector"), QString()),
                placeholderValueAttributesWithValue(placeholder, &field)};
    default: break;
    }
    const QString display = field.displayStringForValue();
    const QString replacement = field.notEditableReplacementString();
    // With the value 12 and the replacement n/a, an editable form shows 12 and a read-only one
    // n/a. Without a replacement both show 12, and an empty value falls through to the
    // placeholder.
    if (!display.isEmpty() && (replacement.isNull() || m_editableState))
        return {display, typingAttributesForPlaceholderValue(placeholder, &field)};
    if (!m_editableState && !replacement.isNull())
        return {replacement, typingAttributesForPlaceholderValue(placeholder, &field)};
    if (!placeholder.isValid())
        return {QStringLiteral("missing placeholder"), placeholderValueAttributesWithValue(QVariant(), &field)};
    return {field.placeholder(), placeholderValueAttributesWithValue(placeholder, &field)};
}

QTextCharFormat TRVTextViewInspector::formatAt(qsizetype characterIndex) const
{
    const QTextBlock block = document()->findBlock(int(characterIndex));
    // Fragments do not cover the paragraph separator, so an index on one yields an empty format,
    // and fieldAtIndex then returns null.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (characterIndex >= fragment.position() && characterIndex < fragment.position() + fragment.length())
            return fragment.charFormat();
    }
    return {};
}

TRVTextViewInspectorField* TRVTextViewInspector::fieldAtIndex(qsizetype characterIndex) const
{
    const QVariant field =
        formatAt(characterIndex).property(formatPropertyForAttribute(TRVTextInspectorFieldAttributeName));
    return reinterpret_cast<TRVTextViewInspectorField*>(field.value<quintptr>());
}

std::pair<qsizetype, qsizetype> TRVTextViewInspector::charRangeOfField(const TRVTextViewInspectorField* field) const
{
    const int property = formatPropertyForAttribute(TRVTextInspectorFieldAttributeName);
    qsizetype start = NSNotFound;
    qsizetype end = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const bool carries = fragment.charFormat().property(property).value<quintptr>() == quintptr(field);
            // Tabs, label and value have different formats and so form separate fragments, which
            // are joined here. With an empty first paragraph, then tab, Name, tab, Bob, the
            // fragments start at 1, 2, 6 and 7 and the result is {1, 9}.
            if (carries && (start == NSNotFound || fragment.position() == end)) {
                if (start == NSNotFound)
                    start = fragment.position();
                end = fragment.position() + fragment.length();
            } else if (start != NSNotFound) {
                return {start, end - start};
            }
        }
        // A range ends with its paragraph, even when the field's text runs up to the end of it.
        if (start != NSNotFound)
            return {start, end - start};
    }
    return {start, start == NSNotFound ? 0 : end - start};
}

QList<QWidget*> TRVTextViewInspector::viewsInCharacterRange(qsizetype location, qsizetype length) const
{
    QList<QWidget*> views;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Both ranges exclude their end: for location 10 and length 5, a fragment that ends at
            // 10 or starts at 15 is skipped.
            if (fragment.position() + fragment.length() <= location || fragment.position() >= location + length)
                continue;
            if (fragment.charFormat().objectType() != TRVTextViewInspectorLayoutManager::attachmentObjectType)
                continue;
            // Each attachment has its own cell address in its format, so neighbouring ones do not
            // merge into one fragment and no view is missed.
            if (auto* cell = TRVTextViewInspectorLayoutManager::cellForFormat(fragment.charFormat()))
                if (cell->view())
                    views.append(cell->view());
        }
    }
    return views;
}

void TRVTextViewInspector::updateDisplayOfTextField(TRVTextViewInspectorTextField& field)
{
    const auto [location, length] = charRangeOfField(&field);
    // The field is not in the text, for example because it is hidden in the present editable
    // state.
    if (location == NSNotFound)
        return;
    const int placeholderProperty = formatPropertyForAttribute(PlaceholderValueAttributeName);
    qsizetype runStart = NSNotFound;
    qsizetype runEnd = 0;
    // Looks for the first unbroken run with a placeholder inside the field's range. Tabs and label
    // lack the property and stay untouched; in the example above only Bob, from 7 to 10, is
    // replaced.
    for (qsizetype i = location; i < location + length; ++i) {
        const bool inRun = formatAt(i).hasProperty(placeholderProperty);
        if (inRun && runStart == NSNotFound)
            runStart = i;
        if (inRun)
            runEnd = i + 1;
        else if (runStart != NSNotFound)
            break;
    }
    if (runStart == NSNotFound)
        return;
    const auto [text, format] = newTextFieldValueStringForTextField(field);
    QTextCursor cursor(document());
    cursor.setPosition(int(runStart));
    cursor.setPosition(int(runEnd), QTextCursor::KeepAnchor);
    // The new text replaces the selection and is marked with the field again, so that later
    // lookups still find it. The label column is not measured again.
    cursor.insertText(text, withField(format, &field));
}
