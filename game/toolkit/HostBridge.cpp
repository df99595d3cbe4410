/*
 * Passes calls from the game out to an installed host object and brings the host's events back in.
 * Outgoing calls go through one atomic pointer, which is not owned here; incoming pause and resume
 * are queued on the main thread, and an earned reward is recorded in the key-value store.
 */
#include "game/toolkit/HostBridge.h"

#include <atomic>

#include "engine/core/Director.h"
#include "engine/services/KeyValueStore.h"
#include "game/shell/Globals.h"

namespace {
std::atomic<HostBridge*> installedHost{nullptr};
}  // namespace

std::string HostCall::describe() const {
    if (auto* n = std::get_if<int>(&argument)) return method + " " + std::to_string(*n);
    if (auto* s = std::get_if<std::string>(&argument)) return method + " " + *s;
    return method;
}

void HostBridge::install(HostBridge* host) { installedHost = host; }
HostBridge* HostBridge::current() { return installedHost; }

void HostBridge::call(const HostCall& c) {
    // Loaded once, so the null test and the call use the same host even if install() runs in
    // between; without a host the call is dropped.
    if (HostBridge* host = installedHost) host->callStaticVoid(c);
}

void hostPause() {
    eng::Director::getInstance()->runOnMainThread([] { eng::Director::getInstance()->pause(); });
}

void hostResume() {
    eng::Director::getInstance()->runOnMainThread([] { eng::Director::getInstance()->resume(); });
}

void hostRewardAdLoaded() {}
void hostRewardAdFailedToLoad() {}

void hostUserEarnedReward() {
    auto& store = eng::KeyValueStore::instance();
    store.setBoolForKey(keys::WatchAdShowSuccessFully, true);
    store.flush();
}
