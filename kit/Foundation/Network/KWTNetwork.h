#pragma once

#include <QString>

// The application's own reachability check; it answers exactly as the kit's TRVNetwork.
class KWTNetwork
{
public:
    static bool checkIfSiteReachable(const QString& hostName);
};
