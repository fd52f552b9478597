#pragma once

#include "Measurement/TRVApplicationMeasurementCenter.h"
#include "UserDefaults/UserDefaults.h"

// Clears the slots' stored units while it lives, so every test starts from the registered
// defaults, as with a fresh config folder, and leaves none of its choices behind.
class FreshUnitSlots
{
public:
    FreshUnitSlots() { clear(); }
    ~FreshUnitSlots() { clear(); }
    FreshUnitSlots(const FreshUnitSlots&) = delete;
    FreshUnitSlots& operator=(const FreshUnitSlots&) = delete;

private:
    static void clear()
    {
        TRVApplicationMeasurementCenter::informationCenter();
        for (TRVAppUnitType slot = TRVAppUnitPage; slot <= TRVAppUnitTextRuler; ++slot)
            UserDefaults::standardUserDefaults().removeObjectForKey(
                TRVApplicationMeasurementCenter::defaultsKeyForAppUnitType(slot));
    }
};
