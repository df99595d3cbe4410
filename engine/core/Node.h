#pragma once
// The scene-graph node: a position, anchor, scale, rotation, opacity, colour,
// visibility, z-order, tag and name, children drawn in z-order (ties in the
// order they were added), its own timed actions and scheduled callbacks.
//
// Opacity and colour belong to the node alone; they do not pass to children.
// The bounding box is the node's own content rectangle (children excluded)
// seen from the parent. Removing a node with clean-up stops its subtree's
// actions, schedules and touch listeners at once; the node itself stays
// alive until the end of the frame.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

class Action;
class Node;
class Renderer;
class Scene;
class Touch;

// What a node draws in place of everything it draws beneath one of its
// children: a still picture of it, say, while a popup covers a busy screen.
class StandIn : public Ref {
public:
    // Draws in place of what `owner` draws beneath `child`; false when it
    // cannot, and the owner then draws itself as usual.
    virtual bool drawInPlace(Renderer& renderer, Node& owner, const Node& child) = 0;
};

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;

    // --- Hierarchy --------------------------------------------------------
    // Containers that hold their children elsewhere (a scroll view's
    // content) override the last three.
    void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);

    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByTag(int childTag) const { return dynamic_cast<T*>(getChildByTag(childTag)); }
    template <class T>
    T* getChildByName(const std::string& childName) const { return dynamic_cast<T*>(getChildByName(childName)); }
    // Children in drawing order.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children.size(); }
    Node* getParent() const { return parent; }
    // The parent if it is of class T, otherwise nullptr.
    template <class T>
    T* getParentAs() const { return dynamic_cast<T*>(parent); }
    // The scene this node is in, if any.
    Scene* getScene() const;

    // --- Properties -------------------------------------------------------
    void setPosition(const Vec2& p) { position = p; }
    void setPosition(float x, float y) { position = {x, y}; }
    const Vec2& getPosition() const { return position; }
    void setPositionX(float x) { position.x = x; }
    void setPositionY(float y) { position.y = y; }
    float getPositionX() const { return position.x; }
    float getPositionY() const { return position.y; }

    // Normalised: (0, 0) bottom-left, (0.5, 0.5) centre.
    void setAnchorPoint(const Vec2& a) { anchorPoint = a; }
    const Vec2& getAnchorPoint() const { return anchorPoint; }
    Vec2 getAnchorPointInPoints() const { return {anchorPoint.x * contentSize.width, anchorPoint.y * contentSize.height}; }
    // When set, the position places the bottom-left corner; scaling and
    // rotation still happen about the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor; }

    virtual void setContentSize(const Size& s) { contentSize = s; }
    const Size& getContentSize() const { return contentSize; }

    void setScale(float s) { scaleX = scaleY = s; }
    void setScale(float sx, float sy) { scaleX = sx; scaleY = sy; }
    void setScaleX(float s) { scaleX = s; }
    void setScaleY(float s) { scaleY = s; }
    // The uniform scale; meaningful when both axes agree.
    float getScale() const { return scaleX; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }

    // Degrees, positive turns clockwise.
    void setRotation(float degrees) { rotation = degrees; }
    float getRotation() const { return rotation; }

    virtual void setVisible(bool v) { visible = v; }
    bool isVisible() const { return visible; }
    virtual void setOpacity(uint8_t o) { opacity = o; }
    uint8_t getOpacity() const { return opacity; }
    virtual void setColor(const Color3B& c) { color = c; }
    const Color3B& getColor() const { return color; }

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder; }
    void setTag(int t) { tag = t; }
    int getTag() const { return tag; }
    void setName(const std::string& n) { name = n; }
    const std::string& getName() const { return name; }

    // --- Geometry ---------------------------------------------------------
    // The content rectangle mapped to the parent's space, as an axis-aligned
    // box.
    Rect getBoundingBox() const;
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // --- Actions ----------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    // Actions started and not yet completed: the game's timers.
    size_t getNumberOfRunningActions() const;
    size_t getNumberOfRunningActionsByTag(int tag) const;

    // --- Scheduling -------------------------------------------------------
    using Callback = std::function<void(float)>;
    // Once after `delay` seconds (0 = next frame); the same key again
    // replaces the pending call.
    void scheduleOnce(Callback callback, float delay, const std::string& key);
    // Every frame, or every `interval` seconds.
    void schedule(Callback callback, const std::string& key) { schedule(std::move(callback), 0, key); }
    void schedule(Callback callback, float interval, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}

    // --- Lifecycle --------------------------------------------------------
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running; }
    // Stops this subtree's actions, schedules and listeners.
    virtual void cleanup();
    // Pauses or resumes this node's actions, schedules and listeners.
    void pause();
    void resume();

    // --- Drawing ----------------------------------------------------------
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    // Draws the node by its transform relative to its parent into the
    // current renderer (between a render texture's begin and end).
    void visit();
    virtual void draw(Renderer& /*renderer*/, const AffineTransform& /*nodeToWorld*/) {}
    // Draws the scene this node is in as it is drawn each frame, up to
    // `stop`: `stop` and all that is drawn after it are left out. The nodes
    // above `stop` draw with draw() alone (their own visit() is not called);
    // every other subtree draws with its visit(). True once `stop` is reached.
    bool visitUntil(Renderer& renderer, const AffineTransform& parentToWorld, const Node* stop);
    // While `child` is one of its children, `standIn` draws in place of this
    // node's own drawing and its children before `child`, which go on
    // running unseen; `child` and the children after it draw as usual. Ends
    // when `child` leaves, or with a null `standIn`.
    void setStandInBeneath(Node* child, StandIn* standIn);
    // The stand-in beneath `child`, if there is one.
    StandIn* getStandInBeneath(const Node* child) const { return child && child == standInChild ? standIn.get() : nullptr; }

    // The asset this node shows (an image, particle or skeleton file), for
    // queries by file name. Empty for plain nodes.
    virtual std::string getResourceName() const { return {}; }
    // The node's class as written in code, without the engine's namespace
    // ("Sprite", "SpaView"): for logs and automation.
    std::string getClassName() const;

protected:
    Node();
    void sortChildren() const;

    Vec2 position;
    Vec2 anchorPoint{0, 0};
    Size contentSize;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    bool ignoreAnchor = false;
    bool visible = true;
    uint8_t opacity = 255;
    Color3B color;
    int localZOrder = 0;
    int tag = INVALID_TAG;
    std::string name;

private:
    void insertChild(Node* child, int z);
    // Draws the children from index `first` on, with the node's own drawing
    // in its place among them unless `ownCovered`. With a `stop`, the child
    // that holds it draws up to it and nothing after it is drawn; true then.
    bool drawFrom(Renderer& renderer, const AffineTransform& toWorld, size_t first, bool ownCovered,
                  const Node* stop);
    void detachChild(size_t index, bool cleanup);

    Node* parent = nullptr;
    mutable std::vector<Node*> children;
    // The stand-in and the child it draws beneath.
    RefPtr<StandIn> standIn;
    Node* standInChild = nullptr;
    mutable bool childrenNeedSort = false;
    uint64_t orderOfArrival = 0;
    bool running = false;
};

}  // namespace eng
