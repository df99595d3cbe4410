package cradle.test;

import com.cradle.game.AdActivity;
import com.cradle.game.CradleActivity;
import com.cradle.game.RewardedAd;

// Loads the game library and calls its natives as the host does, from a
// thread of the host's own.
public final class HostThread {
    public static void load(String path) { System.load(path); }

    // The host activity names the app's files folder, as in onCreate.
    public static void setDataFolder(String folder) { CradleActivity.SetDataFolder(folder); }

    // Gives "" when the native ran, else what went wrong (an unbound native
    // throws UnsatisfiedLinkError).
    public static String fire(String name) throws InterruptedException {
        final String[] failure = {""};
        Thread thread = new Thread(() -> {
            try {
                switch (name) {
                    case "Pause": AdActivity.Pause(); break;
                    case "Resume": AdActivity.Resume(); break;
                    case "PlumoraOnRewardADLoaded": RewardedAd.PlumoraOnRewardADLoaded(); break;
                    case "PlumoraOnRewardAdFailedToLoad": RewardedAd.PlumoraOnRewardAdFailedToLoad(); break;
                    case "PlumoraOnUserEarnedReward": RewardedAd.PlumoraOnUserEarnedReward(); break;
                    default: failure[0] = "no native " + name;
                }
            } catch (Throwable e) {
                failure[0] = e.toString();
            }
        });
        thread.start();
        thread.join();
        return failure[0];
    }
}
