#include "host/web/WebPacks.h"

#include <emscripten.h>

#include "engine/services/AssetPacks.h"

extern "C" {

// packs.js: NAME is on its way, FRACTION of it downloaded.
EMSCRIPTEN_KEEPALIVE void cradle_pack_expected(const char* name, double fraction) {
    eng::AssetPacks::instance().expect(name, fraction);
}

// packs.js: every file of NAME is in /assets.
EMSCRIPTEN_KEEPALIVE void cradle_pack_arrived(const char* name) { eng::AssetPacks::instance().arrived(name); }

}  // extern "C"

void startWebPacks() {
    eng::AssetPacks::instance().setWantHandler([](const std::string& name) {
        EM_ASM({ if (window.cradlePacks) window.cradlePacks.want(UTF8ToString($0)); }, name.c_str());
    });
    EM_ASM({ if (window.cradlePacks) window.cradlePacks.declare(); });
}
