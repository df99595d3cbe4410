#pragma once
// The game's sound engine: one looping background music that carries on
// across scenes, and sound effects that each get an id the game keeps to stop
// them later. Ids start at 1 and are never reused, so stopping a stale id is
// always harmless. Asset names go through FileUtils; a missing file logs one
// line and its effect id is simply already finished.
//
// Every request is also written to a record (what the game asked for, found
// on disk or not) for tests and the automation `sounds` query. Only the
// newest requests are kept, so a host that never reads the record (Android)
// does not grow it over a long session.
//
// Sound comes from a backend: the silent one until a host installs a real
// device. Used from the game thread only.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace eng {

struct SoundEvent {
    // Effect: an effect start (volume = its gain). Music: music started
    // (volume = the music volume then). MusicStop: music stopped. Volume: the
    // music volume set (file empty).
    enum Kind { Effect, Music, MusicStop, Volume };
    Kind kind = Effect;
    std::string file;
    float volume = 0.0f;
    unsigned id = 0;  // effects only

    bool operator==(const SoundEvent&) const = default;
};

class AudioEngine {
public:
    static AudioEngine& instance();

    // Installs the sound device; null goes back to the silent one. Volumes
    // carry over, and music that was playing starts again on the new device.
    // Effects of the old device are dropped with it. Only one mixer holds
    // the sound card, so drop the old mixer (install null) before making a new one.
    void setBackend(std::unique_ptr<AudioBackend> newBackend);

    // Pitch is accepted for the game's calls and ignored.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    // An unknown, finished or already stopped id does nothing.
    void stopEffect(unsigned id);
    void stopAllEffects();
    bool isEffectPlaying(unsigned id) const;
    void preloadEffect(const std::string& file);
    // Clamped to [0, 1] (the game asks for 1.2).
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume; }

    // Always starts the file from its beginning; the same file again reuses
    // the data kept by a stop without release.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic(bool releaseData = false);
    // Clamped to [0, 1]; kept as given otherwise, so 1e-7 reads back as 1e-7.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume; }
    bool isBackgroundMusicPlaying() const;

    // The game in the background is silent: music and effects hold where
    // they are until resume(). Playing goes on being asked for as usual.
    void pause();
    void resume();
    bool isPaused() const { return paused; }

    // How many unread events the record keeps; older ones are dropped.
    static constexpr size_t kKeptEvents = 10000;
    // The events since the last call (at most the newest kKeptEvents),
    // oldest first.
    std::vector<SoundEvent> takeRecord();

    // [0, 1], NaN as 0.
    static float clampVolume(float volume);

private:
    AudioEngine();
    // Full path of an asset, or empty (with one log line) when it is missing.
    std::string findSound(const std::string& file) const;
    void remember(SoundEvent event);

    std::unique_ptr<AudioBackend> backend;
    unsigned lastEffectId = 0;
    float effectsVolume = 1.0f;
    float musicVolume = 1.0f;
    std::string musicFile;
    std::string musicPath;
    bool musicLoop = true;
    bool paused = false;
    std::deque<SoundEvent> record;
};

}  // namespace eng
