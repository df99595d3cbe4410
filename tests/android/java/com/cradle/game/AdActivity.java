package com.cradle.game;

// The ad activity's calls into the game.
public final class AdActivity {
    public static native void Pause();
    public static native void Resume();
}
