/*
 * Tracks a set of looping effect ids and one music flag in place of real sound; starting a
 * one-shot succeeds but does not make its id count as playing.
 */
#include "engine/audio/silent/SilentBackend.h"

namespace eng {

bool SilentBackend::playEffect(unsigned id, const std::string&, bool loop, float, float) {
    if (loop) loopingEffects.insert(id);
    return true;
}

void SilentBackend::stopEffect(unsigned id) { loopingEffects.erase(id); }

void SilentBackend::stopAllEffects() { loopingEffects.clear(); }

bool SilentBackend::isEffectPlaying(unsigned id) const { return loopingEffects.count(id) > 0; }

bool SilentBackend::playMusic(const std::string&, bool) {
    musicPlaying = true;
    return true;
}

void SilentBackend::stopMusic(bool) { musicPlaying = false; }

}  // namespace eng
