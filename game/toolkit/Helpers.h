#pragma once
// The helpers every screen uses to place sprites, play sounds, celebrate with
// particles and move tools and popups in and out. Sound effects always play,
// whatever the music switch says.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Texture2D.h"
#include "engine/core/Types.h"

namespace eng {
class Animate;
class AudioEngine;
class LayerColor;
class Node;
class ParticleSystem;
class ProgressTimer;
class Sprite;
class Still;
}  // namespace eng

// A numbered picture: numbered("ME_Bread", 2) is "ME_Bread2.png".
std::string numbered(const char* stem, int n);
// The middle of a node's own picture, in its own space: where children that
// sit "at its centre" go.
eng::Vec2 centreOf(const eng::Node* node);
// Numbered pictures first..last: numberedFiles("MB_Film", 1, 3) is
// "MB_Film1.png", "MB_Film2.png", "MB_Film3.png".
std::vector<std::string> numberedFiles(const char* stem, int first, int last);
// A frame animation of whole pictures, each shown `delayPerFrame` seconds,
// the run played `loops` times; the last picture stays.
eng::Animate* picturesAnimation(const std::vector<std::string>& files, float delayPerFrame, unsigned loops = 1);
// Swaps a sprite's picture as a one-frame animation held `seconds`, so the
// node counts as busy for that moment.
eng::Animate* showPicture(const std::string& file, float seconds = 0.1f);

// Sprites: made from a file (or texture), placed, added to the parent.
eng::Sprite* createSprite(eng::Node* parent, const std::string& fileName, eng::Vec2 position);
eng::Sprite* createSprite(eng::Node* parent, const std::string& fileName, eng::Vec2 position, int z);
eng::Sprite* createSprite(eng::Node* parent, eng::Texture2D* texture, eng::Vec2 position, int z);

// Bars: a picture that shows `percent` of itself, growing from its left
// edge or from its bottom edge.
enum class BarGrowth { FromLeft, FromBottom };
eng::ProgressTimer* createBar(const std::string& file, BarGrowth growth, float percent);
// The same, placed in `parent` (usually at the centre of its jar or glass).
eng::ProgressTimer* addBar(eng::Node* parent, const std::string& file, eng::Vec2 position, BarGrowth growth,
                           float percent, int z = 0);

// The dimmed screen under a popup, behind everything of the popup (z 0),
// wide enough for every screen shape and for the panel's shift.
eng::LayerColor* addDimBackdrop(eng::Node* popup, uint8_t alpha);

// The sound engine, for effects kept by id to be stopped later.
eng::AudioEngine& audio();
// Sounds, each played once.
void PlaySound(const std::string& fileName);
void TapSound();
void TapButtonSound();
void PlayBackgroundMusic(const std::string& fileName, float volume);
// Spoken praise, at most once every 3 s per timer node (which must not be
// running other actions).
void AppriciationSound(eng::Node* timer);

// Motions.
void ScaleInOutEffect(eng::Node* node);
void ScaleInOutEffectOnce(eng::Node* node);
void ToolEntry(eng::Node* node, eng::Vec2 target, float delay);
void ToolExit(eng::Node* node, eng::Vec2 target, float delay);
// True from a ToolExit call until the tool has gone: a leaving tool cannot
// be taken.
bool isLeaving(const eng::Node* node);
void PopupOpen(eng::Node* node, eng::Vec2 position, float delay);
// Closing ends the still beneath the popup, if it has one: the screen moves
// again as the popup shrinks.
void PopupClose(eng::Node* node, eng::Vec2 position, float delay);

// The screen beneath `popup` stands still while it is open: `still`, a
// picture of the screen, is drawn in place of everything the popup's parent
// draws beneath it (which goes on running unseen). A busy screen then costs
// one picture a frame. Once the popup has grown, dimStillBeneath() takes its
// dim backdrop into the picture as well.
void standStillBeneath(eng::Node* popup, eng::Still* still);
void dimStillBeneath(eng::Node* popup);
void endStillBeneath(eng::Node* popup);

// Uploads `pictures` a picture a frame on `timer`'s schedule, where a
// renderer for them is open (a window): their first draw then costs a frame
// no more than any other.
void prepareAhead(eng::Node* timer, std::vector<eng::RefPtr<eng::Texture2D>> pictures);

// Particles.
eng::ParticleSystem* WaterBubble(eng::Node* parent, eng::Vec2 position, int z);
eng::ParticleSystem* AddParticle(eng::Node* parent, eng::Vec2 position, bool stopAtOnce, bool removeWhenDone, int z,
                                 bool toolParticle);
