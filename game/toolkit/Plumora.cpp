/*
 * Turns each ad request into one HostBridge call that names the method, with a value only where
 * the request has one.
 */
#include "game/toolkit/Plumora.h"

#include "game/toolkit/HostBridge.h"

namespace {
void adSdk(HostMethod method) { HostBridge::call({method, {}}); }
}  // namespace

void Plumora::showBannerAdsTop() { adSdk(HostMethod::BannerAdTop); }
void Plumora::hideBannerAds() { adSdk(HostMethod::HideBanner); }
// Bypasses adSdk, which sends an empty value: here the position must go along.
void Plumora::showRectangleBanner(int position) { HostBridge::call({HostMethod::ShowRectangleBanner, position}); }
void Plumora::hideRectangleBanner() { adSdk(HostMethod::RectangleBannerHide); }
void Plumora::showInterstitialAds() { adSdk(HostMethod::InterstitialAd); }
void Plumora::showMoreApps() { adSdk(HostMethod::MoreApps); }
void Plumora::showRewardAds() { adSdk(HostMethod::RewardVideoAD); }
