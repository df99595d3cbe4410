/*
 * Turns a level number into the scene to show and makes it the running one. `GoToLevel` records
 * the level in the global `WhichLevel` and hands over to `RedirectView`, which wraps around after
 * the last level, switches the banners and then picks the level or the loading screen.
 */
#include "game/shell/RedirectView.h"

#include "engine/core/Director.h"
#include "engine/services/Log.h"
#include "game/baby/BabyCare.h"
#include "game/baby/BabyPlaying.h"
#include "game/baby/BabySleeping.h"
#include "game/baby/Baby_Eating.h"
#include "game/mother/Dressup.h"
#include "game/mother/MommyCleaning.h"
#include "game/mother/Mommy_Born.h"
#include "game/mother/Mommy_Eating.h"
#include "game/mother/SpaView.h"
#include "game/shell/Globals.h"
#include "game/shell/LevelScreen.h"
#include "game/shell/Loading_Screen.h"
#include "game/toolkit/LevelPacks.h"
#include "game/toolkit/Plumora.h"

using namespace eng;

namespace {

// The scene for a level number, or null for a number without a scene.
Scene* sceneForLevel(int level) {
    // Only the chosen scene is built. A new level needs a case here and a higher wrap limit in
    // `RedirectView`.
    switch (level) {
    case 0: return LevelScreen::createScene();
    case 1: return Mommy_Eating::createScene();
    case 2: return Dressup::createScene();
    case 3: return SpaView::createScene();
    case 4: return MommyCleaning::createScene();
    case 5: return Mommy_Born::createScene();
    case 6: return BabyCare::createScene();
    case 7: return Baby_Eating::createScene();
    case 8: return BabyPlaying::createScene();
    case 9: return BabySleeping::createScene();
    default: return nullptr;
    }
}

}  // namespace

void RedirectView(int level) {
    // The test reads `WhichLevel`, not the argument: with `WhichLevel` at 10, even a call for
    // level 0 opens level 1.
    if (WhichLevel >= 10) {
        WhichLevel = 1;
        level = 1;
    }
    Plumora::hideRectangleBanner();
    Plumora::showBannerAdsTop();
    // A level whose pictures have not arrived waits for them on the loading
    // screen, never showing a missing picture.
    Scene* scene = levelPackReady(level) ? sceneForLevel(level) : Loading_Screen::createSceneWaitingFor(level);
    // The banners have been switched by now, even though the scene stays.
    if (!scene) {
        log("RedirectView: no scene for level %d", level);
        return;
    }
    Director::getInstance()->replaceScene(scene);
}

void GoToLevel(int level) {
    // Set first, because `RedirectView` reads it: `GoToLevel(3)` opens level 3 even if
    // `WhichLevel` was 10. The map, 0, leaves it alone.
    if (level >= 1) WhichLevel = level;
    RedirectView(level);
}
