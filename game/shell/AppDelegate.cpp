#include "game/shell/AppDelegate.h"

#include <algorithm>
#include <random>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/widgets/RenderTexture.h"
#include "game/shell/Globals.h"
#include "game/shell/MainScreen.h"
#include "game/shell/RedirectView.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/Nudge.h"
#include "game/toolkit/Plumora.h"

using namespace eng;

void AppDelegate::fitDesignArea(Size frame) {
    Director* director = Director::getInstance();
    // A surface without a size yet has no shape: lay out for the design
    // area itself rather than divide by zero.
    if (frame.width <= 0 || frame.height <= 0) {
        frame = {1300, 768};
        director->setFrameSize(frame.width, frame.height);
    }
    const float designRatio = 1300.0f / 768.0f;
    const float screenRatio = frame.width / frame.height;
    float w = 1300, h = 768;
    bool narrower = false;
    // A wider frame widens the area: 1920 x 1080 has a ratio of 1.778 against 1.693, so w becomes
    // about 1365 and h stays 768. A narrower one raises h: 1024 x 768 gives 1300 x 975.
    if (screenRatio > designRatio) {
        w = 1300 * screenRatio / designRatio;
    } else if (screenRatio < designRatio) {
        h = 768 * designRatio / screenRatio;
        narrower = true;
    }
    log("final design res width: %4.4f; height: %4.4f; ar: %4.4f;\n", w, h, w / h);
    // Half of the extra width, about 32.7 for a w of 1365, and 0 when the frame is not wider.
    WidthAdjust = std::max(0.0f, (w - 1300) * 0.5f);
    if (narrower || h > 768) {
        WidthAdjust = 0;
        director->setDesignResolutionSize(w, 768, ResolutionPolicy::FIXED_WIDTH);
    } else {
        director->setDesignResolutionSize(w, h, ResolutionPolicy::FIXED_HEIGHT);
    }
}

uint32_t AppDelegate::freshSeed() { return std::random_device{}(); }

void AppDelegate::start(uint32_t seed, std::optional<int> level) {
    Random::shared().seed(seed);
    launch();
    if (level) GoToLevel(*level);
}

bool AppDelegate::applicationDidFinishLaunching() {
    start(freshSeed());
    return true;
}

void AppDelegate::launch() {
    Director* director = Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    fitDesignArea(director->getFrameSize());
    LevelScreenCurrentPosi = {WidthAdjust + 0, 0};
    Nudge::forgetTheChild();
    PlayBackgroundMusic("MUSIC.mp3", BgVolume);

    KeyValueStore& store = KeyValueStore::instance();
    // A reward is granted to the game that showed the video, never to
    // another game saving into the same store.
    store.keepOwn(keys::WatchAdShowSuccessFully);
    if (!store.getBoolForKey(keys::IsFirstTime)) {
        store.setBoolForKey(keys::IsFirstTime, true);
        // Only where nothing is saved: another game may have unlocked an
        // area since this one read the store.
        for (int n = 1; n <= 10; ++n) store.fillBoolIfAbsent(keys::WatchAdLevelPrefix + std::to_string(n), false);
        store.flush();
    }
    store.setFloatForKey(keys::AdScaleRatio, 1.0f);
    store.flush();
    store.setBoolForKey(keys::isAdLoaded, false);
    store.flush();

    AudioEngine::instance().setBackgroundMusicVolume(BgVolume);
    AudioEngine::instance().setEffectsVolume(1.2f);

    Scene* title = MainScreen::createScene();
    Plumora::showBannerAdsTop();
    director->runWithScene(title);
}

// A game in the background (a hidden tab, a minimised window, another app)
// is still and silent; the pictures drawn at run time are kept, as the
// device may drop them meanwhile.
void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    AudioEngine::instance().pause();
    RenderTexture::keepAllPixels();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    AudioEngine::instance().resume();
}
