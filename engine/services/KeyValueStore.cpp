#include "engine/services/KeyValueStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/services/Charconv.h"
#include "engine/services/Log.h"

namespace eng {
namespace {
using nlohmann::json;

std::string systemError(const std::string& what, const std::string& file) {
    return what + " " + file + ": " + std::strerror(errno);
}

// The parser's message without its "[json.exception...]" prefix.
std::string parseProblem(const json::exception& error) {
    std::string text = error.what();
    auto prefixEnd = text.find("] ");
    return prefixEnd == std::string::npos ? text : text.substr(prefixEnd + 2);
}

// notAFile: a folder, a pipe or a device sits where the store should be.
enum class ReadResult { ok, missing, failed, notAFile };

// A store holds a few dozen small values; anything near this size is not one.
constexpr off_t kLargestStore = 4 << 20;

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
    } else if (info.st_size > kLargestStore) {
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
        if (bytes.size() > static_cast<size_t>(kLargestStore)) problem = "it grew beyond what a store can be";
    }
    ::close(fd);
    return problem.empty() ? ReadResult::ok : ReadResult::failed;
}

// A JSON value the store can hold, or nothing for anything else.
template <typename Variant>
std::optional<Variant> storeValue(const json& item) {
    constexpr double floatMax = std::numeric_limits<float>::max();
    switch (item.type()) {
    case json::value_t::boolean: return item.get<bool>();
    case json::value_t::number_integer: {
        auto number = item.get<int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return {};
        return static_cast<int>(number);
    }
    case json::value_t::number_unsigned: {
        auto number = item.get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<int>::max())) return {};
        return static_cast<int>(number);
    }
    case json::value_t::number_float: {
        auto number = item.get<double>();
        if (!std::isfinite(number) || std::fabs(number) > floatMax) return {};
        return static_cast<float>(number);
    }
    case json::value_t::string: return item.get<std::string>();
    default: return {};
    }
}

// The double written for a float: its shortest decimal form when that reads
// back as the same float, so the file shows 0.2 rather than 0.200000003.
double savedFloat(float value) {
    char text[32];
    auto end = toChars(text, text + sizeof text, value).ptr;
    double shortest = 0;
    fromChars(text, end, shortest);
    return static_cast<float>(shortest) == value ? shortest : static_cast<double>(value);
}

std::string renderFloat(float value) {
    char text[32];
    auto end = toChars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

std::string writeAndRename(const std::string& path, const std::string& bytes) {
    // Never put a file in place of a folder, a pipe or a device.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return "will not replace " + path + ", not a file";
    const std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return systemError("cannot create", temporary);
    std::string problem;
    if (!writeAll(fd, bytes)) problem = systemError("cannot write", temporary);
    else if (::fsync(fd) != 0) problem = systemError("cannot sync", temporary);
    if (::close(fd) != 0 && problem.empty()) problem = systemError("cannot close", temporary);
    if (problem.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) {
        problem = systemError("cannot rename over", path);
    }
    if (!problem.empty()) ::unlink(temporary.c_str());
    return problem;
}

// Writes beside the target, syncs, then renames over it: readers and crashes
// see either the old file or the new one. The folder stays locked meanwhile,
// so two games sharing a store (two windows started at once) never write
// into one temporary file together. Returns the problem, empty on success.
std::string replaceFile(const std::string& path, const std::string& bytes) {
    const std::string folder = folderOf(path);
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return systemError("cannot open folder", folder);
    // Released when the folder is closed, and by the system if the game dies.
    // Without locks (some network folders) the write goes on unlocked.
    while (::flock(folderFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    std::string problem = writeAndRename(path, bytes);
    // The rename itself is only durable once the folder is synced.
    if (problem.empty() && ::fsync(folderFd) != 0) problem = systemError("cannot sync folder", folder);
    ::close(folderFd);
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
    values.clear();
    failureReported = false;

    std::string bytes, problem;
    ReadResult read = readWholeFile(filePath, bytes, problem);
    if (read == ReadResult::missing) return;
    if (read == ReadResult::failed) {
        log("store %s cannot be read (%s); starting with defaults", filePath.c_str(), problem.c_str());
        return;
    }
    if (read == ReadResult::notAFile) {
        // Saving cannot work either; this one line says so for both.
        log("store %s is not a file (%s); starting with defaults, and progress will not be saved", filePath.c_str(),
            problem.c_str());
        failureReported = true;
        return;
    }
    json document;
    try {
        document = json::parse(bytes);
    } catch (const json::exception& error) {
        // Syntax errors, and numbers beyond what a double holds.
        log("store %s is damaged (%s); starting with defaults", filePath.c_str(), parseProblem(error).c_str());
        return;
    }
    if (!document.is_object()) {
        log("store %s is damaged (top level is %s, not an object); starting with defaults", filePath.c_str(),
            document.type_name());
        return;
    }
    Values loaded;
    int unusable = 0;
    for (const auto& [key, item] : document.items()) {
        if (auto value = storeValue<Value>(item)) loaded.emplace(key, std::move(*value));
        else ++unusable;
    }
    if (unusable > 0) {
        log("store %s: %d value(s) of unusable type or range ignored", filePath.c_str(), unusable);
    }
    values = std::move(loaded);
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
    std::string target, bytes;
    {
        std::lock_guard lock(dataMutex);
        target = path;
        json document = json::object();
        for (const auto& [key, value] : values) {
            json& saved = document[key];
            if (const float* number = std::get_if<float>(&value)) saved = savedFloat(*number);
            else std::visit([&saved](const auto& plain) { saved = plain; }, value);
        }
        // Strings from the host may not be valid UTF-8; replace rather than throw.
        bytes = document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    }
    std::string problem = target.empty() ? "no store file opened" : replaceFile(target, bytes);
    if (problem.empty()) {
        failureReported = false;
    } else {
        reportFlushFailure(target, problem);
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
    for (const auto& [key, value] : values) {
        std::string text;
        if (const bool* flag = std::get_if<bool>(&value)) text = *flag ? "true" : "false";
        else if (const int* number = std::get_if<int>(&value)) text = std::to_string(*number);
        else if (const float* real = std::get_if<float>(&value)) text = renderFloat(*real);
        else text = std::get<std::string>(value);
        rendered.emplace_back(key, std::move(text));
    }
    return rendered;
}

bool KeyValueStore::hasKey(const std::string& key) const {
    std::lock_guard lock(dataMutex);
    return values.count(key) > 0;
}

void KeyValueStore::clear() {
    std::lock_guard lock(dataMutex);
    values.clear();
}

}  // namespace eng
