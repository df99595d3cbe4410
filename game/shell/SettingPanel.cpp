/*
 * Runs the gear menu and the Next button laid over a level. `init` builds the five items and, a
 * moment later, lines the panel up with its host; from then on the menu sends each tap to
 * `ActionOnSettingPanel`, which picks the action by the item's tag. The position in `items`, the
 * `Item` enum and the tags 1000 to 1004 share one order and must change together. Two things block
 * taps: disabled items while the menu moves, and an action running on the panel while a delayed
 * step is pending.
 */
#include "game/shell/SettingPanel.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/widgets/Menu.h"
#include "game/shell/ExitPopup.h"
#include "game/shell/Globals.h"
#include "game/shell/Loading_Screen.h"
#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/Plumora.h"

using namespace eng;

namespace {
// The panel sits a little lower than its host.
constexpr float kPanelY = -35;

// A host that is not a `GameLayer` is shifted like an ordinary level.
bool keepsItsPlace(const Node* host) {
    auto* layer = dynamic_cast<const GameLayer*>(host);
    return layer && layer->keepsPlaceUnderPanel();
}
}  // namespace

bool SettingPanel::init() {
    if (!Layer::init()) return false;
    setSettingPanel();
    // The panel has no parent yet during `init`, since `addLevelPanel` adds it to the level only
    // afterwards. The short delay lets the shift find its host.
    scheduleOnce([this](float) { shiftHostAndPanel(); }, 0.005f, "shiftHostAndPanel");
    return true;
}

void SettingPanel::setSettingPanel() {
    itemCount = 3;
    static const char* const pictures[5] = {"Setting_Setting.png", "Setting_Menu.png", "Setting_SoundOn.png",
                                            "Setting_MoreApp.png", "Setting_Next.png"};
    for (int i = 0; i < 5; ++i) {
        items[i] = MenuItemImage::create(pictures[i], pictures[i], [this](MenuItem* sender) { ActionOnSettingPanel(sender); });
        items[i]->setTag(1000 + i);
    }
    Size win = Director::getInstance()->getWinSize();
    items[Next]->setPosition(win.width - 70, win.height - 120);
    items[Next]->setVisible(false);

    menu = Menu::create(items[Next], items[MoreApps], items[Sound], items[Home], items[Gear]);
    menu->setPosition(0, 0);
    addChild(menu);

    if (!music) {
        items[Sound]->setNormalImage(Sprite::create("Setting_SoundOff.png"));
        items[Sound]->setSelectedImage(Sprite::create("Setting_SoundOff.png"));
        AudioEngine::instance().setBackgroundMusicVolume(0);
    }
    // Runs from Gear to MoreApps, 0 to 3, and leaves Next at its own place. The three drop-down
    // items start hidden on top of the gear, which is where the first drop measures from.
    for (int i = 0; i <= itemCount; ++i) {
        items[i]->setPosition(70, win.height - 120);
        items[i]->setEnabled(true);
        items[i]->setVisible(i == Gear);
    }
    isOpen = 0;
    setPositionY(kPanelY);
}

void SettingPanel::shiftHostAndPanel() {
    Node* host = getParent();
    if (host) host->setPositionX(keepsItsPlace(host) ? 0 : WidthAdjust);
    // Cancels the host's shift: with `WidthAdjust` 100 the host stands at 100 and the panel at
    // -100 inside it, so at 0 on the screen.
    setPositionX(-WidthAdjust);
    // A host drawn at another scale (level 6's bed) would carry the panel
    // with it and push Next past the screen's edge: the panel undoes the
    // host's scale and height, so its buttons sit where they sit on every
    // level. Both scale about the middle of the design area.
    if (host && host->getScale() != 1) {
        // For example, with `WidthAdjust` 100 and a host at scale 0.5 and height 40, the panel
        // gets scale 2 and position (-200, -150). The host halves that to (-100, -75) and adds its
        // own (100, 40), which gives (0, -35), the place on an unscaled level.
        const float scale = host->getScale();
        setScale(1 / scale);
        setPosition(-WidthAdjust / scale, (kPanelY - host->getPositionY()) / scale);
    }
}

void SettingPanel::ActionOnSettingPanel(MenuItem* sender) {
    // The home and Next delays run on the panel itself.
    if (getNumberOfRunningActions() > 0) return;
    switch (sender->getTag()) {
    case 1000: toggleDropDown(); break;
    case 1001: askToLeave(); break;
    case 1002: switchSound(); break;
    case 1003: Plumora::showMoreApps(); break;
    case 1004: goToNextLevel(); break;
    default: break;
    }
}

float SettingPanel::dropHeight(int i) const { return items[Home + i]->getBoundingBox().size.height; }

void SettingPanel::toggleDropDown() {
    ScaleInOutEffectOnce(items[Gear]);
    TapSound();
    // The drop is measured from where Home is now. While the menu is closed, that is the gear's
    // place.
    Vec2 home = items[Home]->getPosition();
    if (isOpen) {
        isOpen = 0;
        for (int i = 0; i < 3; ++i) {
            MenuItem* item = items[Home + i];
            item->stopAllActions();
            item->setScale(1.0f);
            item->runAction(Sequence::create(MoveTo::create(1.0f, items[Gear]->getPosition()), Hide::create()));
        }
    } else {
        isOpen = 1;
        for (int i = 0; i < 3; ++i) {
            MenuItem* item = items[Home + i];
            item->stopAllActions();
            // A tap effect cut short by `stopAllActions` could leave the item at an odd scale, and
            // `dropHeight` measures the scaled box, so the scale is reset first.
            item->setScale(1.0f);
            float h = dropHeight(i);
            // With items 80 high, Home, Sound and MoreApps land 80, 160 and 240 below the start.
            item->runAction(Spawn::create(Show::create(), EaseBackOut::create(MoveTo::create(
                                                              1.0f, {home.x, home.y - h * float(i + 1)}))));
        }
    }
    // The items stay disabled for the 1 s the move takes, so the next toggle starts from items at
    // rest.
    disableForAMoment();
}

void SettingPanel::askToLeave() {
    // Comes before the tap sound, which it would otherwise cut off.
    AudioEngine::instance().stopAllEffects();
    ScaleInOutEffectOnce(items[Home]);
    TapSound();
    // Running on the panel, this delay also makes `ActionOnSettingPanel` ignore further taps until
    // the popup is up.
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                   if (ExitPopup* popup = createLayer<ExitPopup>()) addChild(popup, 100, 1000);
                               })));
}

void SettingPanel::switchSound() {
    ScaleInOutEffectOnce(items[Sound]);
    TapSound();
    music = !music;
    // A whisper rather than silence: the music keeps its place.
    AudioEngine::instance().setBackgroundMusicVolume(music ? BgVolume : 0.0000001f);
    const char* picture = music ? "Setting_SoundOn.png" : "Setting_SoundOff.png";
    // Each state gets a sprite of its own, as a node can have only one parent.
    items[Sound]->setNormalImage(Sprite::create(picture));
    items[Sound]->setSelectedImage(Sprite::create(picture));
}

void SettingPanel::goToNextLevel() {
    // The items are not enabled again here: the scene is replaced 1 s later.
    setItemsEnabled(false);
    TapSound();
    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([] {
                                   Director::getInstance()->replaceScene(Loading_Screen::createScene());
                               })));
}

void SettingPanel::setItemsEnabled(bool enabled) {
    // Includes Next, so it cannot be tapped during a menu move either.
    for (MenuItemImage* item : items) item->setEnabled(enabled);
}

void SettingPanel::disableForAMoment() {
    setItemsEnabled(false);
    scheduleOnce([this](float) { EnabledPanel(); }, 1.0f, "EnabledPanel");
}

void SettingPanel::EnabledPanel() { setItemsEnabled(true); }

void SettingPanel::OpenSettingPanel() {
    // Next appears below but takes taps only after this second, when the items have come to rest.
    disableForAMoment();
    Vec2 home = items[Home]->getPosition();
    for (int i = 0; i < 3; ++i) {
        MenuItem* item = items[Home + i];
        item->stopAllActions();
        float h = dropHeight(i);
        // Each row adds a gap of 10: with items 80 high the drops are 90, 180 and 270 from Home's
        // present place.
        float drop = h * float(i + 1) + 10 * float(i + 1);
        item->runAction(EaseBackOut::create(MoveTo::create(1.0f, {home.x, home.y - drop})));
    }
    items[Next]->setVisible(true);
    ScaleInOutEffect(items[Next]);
}
