#pragma once
// The game's state that lives as long as the process (never stored), and the
// names of the flags kept in the persistent store, which the Java host shares.
#include <functional>
#include <variant>
#include <vector>

#include "engine/core/Types.h"

// Current level, 1 to 9 (0 while the level map is shown).
extern int WhichLevel;
// Background music on; sound effects always play.
extern bool music;
// Music volume whenever music is switched on.
extern float BgVolume;
// How far full-screen layers move right so the 1300 x 768 area stays centred.
extern float WidthAdjust;
// Where the level map was left scrolled.
extern eng::Vec2 LevelScreenCurrentPosi;
// The level map has made its first-visit pan.
extern bool isMainScreen;
// Play area chosen in the playroom.
extern int babyPlayingItem;
// Juice the mother wishes for in level 1.
extern int WhichJuice;
// Sound ids of the last tool entry and exit sounds.
extern unsigned int SoundEntry;
extern unsigned int SoundExit;

// One row per global: its name, where it lives and how it goes back to its
// value at program start. The start values, resetGlobals and the
// automation's view of the globals all come from this one table.
using GlobalRef = std::variant<int*, bool*, float*, unsigned int*, eng::Vec2*>;
struct GameGlobal {
    template <class T>
    GameGlobal(const char* key, T* at, T start) : name(key), where(at), reset([at, start] { *at = start; }) {}
    const char* name;
    GlobalRef where;
    std::function<void()> reset;
};
const std::vector<GameGlobal>& gameGlobals();

// Puts every global back to its value at program start.
void resetGlobals();

// Persistent keys.
namespace keys {
inline constexpr const char* IsFirstTime = "IsFirstTime";
inline constexpr const char* WatchAdShowSuccessFully = "WatchAdShowSuccessFully";
inline constexpr const char* AdScaleRatio = "AdScaleRatio";
inline constexpr const char* isAdLoaded = "isAdLoaded";
// "WatchAdLevel1" ... "WatchAdLevel10".
inline constexpr const char* WatchAdLevelPrefix = "WatchAdLevel";
// The play area whose offer was opened last (0: none waiting for a reward),
// so that a reward the host reports after the game was killed goes to it.
inline constexpr const char* WatchAdOfferArea = "WatchAdOfferArea";
}  // namespace keys
