/*
 * Screens the host name and then asks Qt's blocking lookup for an address, without opening a
 * connection to the host.
 */
#include "Network/TRVNetwork.h"

#include <QHostInfo>

bool TRVNetwork::checkIfSiteReachable(const QString& hostName)
{
    if (hostName.isEmpty())
        return false;
    for (QChar character : hostName) {
        // The lower bound also refuses blanks and control characters.
        if (character.unicode() > 0x7F || character.unicode() < 0x21)
            return false;
    }
    const QHostInfo info = QHostInfo::fromName(hostName);
    return info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
}
