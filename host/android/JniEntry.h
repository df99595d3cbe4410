#pragma once
// The library's start-up as the Java host loads it (JNI_OnLoad) and the
// host's native methods; their Java names are listed in docs/android.md.
class AppDelegate;

// The one application delegate, made when the library is loaded; null
// before.
AppDelegate* loadedAppDelegate();
