#include "Network/KWTNetwork.h"
#include "Network/TRVNetwork.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct ReachabilityCase {
    const char* hostName;
    bool reachable;
};

// Only names the local resolver answers without asking the network: the hosts file and literals.
const ReachabilityCase reachabilityCases[] = {
    {"localhost", true},
    {"127.0.0.1", true},
    {"", false},
    {"b\xC3\xBC" "cher.example", false},   // no plain ASCII form
};

} // namespace

TEST(TRVNetwork, AnswersWhetherANameResolves)
{
    for (const ReachabilityCase& example : reachabilityCases) {
        const QString hostName = QString::fromUtf8(example.hostName);
        SCOPED_TRACE(example.hostName);
        EXPECT_EQ(TRVNetwork::checkIfSiteReachable(hostName), example.reachable);
        EXPECT_EQ(KWTNetwork::checkIfSiteReachable(hostName), example.reachable);
    }
}
