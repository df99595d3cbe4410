#pragma once
// Steps every running action once a frame, targets in the order they first
// ran an action and each target's actions in start order, so that a later
// action wins on a property two actions share. Removing actions while they
// run (a callback that removes its own node) is safe: removed actions are
// only marked and swept at the end of the next update.
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActionsByTag(const Node* target, int tag) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);
    // Lets go of actions and targets removed since the last update.
    void purgeRemoved() { sweep(); }

private:
    struct TargetActions {
        Node* target = nullptr;
        std::vector<Action*> actions;  // nullptr marks a removed action
        bool paused = false;
    };
    TargetActions* entryFor(const Node* target) const;
    void releaseAction(TargetActions& entry, size_t index);
    void sweep();

    std::vector<std::unique_ptr<TargetActions>> targets;
    std::unordered_map<const Node*, TargetActions*> byTarget;
    bool dirty = false;
};

}  // namespace eng
