#include "engine/services/KeyValueStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace eng {
namespace {

// notAFile: a folder, a pipe or a device sits where the store should be.
enum class ReadResult { ok, missing, failed, notAFile };

ReadResult readWholeFile(const std::string& path, std::string& bytes, std::string& problem) {
    // Without blocking: a named pipe in the store's place must not hang the start.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::missing;
        problem = std::strerror(errno);
        return ReadResult::failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        problem = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return ReadResult::notAFile;
    } else if (static_cast<uintmax_t>(info.st_size) > kLargestStoreText) {
        problem = "it is " + std::to_string(info.st_size) + " bytes, more than a store can be";
    }
    char buffer[8192];
    while (problem.empty()) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) problem = std::strerror(errno);
        if (count <= 0) break;
        bytes.append(buffer, static_cast<size_t>(count));
        // The file may grow while it is read.
        if (bytes.size() > kLargestStoreText) problem = "it grew beyond what a store can be";
    }
    ::close(fd);
    return problem.empty() ? ReadResult::ok : ReadResult::failed;
}

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file of our own at `temporary`, never one reached through a link nor
// one already there. Whatever stands at that name is a leftover of a save
// cut short (or planted): the folder is locked, so no game is writing it,
// and removing the name removes a link itself, never what it names.
int createTemporary(const std::string& temporary) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temporary.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0) fd = ::open(temporary.c_str(), flags, 0644);
    return fd;
}

// Writes beside the target, syncs, then renames over it: readers and crashes
// see either the old file or the new one.
std::string writeAndRename(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    int fd = createTemporary(temporary);
    if (fd < 0) return systemProblem("cannot create", temporary);
    return writeThenRename(fd, temporary, path, bytes);
}

// The file a save replaces: the store itself, or, when the store is a
// symbolic link, the file at its end (a save must not put a plain file in
// place of the link and leave the linked file stale). Empty, with
// `problem`, for a link that leads nowhere.
std::string fileToReplace(const std::string& path, std::string& problem) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) {
        problem = std::string("it is a link that leads to no file (") + std::strerror(errno) + ")";
        return {};
    }
    std::string target = resolved;
    std::free(resolved);
    return target;
}

// The longest a save waits for another game's save to finish: a save held
// up (a stalled disk, a stopped process) must not stall this game's frames.
constexpr auto kLongestLockWait = std::chrono::seconds(2);

// Takes the folder's lock, waiting at most kLongestLockWait (or not at all
// while the last save found it held that long). False when another game
// holds it that long. A file system without locks (some
// network folders) lets the save go on unlocked.
bool lockFolder(int folderFd, bool wait) {
    const auto giveUpAt = std::chrono::steady_clock::now() + (wait ? kLongestLockWait : std::chrono::seconds(0));
    for (;;) {
        if (::flock(folderFd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return true;
        if (std::chrono::steady_clock::now() >= giveUpAt) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The file as this save finds it, with this game's part put in: the keys it
// set (or removed) since its last save, and the first-start values where
// the file has none.
void putInChanges(StoreValues& file, const StoreValues& game, const std::set<std::string>& changed,
                  const StoreValues& fillers) {
    for (const std::string& key : changed) {
        auto value = game.find(key);
        if (value == game.end()) {
            file.erase(key);
        } else {
            file.insert_or_assign(key, value->second);
        }
    }
    for (const auto& [key, value] : fillers)
        if (!changed.count(key)) file.try_emplace(key, value);
}

// Under the folder's lock, so that no other game saves between the reading
// and the renaming: what the file holds now, with this game's changes put
// in. Where the file is gone, cannot be read or is damaged, the game's whole
// state is written instead (`replaced` then says why, for the log).
// `lockBusy` says the lock was not had (in: do not wait for it again). The
// folder lock is released when the folder is closed, and by the system if
// the game dies. A folder this game may write in but not list (mode 333)
// cannot be locked: the save goes on unlocked. Returns the problem, empty on
// success.
std::string saveChanges(const std::string& path, const StoreValues& game, const std::set<std::string>& changed,
                        const StoreValues& fillers, bool& lockBusy, StoreValues& saved, std::string& replaced) {
    std::string problem;
    const std::string file = fileToReplace(path, problem);
    if (file.empty()) return "will not save through " + path + ", " + problem;
    const std::string folder = folderOf(file);
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0 && errno != EACCES) return systemProblem("cannot open folder", folder);
    const bool waitForLock = !lockBusy;
    lockBusy = folderFd >= 0 && !lockFolder(folderFd, waitForLock);
    if (lockBusy) {
        ::close(folderFd);
        return "another game has been saving " + file + " for 2 s or more; saving again later";
    }
    std::string bytes;
    ReadResult read = readWholeFile(file, bytes, problem);
    std::optional<StoreText> current;
    if (read == ReadResult::ok) current = parseStoreText(bytes, problem);
    if (read == ReadResult::notAFile) {
        problem = "will not replace " + file + ", not a file";
    } else if (current) {
        saved = std::move(current->values);
        putInChanges(saved, game, changed, fillers);
    } else {
        // Nothing to merge with: everything this game holds goes in.
        if (read != ReadResult::missing) replaced = problem;
        saved = game;
        problem.clear();
    }
    if (problem.empty()) {
        bytes = storeJson(saved, true) + "\n";
        if (bytes.size() > kLargestStoreText)
            problem = "it would take " + std::to_string(bytes.size()) + " bytes, more than a store can be";
    }
    if (problem.empty()) problem = writeAndRename(file, bytes);
    // The rename itself is only durable once the folder is synced.
    if (problem.empty() && folderFd >= 0 && ::fsync(folderFd) != 0)
        problem = systemProblem("cannot sync folder", folder);
    if (folderFd >= 0) ::close(folderFd);
    return problem;
}

}  // namespace

KeyValueStore& KeyValueStore::instance() {
    static KeyValueStore shared;
    return shared;
}

void KeyValueStore::open(const std::string& filePath) {
    std::lock_guard writeLock(flushMutex);
    std::lock_guard lock(dataMutex);
    path = filePath;
    lockBusy = false;
    damageReported = false;
    values.clear();
    changed.clear();
    fillers.clear();
    failureReported = false;

    std::string bytes, problem;
    ReadResult read = readWholeFile(filePath, bytes, problem);
    if (read == ReadResult::missing) return;
    if (read == ReadResult::failed) {
        log("store %s cannot be read (%s); starting with defaults", filePath.c_str(), problem.c_str());
        damageReported = true;
        return;
    }
    if (read == ReadResult::notAFile) {
        // Saving cannot work either; this one line says so for both.
        log("store %s is not a file (%s); starting with defaults, and progress will not be saved", filePath.c_str(),
            problem.c_str());
        failureReported = true;
        return;
    }
    std::optional<StoreText> loaded = parseStoreText(bytes, problem);
    if (!loaded) {
        log("store %s is damaged (%s); starting with defaults", filePath.c_str(), problem.c_str());
        damageReported = true;
        return;
    }
    if (loaded->unusable > 0) {
        log("store %s: %d value(s) of unusable type or range ignored", filePath.c_str(), loaded->unusable);
    }
    values = std::move(loaded->values);
}

std::string KeyValueStore::filePath() const {
    std::lock_guard lock(dataMutex);
    return path;
}

template <typename T>
T KeyValueStore::get(const std::string& key, T def) const {
    std::lock_guard lock(dataMutex);
    auto found = values.find(key);
    if (found == values.end()) return def;
    const T* value = std::get_if<T>(&found->second);
    return value ? *value : def;
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool def) const { return get(key, def); }
int KeyValueStore::getIntegerForKey(const std::string& key, int def) const { return get(key, def); }
float KeyValueStore::getFloatForKey(const std::string& key, float def) const { return get(key, def); }
std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& def) const {
    return get(key, def);
}

void KeyValueStore::set(const std::string& key, Value value) {
    std::lock_guard lock(dataMutex);
    values.insert_or_assign(key, std::move(value));
    changed.insert(key);
    fillers.erase(key);
}

void KeyValueStore::fillBoolIfAbsent(const std::string& key, bool value) {
    std::lock_guard lock(dataMutex);
    if (values.count(key)) return;
    values.emplace(key, value);
    fillers.insert_or_assign(key, value);
}

void KeyValueStore::keepOwn(const std::string& key) {
    std::lock_guard lock(dataMutex);
    own.insert(key);
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value) { set(key, value); }
void KeyValueStore::setIntegerForKey(const std::string& key, int value) { set(key, value); }
void KeyValueStore::setStringForKey(const std::string& key, const std::string& value) { set(key, value); }

void KeyValueStore::setFloatForKey(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        log("store: %s not set, %f cannot be saved", key.c_str(), static_cast<double>(value));
        return;
    }
    set(key, value);
}

void KeyValueStore::flush() {
    std::lock_guard writeLock(flushMutex);
    std::string target;
    Values game, filling;
    std::set<std::string> saving;
    {
        std::lock_guard lock(dataMutex);
        target = path;
        game = values;
        saving = std::exchange(changed, {});
        filling = fillers;
    }
    Values saved;
    std::string replaced;
    std::string problem = target.empty() ? "no store file opened"
                                         : saveChanges(target, game, saving, filling, lockBusy, saved, replaced);
    std::lock_guard lock(dataMutex);
    if (!problem.empty()) {
        // Tried again at the next flush, with what was set meanwhile.
        changed.merge(saving);
        reportFlushFailure(target, problem);
        return;
    }
    // Said once: a store found damaged at open was said to be then.
    if (!replaced.empty() && !damageReported)
        log("store %s could not be read (%s); replaced with this game's values", target.c_str(), replaced.c_str());
    damageReported = false;
    failureReported = false;
    for (const auto& entry : filling) fillers.erase(entry.first);
    // What the file holds now, but this game's own keys and what the host's
    // thread set while it was written.
    Values now = std::move(saved);
    for (const std::string& key : own) takeFrom(values, key, now);
    for (const std::string& key : changed) takeFrom(values, key, now);
    values = std::move(now);
}

void KeyValueStore::takeFrom(const Values& from, const std::string& key, Values& into) {
    auto value = from.find(key);
    if (value == from.end()) {
        into.erase(key);
    } else {
        into.insert_or_assign(key, value->second);
    }
}

void KeyValueStore::reportFlushFailure(const std::string& target, const std::string& problem) {
    if (failureReported) return;
    failureReported = true;
    log("store %s not saved (%s); values kept in memory", target.c_str(), problem.c_str());
}

std::vector<std::pair<std::string, std::string>> KeyValueStore::entries() const {
    std::lock_guard lock(dataMutex);
    std::vector<std::pair<std::string, std::string>> rendered;
    rendered.reserve(values.size());
    for (const auto& [key, value] : values) rendered.emplace_back(key, storeValueText(value));
    return rendered;
}

std::string KeyValueStore::snapshot() const {
    std::lock_guard lock(dataMutex);
    return storeJson(values, false);
}

bool KeyValueStore::hasKey(const std::string& key) const {
    std::lock_guard lock(dataMutex);
    return values.count(key) > 0;
}

void KeyValueStore::clear() {
    std::lock_guard lock(dataMutex);
    for (const auto& entry : values) changed.insert(entry.first);
    values.clear();
    fillers.clear();
}

}  // namespace eng
