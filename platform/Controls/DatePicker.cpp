/*
 * Shows a date that may be absent in a QDateEdit, which always holds some date. The minimum date
 * stands for none, and m_dateValue keeps the real value with its time. A flag separates dates set
 * by code from edits, so only edits send actionSent.
 */
#include "Controls/DatePicker.h"

namespace {

// The field shows its special (empty) text at its minimum, which stands for no date.
const QDate noDate(100, 1, 1);

} // namespace

DatePicker::DatePicker(QWidget* parent)
    : QDateEdit(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setCalendarPopup(false);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(noDate);
    // A space, since Qt treats an empty special text as none.
    setSpecialValueText(QStringLiteral(" "));
    setDateValue({});
    connect(this, &QDateEdit::dateChanged, this, &DatePicker::onDateEdited);
}

void DatePicker::setDateValue(const QDateTime& date)
{
    m_dateValue = date.isValid() ? date : QDateTime();
    m_isSettingDate = true;
    setDate(m_dateValue.isValid() ? m_dateValue.date() : noDate);
    m_isSettingDate = false;
}

void DatePicker::onDateEdited(QDate date)
{
    if (m_isSettingDate)
        return;
    if (date == noDate) {
        m_dateValue = {};
    } else {
        // The field edits days only: 14:30 on the 5th becomes 14:30 on the 6th.
        const QTime time = m_dateValue.isValid() ? m_dateValue.time() : QTime(0, 0);
        m_dateValue = QDateTime(date, time);
    }
    Q_EMIT actionSent();
}
