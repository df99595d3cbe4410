#pragma once
// The seam between the game and the platform host around it. The game calls
// static void methods of the host's Java classes (the ad SDK's bridge class
// and the host activity); on Android these go through JNI, on the desktop to
// a stand-in that records them and shows what a player would see.
//
// The host's own calls into the game (pause, resume, the earned reward) may
// arrive on a host thread; the functions at the end of this header are safe
// to call from any thread.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Every host method the game calls, by a name of its own: a misspelt call
// does not build. The table in HostBridge.cpp gives each its receiver and
// the name the host's Java classes (and the recordings) know it by; the JNI
// signatures are host/android's.
enum class HostMethod {
    BannerAdTop,
    HideBanner,
    ShowRectangleBanner,  // takes a whole number: where the rectangle goes
    RectangleBannerHide,
    InterstitialAd,
    MoreApps,
    RewardVideoAD,
    OpenRateGame,
    ShareDialog,  // takes a file name in the writable folder
};

struct HostCall {
    enum class Receiver { AdSdk, HostActivity };
    HostMethod method = HostMethod::BannerAdTop;
    std::variant<std::monostate, int, std::string> argument;

    Receiver receiver() const;
    // The method's name on the host's side: "bannerAdTop", "RewardVideoAD".
    const char* name() const;
    // "bannerAdTop", "showRectangleBanner 4", "ShareDialog Image_Save.png".
    std::string describe() const;
    // The method the host's side knows by `name`, if the game calls one.
    static std::optional<HostMethod> methodNamed(std::string_view name);
};

class HostBridge {
public:
    virtual ~HostBridge() = default;
    // Calls one static void method; a method the host lacks is skipped
    // silently.
    virtual void callStaticVoid(const HostCall& call) = 0;

    // The host in use; calls are dropped while none is installed.
    static void install(HostBridge* host);
    static HostBridge* current();
    static void call(const HostCall& call);
};

// --- The host's calls into the game (any thread) --------------------------

// The ad activity pauses and resumes the main loop; both take effect on the
// main thread, between frames.
void hostPause();
void hostResume();
// The ad SDK's rewarded-ad callbacks.
void hostRewardAdLoaded();
void hostRewardAdFailedToLoad();
// Writes "WatchAdShowSuccessFully" = true and flushes; the playroom polls it.
void hostUserEarnedReward();
