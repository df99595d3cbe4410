package cradle.test;

// An older ad SDK: no moreApps, and an interstitial that throws.
public final class AdBridgeWithoutMoreApps {
    public static void bannerAdTop() { Calls.add("bannerAdTop"); }
    public static void hideBanner() { Calls.add("hideBanner"); }
    public static void showRectangleBanner(int position) { Calls.add("showRectangleBanner " + position); }
    public static void interstitialAd() {
        Calls.add("interstitialAd");
        throw new IllegalStateException("no interstitial loaded");
    }
}
