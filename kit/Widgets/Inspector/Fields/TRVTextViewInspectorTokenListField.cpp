/*
 * Edits a list of related objects as rows of token fields and keeps an array controller in step
 * with them. The list's initializer makes a template row with the list as its delegate, and
 * binding a row also connects its token field and its label to the observed object. When an edit
 * ends, the list finds the row that hosts the token field, reads its tokens and removes, replaces
 * or inserts one object in the controller. Rows without a value have no object there, so row
 * indexes and controller indexes can differ.
 */
#include "Inspector/Fields/TRVTextViewInspectorTokenListField.h"

#include "Inspector/Fields/TRVInspectorFieldValue.h"

#include "Bindings/ArrayController.h"
#include "Controls/Cell.h"

#include <QScopeGuard>

namespace {

const QString tokenListValueKey = QStringLiteral("value");
const QString tokenListSelectedLabelObjectKey = QStringLiteral("selectedRepresentedObjectOfLabel");

} // namespace

const KeyValueTable& TRVTextViewInspectorTokenListFieldItem::classKeyValueTable()
{
    using F = TRVTextViewInspectorTokenListFieldItem;
    // Built on the first call, on top of the view field's table. "isEditable" set by key goes
    // through setIsEditable, so the token field turns read-only along with the row's flag.
    static const KeyValueTable table = KeyValueTable::Builder<F>(TRVTextViewInspectorViewField::classKeyValueTable())
                                           .key(QStringLiteral("isEditable"), &F::isEditable, &F::setIsEditable)
                                           .build();
    return table;
}

const KeyValueTable& TRVTextViewInspectorTokenListField::classKeyValueTable()
{
    static const KeyValueTable table =
        KeyValueTable::Builder<TRVTextViewInspectorTokenListField>(TRVTextViewInspectorListField::classKeyValueTable())
            .build();
    return table;
}

QWidget* TRVTextViewInspectorTokenListFieldItem::viewForField()
{
    // Made without a parent: the base initializer hands it to setView, and the row owns it from
    // then on.
    auto* tokens = new TokenField;
    tokens->setGeometry(0, 0, 233, 17);
    tokens->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tokens->setBordered(false);
    tokens->setFont(Cell::systemFontForControlSize(Cell::SmallControlSize));
    return tokens;
}

void TRVTextViewInspectorTokenListFieldItem::initWithIdentifierPlaceholderAndLabel(
    const QString& identifier, const QString& placeholder, const TRVTextViewInspectorFieldLabelPtr& label)
{
    // Must come first: it creates the token field, and before it tokenField() is null.
    TRVTextViewInspectorViewField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    if (TokenField* tokens = tokenField())
        tokens->setPlaceholderText(placeholder);
    // Set after the base initializer, which resets this flag to false.
    setViewWidthShouldBeAdjusted(true);
}

void TRVTextViewInspectorTokenListFieldItem::setDelegate(
    const std::shared_ptr<TRVTextViewInspectorFieldDelegate>& delegate)
{
    TRVTextViewInspectorViewField::setDelegate(delegate);
    // A delegate that is no TokenFieldDelegate casts to null, and the token field is then given a
    // null delegate.
    if (TokenField* tokens = tokenField())
        tokens->setDelegate(std::dynamic_pointer_cast<TokenFieldDelegate>(delegate));
}

void TRVTextViewInspectorTokenListFieldItem::setIsEditable(bool isEditable)
{
    setEditable(isEditable);
    if (TokenField* tokens = tokenField())
        tokens->setReadOnly(!isEditable);
}

void TRVTextViewInspectorTokenListFieldItem::setPlaceholder(const QString& placeholder)
{
    TRVTextViewInspectorViewField::setPlaceholder(placeholder);
    if (TokenField* tokens = tokenField())
        tokens->setPlaceholderText(placeholder);
}

// An empty result lets shouldBeVisibleWithEditableState hide a valueless row while the inspector
// is not editable.
QString TRVTextViewInspectorTokenListFieldItem::notEditableReplacementString() const
{
    const TokenField* tokens = tokenField();
    if (!tokens || TRVInspectorFieldValue::isNullMarker(value()))
        return {};
    return tokens->text();
}

std::shared_ptr<TRVTextViewInspectorTokenListField> TRVTextViewInspectorTokenListFieldItem::tokenListField() const
{
    return std::dynamic_pointer_cast<TRVTextViewInspectorTokenListField>(compoundField());
}

void TRVTextViewInspectorTokenListFieldItem::bind(const QString& binding, const QVariant& observedObject,
                                                  const QString& keyPath, const TRVBindingInfo& options)
{
    TRVTextViewInspectorViewField::bind(binding, observedObject, keyPath, options);
    const auto list = tokenListField();
    TokenField* tokens = tokenField();
    if (!list || !tokens)
        return;
    if (!list->modelKeyPathForValue().isEmpty())
        tokens->bind(tokenListValueKey, observedObject, list->modelKeyPathForValue());
    // Calls the base bind by name: this override would come back to this same line for the label
    // key and never end.
    if (!list->modelKeyPathForLabel().isEmpty())
        TRVTextViewInspectorViewField::bind(tokenListSelectedLabelObjectKey, observedObject,
                                            list->modelKeyPathForLabel());
}

void TRVTextViewInspectorTokenListFieldItem::unbind(const QString& binding)
{
    // Undoes the two extra bindings made in bind; the base call below then drops "value" itself,
    // or whatever other binding was named.
    if (binding == tokenListValueKey) {
        if (TokenField* tokens = tokenField())
            tokens->unbind(tokenListValueKey);
        TRVTextViewInspectorViewField::unbind(tokenListSelectedLabelObjectKey);
    }
    TRVTextViewInspectorViewField::unbind(binding);
}

void TRVTextViewInspectorTokenListField::initWithIdentifierPlaceholderAndLabel(
    const QString& identifier, const QString& placeholder, const TRVTextViewInspectorFieldLabelPtr& label)
{
    TRVTextViewInspectorListField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    auto item =
        TRVTextViewInspectorTokenListFieldItem::fieldWithIdentifierPlaceholderAndLabel(QString(), placeholder, nullptr);
    // shared_from_this needs the list to be held by a shared_ptr already, so this initializer
    // cannot run from a constructor.
    item->setDelegate(std::dynamic_pointer_cast<TRVTextViewInspectorTokenListField>(shared_from_this()));
    setEntryFieldTemplate(item);
    setEditable(true);
}

bool TRVTextViewInspectorTokenListField::rowHasValue(const TRVTextViewInspectorField& row)
{
    return !TRVInspectorFieldValue::isNullMarker(row.value());
}

qsizetype TRVTextViewInspectorTokenListField::indexOfRowWithTokenField(const TokenField& field) const
{
    return indexOfFieldWithView(&field);
}

// Brings the controller in line with the tokens of the row whose edit ends. The result is true on
// every path: the edit may end even when nothing can be stored.
bool TRVTextViewInspectorTokenListField::controlTextShouldEndEditing(TokenField& field)
{
    if (m_isEndingEdit)
        return true;
    m_isEndingEdit = true;
    // Clears the flag on each of the returns below; left set, it would make later edits end
    // without reaching the controller.
    const auto done = qScopeGuard([this] { m_isEndingEdit = false; });
    if (field.text().trimmed().isEmpty())
        field.setToolTip(QString());
    const auto controller = kvcObjectAs<ArrayController>(observableController());
    const qsizetype rowIndex = indexOfRowWithTokenField(field);
    if (rowIndex == NotFound)
        return true;
    const TRVTextViewInspectorFieldPtr row = rowAtIndex(rowIndex);
    const QStringList tokens = field.objectValue();
    if (tokens.isEmpty()) {
        // The row's related object goes, when the controller holds it and lets it go.
        if (controller && rowHasValue(*row) && controller->canRemove()) {
            const QVariantList arranged = controller->arrangedObjects();
            // Looks for the row's object by identity and removes the first match. The null test
            // keeps two values that are no objects from counting as the same one.
            for (qsizetype index = 0; index < arranged.size(); ++index) {
                if (kvcObject(arranged.at(index)) && kvcObject(arranged.at(index)) == kvcObject(row->value())) {
                    controller->removeObjectAtArrangedObjectIndex(index);
                    break;
                }
            }
        }
        return true;
    }
    // Rows without a value (the empty labelled ones) have no arranged object.
    qsizetype arrangedIndex = rowIndex;
    // Each valueless row above shifts the position by one. With rows A, empty, B, ending the edit
    // of B gives rowIndex 2 and arrangedIndex 1.
    const QList<TRVTextViewInspectorFieldPtr> rows = allRows();
    for (qsizetype index = 0; index < rowIndex; ++index)
        if (!rowHasValue(*rows.at(index)))
            --arrangedIndex;
    // Just the first token counts, and the list is known not to be empty here. A subclass's object
    // is made before the controller is asked whether it can add.
    const QVariant object =
        objectToInsertWithProposedObjectFieldAtIndexLabel(tokens.constFirst(), row, rowIndex, row->label());
    if (!controller || !controller->canAdd())
        return true;
    // Objects are compared by identity, other values by equality. Ending an edit that changed
    // nothing thus causes no removal and reinsertion.
    const bool isCurrentValue = kvcObject(object) ? kvcObject(object) == kvcObject(row->value())
                                                  : TRVInspectorFieldValue::isEqual(object, row->value());
    if (isCurrentValue)
        return true;
    // Read before the controller changes, since those changes can alter the rows and their values.
    const bool hadValue = rowHasValue(*row);
    // Removing first frees the position for the new object: replacing B in A, B, C leaves A, C,
    // and inserting X at 1 gives A, X, C.
    if (hadValue)
        controller->removeObjectAtArrangedObjectIndex(arrangedIndex);
    controller->insertObjectAtArrangedObjectIndex(object, arrangedIndex);
    // The new object has a row of its own now; an empty row stays empty for the next entry
    // rather than showing the same tokens twice.
    if (!hadValue && indexOfField(row.get()) != NotFound)
        field.setText(QString());
    return true;
}

// Treats a newline or a Unicode line separator (U+2028) in the typed text as the wish for a new
// row; other changes are ignored.
void TRVTextViewInspectorTokenListField::controlTextDidChange(TokenField& field)
{
    const QString text = field.fieldEditorString();
    if (!text.contains(QChar(u'\n')) && !text.contains(QChar(0x2028)))
        return;
    // Looked up before the edit ends, because ending it can change the controller and with it the
    // rows.
    const qsizetype rowIndex = indexOfRowWithTokenField(field);
    field.insertNewline();
    field.textShouldEndEditing();
    if (rowIndex == NotFound)
        return;
    const qsizetype newIndex = rowIndex + 1;
    // Limits the index to the current number of rows. If the edit ended in row 2 of three and that
    // row went away, newIndex 3 becomes 2, the end of the list.
    insertRowAtIndex(std::min(newIndex, allRows().size()));
}

QVariant TRVTextViewInspectorTokenListField::objectToInsertWithProposedObjectFieldAtIndexLabel(
    const QVariant& proposedObject, const TRVTextViewInspectorFieldPtr&, qsizetype,
    const TRVTextViewInspectorFieldLabelPtr&)
{
    return proposedObject;
}
