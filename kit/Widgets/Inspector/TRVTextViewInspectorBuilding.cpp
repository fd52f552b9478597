#include "Inspector/Fields/TRVTextViewInspectorTextField.h"
#include "Inspector/Fields/TRVTextViewInspectorViewField.h"
#include "Inspector/TRVTextViewInspector.h"
#include "Inspector/TRVTextViewInspectorLayoutManager.h"
#include "Inspector/TRVTextViewInspectorViewTextAttachmentCell.h"

#include "Inspector/Fields/TRVTextViewInspectorCompoundField.h"
#include "Inspector/Fields/TRVTextViewInspectorListField.h"
#include "Preferences/TRVNamedImage.h"

#include "Bindings/ArrayController.h"
#include "Controls/Button.h"
#include "Fields/TRVPopUpButton.h"

#include "Bundle/Bundle.h"
#include "TRVNSObject_Extension.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {
constexpr QChar attachmentCharacter(0xFFFC);
constexpr const char* rowButtonProperty = "TRVTextViewInspectorRowButton";

QTextCharFormat withField(QTextCharFormat format, const TRVTextViewInspectorField* field)
{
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
    for (const auto& field : std::as_const(m_fieldsArray))
        if (field->label() && !field->label()->label().isNull())
            widest = qMax(widest, metrics.horizontalAdvance(field->label()->label()) + 10);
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
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        detachHostedView(child);
    setTextToSingleNewline();
    m_cells.clear();
}

void TRVTextViewInspector::addHostedView(QWidget* view)
{
    view->hide();
    view->setParent(viewport());
    // Hosted controls show the arrow, not the text cursor.
    view->setCursor(Qt::ArrowCursor);
}

void TRVTextViewInspector::appendAttachment(QTextCursor& cursor,
                                            const std::shared_ptr<TRVTextViewInspectorViewTextAttachmentCell>& cell,
                                            const QTextCharFormat& baseFormat)
{
    m_cells.push_back(cell);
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
    if (!popUp)
        return false;
    popUp->setFont(labelFont());
    auto cell = std::make_shared<TRVTextViewInspectorViewTextAttachmentCell>();
    cell->setView(popUp);
    cell->setOverrideCellSize(QSizeF(1, popUp->height()));
    cell->setLabelFont(labelFont());
    addHostedView(popUp);
    cursor.insertText(QStringLiteral("\t"), fieldFormat);
    appendAttachment(cursor, cell, fieldFormat);
    return true;
}

void TRVTextViewInspector::recreateFieldTextStorage()
{
    if (m_displayMode != FieldsMode)
        setDisplaymode(FieldsMode);
    recalcMaxLabelWidth();
    QTextCursor batch(document());
    batch.beginEditBlock();
    m_visibleFieldsArray.clear();
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        detachHostedView(child);
    const auto oldCells = std::move(m_cells);
    m_cells.clear();
    batch.select(QTextCursor::Document);
    batch.insertText(QStringLiteral("\n"), QTextCharFormat());
    for (const auto& field : std::as_const(m_fieldsArray)) {
        if (!field->shouldBeVisibleWithEditableState(m_editableState))
            continue;
        field->setEnabled(field->shouldBeEnabledWithEditableState(m_editableState));
        if (auto viewField = std::dynamic_pointer_cast<TRVTextViewInspectorViewField>(field))
            appendViewField(viewField);
        else if (auto textField = std::dynamic_pointer_cast<TRVTextViewInspectorTextField>(field))
            appendTextField(textField);
        else if (auto compound = std::dynamic_pointer_cast<TRVTextViewInspectorCompoundField>(field))
            appendCompoundField(compound);
    }
    batch.select(QTextCursor::Document);
    batch.setBlockFormat(tabStopAttributes());
    batch.endEditBlock();
    // The new form is shown from its top unless a value is being edited.
    if (!isEditing()) {
        applySelection({0, 0});
        verticalScrollBar()->setValue(0);
    }
    if (const auto field = m_fieldToEdit.lock()) {
        m_fieldToEdit.reset();
        jumpToField(field);
    }
}

void TRVTextViewInspector::detachHostedView(QWidget* view)
{
    view->hide();
    // Row buttons are the inspector's own; every other hosted view belongs to its field.
    if (view->property(rowButtonProperty).toBool())
        view->deleteLater();
    view->setParent(nullptr);
}

bool TRVTextViewInspector::appendCompoundField(const std::shared_ptr<TRVTextViewInspectorCompoundField>& compound)
{
    const bool isEnabled = compound->isEnabled();
    const bool isEditable = compound->isEditable();
    for (const auto& field : compound->allFields()) {
        if (!field->shouldBeVisibleWithEditableState(m_editableState))
            continue;
        field->setEditable(field->shouldBeEditableWithEditableState(isEditable));
        field->setEnabled(field->shouldBeEnabledWithEditableState(isEnabled));
        if (auto viewField = std::dynamic_pointer_cast<TRVTextViewInspectorViewField>(field)) {
            appendViewField(viewField);
        } else if (auto textField = std::dynamic_pointer_cast<TRVTextViewInspectorTextField>(field)) {
            appendTextField(textField);
        } else if (auto nested = std::dynamic_pointer_cast<TRVTextViewInspectorCompoundField>(field)) {
            if (std::dynamic_pointer_cast<TRVTextViewInspectorListField>(nested))
                nested->setDelegate(m_fieldDelegate);
            appendCompoundField(nested);
        }
    }
    compound->hasBecomeVisibleInInspector(m_host);
    return true;
}

void TRVTextViewInspector::appendLabelColumn(QTextCursor& cursor, TRVTextViewInspectorField& field,
                                             const QTextCharFormat& fieldFormat, bool isViewField,
                                             const TRVTextViewInspectorField* previousField)
{
    const QTextCharFormat labelFormat = withField(labelAttributes(), &field);
    const bool offersMenu =
        !field.isLabelHidden() && field.shouldDisplayLabelMenu() && (!isViewField || m_editableState);
    if (offersMenu && appendLabelMenu(cursor, field, fieldFormat)) {
        if (isViewField)
            cursor.insertText(QStringLiteral(":"), labelFormat);
        cursor.insertText(QStringLiteral("\t"), fieldFormat);
        return;
    }
    if (!field.isLabelHidden() && field.hasLabel()) {
        const QString label = field.label()->label();
        cursor.insertText(QStringLiteral("\t"), fieldFormat);
        cursor.insertText(label, labelFormat);
        if (isViewField && !label.endsWith(QLatin1Char(':')))
            cursor.insertText(QStringLiteral(":"), labelFormat);
        cursor.insertText(QStringLiteral("\t"), fieldFormat);
        return;
    }
    // A compound's label stands in front of its first sub-field.
    const auto compound = std::dynamic_pointer_cast<TRVTextViewInspectorCompoundField>(field.compoundField());
    if (compound && compound->hasLabel() && !compound->isLabelHidden() && compound->indexOfField(&field) == 0) {
        cursor.insertText(QStringLiteral("\t"), fieldFormat);
        cursor.insertText(compound->label()->label(), labelFormat);
        cursor.insertText(QStringLiteral("\t"), fieldFormat);
        return;
    }
    if (isViewField && field.isSeparator())
        return;
    if (previousField && previousField->shouldAppendNewline())
        cursor.insertText(QStringLiteral("\t\t"), fieldFormat);
}

bool TRVTextViewInspector::appendTextField(const std::shared_ptr<TRVTextViewInspectorTextField>& field)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat fieldFormat = withField(QTextCharFormat(), field.get());
    appendLabelColumn(cursor, *field, fieldFormat, false,
                      m_visibleFieldsArray.isEmpty() ? nullptr : m_visibleFieldsArray.last().get());
    const auto [valueText, valueFormat] = newTextFieldValueStringForTextField(*field);
    cursor.insertText(valueText, withField(valueFormat, field.get()));
    cursor.insertText(field->shouldAppendNewline() ? QStringLiteral("\n") : QStringLiteral(" "), QTextCharFormat());
    m_visibleFieldsArray.append(field);
    field->hasBecomeVisibleInInspector(m_host);
    return true;
}

bool TRVTextViewInspector::appendViewField(const std::shared_ptr<TRVTextViewInspectorViewField>& field)
{
    return insertViewField(field, textLength(), m_visibleFieldsArray.size());
}

bool TRVTextViewInspector::insertField(const TRVTextViewInspectorFieldPtr& field, qsizetype characterIndex,
                                       qsizetype visibleRowIndex)
{
    if (auto viewField = std::dynamic_pointer_cast<TRVTextViewInspectorViewField>(field))
        return insertViewField(viewField, characterIndex, visibleRowIndex);
    return false;
}

Button* TRVTextViewInspector::appendRowButton(QTextCursor& cursor, Button* button,
                                              const TRVTextViewInspectorFieldPtr& row, bool adds,
                                              const QTextCharFormat& fieldFormat)
{
    button->setProperty(rowButtonProperty, true);
    const std::weak_ptr<TRVTextViewInspectorField> weakRow = row;
    connect(button, &Control::actionSent, this, [this, weakRow, adds] {
        if (const auto clicked = weakRow.lock())
            adds ? addListRow(clicked) : removeListRow(clicked);
    });
    auto cell = std::make_shared<TRVTextViewInspectorViewTextAttachmentCell>();
    cell->setView(button);
    cell->setOverrideCellSize(QSizeF(1, button->height()));
    cell->setLabelFont(labelFont());
    addHostedView(button);
    appendAttachment(cursor, cell, fieldFormat);
    return button;
}

bool TRVTextViewInspector::insertViewField(const std::shared_ptr<TRVTextViewInspectorViewField>& field,
                                           qsizetype characterIndex, qsizetype visibleRowIndex)
{
    QWidget* view = field->view();
    if (!view)
        return false;
    const double padding = m_layoutManager->lineFragmentPadding();
    const double containerWidth = viewport()->width();
    const double valueWidth = containerWidth - m_maxLabelWidth - padding - 10;
    const double fullWidth = containerWidth - 2 * padding;

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(int(characterIndex));
    const int start = cursor.position();
    const QTextCharFormat fieldFormat = withField(QTextCharFormat(), field.get());

    if (const auto list = std::dynamic_pointer_cast<TRVTextViewInspectorListField>(field->compoundField())) {
        const qsizetype rowIndex = list->indexOfField(field.get());
        if (shouldDisplayAddButtonForListFieldRowFieldAtRowIndex(*list, *field, rowIndex))
            appendRowButton(cursor, addButton(), field, true, fieldFormat);
        if (shouldDisplayRemoveButtonForListFieldRowFieldAtRowIndex(*list, *field, rowIndex)) {
            cursor.insertText(QStringLiteral(" "), fieldFormat);
            appendRowButton(cursor, removeButton(), field, false, fieldFormat);
        }
    }
    const TRVTextViewInspectorField* previous = visibleRowIndex > 0 && visibleRowIndex <= m_visibleFieldsArray.size()
        ? m_visibleFieldsArray.at(visibleRowIndex - 1).get()
        : nullptr;
    appendLabelColumn(cursor, *field, fieldFormat, true, previous);

    if (m_editableState || field->isSeparator() || field->viewShouldAlwaysBeVisible()) {
        auto cell = std::make_shared<TRVTextViewInspectorFieldTextAttachmentCell>();
        if (field->isSeparator()) {
            view->resize(int(fullWidth), view->height());
        } else {
            if (qobject_cast<Control*>(view))
                view->setEnabled(field->isEnabled());
            if (field->viewShouldNotShowAtAttachmentPosition()) {
                cell->setOverrideCellSize(QSizeF(1, 6));
            } else if (field->viewWidthShouldBeAdjusted()) {
                view->resize(int(valueWidth), view->height());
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
    cursor.insertText(field->shouldAppendNewline() ? QStringLiteral("\n") : QStringLiteral(" "), QTextCharFormat());
    const int end = cursor.position();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.setBlockFormat(tabStopAttributes());
    cursor.endEditBlock();
    m_visibleFieldsArray.insert(qBound(qsizetype(0), visibleRowIndex, m_visibleFieldsArray.size()), field);
    field->hasBecomeVisibleInInspector(m_host);
    return true;
}

std::pair<QString, QTextCharFormat> TRVTextViewInspector::newTextFieldValueStringForTextField(
    TRVTextViewInspectorTextField& field) const
{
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

TRVTextViewInspector::CharacterRange TRVTextViewInspector::charRangeOfField(
    const TRVTextViewInspectorField* field) const
{
    const int property = formatPropertyForAttribute(TRVTextInspectorFieldAttributeName);
    qsizetype start = NSNotFound;
    qsizetype end = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const bool carries = fragment.charFormat().property(property).value<quintptr>() == quintptr(field);
            if (carries && (start == NSNotFound || fragment.position() == end)) {
                if (start == NSNotFound)
                    start = fragment.position();
                end = fragment.position() + fragment.length();
            } else if (start != NSNotFound) {
                return {start, end - start};
            }
        }
        if (start != NSNotFound)
            return {start, end - start};
    }
    return {};
}

QList<QWidget*> TRVTextViewInspector::viewsInCharacterRange(qsizetype location, qsizetype length) const
{
    QList<QWidget*> views;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= location || fragment.position() >= location + length)
                continue;
            if (fragment.charFormat().objectType() != TRVTextViewInspectorLayoutManager::attachmentObjectType)
                continue;
            if (auto* cell = TRVTextViewInspectorLayoutManager::cellForFormat(fragment.charFormat()))
                if (cell->view())
                    views.append(cell->view());
        }
    }
    return views;
}

void TRVTextViewInspector::updateDisplayOfTextField(TRVTextViewInspectorTextField& field)
{
    const CharacterRange range = charRangeOfField(&field);
    if (range.location == NSNotFound)
        return;
    const CharacterRange run = valueRunInRange(range);
    if (run.location == NSNotFound)
        return;
    const auto [text, format] = newTextFieldValueStringForTextField(field);
    QTextCursor cursor(document());
    cursor.setPosition(int(run.location));
    cursor.setPosition(int(run.end()), QTextCursor::KeepAnchor);
    cursor.insertText(text, withField(format, &field));
}

qsizetype TRVTextViewInspector::textLength() const
{
    // The document keeps one paragraph separator of its own after the text.
    return document()->characterCount() - 1;
}

QString TRVTextViewInspector::textInRange(const CharacterRange& range) const
{
    QTextCursor cursor(document());
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

TRVTextViewInspector::CharacterRange TRVTextViewInspector::attributeRunAt(const QString& attributeName,
                                                                          qsizetype characterIndex,
                                                                          QVariant* value) const
{
    const qsizetype length = textLength();
    if (characterIndex < 0 || characterIndex >= length)
        return {};
    const int property = formatPropertyForAttribute(attributeName);
    const QVariant here = formatAt(characterIndex).property(property);
    qsizetype start = characterIndex;
    while (start > 0 && formatAt(start - 1).property(property) == here)
        --start;
    qsizetype end = characterIndex + 1;
    while (end < length && formatAt(end).property(property) == here)
        ++end;
    if (value)
        *value = here;
    return {start, end - start};
}

TRVTextViewInspector::CharacterRange TRVTextViewInspector::valueRunInRange(const CharacterRange& range) const
{
    const int property = formatPropertyForAttribute(PlaceholderValueAttributeName);
    for (qsizetype i = range.location; i < range.end(); ++i) {
        if (formatAt(i).hasProperty(property)) {
            const CharacterRange run = attributeRunAt(PlaceholderValueAttributeName, i);
            return {run.location, qMin(run.end(), range.end()) - run.location};
        }
    }
    return {};
}

TRVTextViewInspectorFieldPtr TRVTextViewInspector::sharedField(const TRVTextViewInspectorField* field) const
{
    for (const auto& visible : m_visibleFieldsArray)
        if (visible.get() == field)
            return visible;
    return nullptr;
}

TRVTextViewInspectorFieldPtr TRVTextViewInspector::previousVisibleFieldForField(
    const TRVTextViewInspectorField* field) const
{
    return previousVisibleFieldForFieldSearchingFieldArray(field, m_fieldsArray);
}

TRVTextViewInspectorFieldPtr TRVTextViewInspector::previousVisibleFieldForFieldSearchingFieldArray(
    const TRVTextViewInspectorField* field, const QList<TRVTextViewInspectorFieldPtr>& fields) const
{
    TRVTextViewInspectorFieldPtr candidate;
    for (const auto& each : fields) {
        if (each.get() == field)
            return candidate;
        if (const auto compound = std::dynamic_pointer_cast<TRVTextViewInspectorCompoundField>(each)) {
            // A compound in between starts the search afresh.
            if (auto found = previousVisibleFieldForFieldSearchingFieldArray(field, compound->allFields()))
                return found;
            candidate = nullptr;
        } else if (m_visibleFieldsArray.contains(each)) {
            candidate = each;
        }
    }
    return nullptr;
}

void TRVTextViewInspector::jumpToField(const TRVTextViewInspectorFieldPtr& field)
{
    if (!field)
        return;
    const CharacterRange range = charRangeOfField(field.get());
    if (range.location == NSNotFound)
        return;
    if (dynamic_cast<TRVTextViewInspectorTextField*>(field.get())) {
        const CharacterRange run = valueRunInRange(range);
        if (run.location != NSNotFound)
            setSelectedRange(run);
    } else if (const auto* viewField = dynamic_cast<TRVTextViewInspectorViewField*>(field.get())) {
        if (QWidget* view = viewField->view(); view && view->focusPolicy() != Qt::NoFocus)
            view->setFocus(Qt::OtherFocusReason);
    }
    scrollRangeToVisible(range);
}

void TRVTextViewInspector::scrollRangeToVisible(const CharacterRange& range)
{
    const QRectF rect = rectForCharacter(range.location);
    if (rect.isNull())
        return;
    const int top = verticalScrollBar()->value();
    if (rect.top() < top)
        verticalScrollBar()->setValue(int(rect.top()));
    else if (rect.bottom() > top + viewport()->height())
        verticalScrollBar()->setValue(int(rect.bottom()) - viewport()->height());
}

namespace {
Button* rowButton(const QString& imageName)
{
    auto* button = new Button;
    button->setGeometry(0, 3, 16, 18);
    const auto cell = button->buttonCell();
    cell->setBezelStyle(ButtonCell::TexturedSquareBezelStyle);
    cell->setButtonType(ButtonCell::MomentaryPushInButton);
    cell->setImagePosition(ButtonCell::ImageOnly);
    cell->setBordered(true);
    cell->setControlSize(Cell::MiniControlSize);
    cell->setImage(TRVNamedImage::imageNamed(imageName));
    return button;
}
} // namespace

Button* TRVTextViewInspector::addButton()
{
    return rowButton(QStringLiteral("NSAddTemplate"));
}

Button* TRVTextViewInspector::removeButton()
{
    return rowButton(QStringLiteral("NSRemoveTemplate"));
}

bool TRVTextViewInspector::shouldDisplayAddButtonForListFieldRowFieldAtRowIndex(
    const TRVTextViewInspectorListField& list, const TRVTextViewInspectorField&, qsizetype) const
{
    return list.canAdd() && list.isEditable() && m_editableState;
}

bool TRVTextViewInspector::shouldDisplayRemoveButtonForListFieldRowFieldAtRowIndex(
    const TRVTextViewInspectorListField& list, const TRVTextViewInspectorField& row, qsizetype rowIndex) const
{
    const bool removable = list.canRemove() || !row.value().isValid() || row.value().isNull();
    return removable && rowIndex != 0 && list.isEditable() && m_editableState;
}

void TRVTextViewInspector::addListRow(const TRVTextViewInspectorFieldPtr& row)
{
    const auto list = row ? std::dynamic_pointer_cast<TRVTextViewInspectorListField>(row->compoundField()) : nullptr;
    if (!list)
        return;
    const qsizetype index = list->allRows().isEmpty() ? 0 : list->indexOfField(row.get()) + 1;
    list->insertRowAtIndexWithLabel(index, row->label());
    if (index < list->allRows().size())
        jumpToField(list->rowAtIndex(index));
}

void TRVTextViewInspector::removeListRow(const TRVTextViewInspectorFieldPtr& row)
{
    const auto list = row ? std::dynamic_pointer_cast<TRVTextViewInspectorListField>(row->compoundField()) : nullptr;
    if (!list || list->allRows().isEmpty())
        return;
    const qsizetype index = list->indexOfField(row.get());
    if (index == TRVTextViewInspectorCompoundField::NotFound)
        return;
    // A row that stands for an object of the controller goes with the object: the list removes it
    // when the controller reports the removal. Removing it here as well would take its neighbour.
    const auto controller = kvcObjectAs<ArrayController>(list->observableController());
    if (controller && index < controller->arrangedObjects().size())
        controller->removeObjectAtArrangedObjectIndex(index);
    else
        list->removeRowAtIndex(index);
}

qsizetype TRVTextViewInspector::paragraphEnd(qsizetype characterIndex) const
{
    const QTextBlock block = document()->findBlock(int(characterIndex));
    return qMin(qsizetype(block.position() + block.length()), textLength());
}

// The last field of a visible field's paragraphs: itself, or for a compound its last visible sub-field.
TRVTextViewInspectorFieldPtr TRVTextViewInspector::lastVisibleParagraphField(
    const TRVTextViewInspectorFieldPtr& field) const
{
    if (const auto compound = std::dynamic_pointer_cast<TRVTextViewInspectorCompoundField>(field)) {
        const auto subFields = compound->allFields();
        for (auto it = subFields.crbegin(); it != subFields.crend(); ++it)
            if (auto last = lastVisibleParagraphField(*it))
                return last;
        return nullptr;
    }
    return m_visibleFieldsArray.contains(field) ? field : nullptr;
}

void TRVTextViewInspector::listFieldDidInsertRowAtIndex(TRVTextViewInspectorListField& list,
                                                        const TRVTextViewInspectorFieldPtr& row, qsizetype index)
{
    if (m_fieldEditingCounter > 0)
        return;
    if (list.allRows().size() == 1) {
        const bool isFirst = !m_fieldsArray.isEmpty() && m_fieldsArray.first().get() == &list;
        const auto previous = isFirst ? nullptr : previousVisibleFieldForField(&list);
        const auto last = previous ? lastVisibleParagraphField(previous) : nullptr;
        if (!last) {
            insertField(row, 0, 0);
            return;
        }
        const CharacterRange range = charRangeOfField(last.get());
        if (range.location != NSNotFound)
            insertField(row, paragraphEnd(range.end()), m_visibleFieldsArray.indexOf(last) + 1);
    } else if (index > 0) {
        const auto before = list.rowAtIndex(index - 1);
        const CharacterRange range = charRangeOfField(before.get());
        if (range.location != NSNotFound)
            insertField(row, paragraphEnd(range.end()), m_visibleFieldsArray.indexOf(before) + 1);
    } else {
        const auto next = list.rowAtIndex(1);
        const CharacterRange range = charRangeOfField(next.get());
        if (range.location != NSNotFound)
            insertField(row, range.location, m_visibleFieldsArray.indexOf(next));
    }
}

void TRVTextViewInspector::listFieldDidRemoveRowAtIndex(TRVTextViewInspectorListField&,
                                                        const TRVTextViewInspectorFieldPtr& row, qsizetype)
{
    if (m_fieldEditingCounter > 0)
        return;
    CharacterRange range = charRangeOfField(row.get());
    if (range.location == NSNotFound)
        return;
    if (row->shouldAppendNewline()) {
        const QTextBlock block = document()->findBlock(int(range.location));
        range = {block.position(), paragraphEnd(block.position()) - block.position()};
    }
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (QWidget* view : viewsInCharacterRange(range.location, range.length))
        detachHostedView(view);
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_visibleFieldsArray.removeOne(row);
    cursor.endEditBlock();
    viewport()->update();
}
