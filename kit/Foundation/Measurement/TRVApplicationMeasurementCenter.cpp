/*
 * Maps each unit slot to a key in the user defaults and reads or writes the slot's unit code
 * there, so the object itself caches no unit. Callers come in through informationCenter(), which
 * registers the fallback units before it hands out the instance. A change is stored first and
 * announced second, so that an observer asking for the unit inside its handler finds the new one.
 */
#include "Measurement/TRVApplicationMeasurementCenter.h"

#include "NotificationCenter/NotificationCenter.h"
#include "UserDefaults/UserDefaults.h"

#include <mutex>

const QString TRVQXPageUnitMeasurementType = QStringLiteral("TRVQXPageUnitMeasurementType");
const QString TRVQXFontUnitMeasurementType = QStringLiteral("TRVQXFontUnitMeasurementType");
const QString TRVQXLineUnitMeasurementType = QStringLiteral("TRVQXLineUnitMeasurementType");
const QString TRVQXTextRulerUnitMeasurementType = QStringLiteral("TRVQXTextRulerUnitMeasurementType");
const QString TRVApplicationMeasurementCenterTRVAppUnitDidChangedNotification =
    QStringLiteral("TRVApplicationMeasurementCenterTRVAppUnitDidChangedNotification");
const QString TRVApplicationMeasurementCenterAppUnitTypeKey = QStringLiteral("TRVAppUnitType");

TRVApplicationMeasurementCenter& TRVApplicationMeasurementCenter::informationCenter()
{
    static TRVApplicationMeasurementCenter sharedInstance;
    initializeInformationCenter();
    return sharedInstance;
}

void TRVApplicationMeasurementCenter::initializeInformationCenter()
{
    // Reached on every informationCenter() call, while the lambda runs only on the first.
    static std::once_flag registered;
    std::call_once(registered, [] {
        UserDefaults::standardUserDefaults().registerDefaults({
            {TRVQXPageUnitMeasurementType, qint64(TRVCentimeterUnit)},
            {TRVQXFontUnitMeasurementType, qint64(TRVPointUnit)},
            {TRVQXLineUnitMeasurementType, qint64(TRVMillimeterUnit)},
            {TRVQXTextRulerUnitMeasurementType, qint64(TRVMillimeterUnit)},
        });
    });
}

QString TRVApplicationMeasurementCenter::defaultsKeyForAppUnitType(TRVAppUnitType appUnitType)
{
    switch (appUnitType) {
    case TRVAppUnitPage:
        return TRVQXPageUnitMeasurementType;
    case TRVAppUnitFont:
        return TRVQXFontUnitMeasurementType;
    case TRVAppUnitLine:
        return TRVQXLineUnitMeasurementType;
    case TRVAppUnitTextRuler:
        return TRVQXTextRulerUnitMeasurementType;
    // A further slot needs a case here and an entry in the registered defaults. Without the case
    // it reads as points and its setter stores nothing.
    default:
        return {};
    }
}

TRVUnitType TRVApplicationMeasurementCenter::measurementUnitTypeForQVRAppUnitType(TRVAppUnitType appUnitType) const
{
    const QString key = defaultsKeyForAppUnitType(appUnitType);
    // Slot 7, for instance, has no key and stops here with points, while slot 0 goes on to the
    // defaults.
    if (key.isNull())
        return TRVPointUnit;
    return UserDefaults::standardUserDefaults().integerForKey(key);
}

void TRVApplicationMeasurementCenter::setMeasurementUnitTypeForQVRAppUnitType(TRVUnitType unitType,
                                                                              TRVAppUnitType appUnitType)
{
    const QString key = defaultsKeyForAppUnitType(appUnitType);
    if (!key.isNull())
        UserDefaults::standardUserDefaults().setIntegerForKey(unitType, key);
    // Posted even when the new unit equals the old one. The slot number lets an observer skip
    // changes to slots it does not show.
    NotificationCenter::defaultCenter().postNotification(
        TRVApplicationMeasurementCenterTRVAppUnitDidChangedNotification, this,
        {{TRVApplicationMeasurementCenterAppUnitTypeKey, appUnitType}});
}

TRVAppUnitType TRVApplicationMeasurementCenter::appUnitTypeOfNotification(const Notification& notification)
{
    // If the user info lacks the key, value() gives an invalid variant and toInt() makes it 0,
    // which is the page slot.
    return notification.userInfo.value(TRVApplicationMeasurementCenterAppUnitTypeKey).toInt();
}
