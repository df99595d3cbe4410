package com.cradle.game;

import cradle.test.Calls;

// Stand-in for the ad SDK's bridge: records each call.
public final class AdBridge {
    public static void bannerAdTop() { Calls.add("bannerAdTop"); }
    public static void hideBanner() { Calls.add("hideBanner"); }
    public static void showRectangleBanner(int position) { Calls.add("showRectangleBanner " + position); }
    public static void rectangleBannerHide() { Calls.add("rectangleBannerHide"); }
    public static void interstitialAd() { Calls.add("interstitialAd"); }
    public static void moreApps() { Calls.add("moreApps"); }
    public static void RewardVideoAD() { Calls.add("RewardVideoAD"); }
}
