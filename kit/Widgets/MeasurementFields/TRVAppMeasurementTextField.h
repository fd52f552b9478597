#pragma once

#include "Measurement/TRVApplicationMeasurementCenter.h"
#include "MeasurementFields/TRVMeasurementTextField.h"
#include "NotificationCenter/NotificationCenter.h"

class KeyedArchiver;
class KeyedUnarchiver;

// A measurement text field that keeps an application unit slot. When the user changes that slot's
// unit, the field shows its value again, so a slot-bound formatter's new unit appears at once;
// fields of other slots stay as they are.
class TRVAppMeasurementTextField : public TRVMeasurementTextField
{
    Q_OBJECT

public:
    // Kept slot: the page slot.
    explicit TRVAppMeasurementTextField(QWidget* parent = nullptr);

    // The slot follows the field's other keys as a 32-bit integer under "_calUnitType".
    void encodeWithCoder(KeyedArchiver& coder) const;
    void initWithCoder(KeyedUnarchiver& coder);

    void handleTRVApplicationMeasurementCenterTRVAppUnitDidChangedNotification(const Notification& notification);

    void setCalUnitType(qint64 calUnitType);
    qint64 calUnitType() const { return m_calUnitType; }

private:
    void setup();

    qint64 m_calUnitType = TRVAppUnitPage;
    NotificationObserver m_unitObserver;
};
