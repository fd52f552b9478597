/*
 * Ties a field to one unit slot and shows its value again when the unit of that slot changes. The
 * observer registered by setup hands each notification to the handler, which drops those for other
 * slots, refreshes a formatter of the same slot and only then renews the text. The object value is
 * left alone; just its display changes.
 */
#include "MeasurementFields/TRVAppMeasurementTextField.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Measurement/TRVAppMeasurementNumberFormatter.h"

TRVAppMeasurementTextField::TRVAppMeasurementTextField(QWidget* parent)
    : TRVMeasurementTextField(parent)
{
    setCalUnitType(TRVAppUnitPage);
    setup();
}

void TRVAppMeasurementTextField::setup()
{
    // The callback holds a bare pointer to the field, so the registration must not outlive it.
    m_unitObserver = NotificationCenter::defaultCenter().addObserver(
        TRVApplicationMeasurementCenterTRVAppUnitDidChangedNotification, nullptr,
        [this](const Notification& notification) {
            handleTRVApplicationMeasurementCenterTRVAppUnitDidChangedNotification(notification);
        });
}

void TRVAppMeasurementTextField::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeInt32ForKey(qint32(m_calUnitType), QStringLiteral("_calUnitType"));
}

void TRVAppMeasurementTextField::initWithCoder(KeyedUnarchiver& coder)
{
    m_calUnitType = coder.decodeInt32ForKey(QStringLiteral("_calUnitType"));
    // The constructor has already run setup, so this call assigns a new observer over the first
    // one.
    setup();
    setCalUnitType(m_calUnitType);
}

void TRVAppMeasurementTextField::handleTRVApplicationMeasurementCenterTRVAppUnitDidChangedNotification(
    const Notification& notification)
{
    const qint32 changedSlot = TRVApplicationMeasurementCenter::appUnitTypeOfNotification(notification);
    if (changedSlot != qint32(m_calUnitType))
        return;
    setCalUnitType(changedSlot);
    // The formatter may hear of the change after this field; let it fetch its unit first, so the
    // value shows in the new unit whatever the order of the observers.
    if (const auto slotFormatter = std::dynamic_pointer_cast<TRVAppMeasurementNumberFormatter>(formatter());
        slotFormatter && slotFormatter->appUnitType() == changedSlot)
        slotFormatter->setAppUnitType(changedSlot);
    updateDisplayedText();
}

void TRVAppMeasurementTextField::setCalUnitType(qint64 calUnitType)
{
    m_calUnitType = calUnitType;
}
