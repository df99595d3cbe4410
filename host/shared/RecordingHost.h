#pragma once
// The desktop stand-in of the Java host for headless runs: it remembers every
// call the game makes into the host, for the automation `host` query, and
// plays the host's part in the other direction (a watched rewarded video
// reports from its own thread, as the ad SDK does).
#include <mutex>
#include <vector>

#include "game/toolkit/HostBridge.h"

class RecordingHost : public HostBridge {
public:
    void callStaticVoid(const HostCall& call) override;
    // The calls since the last take, oldest first.
    std::vector<HostCall> takeCalls();

    // The ad SDK's "user earned reward" callback, made from a thread of its
    // own; returns once that thread has finished.
    static void reportRewardFromSdkThread();

private:
    std::mutex mutex;
    std::vector<HostCall> calls;
};
