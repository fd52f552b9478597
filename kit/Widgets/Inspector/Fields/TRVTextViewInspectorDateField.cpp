/*
 * Shows a date in a date picker and passes the user's edits back. setValue turns the value into a
 * date and time for the picker and hands the original value to the view field; the picker's action
 * signal goes through dateChanged to takeValueFromControl. An empty picker and an invalid value
 * stand for each other in both directions.
 */
#include "Inspector/Fields/TRVTextViewInspectorDateField.h"

#include "Controls/Cell.h"
#include "Controls/DatePicker.h"

#include <algorithm>

const KeyValueTable& TRVTextViewInspectorDateField::classKeyValueTable()
{
    static const KeyValueTable table =
        KeyValueTable::Builder<TRVTextViewInspectorDateField>(TRVTextViewInspectorViewField::classKeyValueTable())
            .build();
    return table;
}

QWidget* TRVTextViewInspectorDateField::viewForField()
{
    auto* picker = new DatePicker;
    picker->setFont(Cell::systemFontForControlSize(Cell::SmallControlSize));
    // 68 points cut the last digit of a whole date off; the field grows just enough to show it.
    picker->setFixedSize(std::max(68, picker->sizeHint().width()), 18);
    picker->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A weak reference, so the picker does not keep its field alive.
    const auto field = weakSelf();
    QObject::connect(picker, &DatePicker::actionSent, picker, [field, picker] {
        if (const auto self = std::static_pointer_cast<TRVTextViewInspectorDateField>(field.lock()))
            self->dateChanged(picker);
    });
    return picker;
}

void TRVTextViewInspectorDateField::initWithIdentifierPlaceholderAndLabel(
    const QString& identifier, const QString& placeholder, const TRVTextViewInspectorFieldLabelPtr& label)
{
    TRVTextViewInspectorViewField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    // Both settings follow the inherited initialiser, so that they have the last word.
    setViewWidthShouldBeAdjusted(false);
    setViewShouldAlwaysBeVisible(false);
}

void TRVTextViewInspectorDateField::setValue(const QVariant& value)
{
    if (auto* picker = qobject_cast<DatePicker*>(view())) {
        // Stays invalid for other types, so a list from a selection empties the picker even when
        // it holds dates.
        QDateTime date;
        if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            date = value.toDate().startOfDay();
        // A plain QDate was turned into the first moment of that day in local time. The picker is
        // written only when its date differs, so setting the same date again leaves it alone.
        if (!date.isValid())
            picker->setDateValue({});
        else if (picker->dateValue() != date)
            picker->setDateValue(date);
    }
    TRVTextViewInspectorViewField::setValue(value);
}

void TRVTextViewInspectorDateField::dateChanged(QWidget* sender)
{
    if (auto* picker = qobject_cast<DatePicker*>(sender)) {
        const QDateTime date = picker->dateValue();
        // An invalid date is passed on as an invalid QVariant, not as a QVariant holding an
        // invalid QDateTime.
        takeValueFromControl(date.isValid() ? QVariant(date) : QVariant());
    }
}
