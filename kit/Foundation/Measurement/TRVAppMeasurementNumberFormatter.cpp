/*
 * Keeps a number format in step with the measurement unit chosen for one app unit type. The
 * constructor subscribes to unit changes and then selects the page type; a matching notification
 * runs the same setter again, which fetches the current unit and renews the format string.
 */
#include "Measurement/TRVAppMeasurementNumberFormatter.h"

#include "Bundle/StringFormat.h"
#include "Measurement/TRVNumberContainer.h"

TRVAppMeasurementNumberFormatter::TRVAppMeasurementNumberFormatter()
{
    setup();
    setAppUnitType(TRVAppUnitPage);
}

void TRVAppMeasurementNumberFormatter::setup()
{
    m_unitObserver = NotificationCenter::defaultCenter().addObserver(
        TRVApplicationMeasurementCenterTRVAppUnitDidChangedNotification, nullptr,
        [this](const Notification& notification) {
            handleTRVApplicationMeasurementCenterQVRAppUnitDidChangedNotification(notification);
        });
}

void TRVAppMeasurementNumberFormatter::setAppUnitType(TRVAppUnitType appUnitType)
{
    m_appUnitType = appUnitType;
    // The unit must be set before the format string is renewed on the next line.
    setShowType(TRVApplicationMeasurementCenter::informationCenter().measurementUnitTypeForQVRAppUnitType(appUnitType));
    setNewFormatString();
}

void TRVAppMeasurementNumberFormatter::handleTRVApplicationMeasurementCenterQVRAppUnitDidChangedNotification(
    const Notification& notification)
{
    const auto changedSlot = quint32(TRVApplicationMeasurementCenter::appUnitTypeOfNotification(notification));
    // Setting the same type again is deliberate: its unit may now be another one. Changes to other
    // types are ignored.
    if (changedSlot == quint32(m_appUnitType))
        setAppUnitType(m_appUnitType);
}

QString TRVAppMeasurementNumberFormatter::stringForObjectValue(const QVariant& object) const
{
    const std::shared_ptr<TRVNumberContainer> container = keyedObjectCast<TRVNumberContainer>(object);
    if (!container)
        return TRVMeasurementNumberFormatter::stringForObjectValue(object);
    const QString number = TRVMeasurementNumberFormatter::stringForObjectValue(container->numberObject());
    // Tests for null, not for empty: an empty but non-null info string still goes through the
    // two-part format.
    if (container->infoString().isNull())
        return number;
    return stringWithFormat(QStringLiteral("%@ %@"), {number, container->infoString()});
}
