/*
 * Turns the calls the game makes into its host into overlay state, and moves that state on with
 * time and input. callStaticVoid records a call and passes it to show, which edits `shown`;
 * update, pointerPressed and backPressed then age, reward or close what is there. openFullScreen
 * and closeFullScreen pair one pause with one resume. Reward reports share one thread member,
 * which has to be joined before it is reused or destroyed.
 */
#include "host/desktop/DesktopHost.h"

#include <filesystem>
#include <utility>

#include "engine/services/FileUtils.h"

namespace {

bool isAdCall(HostMethod method) {
    switch (method) {
    case HostMethod::BannerAdTop:
    case HostMethod::HideBanner:
    case HostMethod::ShowRectangleBanner:
    case HostMethod::RectangleBannerHide:
    case HostMethod::InterstitialAd:
    case HostMethod::RewardVideoAD: return true;
    case HostMethod::MoreApps:
    case HostMethod::OpenRateGame:
    case HostMethod::ShareDialog: return false;
    }
    return false;
}

}  // namespace

DesktopHost::DesktopHost(AdDisplay display, Timing timing, std::function<void()> report)
    : ads(display), times(timing), reportReward(std::move(report)) {}

// Destroying a std::thread that is still joinable ends the process, so the report is joined first.
DesktopHost::~DesktopHost() { waitForRewardReport(); }

void DesktopHost::callStaticVoid(const HostCall& call) {
    RecordingHost::callStaticVoid(call);
    show(call);
}

void DesktopHost::show(const HostCall& call) {
    // Only ad calls are cut off here; the rating, more-apps and share notices appear in either
    // display mode.
    if (ads == AdDisplay::Nothing && isAdCall(call.method)) {
        answerWithoutAds(call.method);
        return;
    }
    switch (call.method) {
    case HostMethod::BannerAdTop: shown.banner = true; break;
    case HostMethod::HideBanner: shown.banner = false; break;
    case HostMethod::ShowRectangleBanner: {
        // get_if gives null when the argument holds no int; the box then takes position code 4.
        const int* code = std::get_if<int>(&call.argument);
        shown.rectangleBanner = code ? *code : 4;
        break;
    }
    case HostMethod::RectangleBannerHide: shown.rectangleBanner.reset(); break;
    case HostMethod::InterstitialAd: openFullScreen(false); break;
    case HostMethod::RewardVideoAD: openFullScreen(true); break;
    case HostMethod::OpenRateGame: notify("Rate the game", "The store page would open here for a rating."); break;
    case HostMethod::MoreApps: notify("More apps", "The store page with more games would open here."); break;
    case HostMethod::ShareDialog: {
        const std::string* file = std::get_if<std::string>(&call.argument);
        noticeForShare(file ? *file : std::string());
        break;
    }
    }
}

// Banners and the interstitial are simply not shown; the video counts as
// watched, so the game gets what it offered for it.
void DesktopHost::answerWithoutAds(HostMethod method) {
    if (method == HostMethod::RewardVideoAD) startRewardReport();
}

// One full-screen ad at a time: an ad SDK does not stack them.
void DesktopHost::openFullScreen(bool video) {
    // A second request is dropped before hostPause, so the single hostResume on closing matches
    // it.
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
    // Closing at 3 of 5 seconds discards the progress before update could report a reward.
    shown.video = {};
    hostResume();
    if (eventHook) eventHook("resume");
}

void DesktopHost::notify(std::string title, std::string detail) {
    shown.notice = {std::move(title), std::move(detail), times.noticeSeconds};
}

void DesktopHost::noticeForShare(const std::string& file) {
    const std::string folder = eng::FileUtils::instance().getWritablePath();
    // Joined without a separator, so the writable path has to end in one.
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
    // A finished video stays open until it is closed; this return keeps it from being rewarded
    // twice.
    if (!video.open || video.rewarded) return;
    video.watched += seconds;
    // Summed frame times carry rounding errors: 300 steps of 1/60 s may end just under 5.0, and
    // the tolerance still counts that as the end.
    if (video.watched + 1e-9 >= video.length) {
        video.watched = video.length;
        video.rewarded = true;
        startRewardReport();
    }
}

bool DesktopHost::pointerPressed(float x, float y, float width, float height) {
    const OverlayLayout layout = OverlayLayout::forScreen(width, height);
    // A full-screen ad takes the press wherever it lands, so nothing under it reacts.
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

// Joins the previous report first, because assigning to a joinable std::thread terminates the
// process. The thread works on its own copy of the callback.
void DesktopHost::startRewardReport() {
    waitForRewardReport();
    rewardReport = std::thread([report = reportReward] { report(); });
    if (eventHook) {
        // The hook must hear of the reward only after the callback has returned.
        waitForRewardReport();
        eventHook("reward");
    }
}

void DesktopHost::waitForRewardReport() {
    if (rewardReport.joinable()) rewardReport.join();
}
