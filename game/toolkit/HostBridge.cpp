/*
 * Carries calls both ways between the game and its platform host. Outgoing calls are typed by
 * HostMethod, and one table, checked at compile time, gives each its receiver and host-side name;
 * HostBridge::call() passes them to the installed host. Incoming calls either queue a pause or
 * resume for the main thread or store the earned reward.
 */
#include "game/toolkit/HostBridge.h"

#include <atomic>
#include <iterator>

#include "engine/core/Director.h"
#include "engine/services/KeyValueStore.h"
#include "game/shell/Globals.h"

namespace {
// Atomic because it may be read and replaced on different threads. The host is not owned here:
// whoever installs it keeps it alive while it is in use.
std::atomic<HostBridge*> installedHost{nullptr};
}  // namespace

namespace {

struct HostMethodRow {
    HostMethod method;
    HostCall::Receiver receiver;
    const char* name;
};

// The names are the Java host's own and stay as they are, misspellings
// included: the app's classes and every recording spell them so.
constexpr HostMethodRow kHostMethods[] = {
    {HostMethod::BannerAdTop, HostCall::Receiver::AdSdk, "bannerAdTop"},
    {HostMethod::HideBanner, HostCall::Receiver::AdSdk, "hideBanner"},
    {HostMethod::ShowRectangleBanner, HostCall::Receiver::AdSdk, "showRectangleBanner"},
    {HostMethod::RectangleBannerHide, HostCall::Receiver::AdSdk, "rectangleBannerHide"},
    {HostMethod::InterstitialAd, HostCall::Receiver::AdSdk, "interstitialAd"},
    {HostMethod::MoreApps, HostCall::Receiver::AdSdk, "moreApps"},
    {HostMethod::RewardVideoAD, HostCall::Receiver::AdSdk, "RewardVideoAD"},
    {HostMethod::OpenRateGame, HostCall::Receiver::HostActivity, "openRateGame"},
    {HostMethod::ShareDialog, HostCall::Receiver::HostActivity, "ShareDialog"},
};

// rowOf() indexes the table by enum value, so row i must hold method i. The row count is checked
// against ShareDialog, which must therefore stay the enum's last value.
constexpr bool inEnumOrder() {
    for (size_t i = 0; i < std::size(kHostMethods); ++i)
        if (static_cast<size_t>(kHostMethods[i].method) != i) return false;
    return std::size(kHostMethods) == static_cast<size_t>(HostMethod::ShareDialog) + 1;
}
static_assert(inEnumOrder(), "one row per host method, in the enum's order");

const HostMethodRow& rowOf(HostMethod method) { return kHostMethods[static_cast<size_t>(method)]; }

}  // namespace

HostCall::Receiver HostCall::receiver() const { return rowOf(method).receiver; }
const char* HostCall::name() const { return rowOf(method).name; }

std::optional<HostMethod> HostCall::methodNamed(std::string_view name) {
    // The match is exact, case included: "RewardVideoAD" is found, "rewardVideoAD" gives nullopt.
    for (const HostMethodRow& row : kHostMethods)
        if (name == row.name) return row.method;
    return std::nullopt;
}

std::string HostCall::describe() const {
    std::string text = name();
    // A call without an argument matches neither type and is described by its name alone.
    if (auto* n = std::get_if<int>(&argument)) return text + " " + std::to_string(*n);
    if (auto* s = std::get_if<std::string>(&argument)) return text + " " + *s;
    return text;
}

void HostBridge::install(HostBridge* host) { installedHost = host; }
HostBridge* HostBridge::current() { return installedHost; }

void HostBridge::call(const HostCall& c) {
    // The pointer is read once, so the host that was tested is the one called even if another is
    // installed meanwhile.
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
    // Flushed at once, so the reward does not wait for some later write.
    store.flush();
}
