// The JNI layer against a real JVM: the stand-in host classes of
// tests/android/java record what reaches them, and the game library is
// loaded with System.load, so JNI_OnLoad and the natives' names are the
// ones the app will use.
#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <unistd.h>

#include "engine/core/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "game/toolkit/HostBridge.h"
#include "game/toolkit/Plumora.h"
#include "game/toolkit/demoClass.h"
#include "host/android/JniEntry.h"
#include "host/android/JniHost.h"

namespace {

// What startJava() leaves for the tests. `env` belongs to the thread that started the VM, and JNI
// does not allow its use on another.
struct Java {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    std::vector<std::string> loadLines;  // logged while the library loaded
    std::string storePath;
};

jclass testClass(JNIEnv* env, const char* name) {
    jclass cls = env->FindClass(name);
    if (!cls) {
        env->ExceptionDescribe();
        std::abort();
    }
    return cls;
}

// Calls a static Java method that returns a String and takes either nothing or one String:
// `signature` must agree with whether `argument` is given, and the result must not be null. A Java
// exception ends the whole run, as the tests could not trust their records after it.
std::string callStringMethod(JNIEnv* env, const char* cls, const char* method, const char* signature,
                             jstring argument = nullptr) {
    jclass c = testClass(env, cls);
    jmethodID m = env->GetStaticMethodID(c, method, signature);
    auto result = static_cast<jstring>(argument ? env->CallStaticObjectMethod(c, m, argument)
                                                : env->CallStaticObjectMethod(c, m));
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        std::abort();
    }
    const char* chars = env->GetStringUTFChars(result, nullptr);
    std::string text = chars;
    env->ReleaseStringUTFChars(result, chars);
    // This thread was attached by creating the VM and never returns into Java, so local references
    // are not freed for it; each helper drops its own.
    env->DeleteLocalRef(result);
    env->DeleteLocalRef(c);
    return text;
}

// The order matters: the VM first, then the store on a file of this process, then the library, so
// that nothing done while loading reaches another store. The log is emptied just before the load
// and taken just after, which leaves only the loading's own lines in `loadLines`.
Java startJava() {
    Java java;
    std::string classPath = "-Djava.class.path=" CRADLE_TEST_CLASSES;
    std::string heap = "-Xmx64m";
    std::string noPerfFile = "-XX:-UsePerfData";
    // The options point into the three strings above, which must therefore live until
    // JNI_CreateJavaVM has returned. The last one keeps the VM from leaving its performance data
    // file in the temporary directory.
    JavaVMOption options[] = {{classPath.data(), nullptr}, {heap.data(), nullptr}, {noPerfFile.data(), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = std::size(options);
    args.options = options;
    if (JNI_CreateJavaVM(&java.vm, reinterpret_cast<void**>(&java.env), &args) != JNI_OK) std::abort();

    // The process id in the name keeps test runs at the same time off each other's store.
    java.storePath = (std::filesystem::temp_directory_path() /
                      ("cradle_jni_store_" + std::to_string(getpid()) + ".json"))
                         .string();
    eng::KeyValueStore::instance().open(java.storePath);

    eng::Log::takeLines();
    jclass host = testClass(java.env, "cradle/test/HostThread");
    jmethodID load = java.env->GetStaticMethodID(host, "load", "(Ljava/lang/String;)V");
    jstring path = java.env->NewStringUTF(CRADLE_JNI_LIBRARY);
    java.env->CallStaticVoidMethod(host, load, path);
    if (java.env->ExceptionCheck()) {
        java.env->ExceptionDescribe();
        std::abort();
    }
    java.env->DeleteLocalRef(path);
    java.env->DeleteLocalRef(host);
    java.loadLines = eng::Log::takeLines();
    return java;
}

// One VM per process, so every test shares it; it is never destroyed.
Java& java() {
    static Java instance = startJava();
    return instance;
}

// What the Java side recorded since the last take. expectCalls() counts on the record being
// emptied by this: after a case that left "interstitialAd", the next must see only
// "showRectangleBanner 4".
std::string takeCalls() { return callStringMethod(java().env, "cradle/test/Calls", "take", "()Ljava/lang/String;"); }

// Has the Java side call the named native; the tests take "" as success and show any other text as
// the failure.
std::string fire(const char* native) {
    JNIEnv* env = java().env;
    jstring name = env->NewStringUTF(native);
    std::string failure =
        callStringMethod(env, "cradle/test/HostThread", "fire", "(Ljava/lang/String;)Ljava/lang/String;", name);
    env->DeleteLocalRef(name);
    return failure;
}

// Puts back the host JNI_OnLoad installed.
class JniHostTest : public testing::Test {
protected:
    // java() has to come first: on its first use it loads the library, and only then is the
    // current host the one to put back. The take drops calls left over from an earlier test.
    void SetUp() override {
        env = java().env;
        loaded = HostBridge::current();
        takeCalls();
    }
    // A test may install a host that is a local variable; the pointer to it must not stay behind
    // for the next test.
    void TearDown() override { HostBridge::install(loaded); }
    JNIEnv* env = nullptr;
    HostBridge* loaded = nullptr;
};

struct CallCase {
    const char* name;
    std::function<void()> call;
    const char* received;  // what the Java side recorded; "" for nothing
};

// Runs the cases in order on one host. The exception check stands before takeCalls(), which makes
// JNI calls itself and must not start with an exception pending.
void expectCalls(JNIEnv* env, const std::vector<CallCase>& cases) {
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(takeCalls(), c.received);
    }
}


}  // namespace

TEST(JniStartUp, LoadingTheLibraryLogsUnderMainCreatesTheDelegateAndInstallsTheHost) {
    const Java& j = java();
    // rfind with position 0 can match only at the start of the line, so "main: " further in does
    // not count.
    auto underMain = std::count_if(j.loadLines.begin(), j.loadLines.end(),
                                   [](const std::string& line) { return line.rfind("main: ", 0) == 0; });
    EXPECT_EQ(underMain, 1);
    EXPECT_NE(dynamic_cast<JniHost*>(HostBridge::current()), nullptr);
    AppDelegate* delegate = loadedAppDelegate();
    ASSERT_NE(delegate, nullptr);

    // Another class loader loading the library keeps the one delegate.
    HostBridge* host = HostBridge::current();
    EXPECT_EQ(JNI_OnLoad(j.vm, nullptr), JNI_VERSION_1_6);
    EXPECT_EQ(loadedAppDelegate(), delegate);
    EXPECT_EQ(HostBridge::current(), host);
}

TEST_F(JniHostTest, EachGameCallReachesItsJavaMethodWithItsArgument) {
    expectCalls(env, {
        {"banner", Plumora::showBannerAdsTop, "bannerAdTop"},
        {"hide banner", Plumora::hideBannerAds, "hideBanner"},
        {"rectangle", [] { Plumora::showRectangleBanner(4); }, "showRectangleBanner 4"},
        {"hide rectangle", Plumora::hideRectangleBanner, "rectangleBannerHide"},
        {"interstitial", Plumora::showInterstitialAds, "interstitialAd"},
        {"more apps", Plumora::showMoreApps, "moreApps"},
        {"rewarded video", Plumora::showRewardAds, "RewardVideoAD"},
        {"rate", demoClass::openRateGame, "openRateGame"},
        // What demoClass::ShareScreen sends once the picture is saved.
        {"share",
         [] {
             HostBridge::call({HostMethod::ShareDialog, std::string("Image_Save.png")});
         },
         "ShareDialog Image_Save.png"},
    });
}

TEST_F(JniHostTest, AThreadTheVmDoesNotKnowIsAttachedForTheCallAndDetachedAfter) {
    // Starts as a value the test would reject, so it passes only when GetEnv really ran and found
    // the thread detached.
    jint afterCall = JNI_OK;
    std::thread adThread([&] {
        Plumora::showRectangleBanner(4);
        void* threadEnv = nullptr;
        afterCall = java().vm->GetEnv(&threadEnv, JNI_VERSION_1_6);
    });
    // The join comes before both reads: it makes `afterCall` visible here, and the record is read
    // through the main thread's `env`.
    adThread.join();
    EXPECT_EQ(takeCalls(), "showRectangleBanner 4");
    EXPECT_EQ(afterCall, JNI_EDETACHED);
}

TEST_F(JniHostTest, WhatTheHostLacksIsSkippedAndLeavesNoPendingException) {
    // One class without the method and one that does not exist. Failed JNI lookups leave an
    // exception pending, so the constructor has to clear it, as the next line checks.
    JniHost older(env, "cradle/test/AdBridgeWithoutMoreApps", "cradle/test/NoSuchActivity");
    EXPECT_FALSE(env->ExceptionCheck());
    HostBridge::install(&older);
    // The order is part of the test: the good call comes last, after a Java method that throws, to
    // show that the host still works.
    expectCalls(env, {
        {"missing method", Plumora::showMoreApps, ""},
        {"missing class", demoClass::openRateGame, ""},
        // The VM would read an argument its signature does not have.
        {"an argument the method does not take", [] { HostBridge::call({HostMethod::BannerAdTop, 4}); }, ""},
        {"no argument for one that takes it", [] { HostBridge::call({HostMethod::ShowRectangleBanner, {}}); }, ""},
        {"the wrong kind of argument", [] { HostBridge::call({HostMethod::ShareDialog, 4}); }, ""},
        {"method throws", Plumora::showInterstitialAds, "interstitialAd"},
        {"still usable after all that", [] { Plumora::showRectangleBanner(4); }, "showRectangleBanner 4"},
    });
}

TEST_F(JniHostTest, EveryNativeOfTheHostIsBound) {
    // Java throws UnsatisfiedLinkError for a native it cannot find, so a wrong name shows up when
    // it is called, not when the library loads.
    for (const char* native : {"Pause", "Resume", "PlumoraOnRewardADLoaded", "PlumoraOnRewardAdFailedToLoad",
                               "PlumoraOnUserEarnedReward"}) {
        EXPECT_EQ(fire(native), "") << native;
    }
    // Pause and Resume wait for a frame; playing one here keeps them from taking effect in the
    // next test.
    eng::Director::getInstance()->mainLoop(1.0f / 60);
}

TEST_F(JniHostTest, PauseAndResumeTakeEffectOnTheNextFrame) {
    eng::Director* director = eng::Director::getInstance();
    ASSERT_EQ(fire("Pause"), "");
    // Still running: the native only asks for the pause, and the director changes state inside
    // mainLoop().
    EXPECT_FALSE(director->isPaused());
    director->mainLoop(1.0f / 60);
    EXPECT_TRUE(director->isPaused());
    ASSERT_EQ(fire("Resume"), "");
    director->mainLoop(1.0f / 60);
    EXPECT_FALSE(director->isPaused());
}

TEST_F(JniHostTest, TheHostsDataFolderHoldsTheStoreAndTheRewardIsSavedThere) {
    // Two levels, so that removing the parent clears away all the test made. The test itself never
    // creates the folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("cradle_jni_files_" + std::to_string(getpid())) / "files";
    jclass host = testClass(env, "cradle/test/HostThread");
    jmethodID set = env->GetStaticMethodID(host, "setDataFolder", "(Ljava/lang/String;)V");
    jstring path = env->NewStringUTF(folder.c_str());
    env->CallStaticVoidMethod(host, set, path);
    ASSERT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(path);
    env->DeleteLocalRef(host);

    EXPECT_EQ(eng::FileUtils::instance().getWritablePath(), folder.string() + "/");
    EXPECT_EQ(eng::KeyValueStore::instance().filePath(), (folder / "store.json").string());
    ASSERT_EQ(fire("PlumoraOnUserEarnedReward"), "");
    // A second store reads the file afresh; asking the shared one would show only what is in
    // memory.
    eng::KeyValueStore onDisk;
    onDisk.open((folder / "store.json").string());
    EXPECT_TRUE(onDisk.getBoolForKey("WatchAdShowSuccessFully"));

    std::filesystem::remove_all(folder.parent_path());
    // The store is shared by the whole process, so it goes back to the common file before another
    // test uses it.
    eng::KeyValueStore::instance().open(java().storePath);
}

TEST_F(JniHostTest, TheEarnedRewardIsSavedAtOnce) {
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    // False is saved first, so a true found below, in memory or on disk, can only come from this
    // reward. The test does not flush after firing, which is what "at once" means here.
    store.setBoolForKey("WatchAdShowSuccessFully", false);
    store.flush();
    ASSERT_EQ(fire("PlumoraOnUserEarnedReward"), "");
    EXPECT_TRUE(store.getBoolForKey("WatchAdShowSuccessFully"));
    eng::KeyValueStore onDisk;
    onDisk.open(java().storePath);
    EXPECT_TRUE(onDisk.getBoolForKey("WatchAdShowSuccessFully"));
    std::filesystem::remove(java().storePath);
}
