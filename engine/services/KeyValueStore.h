#pragma once
// The persistent key-value store: the game's saved progress and settings
// (bool, int, float and string values) in one JSON file. Shared with the
// platform host, which writes from its own thread, so every call locks.
// A flush replaces the file atomically: a crash mid-write keeps the old state.
// Games sharing the file (two windows on one store) save one after the
// other, each reading the file again and writing back only the keys it
// set, so neither takes back what the other saved.
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/StoreText.h"

namespace eng {

class KeyValueStore {
public:
    // The store the game and the host share. Tests may make their own.
    static KeyValueStore& instance();

    // Loads the file, replacing the current contents. A missing file gives an
    // empty store; a damaged or unreadable one (beyond the parser, a number
    // out of range, larger than 4 MB) gives an empty store and one log line.
    // A folder, pipe or device in its place is never read nor replaced: one
    // line says the store starts empty and will not be saved. A symbolic
    // link is read and saved through to the file it names.
    void open(const std::string& filePath);
    std::string filePath() const;

    // A missing key or a value of another type gives the default.
    bool getBoolForKey(const std::string& key, bool def = false) const;
    int getIntegerForKey(const std::string& key, int def = 0) const;
    float getFloatForKey(const std::string& key, float def = 0) const;
    std::string getStringForKey(const std::string& key, const std::string& def = "") const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    // Non-finite values cannot be saved and are refused with a log line.
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);

    // A first-start value: held now if the key is absent, and saved only
    // where the file has no value for it either, so a game that started on
    // an empty store never takes back what another game saved since.
    void fillBoolIfAbsent(const std::string& key, bool value);
    // A key that is this game's own signal (a reward granted to this game):
    // read from the file at open, written at each save, but never taken
    // from another game's save.
    void keepOwn(const std::string& key);

    // Saves the keys set (or cleared) since the last save, even to a value
    // the file already holds: under the folder's lock it reads the file
    // again, puts those keys into it and writes it back, then holds what the
    // file now holds, other games' changes included. A file that is gone,
    // unreadable or damaged is replaced by this game's whole state (one log
    // line unless it was simply gone or open said so already). Another game's save is waited for at
    // most 2 s, and not again until a save gets through.
    // A failure is logged once until a flush succeeds again; the values stay
    // in memory either way, and the next flush tries them again.
    void flush();

    // Every key with its value as text (bools as true/false), sorted by key.
    std::vector<std::pair<std::string, std::string>> entries() const;
    // Every value as one line of compact JSON (a recording's copy).
    std::string snapshot() const;
    bool hasKey(const std::string& key) const;
    // Forgets every value; the next flush removes them from the file too.
    void clear();

private:
    using Value = StoreValue;
    using Values = StoreValues;

    template <typename T>
    T get(const std::string& key, T def) const;
    void set(const std::string& key, Value value);
    void reportFlushFailure(const std::string& path, const std::string& problem);
    static void takeFrom(const Values& from, const std::string& key, Values& into);

    mutable std::mutex dataMutex;  // guards values, changed, fillers, own and path
    Values values;
    std::set<std::string> changed;  // keys set or cleared since the last save
    Values fillers;                 // first-start values not yet saved
    std::set<std::string> own;
    std::string path;

    std::mutex flushMutex;  // serialises writers; held without dataMutex during I/O
    bool failureReported = false;
    bool lockBusy = false;  // the last save gave up waiting for the lock
    bool damageReported = false;  // open said the file cannot be read; its replacing is not said again
};

}  // namespace eng
