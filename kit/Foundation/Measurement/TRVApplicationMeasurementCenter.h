#pragma once

#include "TRVUnitConversion.h"

#include <QString>

struct Notification;

// An application unit slot: the purpose a length is shown for. Each slot has its own unit.
using TRVAppUnitType = qint32;

constexpr TRVAppUnitType TRVAppUnitPage = 0;
constexpr TRVAppUnitType TRVAppUnitFont = 1;
constexpr TRVAppUnitType TRVAppUnitLine = 2;
constexpr TRVAppUnitType TRVAppUnitTextRuler = 3;

// User-defaults keys of the slots' unit codes (TRVUnitType).
extern const QString TRVQXPageUnitMeasurementType;
extern const QString TRVQXFontUnitMeasurementType;
extern const QString TRVQXLineUnitMeasurementType;
extern const QString TRVQXTextRulerUnitMeasurementType;

// Posted on the default notification centre after every setMeasurementUnitTypeForQVRAppUnitType,
// with the centre as sender and the slot number (qint32) in the user info under
// TRVApplicationMeasurementCenterAppUnitTypeKey; read it with appUnitTypeOfNotification().
extern const QString TRVApplicationMeasurementCenterTRVAppUnitDidChangedNotification;
extern const QString TRVApplicationMeasurementCenterAppUnitTypeKey;

// Keeps the unit the user chose for each application unit slot in the user defaults (page
// lengths in centimetres, font sizes in points, line lengths and the text ruler in millimetres
// until the user chooses otherwise) and announces every change. One instance per process,
// main thread only.
class TRVApplicationMeasurementCenter
{
public:
    TRVApplicationMeasurementCenter(const TRVApplicationMeasurementCenter&) = delete;
    TRVApplicationMeasurementCenter& operator=(const TRVApplicationMeasurementCenter&) = delete;

    // The shared instance; its first use registers the slots' defaults.
    static TRVApplicationMeasurementCenter& informationCenter();
    // Registers the four defaults in the registration domain (once per process).
    static void initializeInformationCenter();

    bool hasSharedInstances() const { return true; }

    // The slot's unit code; a slot outside 0 to 3 answers points without reading anything.
    TRVUnitType measurementUnitTypeForQVRAppUnitType(TRVAppUnitType appUnitType) const;
    // Stores the unit code (unchecked) for a slot 0 to 3, then posts the change notification for
    // any slot, an unknown one included.
    void setMeasurementUnitTypeForQVRAppUnitType(TRVUnitType unitType, TRVAppUnitType appUnitType);

    // The defaults key of a slot, or a null string outside 0 to 3.
    static QString defaultsKeyForAppUnitType(TRVAppUnitType appUnitType);
    // The slot a change notification carries.
    static TRVAppUnitType appUnitTypeOfNotification(const Notification& notification);

private:
    TRVApplicationMeasurementCenter() = default;
};
