/*
 * Keeps callbacks in one ordered list and advances them all from update(), which adds the frame
 * time to each active entry and fires those that are due. Callbacks may schedule or unschedule
 * while that loop runs, so removal then only marks an entry, and sweep() erases the marked ones
 * after the loop. Targets are held as plain pointers, retained only during their own callback, so
 * a target must be unscheduled before it dies.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace eng {
namespace {
// Frames of 1/60 s do not add up exactly in floating point; a callback due
// at 2 s must fire on frame 120, not 121.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Scheduler::Entry* Scheduler::find(Ref* target, const std::string& key) {
    for (Entry& e : entries)
        if (!e.removed && e.target == target && e.key == key) return &e;
    return nullptr;
}

const Scheduler::Entry* Scheduler::find(Ref* target, const std::string& key) const {
    return const_cast<Scheduler*>(this)->find(target, key);
}

void Scheduler::add(Entry entry) {
    entry.fresh = updating;
    if (Entry* existing = find(entry.target, entry.key)) {
        // Replace in place: the callback keeps its turn in the order.
        bool wasPaused = existing->paused;
        *existing = std::move(entry);
        // A paused target stays paused when its key is scheduled again; only resumeTarget() clears
        // the flag.
        existing->paused = existing->paused || wasPaused;
        return;
    }
    entries.push_back(std::move(entry));
}

void Scheduler::scheduleOnce(Callback callback, Ref* target, float delay, const std::string& key) {
    Entry e;
    e.target = target;
    e.key = key;
    e.callback = std::move(callback);
    e.interval = std::max(0.0f, delay);
    e.once = true;
    add(std::move(e));
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, const std::string& key,
                         bool paused) {
    // A repeating entry keeps its elapsed time and paused state here, and the paused argument is
    // ignored. Changing the interval from 2 to 1 with 1.5 s elapsed fires on the next update.
    if (Entry* existing = find(target, key); existing && !existing->once) {
        existing->callback = std::move(callback);
        existing->interval = std::max(0.0f, interval);
        return;
    }
    Entry e;
    e.target = target;
    e.key = key;
    e.callback = std::move(callback);
    e.interval = std::max(0.0f, interval);
    e.paused = paused;
    add(std::move(e));
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    if (Entry* e = find(target, key)) {
        e->removed = true;
        e->callback = nullptr;
    }
    if (!updating) sweep();
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    for (Entry& e : entries)
        if (e.target == target) {
            e.removed = true;
            e.callback = nullptr;
        }
    // Erasing during update() would shift the entries its index walks over.
    if (!updating) sweep();
}

void Scheduler::pauseTarget(Ref* target) {
    for (Entry& e : entries)
        if (e.target == target) e.paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    for (Entry& e : entries)
        if (e.target == target) e.paused = false;
}

bool Scheduler::isScheduled(Ref* target, const std::string& key) const {
    return find(target, key) != nullptr;
}

void Scheduler::sweep() {
    std::erase_if(entries, [](const Entry& e) { return e.removed; });
}

void Scheduler::update(float dt) {
    updating = true;
    for (Entry& e : entries) e.fresh = false;
    // Index loop: callbacks may schedule more entries, which reallocates.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].removed || entries[i].paused || entries[i].fresh) continue;
        entries[i].elapsed += dt;
        if (entries[i].elapsed + kTimeEpsilon < entries[i].interval) continue;
        // Copied because the callback may unschedule itself, clearing the stored function while it
        // runs.
        Callback callback = entries[i].callback;
        float elapsed = static_cast<float>(entries[i].elapsed);
        if (entries[i].once) {
            // Marked before the call, so a callback that schedules its own key again gets a new
            // entry instead of losing it to sweep().
            entries[i].removed = true;
            entries[i].callback = nullptr;
        } else {
            // The remainder carries over: at interval 0.5 and steps of 0.2 it fires at 0.6, passes
            // 0.6 and keeps 0.1. An entry fires at most once per update, however long the frame.
            entries[i].elapsed = entries[i].interval > 0 ? entries[i].elapsed - entries[i].interval : 0;
        }
        RefPtr<Ref> keepAlive(entries[i].target);
        if (callback) callback(elapsed);
    }
    updating = false;
    sweep();
}

}  // namespace eng
