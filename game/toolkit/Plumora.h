#pragma once
// The ad SDK's bridge class: banners, interstitials, more apps and the
// rewarded video.
class Plumora {
public:
    static void showBannerAdsTop();
    static void hideBannerAds();
    // Position code 4 is the only one the game uses.
    static void showRectangleBanner(int rectangleBannerPostion);
    static void hideRectangleBanner();
    static void showInterstitialAds();
    static void showMoreApps();
    static void showRewardAds();
};
