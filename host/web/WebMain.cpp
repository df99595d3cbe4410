// The game as a web page (docs/web.md). page.js starts the program once the
// pack and the player's store are in the file system: it plays in real time
// (with --level N for ?level=N), or with --automation and the headless flags
// made of the page's URL it waits for window.cradle.command(line).
#include <emscripten.h>

#include <iostream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/services/KeyValueStore.h"
#include "host/shared/LaunchOptions.h"
#include "host/automation/SceneQueries.h"
#include "host/web/PageAutomation.h"
#include "host/web/WebGame.h"
#include "host/web/WebPacks.h"

namespace {

// Both live as long as the page.
WebGame* game = nullptr;
PageAutomation* automation = nullptr;
std::string lastAnswer;

void playFrame(void*) { game->frame(); }

}  // namespace

extern "C" {

// One line of the script language; the lines it printed. Only with ?automation.
EMSCRIPTEN_KEEPALIVE const char* cradle_command(const char* line) {
    lastAnswer = automation ? automation->command(line) : "fail the page is not in automation mode\n";
    return lastAnswer.c_str();
}

// The tab was hidden or the page is being closed (1), or shown again (0).
EMSCRIPTEN_KEEPALIVE void cradle_page_hidden(int hidden) {
    if (game) game->pageHidden(hidden != 0);
}

// The player's store file was replaced by page.js with what another tab
// saved: the game takes it and puts its own unsaved changes over it.
EMSCRIPTEN_KEEPALIVE void cradle_store_changed() {
    auto& store = eng::KeyValueStore::instance();
    if (store.filePath() == BrowserStore::storePath()) store.flush();
}

// The canvas's drawing context was lost (nothing is drawn until it is back),
// and given back: 1 when the game draws again, 0 when it cannot.
EMSCRIPTEN_KEEPALIVE void cradle_drawing_lost() {
    if (game) game->drawingLost();
}
EMSCRIPTEN_KEEPALIVE int cradle_drawing_restored() {
    if (automation) automation->drawingRestored();
    return !game || game->drawingRestored() ? 1 : 0;
}

// For tests of the real-time page: the running scene's layer, and where the
// first visible node showing IMAGE is, as "X Y" in CSS pixels of the canvas
// (empty when none is).
EMSCRIPTEN_KEEPALIVE const char* cradle_scene() {
    lastAnswer = scene_queries::sceneLayerName(eng::Director::getInstance()->getRunningScene());
    return lastAnswer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* cradle_locate(const char* image) {
    lastAnswer.clear();
    eng::Director* director = eng::Director::getInstance();
    for (const auto& node : scene_queries::findImage(director->getRunningScene(), image)) {
        if (!node.visible) continue;
        eng::Vec2 pixels = director->convertToUI({node.box.getMidX(), node.box.getMidY()});
        double ratio = game ? game->pixelRatio() : 1.0;
        lastAnswer = std::to_string(pixels.x / ratio) + " " + std::to_string(pixels.y / ratio);
        break;
    }
    return lastAnswer.c_str();
}

// For the benchmark and the tests: the mean milliseconds of the game's frames
// since the last call, and the frames played so far.
EMSCRIPTEN_KEEPALIVE double cradle_frame_work() { return game ? game->takeMeanFrameWork() : 0; }
EMSCRIPTEN_KEEPALIVE double cradle_frames() { return game ? static_cast<double>(game->framesPlayed()) : 0; }

// The drawing buffer's share of the device's pixels (resolution.js); the
// popup on top of the running scene, for the benchmark (empty: none).
EMSCRIPTEN_KEEPALIVE void cradle_set_resolution(double scale) {
    if (game) game->setResolution(scale);
}
EMSCRIPTEN_KEEPALIVE const char* cradle_popup() {
    lastAnswer = scene_queries::topPopup(eng::Director::getInstance()->getRunningScene());
    return lastAnswer.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments.front() == "--automation") {
        arguments.erase(arguments.begin());
        automation = new PageAutomation();
        bool started = automation->start(arguments, std::cerr);
        EM_ASM({ Module.cradleStarted($0); }, started ? 1 : 0);
        return 0;
    }
    // Real time; ?level=N routes to a level as --level does on the desktop.
    ParsedOptions parsed = parseLaunchOptions(arguments);
    if (!parsed.error.empty()) std::cerr << "cradle: " << parsed.error << "; starting on the title\n";
    // The level packs still on their way, before --level routes to one.
    startWebPacks();
    game = new WebGame(std::cerr);
    if (!game->start(parsed.error.empty() ? parsed.options.level : std::nullopt)) {
        EM_ASM({ Module.cradleStarted(0); });
        return 0;
    }
    EM_ASM({ Module.cradleStarted(1); });
    emscripten_set_main_loop_arg(playFrame, nullptr, 0, 0);
    return 0;
}
