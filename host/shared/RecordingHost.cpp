#include "host/shared/RecordingHost.h"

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
#ifdef __EMSCRIPTEN__
    // A page has no threads; the report still comes between two frames.
    hostUserEarnedReward();
#else
    std::thread sdk([] { hostUserEarnedReward(); });
    sdk.join();
#endif
}
