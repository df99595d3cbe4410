#pragma once
// The sound device of headless runs and tests: plays nothing, but keeps the
// bookkeeping a real device would show. A looping effect plays until it is
// stopped; a one-shot effect is over the moment it starts (it has no
// duration to wait for). Music plays from playMusic until stopMusic.
#include <set>

#include "engine/audio/AudioBackend.h"

namespace eng {

class SilentBackend : public AudioBackend {
public:
    bool playEffect(unsigned id, const std::string& path, bool loop, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    bool isEffectPlaying(unsigned id) const override;
    void setEffectsVolume(float) override {}
    void preloadEffect(const std::string&) override {}

    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool releaseData) override;
    void setMusicVolume(float) override {}
    bool isMusicPlaying() const override { return musicPlaying; }

private:
    std::set<unsigned> loopingEffects;
    bool musicPlaying = false;
};

}  // namespace eng
