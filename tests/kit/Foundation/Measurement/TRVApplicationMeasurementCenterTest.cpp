/*
 * Checks the shared center that keeps one measurement unit for each slot in the user defaults. The
 * tests clear the stored units first, then read or set a slot and look at three things: the unit
 * read back, the notification posted, and the stored defaults. The center and the defaults are
 * shared by the whole process, so a test without FreshUnitSlots could see units left by another
 * one.
 */
#include "Measurement/TRVApplicationMeasurementCenter.h"

#include "MeasurementTestSupport.h"
#include "NotificationCenter/NotificationCenter.h"
#include "TestSupport.h"
#include "UserDefaults/UserDefaults.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Every unit-change notification posted while it lives, by slot.
class SlotChangeRecorder
{
public:
    // The callback holds this, so the recorder must stay where it was built while the observer is
    // registered.
    SlotChangeRecorder()
        : m_observer(NotificationCenter::defaultCenter().addObserver(
              TRVApplicationMeasurementCenterTRVAppUnitDidChangedNotification, nullptr,
              [this](const Notification& notification) {
                  m_slots.push_back(TRVApplicationMeasurementCenter::appUnitTypeOfNotification(notification));
                  m_senders.push_back(notification.object);
              }))
    {
    }
    std::vector<TRVAppUnitType> m_slots;
    std::vector<const void*> m_senders;

private:
    // Declared last, so the vectors the callback fills are built before it is registered and
    // outlive the observer on destruction.
    NotificationObserver m_observer;
};

} // namespace

TEST(TRVApplicationMeasurementCenter, FreshSlotsReadTheRegisteredUnits)
{
    FreshUnitSlots fresh;
    const TRVApplicationMeasurementCenter& center = TRVApplicationMeasurementCenter::informationCenter();
    EXPECT_EQ(center.measurementUnitTypeForQVRAppUnitType(TRVAppUnitPage), TRVCentimeterUnit);
    EXPECT_EQ(center.measurementUnitTypeForQVRAppUnitType(TRVAppUnitFont), TRVPointUnit);
    EXPECT_EQ(center.measurementUnitTypeForQVRAppUnitType(TRVAppUnitLine), TRVMillimeterUnit);
    EXPECT_EQ(center.measurementUnitTypeForQVRAppUnitType(TRVAppUnitTextRuler), TRVMillimeterUnit);
    // With the stored value cleared, the key still answers the registered default: 2, the code for
    // centimetres.
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(QStringLiteral("TRVQXPageUnitMeasurementType")), 2);
}

TEST(TRVApplicationMeasurementCenter, SlotsOutsideTheTableReadAsPoints)
{
    FreshUnitSlots fresh;
    const TRVApplicationMeasurementCenter& center = TRVApplicationMeasurementCenter::informationCenter();
    EXPECT_EQ(center.measurementUnitTypeForQVRAppUnitType(4), TRVPointUnit);
    EXPECT_EQ(center.measurementUnitTypeForQVRAppUnitType(-1), TRVPointUnit);
}

TEST(TRVApplicationMeasurementCenter, SettingASlotStoresItAndPostsOnceWithTheSlot)
{
    FreshUnitSlots fresh;
    TRVApplicationMeasurementCenter& center = TRVApplicationMeasurementCenter::informationCenter();
    // Made after the slots are cleared, so it records just what the call below posts.
    SlotChangeRecorder recorder;
    center.setMeasurementUnitTypeForQVRAppUnitType(9, TRVAppUnitLine);   // unit codes are not checked
    EXPECT_EQ(center.measurementUnitTypeForQVRAppUnitType(TRVAppUnitLine), 9);
    EXPECT_EQ(recorder.m_slots, std::vector<TRVAppUnitType>{TRVAppUnitLine});
    EXPECT_EQ(recorder.m_senders, std::vector<const void*>{&center});
    EXPECT_EQ(center.measurementUnitTypeForQVRAppUnitType(TRVAppUnitPage), TRVCentimeterUnit);

    // The choice outlives the process: it is in the defaults file.
    UserDefaults reread(UserDefaults::defaultStorageFolder());
    // A second UserDefaults object reads the folder afresh, so the 9 cannot come from the shared
    // object's memory. It must have reached the file by the time the setter returns.
    EXPECT_EQ(reread.integerForKey(QStringLiteral("TRVQXLineUnitMeasurementType")), 9);
}

TEST(TRVApplicationMeasurementCenter, AnUnknownSlotStoresNothingButStillPosts)
{
    FreshUnitSlots fresh;
    TRVApplicationMeasurementCenter& center = TRVApplicationMeasurementCenter::informationCenter();
    const QVariantMap before = UserDefaults::standardUserDefaults().dictionaryRepresentation();
    SlotChangeRecorder recorder;
    center.setMeasurementUnitTypeForQVRAppUnitType(TRVInchUnit, 7);
    // Comparing the whole dictionary also catches a value stored under an unexpected key.
    EXPECT_EQ(UserDefaults::standardUserDefaults().dictionaryRepresentation(), before);
    // Observers receive slot 7 as it was passed, so they must cope with slots outside the table.
    EXPECT_EQ(recorder.m_slots, std::vector<TRVAppUnitType>{7});
}

TEST(TRVApplicationMeasurementCenter, IsOneSharedInstance)
{
    TRVApplicationMeasurementCenter& first = TRVApplicationMeasurementCenter::informationCenter();
    EXPECT_EQ(&TRVApplicationMeasurementCenter::informationCenter(), &first);
    EXPECT_TRUE(first.hasSharedInstances());
}
