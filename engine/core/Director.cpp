/*
 * Runs the game frame by frame: mainLoop runs queued tasks, brings in a waiting scene, advances
 * the fade, the actions and the scheduler, then drains the autorelease pool; drawScene draws the
 * running scene with the fade colour over it. The running, waiting and fading-in scenes each hold
 * one reference, which moves from slot to slot without another retain. A replaced scene waits in
 * nextScene for the next mainLoop, while a fade switches scenes at its halfway point. Only the
 * task queue is locked; everything else belongs to one thread.
 */
#include "engine/core/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Texture2D.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"

namespace eng {

Director* Director::getInstance() {
    // Never destroyed: nodes freed at exit still reach it.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : scheduler(std::make_unique<Scheduler>()),
      actionManager(std::make_unique<ActionManager>()),
      eventDispatcher(std::make_unique<EventDispatcher>()) {}

// --- Display ------------------------------------------------------------

void Director::setFrameSize(float w, float h) {
    frameSize = {w, h};
    recomputeFit();
}

void Director::setDesignResolutionSize(float w, float h, ResolutionPolicy p) {
    requestedDesign = {w, h};
    policy = p;
    recomputeFit();
}

// One side of the design size is kept and the other follows the frame's shape. With a 2000x1000
// frame and an 800x500 request, FIXED_HEIGHT gives 2 pixels per unit and a 1000x500 design;
// otherwise the width decides, giving 2.5 and 800x400.
void Director::recomputeFit() {
    // A surface without a size yet shows the design area as it is.
    if (frameSize.width <= 0 || frameSize.height <= 0 || requestedDesign.width <= 0 ||
        requestedDesign.height <= 0) {
        pixelsPerUnit = 1;
        designSize = requestedDesign;
        return;
    }
    if (policy == ResolutionPolicy::FIXED_HEIGHT) {
        pixelsPerUnit = frameSize.height / requestedDesign.height;
        designSize = {frameSize.width / pixelsPerUnit, requestedDesign.height};
    } else {
        pixelsPerUnit = frameSize.width / requestedDesign.width;
        designSize = {requestedDesign.width, frameSize.height / pixelsPerUnit};
    }
}

// Flips y as well as scaling, since the frame's origin is at the top and the design's at the
// bottom: at 2 pixels per unit in a frame 1000 high, (100, 200) becomes (50, 400).
Vec2 Director::convertToGL(const Vec2& p) const {
    return {p.x / pixelsPerUnit, (frameSize.height - p.y) / pixelsPerUnit};
}

Vec2 Director::convertToUI(const Vec2& p) const {
    return {p.x * pixelsPerUnit, frameSize.height - p.y * pixelsPerUnit};
}

// --- Scenes -------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (runningScene || !scene) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    runningScene = scene;
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    // Retained before the old request is released, so asking twice for the same scene cannot free
    // it in between.
    scene->retain();
    if (nextScene) nextScene->release();
    nextScene = scene;
}

void Director::replaceSceneWithFade(Scene* scene, float duration, Color3B color) {
    if (!scene) return;
    if (fade.active) {
        // A second request during a fade simply replaces its target.
        if (!fade.switched) {
            scene->retain();
            fade.incoming->release();
            fade.incoming = scene;
        } else {
            replaceScene(scene);
        }
        return;
    }
    scene->retain();
    // A duration of 0 or less switches and ends the fade in the next updateFade.
    fade = Fade{true, false, scene, std::max(0.0f, duration), 0, color};
}

void Director::setNextScene() {
    // The slot is emptied before any callback runs, so a scene requested from onExit or onEnter
    // stays queued for a later frame. Callers make sure nextScene is set.
    Scene* incoming = std::exchange(nextScene, nullptr);
    if (runningScene) {
        runningScene->onExit();
        runningScene->cleanup();
        // Into the pool: freed at the end of this frame, not under a callback.
        runningScene->autorelease();
        sceneLeftThisFrame = true;
    }
    runningScene = incoming;
    runningScene->onEnter();
}

void Director::updateFade(float dt) {
    if (!fade.active) return;
    fade.elapsed += dt;
    // The small tolerance keeps float rounding from delaying the switch by a frame.
    if (!fade.switched && fade.elapsed + 1e-6 >= fade.duration * 0.5) {
        // Set before the new scene enters: a fade requested from its onEnter then goes to
        // replaceScene instead of touching the emptied incoming slot.
        fade.switched = true;
        if (nextScene) nextScene->release();
        nextScene = fade.incoming;
        fade.incoming = nullptr;
        setNextScene();
    }
    // A long frame can pass both the middle and the end, so the switch and the finish may happen
    // in one call.
    if (fade.elapsed + 1e-6 >= fade.duration) fade = Fade{};
}

// --- The loop -----------------------------------------------------------

void Director::runOnMainThread(std::function<void()> task) {
    std::lock_guard lock(tasksMutex);
    mainThreadTasks.push_back(std::move(task));
}

void Director::runMainThreadTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(tasksMutex);
        // Tasks are taken out under the lock but run without it, so a task may queue another one,
        // which runs in the next frame.
        tasks.swap(mainThreadTasks);
    }
    for (auto& task : tasks) task();
}

void Director::mainLoop(float dt) {
    // Runs even while the animation is stopped, so a queued task can start it again.
    runMainThreadTasks();
    if (!animating) return;
    if (skipNextDelta) {
        dt = 0;
        skipNextDelta = false;
    }
    // Outside the pause check: a paused game still changes scenes.
    if (nextScene) setNextScene();
    if (!paused) {
        ++totalFrames;
        totalTime += dt;
        updateFade(dt);
        actionManager->update(dt);
        scheduler->update(dt);
    }
    // Must come before the texture clean-up: the scene that was left sits in this pool, and its
    // textures count as used until it is freed.
    AutoreleasePool::instance().drain();
    // Pictures only the old scene showed go with it.
    if (std::exchange(sceneLeftThisFrame, false)) TextureCache::instance().removeUnusedTextures();
}

Color4F Director::getClearColor() const { return runningScene ? runningScene->getClearColor() : Color4F{0, 0, 0, 1}; }

void Director::drawScene(Renderer& renderer) {
    screenRenderer = &renderer;
    if (runningScene) runningScene->visit(renderer, AffineTransform::identity());
    if (fade.active && fade.duration > 0) {
        double half = fade.duration * 0.5;
        // Rises from 0 to 1 up to the switch, then falls back. For a 1 second fade, 0.25 s and
        // 0.75 s both give 0.5, an alpha of 128.
        double t = fade.switched ? 1.0 - (fade.elapsed - half) / half : fade.elapsed / half;
        auto alpha = static_cast<uint8_t>(std::clamp(t, 0.0, 1.0) * 255.0 + 0.5);
        Color4B c{fade.color.r, fade.color.g, fade.color.b, alpha};
        Size s = designSize;
        Vertex quad[4] = {{{0, 0}, c, {0, 0}}, {{s.width, 0}, c, {1, 0}},
                          {{0, s.height}, c, {0, 1}}, {{s.width, s.height}, c, {1, 1}}};
        renderer.drawQuad(nullptr, quad, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    }
}

void Director::pause() { paused = true; }

void Director::resume() {
    // Resuming a game that is not paused must not cost it a frame's time.
    if (!paused) return;
    paused = false;
    skipNextDelta = true;
}

void Director::stopAnimation() { animating = false; }

void Director::startAnimation() {
    if (animating) return;
    animating = true;
    skipNextDelta = true;
}

void Director::end() {
    eventDispatcher->resetTouch();
    if (fade.incoming) fade.incoming->release();
    fade = Fade{};
    if (nextScene) std::exchange(nextScene, nullptr)->release();
    if (runningScene) {
        runningScene->onExit();
        runningScene->cleanup();
        // Released at once rather than through the pool, after onExit and cleanup have run.
        std::exchange(runningScene, nullptr)->release();
    }
    actionManager->removeAllActions();
    actionManager->purgeRemoved();
    // Frees the objects still waiting in the pool before the texture cache is emptied.
    AutoreleasePool::instance().drain();
    TextureCache::instance().removeAllTextures();
    screenRenderer = nullptr;
    paused = false;
    animating = true;
    skipNextDelta = false;
    totalFrames = 0;
    totalTime = 0;
}

}  // namespace eng
