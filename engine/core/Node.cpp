/*
 * Keeps a tree of nodes and passes their actions, schedules and input listeners to the director's
 * managers, which know each by its target node. A parent holds a reference to its children;
 * insertChild and detachChild are where that reference, the parent pointer and the running state
 * change together. Work given to a node that is not running waits until onEnter resumes it. Child
 * order is sorted lazily: changes set a flag, and reading or drawing sorts first. Drawing walks
 * down from visit through drawFrom, multiplying transforms on the way.
 */
#include "engine/core/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"

namespace eng {
namespace {
// Shared by all nodes, so no two insertions get the same number; it breaks ties between siblings
// of equal z.
uint64_t nextArrival = 0;
// unschedule with this key ends the per-frame update too, so other callbacks need keys of their
// own.
const std::string kUpdateKey = "__update";
}  // namespace

Node::Node() = default;

// The caller gets no reference of its own: retain the node or add it to a parent before the pool
// drains.
Node* Node::create() {
    Node* node = new Node();
    node->autorelease();
    return node;
}

Node::~Node() {
    // Normally done at removal; a node dropped without removal (a scene the
    // director let go) must not leave callbacks behind.
    Director* director = Director::getInstance();
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
    for (Node* child : children) {
        // A child somebody else retains outlives this node, and would otherwise climb through a
        // dangling parent.
        child->parent = nullptr;
        child->release();
    }
}

// --- Hierarchy ----------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder : 0); }

void Node::addChild(Node* child, int z) {
    // A node that already has a parent is silently refused, not moved: remove it from the old
    // parent first. The other overloads check before setting the tag or name, so a refused child
    // keeps its old one.
    if (!child || child->parent || child == this) return;
    insertChild(child, z);
}

void Node::addChild(Node* child, int z, int t) {
    if (!child || child->parent || child == this) return;
    child->tag = t;
    insertChild(child, z);
}

void Node::addChild(Node* child, int z, const std::string& n) {
    if (!child || child->parent || child == this) return;
    child->name = n;
    insertChild(child, z);
}

void Node::insertChild(Node* child, int z) {
    child->retain();
    child->parent = this;
    child->localZOrder = z;
    child->orderOfArrival = ++nextArrival;
    children.push_back(child);
    childrenNeedSort = true;
    // Comes last, so that onEnter finds the parent, the z and the place in `children` already set.
    // Under a parent that is not running, the child enters later with it.
    if (running) child->onEnter();
}

void Node::detachChild(size_t index, bool cleanup) {
    Node* child = children[index];
    // Runs while the parent pointer still stands, so onExit can reach the parent and the scene.
    if (child->running) child->onExit();
    // Without cleanup the child keeps its actions, schedules and listeners, paused, and adding it
    // to a running parent resumes them.
    if (cleanup) child->cleanup();
    // visit would otherwise look for a child that is no longer in the list.
    if (child == standInChild) setStandInBeneath(nullptr, nullptr);
    child->parent = nullptr;
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(index));
    // The parent's reference goes to the pool: a node removed in its own
    // callback lives until the frame ends.
    child->autorelease();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children.begin(), children.end(), child);
    if (it != children.end()) detachChild(static_cast<size_t>(it - children.begin()), cleanup);
}

void Node::removeChildByTag(int t, bool cleanup) {
    if (Node* child = getChildByTag(t)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& n, bool cleanup) {
    if (Node* child = getChildByName(n)) removeChild(child, cleanup);
}

// Goes from the back, so that no erase shifts other children. The size is read anew each time, so
// children added by callbacks on the way go as well.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children.empty()) detachChild(children.size() - 1, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent) parent->removeChild(this, cleanup);
}

// Direct children only. With duplicate tags the first in the list wins, and since this does not
// sort, that may be insertion order rather than z order.
Node* Node::getChildByTag(int t) const {
    for (Node* child : children)
        if (child->tag == t) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& n) const {
    for (Node* child : children)
        if (child->name == n) return child;
    return nullptr;
}

// This is the live list, not a copy: adding or removing children while iterating over it
// invalidates the iterators.
const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children;
}

// Null when the topmost ancestor is not a Scene, as for a node not yet added to one.
Scene* Node::getScene() const {
    const Node* node = this;
    while (node->parent) node = node->parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder) return;
    // The arrival number stays: of two siblings at z 0, the first one raised to 1 and put back to
    // 0 is again drawn before the second.
    localZOrder = z;
    if (parent) parent->childrenNeedSort = true;
}

void Node::sortChildren() const {
    if (!childrenNeedSort) return;
    // Arrival numbers differ between siblings, so the order is total and it does not matter that
    // std::sort is unstable.
    std::sort(children.begin(), children.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder != b->localZOrder) return a->localZOrder < b->localZOrder;
        return a->orderOfArrival < b->orderOfArrival;
    });
    childrenNeedSort = false;
}

// --- Geometry -----------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
    Vec2 anchor = getAnchorPointInPoints();
    // With ignoreAnchor the position places the bottom-left corner instead of the anchor, as long
    // as the node is neither scaled nor turned.
    Vec2 origin = ignoreAnchor ? position + anchor : position;
    AffineTransform placed = AffineTransform::translation(origin.x, origin.y);
    // Most nodes never turn: spare them the sine and cosine.
    if (rotation != 0) placed = placed * AffineTransform::rotation(rotation);
    // The rightmost applies first: anchor to zero, scale, turn, then move into place. With the
    // anchor at (50, 25), position (200, 100) and scale 2, local (100, 50) becomes (50, 25), then
    // (100, 50), then (300, 150), while the anchor lands on the position itself.
    return placed * AffineTransform::scaling(scaleX, scaleY) * AffineTransform::translation(-anchor.x, -anchor.y);
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Outer transforms go on the left, so the node's own applies first. Nothing is cached: the
    // cost grows with the depth.
    for (const Node* p = parent; p; p = p->parent) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

// In the parent's coordinates, from contentSize alone: children reaching outside it do not count.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect({0, 0, contentSize.width, contentSize.height});
}

Vec2 Node::convertToNodeSpace(const Vec2& p) const { return getWorldToNodeTransform().apply(p); }
Vec2 Node::convertToWorldSpace(const Vec2& p) const { return getNodeToWorldTransform().apply(p); }
// The AR pair measures from the anchor point instead of the bottom-left corner: a point on the
// anchor gives (0, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& p) const { return convertToNodeSpace(p) - getAnchorPointInPoints(); }
Vec2 Node::convertToWorldSpaceAR(const Vec2& p) const { return convertToWorldSpace(p + getAnchorPointInPoints()); }
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2{};
}

// --- Actions ------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::getInstance()->getActionManager()->addAction(action, this, !running);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
// No target is passed, so nothing here checks that the action belongs to this node.
void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }
void Node::stopActionByTag(int t) { Director::getInstance()->getActionManager()->removeActionByTag(t, this); }
void Node::stopAllActionsByTag(int t) { Director::getInstance()->getActionManager()->removeAllActionsByTag(t, this); }
Action* Node::getActionByTag(int t) const { return Director::getInstance()->getActionManager()->getActionByTag(t, this); }
size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}
size_t Node::getNumberOfRunningActionsByTag(int t) const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsByTag(this, t);
}

// --- Scheduling ---------------------------------------------------------

void Node::scheduleOnce(Callback callback, float delay, const std::string& key) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->scheduleOnce(std::move(callback), this, delay, key);
    // scheduleOnce has no paused argument as schedule does, so the pause follows as a call of its
    // own.
    if (!running) scheduler->pauseTarget(this);
}

void Node::schedule(Callback callback, float interval, const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, interval, key, !running);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(this, key); }
bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(const_cast<Node*>(this), key);
}
void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }
void Node::scheduleUpdate() {
    // The callback holds a bare `this`; the destructor's unscheduling keeps it from outliving the
    // node.
    schedule([this](float dt) { update(dt); }, 0, kUpdateKey);
}
void Node::unscheduleUpdate() { unschedule(kUpdateKey); }

// --- Lifecycle ----------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so a sibling added by a child's onEnter enters at once in
    // insertChild; the check in the loop then keeps it from entering twice.
    running = true;
    resume();
    // Index loop: onEnter of a child may add siblings.
    for (size_t i = 0; i < children.size(); ++i)
        if (!children[i]->running) children[i]->onEnter();
}

// The reverse of onEnter: children leave first, while this node still counts as running.
void Node::onExit() {
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->running) children[i]->onExit();
    pause();
    running = false;
}

// Ends the work of the whole subtree for good, where pause only suspends it. The children stay
// attached.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    for (size_t i = 0; i < children.size(); ++i) children[i]->cleanup();
}

// Affects this node alone, not its children. onEnter calls resume, so a pause made before the node
// enters does not last.
void Node::pause() {
    Director* director = Director::getInstance();
    director->getScheduler()->pauseTarget(this);
    director->getActionManager()->pauseTarget(this);
    director->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    Director* director = Director::getInstance();
    director->getScheduler()->resumeTarget(this);
    director->getActionManager()->resumeTarget(this);
    director->getEventDispatcher()->resumeEventListenersForTarget(this);
}

// --- Drawing ------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!visible) return;
    // Must come before the search below, since `first` is a position in the sorted list.
    sortChildren();
    AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    size_t first = 0;
    bool ownCovered = false;
    if (standIn && standIn->drawInPlace(renderer, *this, *standInChild)) {
        first = static_cast<size_t>(std::find(children.begin(), children.end(), standInChild) - children.begin());
        // The node's own picture lies beneath `first` unless it comes after
        // it, among the children of negative z.
        ownCovered = children[first]->localZOrder >= 0;
    }
    drawFrom(renderer, toWorld, first, ownCovered, nullptr);
}

// Climbs from `stop`, so the cost is its depth, not the subtree's size. A node holds itself; a
// null `stop` is held by none.
static bool holds(const Node* node, const Node* stop) {
    for (const Node* n = stop; n; n = n->getParent())
        if (n == node) return true;
    return false;
}

// Expects sorted children and a `toWorld` that already includes this node's transform. Returns
// true if it ended at `stop`, leaving later siblings undrawn.
bool Node::drawFrom(Renderer& renderer, const AffineTransform& toWorld, size_t first, bool ownCovered,
                    const Node* stop) {
    // The one place of the z rule: the children of negative z, the node's
    // own picture, then the rest.
    bool ownDrawn = ownCovered;
    for (size_t i = first; i < children.size(); ++i) {
        Node* child = children[i];
        if (!ownDrawn && child->localZOrder >= 0) {
            draw(renderer, toWorld);
            ownDrawn = true;
        }
        if (stop && holds(child, stop)) {
            child->visitUntil(renderer, toWorld, stop);
            return true;
        }
        child->visit(renderer, toWorld);
    }
    // Reached with the picture undrawn when there are no children from `first` on, or all have
    // negative z.
    if (!ownDrawn) draw(renderer, toWorld);
    return false;
}

// Draws what comes before `stop` in drawing order. True means `stop` is in this subtree, even an
// invisible one, and the caller should draw nothing further.
bool Node::visitUntil(Renderer& renderer, const AffineTransform& parentToWorld, const Node* stop) {
    if (!holds(this, stop)) {
        visit(renderer, parentToWorld);
        return false;
    }
    // Nothing of an unseen subtree is drawn, `stop` included.
    if (this == stop || !visible) return true;
    sortChildren();
    drawFrom(renderer, parentToWorld * getNodeToParentTransform(), 0, false, stop);
    return true;
}

// Both fields are set or cleared together, so visit may follow standInChild whenever standIn is
// set. Anything but a direct child clears them. `in` is not owned and must outlive its use here.
void Node::setStandInBeneath(Node* child, StandIn* in) {
    bool mine = child && child->parent == this;
    standIn = mine ? in : nullptr;
    standInChild = standIn ? child : nullptr;
}

}  // namespace eng

namespace eng {
void Node::visit() {
    // Draws nothing without a current renderer. The identity leaves out any ancestors' transforms,
    // so this suits a root.
    if (Renderer* r = Renderer::current()) visit(*r, AffineTransform::identity());
}
}  // namespace eng

namespace eng {
std::string Node::getClassName() const {
    // The object's own type, not Node: a plain node gives "N3eng4NodeE", which demangles to
    // "eng::Node" and ends as "Node".
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    std::string text = status == 0 && demangled ? demangled.get() : mangled;
    if (text.rfind("eng::", 0) == 0) text.erase(0, 5);
    return text;
}
}  // namespace eng
