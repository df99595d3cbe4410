#pragma once
// Calls callbacks on the director's clock: once after a delay, every frame,
// or at an interval. A callback is identified by its target and a key, so
// scheduling the same key again replaces the pending call instead of adding a
// second one. Callbacks run in the order they were first scheduled.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;

    // Runs `callback` once, `delay` seconds from now; 0 means the next frame.
    void scheduleOnce(Callback callback, Ref* target, float delay, const std::string& key);
    // Runs `callback` every `interval` seconds (0 = every frame) until
    // unscheduled. Scheduling an existing key updates it in place.
    void schedule(Callback callback, Ref* target, float interval, const std::string& key,
                  bool paused = false);
    void unschedule(Ref* target, const std::string& key);
    void unscheduleAllForTarget(Ref* target);
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isScheduled(Ref* target, const std::string& key) const;

    void update(float dt);

private:
    struct Entry {
        Ref* target = nullptr;
        std::string key;
        Callback callback;
        double interval = 0;
        double elapsed = 0;
        bool once = false;
        bool paused = false;
        bool removed = false;
        // Entries added during an update start counting on the next one.
        bool fresh = true;
    };
    Entry* find(Ref* target, const std::string& key);
    const Entry* find(Ref* target, const std::string& key) const;
    void add(Entry entry);
    void sweep();

    std::vector<Entry> entries;
    bool updating = false;
};

}  // namespace eng
