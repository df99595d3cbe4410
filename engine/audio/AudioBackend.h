#pragma once
// What the sound engine needs from a sound device: effects started under the
// engine's own ids, and one background-music slot. Paths arrive already
// resolved to full paths. Volumes arrive clamped to [0, 1].
#include <string>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Starts an effect under `id`. Returns false when it cannot be played;
    // the id then simply counts as finished.
    virtual bool playEffect(unsigned id, const std::string& path, bool loop, float pan, float gain) = 0;
    // Stopping an id that is unknown or already finished does nothing.
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual bool isEffectPlaying(unsigned id) const = 0;
    // Scales every effect, the ones already playing included.
    virtual void setEffectsVolume(float volume) = 0;
    virtual void preloadEffect(const std::string& path) = 0;

    virtual bool playMusic(const std::string& path, bool loop) = 0;
    // Without `releaseData` the music stays loaded, so playing the same file
    // again starts at once.
    virtual void stopMusic(bool releaseData) = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual bool isMusicPlaying() const = 0;
    // Holds every sound where it is (the game went to the background), or
    // lets it go on. A device that plays nothing has nothing to hold.
    virtual void setPaused(bool) {}
};

}  // namespace eng
