#include "host/android/JniEntry.h"

#include <jni.h>

#include <atomic>
#include <fstream>
#include <string>

#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "game/shell/AppDelegate.h"
#include "game/toolkit/HostBridge.h"
#include "host/android/JniHost.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace {
std::atomic<AppDelegate*> appDelegate{nullptr};

void logLoaded() {
#ifdef __ANDROID__
    __android_log_print(ANDROID_LOG_DEBUG, "main", "the game library is loaded");
#else
    eng::log("main: the game library is loaded");
#endif
}
}  // namespace

AppDelegate* loadedAppDelegate() { return appDelegate; }

void useDataFolder(const std::string& folder) {
    eng::FileUtils& files = eng::FileUtils::instance();
    files.setWritablePath(folder);
    eng::KeyValueStore::instance().open(files.getWritablePath() + "store.json");
}

#ifdef __ANDROID__
namespace {
// An app's process is named after its package (a second process of the app
// adds ":name"), and its files live in /data/data/PACKAGE/files.
std::string appFilesFolder() {
    std::string name;
    std::getline(std::ifstream("/proc/self/cmdline"), name, '\0');
    name = name.substr(0, name.find(':'));
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return {};
    return "/data/data/" + name + "/files/";
}
}  // namespace
#endif

// Once per class loader that loads the library. The delegate starts the
// game later, when the engine has a surface.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    logLoaded();
#ifdef __ANDROID__
    // Nothing drains the engine's log on the phone: its lines go to the
    // platform log as they are written.
    eng::Log::setEcho(false);
    eng::Log::setSink([](const std::string& line) { __android_log_write(ANDROID_LOG_INFO, "cradle", line.c_str()); });
    // Without a store file the flags (first start, unlocked play areas)
    // would be lost with every start.
    if (std::string folder = appFilesFolder(); !folder.empty()) useDataFolder(folder);
#endif
    // Both live as long as the process: static destructors may run after
    // the VM is gone.
    static AppDelegate* const delegate = new AppDelegate;
    static JniHost* const host = new JniHost(env);
    appDelegate = delegate;
    HostBridge::install(host);
    return JNI_VERSION_1_6;
}

// The host's calls: static natives of com.cradle.game.AdActivity and
// com.cradle.game.RewardedAd, made from the host's threads.
extern "C" {
JNIEXPORT void JNICALL Java_com_cradle_game_AdActivity_Pause(JNIEnv*, jclass) { hostPause(); }
JNIEXPORT void JNICALL Java_com_cradle_game_AdActivity_Resume(JNIEnv*, jclass) { hostResume(); }
JNIEXPORT void JNICALL Java_com_cradle_game_RewardedAd_PlumoraOnRewardADLoaded(JNIEnv*, jclass) {
    hostRewardAdLoaded();
}
JNIEXPORT void JNICALL Java_com_cradle_game_RewardedAd_PlumoraOnRewardAdFailedToLoad(JNIEnv*, jclass) {
    hostRewardAdFailedToLoad();
}
JNIEXPORT void JNICALL Java_com_cradle_game_RewardedAd_PlumoraOnUserEarnedReward(JNIEnv*, jclass) {
    hostUserEarnedReward();
}
JNIEXPORT void JNICALL Java_com_cradle_game_CradleActivity_SetDataFolder(JNIEnv* env, jclass, jstring folder) {
    if (!folder) return;
    const char* chars = env->GetStringUTFChars(folder, nullptr);
    if (!chars) return;
    std::string path = chars;
    env->ReleaseStringUTFChars(folder, chars);
    if (!path.empty()) useDataFolder(path);
}
}
