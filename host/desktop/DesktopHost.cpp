#include "host/desktop/DesktopHost.h"

#include <filesystem>
#include <utility>

#include "engine/services/FileUtils.h"

namespace {

bool isAdCall(const std::string& method) {
    return method == "bannerAdTop" || method == "hideBanner" || method == "showRectangleBanner" ||
           method == "rectangleBannerHide" || method == "interstitialAd" || method == "RewardVideoAD";
}

}  // namespace

DesktopHost::DesktopHost(AdDisplay display, Timing timing, std::function<void()> report)
    : ads(display), times(timing), reportReward(std::move(report)) {}

DesktopHost::~DesktopHost() { waitForRewardReport(); }

void DesktopHost::callStaticVoid(const HostCall& call) {
    RecordingHost::callStaticVoid(call);
    show(call);
}

void DesktopHost::show(const HostCall& call) {
    const std::string& m = call.method;
    if (ads == AdDisplay::Nothing && isAdCall(m)) {
        answerWithoutAds(m);
    } else if (m == "bannerAdTop") {
        shown.banner = true;
    } else if (m == "hideBanner") {
        shown.banner = false;
    } else if (m == "showRectangleBanner") {
        const int* code = std::get_if<int>(&call.argument);
        shown.rectangleBanner = code ? *code : 4;
    } else if (m == "rectangleBannerHide") {
        shown.rectangleBanner.reset();
    } else if (m == "interstitialAd") {
        openFullScreen(false);
    } else if (m == "RewardVideoAD") {
        openFullScreen(true);
    } else if (m == "openRateGame") {
        notify("Rate the game", "The store page would open here for a rating.");
    } else if (m == "moreApps") {
        notify("More apps", "The store page with more games would open here.");
    } else if (m == "ShareDialog") {
        const std::string* file = std::get_if<std::string>(&call.argument);
        noticeForShare(file ? *file : std::string());
    }
    // Any other method is one the host lacks: skipped, as on Android.
}

// Banners and the interstitial are simply not shown; the video counts as
// watched, so the game gets what it offered for it.
void DesktopHost::answerWithoutAds(const std::string& method) {
    if (method == "RewardVideoAD") startRewardReport();
}

// One full-screen ad at a time: an ad SDK does not stack them.
void DesktopHost::openFullScreen(bool video) {
    if (shown.fullScreenAd()) return;
    if (video) {
        shown.video = {true, 0, times.rewardedVideoSeconds, false};
    } else {
        shown.interstitial = true;
    }
    // The ad's own activity covers the game and pauses its main loop.
    hostPause();
    if (eventHook) eventHook("pause");
}

void DesktopHost::closeFullScreen() {
    if (!shown.fullScreenAd()) return;
    shown.interstitial = false;
    shown.video = {};
    hostResume();
    if (eventHook) eventHook("resume");
}

void DesktopHost::notify(std::string title, std::string detail) {
    shown.notice = {std::move(title), std::move(detail), times.noticeSeconds};
}

void DesktopHost::noticeForShare(const std::string& file) {
    const std::string folder = eng::FileUtils::instance().getWritablePath();
    const std::string path = folder + file;
    std::error_code code;
    if (!file.empty() && std::filesystem::is_regular_file(path, code)) {
        notify("Share", "The share sheet would offer " + path);
    } else {
        notify("Share", "Nothing to share: " + (file.empty() ? std::string("no file named") : file) +
                            " is not in " + folder);
    }
}

void DesktopHost::update(double seconds) {
    if (shown.notice.secondsLeft > 0) shown.notice.secondsLeft -= seconds;
    OverlayState::Video& video = shown.video;
    if (!video.open || video.rewarded) return;
    video.watched += seconds;
    if (video.watched + 1e-9 >= video.length) {
        video.watched = video.length;
        video.rewarded = true;
        startRewardReport();
    }
}

bool DesktopHost::pointerPressed(float x, float y, float width, float height) {
    const OverlayLayout layout = OverlayLayout::forScreen(width, height);
    if (shown.fullScreenAd()) {
        if (layout.fullScreenClose.contains(x, y)) closeFullScreen();
        return true;
    }
    if (shown.rectangleBanner && layout.rectangle.contains(x, y)) {
        if (layout.rectangleClose.contains(x, y)) shown.rectangleBanner.reset();
        return true;
    }
    if (shown.banner && layout.banner.contains(x, y)) {
        if (layout.bannerClose.contains(x, y)) shown.banner = false;
        return true;
    }
    return false;
}

bool DesktopHost::backPressed() {
    if (!shown.fullScreenAd()) return false;
    closeFullScreen();
    return true;
}

void DesktopHost::startRewardReport() {
    waitForRewardReport();
    rewardReport = std::thread([report = reportReward] { report(); });
    if (eventHook) {
        waitForRewardReport();
        eventHook("reward");
    }
}

void DesktopHost::waitForRewardReport() {
    if (rewardReport.joinable()) rewardReport.join();
}
