#pragma once
// Runs the game's frames: one call of mainLoop(dt) per frame, with dt given
// by the caller (real frame times in a window, exact 1/60 s headless). It
// owns the scheduler, the action manager and the event dispatcher, fits the
// design resolution to the frame, and switches scenes between frames.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

enum class ResolutionPolicy {
    // The design height fills the frame height; the width follows the frame.
    FIXED_HEIGHT,
    // The design width fills the frame width; the height follows the frame.
    FIXED_WIDTH,
};

class Director {
public:
    static Director* getInstance();

    // --- Display --------------------------------------------------------
    void setFrameSize(float widthPixels, float heightPixels);
    Size getFrameSize() const { return frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize; }
    ResolutionPolicy getResolutionPolicy() const { return policy; }
    // The visible area in world units; the game's "window size".
    Size getVisibleSize() const { return designSize; }
    Size getWinSize() const { return designSize; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // Pixels per world unit.
    float getContentScale() const { return pixelsPerUnit; }
    // View pixels (top-left origin) to world units (bottom-left) and back.
    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToUI(const Vec2& worldPoint) const;

    void setAnimationInterval(double seconds) { animationInterval = seconds; }
    double getAnimationInterval() const { return animationInterval; }
    void setDisplayStats(bool show) { displayStats = show; }
    bool isDisplayStats() const { return displayStats; }

    // --- Scenes ---------------------------------------------------------
    void runWithScene(Scene* scene);
    // Takes effect between frames, so it is safe from callbacks of the
    // outgoing scene. The outgoing scene's actions, schedules and listeners
    // end with it, and so do the textures no other scene uses.
    void replaceScene(Scene* scene);
    // Fades to `color` and back over `duration` seconds; the new scene takes
    // over at the midpoint. Touches are ignored meanwhile.
    void replaceSceneWithFade(Scene* scene, float duration, Color3B color = Color3B::BLACK);
    Scene* getRunningScene() const { return runningScene; }
    // The running scene's clear colour (black without a scene): hosts clear
    // each frame and screenshot with it.
    Color4F getClearColor() const;
    bool isSendCleanupToScene() const { return true; }
    bool isInTransition() const { return fade.active; }

    // --- The loop -------------------------------------------------------
    // One frame: switch scenes if asked, update actions and schedules,
    // then free what was released during the frame.
    void mainLoop(float dt);
    // Draws the running scene (and a fade in progress) into `renderer`.
    void drawScene(Renderer& renderer);
    // Whether the last frame was drawn with `renderer` (the window's, say,
    // rather than a headless profile's that builds batches only).
    bool lastDrewWith(const Renderer& renderer) const { return screenRenderer == &renderer; }
    // Pause stops updates but not drawing; the first frame after resume
    // counts as zero time.
    void pause();
    void resume();
    bool isPaused() const { return paused; }
    // Stop drawing and updating altogether (the app went to the background).
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating; }
    uint64_t getTotalFrames() const { return totalFrames; }
    // Seconds of game time since the first frame.
    double getTotalTime() const { return totalTime; }

    // Queues a task for the main thread, to run at the start of the next
    // frame (also while paused or in the background). Safe from any thread.
    void runOnMainThread(std::function<void()> task);

    Scheduler* getScheduler() const { return scheduler.get(); }
    ActionManager* getActionManager() const { return actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher.get(); }

    // Ends the running scene and frees everything, as at process exit. The
    // director can be used again afterwards.
    void end();

private:
    Director();
    void setNextScene();
    void updateFade(float dt);
    void recomputeFit();
    void runMainThreadTasks();

    Size frameSize{1300, 768};
    Size requestedDesign{1300, 768};
    Size designSize{1300, 768};
    ResolutionPolicy policy = ResolutionPolicy::FIXED_HEIGHT;
    float pixelsPerUnit = 1;
    double animationInterval = 1.0 / 60;
    bool displayStats = false;

    Scene* runningScene = nullptr;
    Renderer* screenRenderer = nullptr;
    Scene* nextScene = nullptr;
    struct Fade {
        bool active = false;
        bool switched = false;
        Scene* incoming = nullptr;
        float duration = 0;
        double elapsed = 0;
        Color3B color;
    } fade;

    bool paused = false;
    bool animating = true;
    bool sceneLeftThisFrame = false;
    bool skipNextDelta = false;
    uint64_t totalFrames = 0;
    double totalTime = 0;

    std::mutex tasksMutex;
    std::vector<std::function<void()>> mainThreadTasks;

    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<ActionManager> actionManager;
    std::unique_ptr<EventDispatcher> eventDispatcher;
};

}  // namespace eng
