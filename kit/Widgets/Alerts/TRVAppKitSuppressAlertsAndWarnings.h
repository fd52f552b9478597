#pragma once

#include <QString>

class UserDefaults;

// The memory of suppressed alerts: one dictionary in the user defaults from alert identifier to
// whether the alert shows. A missing dictionary or identifier means it shows.
namespace TRVAppKitSuppressAlertsAndWarnings {

extern const QString suppressedAlertsKey;   // "KWTAppKitSuppressedAlertsIdentifierDictionary"

bool shouldShowAlertWithIdentifier(UserDefaults& defaults, const QString& identifier);
void setShowStateForAlertWithIdentifier(UserDefaults& defaults, bool showState, const QString& identifier);
// Every suppressible alert shows again.
void resetAlertsAndWarnings(UserDefaults& defaults);

} // namespace TRVAppKitSuppressAlertsAndWarnings
