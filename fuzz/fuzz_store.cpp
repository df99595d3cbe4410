// The store file as the game opens it at start-up. Whatever the file holds,
// opening must give a store (empty when damaged), and what it kept must
// save and read back as the very same entries, without a complaint.
#include <cstdlib>

#include "engine/services/KeyValueStore.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeScratch("store.json", data, size);
    eng::KeyValueStore store;
    store.open(path);
    const auto kept = store.entries();
    store.flush();
    fuzz::drainLog();

    eng::KeyValueStore reopened;
    reopened.open(path);
    if (reopened.entries() != kept) std::abort();
    if (!eng::Log::takeLines().empty()) std::abort();
    return 0;
}
