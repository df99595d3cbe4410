/*
 * Keeps one entry per node that has actions, in a list that fixes the stepping order and in a map
 * for lookup by node. Adding an action takes a reference to it, and a new entry takes one to its
 * node. Removal only empties the action's slot and sets a dirty flag, so lists keep their length
 * while update walks them by index. The sweep that ends each update closes the gaps, drops entries
 * with nothing left and gives the node references back.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/core/Node.h"

namespace eng {

// Both calls are needed: the first stops and releases the actions, the second returns the node
// references. The lists hold raw pointers, so destroying them would release neither.
ActionManager::~ActionManager() {
    removeAllActions();
    sweep();
}

// Gives nullptr for a node without an entry. An entry found here may hold nothing but empty slots
// until the next sweep.
ActionManager::TargetActions* ActionManager::entryFor(const Node* target) const {
    auto it = byTarget.find(target);
    return it == byTarget.end() ? nullptr : it->second;
}

// The paused argument counts only when the node gets a new entry; otherwise the entry keeps the
// state it has.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    TargetActions* entry = entryFor(target);
    if (!entry) {
        // Entries are allocated one by one, so the raw pointers in byTarget stay valid when the
        // vector grows or is compacted.
        targets.push_back(std::make_unique<TargetActions>());
        entry = targets.back().get();
        entry->target = target;
        entry->paused = paused;
        byTarget[target] = entry;
        // A node with running actions stays alive until they end.
        target->retain();
    }
    // This reference is given back in releaseAction. The action is listed before it starts, so
    // lookups made during startWithTarget already find it.
    action->retain();
    entry->actions.push_back(action);
    action->startWithTarget(target);
}

// The slot is emptied before stop and release run, so a nested removal finds nullptr and returns
// instead of releasing twice. The vector keeps its size, which keeps the indexes of loops further
// up the stack valid.
void ActionManager::releaseAction(TargetActions& entry, size_t index) {
    Action* action = entry.actions[index];
    if (!action) return;
    entry.actions[index] = nullptr;
    dirty = true;
    action->stop();
    action->release();
}

// Searches every entry, since the action alone does not lead to its slot; only the first match is
// removed.
void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& entry : targets)
        for (size_t i = 0; i < entry->actions.size(); ++i)
            if (entry->actions[i] == action) {
                releaseAction(*entry, i);
                return;
            }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (TargetActions* entry = entryFor(target))
        for (size_t i = 0; i < entry->actions.size(); ++i)
            if (entry->actions[i] && entry->actions[i]->getTag() == tag) {
                releaseAction(*entry, i);
                break;
            }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (TargetActions* entry = entryFor(target))
        for (size_t i = 0; i < entry->actions.size(); ++i)
            if (entry->actions[i] && entry->actions[i]->getTag() == tag) releaseAction(*entry, i);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (TargetActions* entry = entryFor(target))
        for (size_t i = 0; i < entry->actions.size(); ++i) releaseAction(*entry, i);
}

// Plain indexes and sizes read afresh keep these loops valid if stopping an action adds to either
// vector.
void ActionManager::removeAllActions() {
    for (size_t t = 0; t < targets.size(); ++t)
        for (size_t i = 0; i < targets[t]->actions.size(); ++i) releaseAction(*targets[t], i);
}

// With several matches the earliest started one wins. The caller gets no reference of its own and
// must retain the action to keep it.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (TargetActions* entry = entryFor(target))
        for (Action* a : entry->actions)
            if (a && a->getTag() == tag) return a;
    return nullptr;
}

// Counts filled slots, not the vector's size, which includes removed actions until the sweep.
size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    TargetActions* entry = entryFor(target);
    if (!entry) return 0;
    return static_cast<size_t>(
        std::count_if(entry->actions.begin(), entry->actions.end(), [](Action* a) { return a != nullptr; }));
}

size_t ActionManager::getNumberOfRunningActionsByTag(const Node* target, int tag) const {
    TargetActions* entry = entryFor(target);
    if (!entry) return 0;
    return static_cast<size_t>(std::count_if(entry->actions.begin(), entry->actions.end(),
                                             [tag](Action* a) { return a && a->getTag() == tag; }));
}

// The flag lives in the entry, so pausing a node that has none is not remembered for actions added
// later.
void ActionManager::pauseTarget(Node* target) {
    if (TargetActions* entry = entryFor(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetActions* entry = entryFor(target)) entry->paused = false;
}

void ActionManager::sweep() {
    if (!dirty) return;
    // Cleared before any node is released, so removals made by a node's destructor set it again
    // for the next sweep.
    dirty = false;
    std::vector<Node*> finished;
    size_t kept = 0;
    for (size_t t = 0; t < targets.size(); ++t) {
        TargetActions& entry = *targets[t];
        std::erase(entry.actions, nullptr);
        if (entry.actions.empty()) {
            byTarget.erase(entry.target);
            finished.push_back(entry.target);
        } else {
            // Moves survivors forward in their order. With entries A, B, C and B empty, C moves
            // from index 2 to 1, kept ends at 2 and the resize drops the last slot.
            if (kept != t) targets[kept] = std::move(targets[t]);
            ++kept;
        }
    }
    targets.resize(kept);
    // Releasing may free a node, whose destructor may call back in here.
    for (Node* target : finished) target->release();
}

void ActionManager::update(float dt) {
    // Targets and actions added during this update wait for the next one.
    size_t targetCount = targets.size();
    for (size_t t = 0; t < targetCount && t < targets.size(); ++t) {
        TargetActions* entry = targets[t].get();
        size_t actionCount = entry->actions.size();
        for (size_t i = 0; i < actionCount; ++i) {
            // Tested before each action, so a callback that pauses the node also holds back its
            // remaining actions in this update.
            if (entry->paused) break;
            Action* action = entry->actions[i];
            if (!action) continue;
            // A callback may remove this action and drop the manager's reference; this one keeps
            // the object alive until its step has returned.
            RefPtr<Action> keepAlive(action);
            action->step(dt);
            // The step may have removed this action (its callback stopped
            // the node's actions); only a still-listed action is finished here.
            if (entry->actions[i] == action && action->isDone()) releaseAction(*entry, i);
        }
    }
    sweep();
}

}  // namespace eng
