#pragma once
// The Android host: each call of the game becomes a call of a static void
// method of one of the app's Java classes. The classes are looked up once,
// on a thread that sees the app's class loader (the library's load); on a
// thread of our own FindClass would only see the system classes. Calls may
// come from any thread; one the VM does not know is attached for the call.
#include <jni.h>

#include "game/toolkit/HostBridge.h"

class JniHost : public HostBridge {
public:
    static constexpr const char* AdSdkClass = "com/cradle/game/AdBridge";
    static constexpr const char* HostActivityClass = "com/cradle/game/CradleActivity";

    // A class that cannot be found has its calls dropped.
    explicit JniHost(JNIEnv* env, const char* adSdkClass = AdSdkClass,
                     const char* hostActivityClass = HostActivityClass);
    ~JniHost() override;
    JniHost(const JniHost&) = delete;
    JniHost& operator=(const JniHost&) = delete;

    // A missing method, or a signature that does not fit the argument, is
    // skipped; an exception the method throws is logged and cleared.
    void callStaticVoid(const HostCall& call) override;

private:
    jclass classOf(HostCall::Receiver receiver) const;

    JavaVM* vm = nullptr;
    jclass adSdk = nullptr;
    jclass hostActivity = nullptr;
};
