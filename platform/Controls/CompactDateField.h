#pragma once

#include <QDateEdit>

// A small date-entry field with a calendar to pick from. A class of its own, apart from
// DatePicker, so that views that line up hosted controls can tell it by its class.
class CompactDateField : public QDateEdit
{
    Q_OBJECT

public:
    explicit CompactDateField(QWidget* parent = nullptr);
};
