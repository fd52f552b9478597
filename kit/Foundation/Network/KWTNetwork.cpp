/*
 * Passes the host name on unchanged to TRVNetwork, which holds all the rules.
 */
#include "Network/KWTNetwork.h"

#include "Network/TRVNetwork.h"

bool KWTNetwork::checkIfSiteReachable(const QString& hostName)
{
    return TRVNetwork::checkIfSiteReachable(hostName);
}
