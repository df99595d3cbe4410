package com.cradle.game;

import cradle.test.Calls;

// Stand-in for the host activity: records each call.
public final class CradleActivity {
    public static void openRateGame() { Calls.add("openRateGame"); }
    public static void ShareDialog(String fileName) { Calls.add("ShareDialog " + fileName); }
    public static native void SetDataFolder(String folder);
}
