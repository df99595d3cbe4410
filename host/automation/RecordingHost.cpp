/*
 * Collects the game's calls into the host under a lock until takeCalls empties the list, and
 * reports rewards from a short-lived second thread.
 */
#include "host/automation/RecordingHost.h"

#include <thread>
#include <utility>

void RecordingHost::callStaticVoid(const HostCall& call) {
    std::lock_guard lock(mutex);
    calls.push_back(call);
}

std::vector<HostCall> RecordingHost::takeCalls() {
    std::lock_guard lock(mutex);
    return std::exchange(calls, {});
}

void RecordingHost::reportRewardFromSdkThread() {
    std::thread sdk([] { hostUserEarnedReward(); });
    sdk.join();
}
