/*
 * Keeps the show states in one dictionary of the user defaults; a change reads the whole
 * dictionary, alters that copy and writes it back, so other identifiers keep their states.
 */
#include "Alerts/TRVAppKitSuppressAlertsAndWarnings.h"

#include "UserDefaults/UserDefaults.h"

#include <QVariantMap>

namespace TRVAppKitSuppressAlertsAndWarnings {

const QString suppressedAlertsKey = QStringLiteral("KWTAppKitSuppressedAlertsIdentifierDictionary");

bool shouldShowAlertWithIdentifier(UserDefaults& defaults, const QString& identifier)
{
    const QVariantMap showStates = defaults.dictionaryForKey(suppressedAlertsKey);
    const auto entry = showStates.constFind(identifier);
    // An absent identifier counts as shown; only a stored value that converts to false suppresses
    // the alert.
    return entry == showStates.cend() || entry->toBool();
}

void setShowStateForAlertWithIdentifier(UserDefaults& defaults, bool showState, const QString& identifier)
{
    QVariantMap showStates = defaults.dictionaryForKey(suppressedAlertsKey);
    showStates.insert(identifier, showState);
    defaults.setObjectForKey(showStates, suppressedAlertsKey);
}

void resetAlertsAndWarnings(UserDefaults& defaults)
{
    defaults.setObjectForKey(QVariantMap(), suppressedAlertsKey);
}

} // namespace TRVAppKitSuppressAlertsAndWarnings
