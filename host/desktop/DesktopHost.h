#pragma once
// The desktop stand-in of the Java host in the window: it records every call
// the game makes into the host (as the headless RecordingHost does) and
// shows what a player would see, as overlays the window host draws over the
// game (OverlayPainter).
//
// A desktop game shows no ads: by default (AdDisplay::Nothing) the banners
// and the interstitial draw nothing, and a rewarded video is granted at once,
// reported from a thread of its own as the ad SDK's callback comes, so that
// what a video unlocks still opens. With AdDisplay::StandIns (--ad-stand-ins)
// the ads show where the Android app places them:
//
//   bannerAdTop / hideBanner      a banner strip at the top, with a close control
//   showRectangleBanner(code)     a 300 x 250 box, bottom left; rectangleBannerHide hides it
//   interstitialAd                a full-screen ad with a close control; the game is
//                                 paused underneath, as the ad activity does
//   RewardVideoAD                 a full-screen video with a progress bar; watched to its
//                                 end it reports the reward from a thread of its own, as
//                                 the ad SDK does; closed early it reports nothing
//   openRateGame, moreApps        a short notice
//   ShareDialog                   a notice with the path of the shared picture
//
// Overlays take their clicks before the game does. The game's calls, the
// clock and the input all arrive on the main thread; only the reward report
// runs elsewhere.
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "host/desktop/OverlayLayout.h"
#include "host/shared/RecordingHost.h"

// What is on screen now.
struct OverlayState {
    bool banner = false;
    // The position code while the rectangle banner is shown.
    std::optional<int> rectangleBanner;
    bool interstitial = false;
    struct Video {
        bool open = false;
        double watched = 0;  // seconds
        double length = 0;
        bool rewarded = false;
    } video;
    struct Notice {
        std::string title;
        std::string detail;
        double secondsLeft = 0;  // shown while above 0
    } notice;

    bool fullScreenAd() const { return interstitial || video.open; }
};

// What the ad SDK's calls show in the window.
enum class AdDisplay {
    Nothing,   // no ads; a rewarded video is granted at once
    StandIns,  // banners, the interstitial and the video as boxes over the game
};

// How long the rewarded video plays and a notice stays, in seconds.
struct DesktopHostTiming {
    double rewardedVideoSeconds = 5.0;
    double noticeSeconds = 2.5;
};

class DesktopHost : public RecordingHost {
public:
    using Timing = DesktopHostTiming;
    // `reportReward` is the ad SDK's earned-reward callback into the game.
    explicit DesktopHost(AdDisplay ads, Timing timing = {}, std::function<void()> reportReward = hostUserEarnedReward);
    // Waits for a reward report still on its way.
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    void callStaticVoid(const HostCall& call) override;

    // Real time passing: the video plays on, the notice fades.
    void update(double seconds);

    // A press of the mouse at a point of a screen of the given size, in
    // pixels. True when an overlay took it: the game must not see it (nor
    // the rest of that press).
    bool pointerPressed(float x, float y, float screenWidth, float screenHeight);
    // The back key closes a full-screen ad; true when it did.
    bool backPressed();

    // Told of what the host does to the game on its own: "pause" and
    // "resume" around a full-screen ad, "reward" when a video's reward has
    // been reported. With a hook set the report is waited for, so that it
    // lands between two frames, where a script's `reward` puts it.
    void setEventHook(std::function<void(const std::string&)> hook) { eventHook = std::move(hook); }

    const OverlayState& state() const { return shown; }
    const Timing& timing() const { return times; }

private:
    void show(const HostCall& call);
    // The ad SDK's calls when no ads are shown.
    void answerWithoutAds(HostMethod method);
    void openFullScreen(bool video);
    void closeFullScreen();
    void notify(std::string title, std::string detail);
    void noticeForShare(const std::string& file);
    void startRewardReport();
    void waitForRewardReport();

    AdDisplay ads;
    Timing times;
    std::function<void()> reportReward;
    OverlayState shown;
    std::thread rewardReport;
    std::function<void(const std::string&)> eventHook;
};
