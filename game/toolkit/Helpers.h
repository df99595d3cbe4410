#pragma once
// The helpers every screen uses to place sprites, play sounds, celebrate with
// particles and move tools and popups in and out. Sound effects always play,
// whatever the music switch says.
#include <string>

#include "engine/core/Types.h"

namespace eng {
class Animate;
class Node;
class ParticleSystem;
class Sprite;
class Texture2D;
}  // namespace eng

// A numbered picture: numbered("ME_Bread", 2) is "ME_Bread2.png".
std::string numbered(const char* stem, int n);
// The middle of a node's own picture, in its own space: where children that
// sit "at its centre" go.
eng::Vec2 centreOf(const eng::Node* node);
// Swaps a sprite's picture as a one-frame animation of 0.1 s, so the node
// counts as busy for that moment.
eng::Animate* showPicture(const std::string& file);

// Sprites: made from a file (or texture), placed, added to the parent.
eng::Sprite* createSprite(eng::Node* parent, const std::string& fileName, eng::Vec2 position);
eng::Sprite* createSprite(eng::Node* parent, const std::string& fileName, eng::Vec2 position, int z);
eng::Sprite* createSprite(eng::Node* parent, eng::Texture2D* texture, eng::Vec2 position, int z);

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
void PopupOpen(eng::Node* node, eng::Vec2 position, float delay);
void PopupClose(eng::Node* node, eng::Vec2 position, float delay);

// Particles.
eng::ParticleSystem* WaterBubble(eng::Node* parent, eng::Vec2 position, int z);
eng::ParticleSystem* AddParticle(eng::Node* parent, eng::Vec2 position, bool stopAtOnce, bool removeWhenDone, int z,
                                 bool toolParticle);
