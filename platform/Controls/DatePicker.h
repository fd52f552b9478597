#pragma once

#include <QDateEdit>
#include <QDateTime>

// A date picker in text-field style: year, month and day typed in place, no stepper and no
// calendar. It may show no date at all (an empty field). Setting a date sends nothing; a date the
// user enters sends the action once.
class DatePicker : public QDateEdit
{
    Q_OBJECT

public:
    explicit DatePicker(QWidget* parent = nullptr);

    // Invalid while the picker shows no date. The time of a set date is kept until the user
    // changes the day.
    QDateTime dateValue() const { return m_dateValue; }
    void setDateValue(const QDateTime& date);

Q_SIGNALS:
    void actionSent();

private:
    void onDateEdited(QDate date);

    QDateTime m_dateValue;
    bool m_isSettingDate = false;
};
