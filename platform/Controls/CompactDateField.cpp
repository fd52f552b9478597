/*
 * Sets up a QDateEdit with a calendar popup, the small control font and year-month-day display.
 */
#include "Controls/CompactDateField.h"

#include "Controls/Cell.h"

CompactDateField::CompactDateField(QWidget* parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setFont(Cell::systemFontForControlSize(Cell::SmallControlSize));
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}
