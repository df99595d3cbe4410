/*
 * Turns each ad request into a HostCall for the AdSdk receiver and passes it to the installed
 * host, with no result for the caller.
 */
#include "game/toolkit/Plumora.h"

#include "game/toolkit/HostBridge.h"

namespace {
void adSdk(const char* method) { HostBridge::call({HostCall::Receiver::AdSdk, method, "()V", {}}); }
}  // namespace

void Plumora::showBannerAdsTop() { adSdk("bannerAdTop"); }
void Plumora::hideBannerAds() { adSdk("hideBanner"); }
void Plumora::showRectangleBanner(int position) {
    // JniHost skips a call whose signature does not fit its argument, so "(I)V" and the int must
    // change together.
    HostBridge::call({HostCall::Receiver::AdSdk, "showRectangleBanner", "(I)V", position});
}
void Plumora::hideRectangleBanner() { adSdk("rectangleBannerHide"); }
void Plumora::showInterstitialAds() { adSdk("interstitialAd"); }
void Plumora::showMoreApps() { adSdk("moreApps"); }
void Plumora::showRewardAds() { adSdk("RewardVideoAD"); }
