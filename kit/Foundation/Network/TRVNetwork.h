#pragma once

#include <QString>

// Whether a host can be reached: its name resolves to an address through the system's resolver
// (the hosts file, DNS). The answer is computed synchronously, so callers keep it off the main
// thread where a slow resolver would stall the interface.
class TRVNetwork
{
public:
    // False for an empty name and for a name that is not plain ASCII (a resolver takes only the
    // ASCII form of a name).
    static bool checkIfSiteReachable(const QString& hostName);
};
