package com.cradle.game;

// The rewarded-ad callbacks into the game.
public final class RewardedAd {
    public static native void PlumoraOnRewardADLoaded();
    public static native void PlumoraOnRewardAdFailedToLoad();
    public static native void PlumoraOnUserEarnedReward();
}
