#include "game/toolkit/Helpers.h"

#include <memory>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/services/Random.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/ProgressTimer.h"
#include "engine/widgets/Still.h"
#include "game/shell/Globals.h"

using namespace eng;

AudioEngine& audio() { return AudioEngine::instance(); }

namespace {

// The tag of a ToolExit's action.
constexpr int kLeavingTag = 0x7e0e;

// Stops the previous sound of the same kind, then starts the new one.
void replaceSound(unsigned int& id, const char* file) {
    // The old sound has to stop first: the next line overwrites its id, and after that nothing
    // here could reach it.
    audio().stopEffect(id);
    id = audio().playEffect(file);
}

}  // namespace

// --- Pictures -------------------------------------------------------------

std::string numbered(const char* stem, int n) { return stem + std::to_string(n) + ".png"; }

// Half the content size, so a node of 200 by 100 gives {100, 50}.
Vec2 centreOf(const Node* node) {
    Size s = node->getContentSize();
    return {s.width / 2, s.height / 2};
}

std::vector<std::string> numberedFiles(const char* stem, int first, int last) {
    std::vector<std::string> files;
    // Both ends are included, and a `last` below `first` gives an empty list.
    for (int n = first; n <= last; ++n) files.push_back(numbered(stem, n));
    return files;
}

// The length is files times delay times loops: three files at 0.1 s played twice take 0.6 s.
Animate* picturesAnimation(const std::vector<std::string>& files, float delayPerFrame, unsigned loops) {
    Animation* animation = Animation::create();
    for (const std::string& file : files) animation->addSpriteFrameWithFile(file);
    animation->setDelayPerUnit(delayPerFrame);
    animation->setLoops(loops);
    return Animate::create(animation);
}

Animate* showPicture(const std::string& file, float seconds) { return picturesAnimation({file}, seconds); }

ProgressTimer* createBar(const std::string& file, BarGrowth growth, float percent) {
    ProgressTimer* bar = ProgressTimer::create(Sprite::create(file));
    bar->setType(ProgressTimer::Type::BAR);
    // The midpoint names the edge that stays put and the change rate the axis that grows. With x
    // at 0 and a rate of {1, 0}, only the width follows the percentage, starting at the left edge.
    if (growth == BarGrowth::FromLeft) {
        bar->setMidpoint({0, 0.5f});
        bar->setBarChangeRate({1, 0});
    } else {
        bar->setMidpoint({0.5f, 0});
        bar->setBarChangeRate({0, 1});
    }
    bar->setPercentage(percent);
    return bar;
}

ProgressTimer* addBar(Node* parent, const std::string& file, Vec2 position, BarGrowth growth, float percent, int z) {
    ProgressTimer* bar = createBar(file, growth, percent);
    bar->setPosition(position);
    parent->addChild(bar, z);
    return bar;
}

namespace {
// addDimBackdrop() gives the backdrop this name, and the still helpers look it up by the same
// name. A popup whose backdrop lacks it is never dimmed into its still.
const char* const kDimBackdrop = "dim backdrop";
}  // namespace

LayerColor* addDimBackdrop(Node* popup, uint8_t alpha) {
    LayerColor* backdrop = LayerColor::create({0, 0, 0, alpha}, 2600, 768);
    backdrop->setPosition(0, 0);
    // Doubling the 2600 by 768 layer makes it cover 5200 by 1536 units.
    backdrop->setScale(2);
    popup->addChild(backdrop, 0, kDimBackdrop);
    return backdrop;
}

// --- Sprites --------------------------------------------------------------

Sprite* createSprite(Node* parent, const std::string& fileName, Vec2 position) {
    Sprite* sprite = Sprite::create(fileName);
    sprite->setPosition(position);
    parent->addChild(sprite, 0);
    return sprite;
}

// The shorter overload adds the sprite at z 0, so its order is corrected once it has a parent.
Sprite* createSprite(Node* parent, const std::string& fileName, Vec2 position, int z) {
    Sprite* sprite = createSprite(parent, fileName, position);
    sprite->setLocalZOrder(z);
    return sprite;
}

Sprite* createSprite(Node* parent, Texture2D* texture, Vec2 position, int z) {
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    return sprite;
}

// --- Sounds ---------------------------------------------------------------

void PlaySound(const std::string& fileName) { audio().playEffect(fileName, false, 1.0f, 0.0f, 1.0f); }
void TapSound() { PlaySound("TapSound.mp3"); }
void TapButtonSound() { PlaySound("TapSound.mp3"); }

void PlayBackgroundMusic(const std::string& fileName, float volume) {
    audio().stopBackgroundMusic(false);
    audio().playBackgroundMusic(fileName, true);
    audio().setBackgroundMusicVolume(volume);
}

void AppriciationSound(Node* timer) {
    // The delay started below is the whole cooldown: while it runs, the timer node has a running
    // action and further calls return here. Any other action on that node would silence the praise
    // too.
    if (timer->getNumberOfRunningActions() > 0) return;
    timer->runAction(DelayTime::create(3.0f));
    static const char* const praise[] = {
        "amazing.mp3",   "awesome.mp3",  "beautiful.mp3", "excellent.mp3",
        "fantastic.mp3", "great.mp3",    "perfect.mp3",   "welldone.mp3",
        "wonderful.mp3", "you_are_very_telented.mp3", "you_have_got_skills.mp3",
    };
    // The draw comes after the cooldown has begun, so a quiet result also uses up its 3 s. A
    // number is one above its index: 11 plays praise[10], the last entry. A longer list needs both
    // the limit below and this range looked at again.
    int number = Random::shared().intInclusive(1, 15);
    if (number <= 11) PlaySound(praise[number - 1]);  // 12 to 15 stay quiet
}

// --- Motions --------------------------------------------------------------

void ScaleInOutEffect(Node* node) {
    // One pulse takes a second, and it repeats until the node's actions are stopped. The scales
    // are absolute, so a node that had another scale ends each pulse at 1.0.
    node->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.5f, 1.1f), ScaleTo::create(0.5f, 1.0f))));
}

void ScaleInOutEffectOnce(Node* node) {
    node->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.2f, 1.0f)));
}

// The sound sits inside the sequence so that it starts with the move and not with the call.
// EaseBackOut carries the node a little past `target` before it settles there.
void ToolEntry(Node* node, Vec2 target, float delay) {
    node->runAction(Sequence::create(DelayTime::create(delay),
                                     CallFunc::create([] { replaceSound(SoundEntry, "panel_come.mp3"); }),
                                     EaseBackOut::create(MoveTo::create(0.5f, target))));
}

void ToolExit(Node* node, Vec2 target, float delay) {
    auto* sound = CallFunc::create([] { replaceSound(SoundExit, "pop_up_close.mp3"); });
    Action* exit = node->runAction(
        Sequence::create(DelayTime::create(delay), sound, EaseBackIn::create(MoveTo::create(0.5f, target))));
    // The tag goes on the whole sequence, delay included, so isLeaving() answers true before the
    // tool has begun to move.
    exit->setTag(kLeavingTag);
}

// No flag is stored: the answer follows the running action, so stopping the tool's actions also
// ends its leaving.
bool isLeaving(const Node* node) { return node->getActionByTag(kLeavingTag) != nullptr; }

// Grows from whatever scale the node has now, so the caller sets the small starting scale. The
// position is not used.
void PopupOpen(Node* node, Vec2 /*position*/, float delay) {
    node->runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([] { PlaySound("panel_come.mp3"); }),
                                     ScaleTo::create(0.5f, 1.0f)));
}

void PopupClose(Node* node, Vec2 /*position*/, float delay) {
    // The still ends after the delay but before the shrinking, so the live screen is back when the
    // popup starts to uncover it. RemoveSelf comes last and takes the node from its parent; a
    // caller must not count on the node after that.
    node->runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([node] {
                                         PlaySound("pop_up_close.mp3");
                                         endStillBeneath(node);
                                     }),
                                     ScaleTo::create(0.5f, 0.0f), RemoveSelf::create()));
}

void standStillBeneath(Node* popup, Still* still) {
    still->retake();
    // From the next frame: the popup makes its pictures in the frame it
    // opens, and taking the still there as well would double that frame.
    RefPtr<Still> kept = still;
    popup->scheduleOnce(
        [popup, kept](float) {
            // The parent is looked up when the callback runs, as the popup may have lost it since
            // the call. The captured RefPtr keeps the still alive until then.
            if (Node* parent = popup->getParent()) parent->setStandInBeneath(popup, kept.get());
        },
        0, "stand still beneath");
}

void dimStillBeneath(Node* popup) {
    Node* parent = popup->getParent();
    auto* still = parent ? dynamic_cast<Still*>(parent->getStandInBeneath(popup)) : nullptr;
    Node* backdrop = popup->getChildByName(kDimBackdrop);
    // Without both a still and a named backdrop nothing changes, and the popup goes on drawing its
    // own backdrop.
    if (!still || !backdrop) return;
    still->include(backdrop);
    // With the backdrop in the picture, showing the popup's own as well would dim the screen
    // twice: at half alpha, a quarter of the light would be left instead of half.
    backdrop->setVisible(false);
}

void endStillBeneath(Node* popup) {
    Node* parent = popup->getParent();
    StandIn* standIn = parent ? parent->getStandInBeneath(popup) : nullptr;
    // Popups without a still end here, which lets PopupClose() call this for every popup.
    if (!standIn) return;
    // The level keeps its still for the next popup: what it drew over the
    // picture (this popup's backdrop) goes with this popup.
    if (auto* still = dynamic_cast<Still*>(standIn)) still->retake();
    parent->setStandInBeneath(nullptr, nullptr);
    // The picture that carried the dimming is no longer drawn, so the popup's own backdrop takes
    // over again.
    if (Node* backdrop = popup->getChildByName(kDimBackdrop)) backdrop->setVisible(true);
}

void prepareAhead(Node* timer, std::vector<RefPtr<Texture2D>> pictures) {
    // The list is shared so that each run of the callback finds it shortened by the run before.
    auto left = std::make_shared<std::vector<RefPtr<Texture2D>>>(std::move(pictures));
    timer->schedule(
        [timer, left](float) {
            Renderer* renderer = Renderer::openForRenderTextures();
            if (renderer && !left->empty()) {
                // Pictures are taken from the back, so the last one in the list is uploaded first.
                renderer->prepare(left->back().get());
                left->pop_back();
            }
            // Three pictures take three runs, the third of which also ends the schedule. With no
            // renderer open, or an empty list, the first run ends it and nothing is uploaded.
            if (!renderer || left->empty()) timer->unschedule("prepare ahead");
        },
        "prepare ahead");
}

// --- Particles ------------------------------------------------------------

ParticleSystem* WaterBubble(Node* parent, Vec2 position, int z) {
    ParticleSystem* bubbles = ParticleSystemQuad::create("flowerFall_Main.plist");
    bubbles->setPosition(position);
    parent->addChild(bubbles, z);
    // Set after the plist is loaded, so it replaces the duration given there.
    bubbles->setDuration(-1);
    return bubbles;
}

namespace {

// Some levels share a burst, such as 1 and 5. A level outside 1 to 9 gets the same one as levels 3
// and 6.
const char* toolParticleFor(int level) {
    switch (level) {
    case 1: return "ToolCompleteParti5.plist";
    case 2: return "ToolCompleteParti1.plist";
    case 3: return "ToolCompleteParti4.plist";
    case 4: return "ToolCompleteParti6.plist";
    case 5: return "ToolCompleteParti5.plist";
    case 6: return "ToolCompleteParti4.plist";
    case 7: return "ToolCompleteParti1.plist";
    case 8: return "ToolCompleteParti3.plist";
    case 9: return "ToolCompleteParti6.plist";
    default: return "ToolCompleteParti4.plist";
    }
}

}  // namespace

// With `toolParticle` false, `position` is ignored. With it true, the picture depends on
// WhichLevel at the moment of the call. A burst made with `removeWhenDone` leaves its parent by
// itself, so the returned pointer should not be kept beyond its end.
ParticleSystem* AddParticle(Node* parent, Vec2 position, bool stopAtOnce, bool removeWhenDone, int z,
                            bool toolParticle) {
    // A phase or level ends with the big burst at the bottom centre.
    const char* file = toolParticle ? toolParticleFor(WhichLevel) : "PhaseComplete1.plist";
    ParticleSystem* burst = ParticleSystemQuad::create(file);
    burst->setPosition(toolParticle ? position : Vec2{650, -10});
    parent->addChild(burst, z);
    burst->setAutoRemoveOnFinish(removeWhenDone);
    if (stopAtOnce) burst->stopSystem();
    PlaySound(toolParticle ? "PARTICLE.mp3" : "cheer.mp3");
    return burst;
}
