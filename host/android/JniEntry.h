#pragma once
// The library's start-up as the Java host loads it (JNI_OnLoad) and the
// host's native methods; their Java names are listed in docs/android.md.
class AppDelegate;

#include <string>

// The one application delegate, made when the library is loaded; null
// before.
AppDelegate* loadedAppDelegate();

// Where the game keeps its store ("store.json") and the shared screenshot:
// the writable folder, opened at once. On the phone the app's files folder
// is taken at load; the host may name it exactly with
// CradleActivity.SetDataFolder before the game's surface exists.
void useDataFolder(const std::string& folder);
