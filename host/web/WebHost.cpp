#include "host/web/WebHost.h"

#include <emscripten.h>

#include "engine/services/Log.h"

void WebHost::callStaticVoid(const HostCall& call) {
    if (call.method == HostMethod::RewardVideoAD) {
        emscripten_async_call([](void*) { hostUserEarnedReward(); }, nullptr, 0);
        return;
    }
    // Banners, interstitials, the store pages and sharing have no place in
    // the page; the console keeps a note of them.
    eng::log("host %s (nothing shown in the page)", call.describe().c_str());
}
