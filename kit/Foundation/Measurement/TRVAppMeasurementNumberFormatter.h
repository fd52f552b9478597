#pragma once

#include "Measurement/TRVApplicationMeasurementCenter.h"
#include "Measurement/TRVMeasurementNumberFormatter.h"
#include "NotificationCenter/NotificationCenter.h"

// A measurement formatter bound to an application unit slot: it shows lengths in the slot's unit
// and follows the slot when the user changes it. A number container shows as its number followed
// by a blank and its info text ("0.33 mm (SC 2)").
class TRVAppMeasurementNumberFormatter : public TRVMeasurementNumberFormatter
{
public:
    // Bound to the page slot.
    TRVAppMeasurementNumberFormatter();

    QString stringForObjectValue(const QVariant& object) const override;
    void handleTRVApplicationMeasurementCenterQVRAppUnitDidChangedNotification(const Notification& notification);

    void setAppUnitType(TRVAppUnitType appUnitType);
    TRVAppUnitType appUnitType() const { return m_appUnitType; }

private:
    void setup();

    TRVAppUnitType m_appUnitType = TRVAppUnitPage;
    NotificationObserver m_unitObserver;
};
