#include "host/android/JniHost.h"

#include <string_view>

#include "engine/services/Log.h"

namespace {

// The calling thread's env, attaching the thread for this scope when the VM
// does not know it yet: a native thread that ends attached is a fault on
// Android.
class ThreadEnv {
public:
    explicit ThreadEnv(JavaVM* javaVm) : vm(javaVm) {
        void* known = nullptr;
        jint state = vm->GetEnv(&known, JNI_VERSION_1_6);
        if (state == JNI_OK) {
            env = static_cast<JNIEnv*>(known);
        } else if (state == JNI_EDETACHED) {
#ifdef __ANDROID__
            attached = vm->AttachCurrentThread(&env, nullptr) == JNI_OK;
#else
            attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK;
#endif
            if (!attached) env = nullptr;
        }
    }
    ~ThreadEnv() {
        if (attached) vm->DetachCurrentThread();
    }
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;
    JNIEnv* get() const { return env; }

private:
    JavaVM* vm;
    JNIEnv* env = nullptr;
    bool attached = false;
};

// A pending exception would make every later JNI call on the thread fail.
bool clearedException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

jclass findClass(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    if (clearedException(env) || !local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

// The JNI signature of each host method: static void, with no argument but
// for these two.
const char* signatureOf(HostMethod method) {
    switch (method) {
    case HostMethod::ShowRectangleBanner: return "(I)V";
    case HostMethod::ShareDialog: return "(Ljava/lang/String;)V";
    default: return "()V";
    }
}

// The VM reads the arguments as the signature says; an argument that does
// not fit it would be read past what was passed.
const char* signatureOfArgument(const HostCall& call) {
    if (std::holds_alternative<int>(call.argument)) return "(I)V";
    if (std::holds_alternative<std::string>(call.argument)) return "(Ljava/lang/String;)V";
    return "()V";
}

void invoke(JNIEnv* env, jclass cls, jmethodID method, const HostCall& call) {
    if (auto* number = std::get_if<int>(&call.argument)) {
        env->CallStaticVoidMethod(cls, method, static_cast<jint>(*number));
    } else if (auto* text = std::get_if<std::string>(&call.argument)) {
        jstring string = env->NewStringUTF(text->c_str());
        if (!string) return;
        env->CallStaticVoidMethod(cls, method, string);
        env->DeleteLocalRef(string);
    } else {
        env->CallStaticVoidMethod(cls, method);
    }
}

}  // namespace

JniHost::JniHost(JNIEnv* env, const char* adSdkClass, const char* hostActivityClass)
    : adSdk(findClass(env, adSdkClass)), hostActivity(findClass(env, hostActivityClass)) {
    env->GetJavaVM(&vm);
}

JniHost::~JniHost() {
    ThreadEnv threadEnv(vm);
    JNIEnv* env = threadEnv.get();
    if (!env) return;
    if (adSdk) env->DeleteGlobalRef(adSdk);
    if (hostActivity) env->DeleteGlobalRef(hostActivity);
}

jclass JniHost::classOf(HostCall::Receiver receiver) const {
    return receiver == HostCall::Receiver::AdSdk ? adSdk : hostActivity;
}

void JniHost::callStaticVoid(const HostCall& call) {
    jclass cls = classOf(call.receiver());
    if (!cls) return;
    const char* signature = signatureOf(call.method);
    if (std::string_view(signature) != signatureOfArgument(call)) {
        eng::log("host call %s does not fit its signature %s", call.describe().c_str(), signature);
        return;
    }
    ThreadEnv threadEnv(vm);
    JNIEnv* env = threadEnv.get();
    if (!env) return;
    jmethodID method = env->GetStaticMethodID(cls, call.name(), signature);
    if (clearedException(env) || !method) return;
    invoke(env, cls, method, call);
    if (clearedException(env)) eng::log("host call %s threw", call.describe().c_str());
}
