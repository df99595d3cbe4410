// The store file as the game opens it at start-up. Whatever the file holds,
// opening must give a store (empty when damaged), and what it kept must
// save and read back as the very same entries, without a complaint. Saving
// what was read back writes the very same file again, so a store never
// deepens or drifts by being saved; another game's save on the same file is
// kept by this game's next one; and the store's one-line copy (a
// recording's `setup store` line) reads back as the same values.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/services/KeyValueStore.h"
#include "fuzz/FuzzSupport.h"

namespace {
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeScratch("store.json", data, size);
    eng::KeyValueStore store;
    store.open(path);
    const auto kept = store.entries();
    const std::string copy = store.snapshot();
    store.flush();
    fuzz::drainLog();
    const std::string saved = fileText(path);

    eng::KeyValueStore reopened;
    reopened.open(path);
    if (reopened.entries() != kept) std::abort();
    if (!eng::Log::takeLines().empty()) std::abort();
    reopened.flush();
    if (fileText(path) != saved) std::abort();
    if (!eng::Log::takeLines().empty()) std::abort();

    // Another game on the same store saves a key; this game's later save,
    // with nothing of its own changed, keeps it.
    eng::KeyValueStore other;
    other.open(path);
    other.setIntegerForKey("another game", 7);
    other.flush();
    reopened.flush();
    eng::KeyValueStore last;
    last.open(path);
    if (last.getIntegerForKey("another game") != 7) std::abort();
    if (!eng::Log::takeLines().empty()) std::abort();

    std::string problem;
    std::optional<eng::StoreText> fromCopy = eng::parseStoreText(copy, problem);
    if (!fromCopy || fromCopy->unusable != 0 || eng::storeJson(fromCopy->values, false) != copy) std::abort();
    return 0;
}
