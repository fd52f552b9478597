/*
 * Shows a value as a small switch button and turns the user's clicks into new values. Values come
 * in through setValue, which sets the cell's state and then hands the value to the view field;
 * clicks arrive through the button's action signal, pass through checkboxStateChanged and leave
 * through takeValueFromControl. Both directions use the same on-value, and changing it does not
 * refresh the box, so it has to be set before the value is shown.
 */
#include "Inspector/Fields/TRVTextViewInspectorCheckboxField.h"

#include "Inspector/Fields/TRVInspectorFieldValue.h"

#include "TRVNSObject_Extension.h"

#include "Controls/Button.h"

const KeyValueTable& TRVTextViewInspectorCheckboxField::classKeyValueTable()
{
    using F = TRVTextViewInspectorCheckboxField;
    static const KeyValueTable table = KeyValueTable::Builder<F>(TRVTextViewInspectorViewField::classKeyValueTable())
                                           .key(QStringLiteral("ONValue"), &F::ONValue, &F::setONValue)
                                           .build();
    return table;
}

QWidget* TRVTextViewInspectorCheckboxField::viewForField()
{
    auto* box = new Button;
    const std::shared_ptr<ButtonCell> cell = box->buttonCell();
    cell->setButtonType(ButtonCell::SwitchButton);
    cell->setControlSize(Cell::SmallControlSize);
    cell->setFont(Cell::systemFontForControlSize(Cell::SmallControlSize));
    cell->setTitle(QString());
    box->setFixedSize(126, 21);
    // The connection holds the field weakly, so the box does not keep its field alive and a click
    // after the field is gone does nothing.
    const auto field = weakSelf();
    QObject::connect(box, &Control::actionSent, box, [field, box] {
        if (const auto self = std::static_pointer_cast<TRVTextViewInspectorCheckboxField>(field.lock()))
            self->checkboxStateChanged(box);
    });
    return box;
}

void TRVTextViewInspectorCheckboxField::initWithIdentifierPlaceholderAndLabel(
    const QString& identifier, const QString& placeholder, const TRVTextViewInspectorFieldLabelPtr& label)
{
    TRVTextViewInspectorViewField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    // Set after the inherited initialiser, so that this choice has the last word.
    setViewWidthShouldBeAdjusted(true);
}

std::shared_ptr<TRVTextViewInspectorField> TRVTextViewInspectorCheckboxField::copy() const
{
    // A copied box starts with the on-value true.
    return TRVTextViewInspectorViewField::copy();
}

void TRVTextViewInspectorCheckboxField::setValue(const QVariant& value)
{
    using namespace TRVInspectorFieldValue;
    if (auto* box = qobject_cast<Button*>(view())) {
        const std::shared_ptr<ButtonCell> cell = box->buttonCell();
        cell->setAllowsMixedState(false);
        // An invalid value disables the box and sets no new state.
        box->setCellEnabled(value.isValid());
        if (isNumber(value)) {
            cell->setState(isEqual(value, m_ONValue) ? Cell::OnState : Cell::OffState);
        } else if (isOrderedList(value)) {
            // Only differing elements count: 1, 1 leaves one distinct element, which is compared
            // with the on-value, while 1, 0 leaves two and gives the mixed state.
            const QVariantList distinct = distinctElements(elements(value));
            if (distinct.size() > 1) {
                // The mixed state is allowed just for this case; each call of setValue starts by
                // forbidding it again.
                cell->setAllowsMixedState(true);
                cell->setState(Cell::MixedState);
            } else if (distinct.size() == 1) {
                cell->setState(isEqual(distinct.constFirst(), m_ONValue) ? Cell::OnState : Cell::OffState);
            } else {
                // An empty list has nothing to edit, so the box is disabled although the value
                // itself is valid.
                cell->setState(Cell::OffState);
                box->setCellEnabled(false);
            }
        }
        box->update();
    }
    TRVTextViewInspectorViewField::setValue(value);
}

void TRVTextViewInspectorCheckboxField::checkboxStateChanged(QWidget* sender)
{
    auto* box = qobject_cast<Button*>(sender);
    if (!box)
        return;
    const std::shared_ptr<ButtonCell> cell = box->buttonCell();
    cell->setAllowsMixedState(false);
    // Stays invalid when the state is neither on nor off, and is passed on like that.
    QVariant newValue;
    if (cell->state() == Cell::OnState)
        newValue = m_ONValue;
    else if (cell->state() == Cell::OffState)
        newValue = 0;
    takeValueFromControl(newValue);
}

QString TRVTextViewInspectorCheckboxField::notEditableReplacementString() const
{
    // The inherited string wins; the state of the box is consulted only when that string is empty.
    // An unchecked box gives an empty string.
    const QString replacement = TRVTextViewInspectorViewField::notEditableReplacementString();
    if (!replacement.isEmpty())
        return replacement;
    const auto* box = qobject_cast<Button*>(view());
    if (!box)
        return {};
    switch (box->buttonCell()->state()) {
    case Cell::MixedState: return TRVLocalizedString(QStringLiteral("MultipleValues"), QString());
    case Cell::OnState: return TRVLocalizedString(QStringLiteral("YES"), QString());
    default: return {};
    }
}
