#include "game/toolkit/demoClass.h"

#include <string>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "engine/widgets/RenderTexture.h"
#include "game/toolkit/HostBridge.h"

using namespace eng;

void demoClass::openRateGame() { HostBridge::call({HostMethod::OpenRateGame, {}}); }

void demoClass::ShareScreen() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    // Drawn while detached: a target inside the scene would draw into itself.
    RenderTexture* target = RenderTexture::create(1300, 768);
    target->setPosition(650, 384);
    target->begin();
    scene->visit();
    target->end();
    // The file is complete (written aside, then renamed over the old one)
    // before the host is asked to share it.
    const std::string path = FileUtils::instance().getWritablePath() + "Image_Save.png";
    if (!target->saveToFile(path)) {
        log("cannot save the shared picture to %s", path.c_str());
        return;
    }
    HostBridge::call({HostMethod::ShareDialog, std::string("Image_Save.png")});
}
