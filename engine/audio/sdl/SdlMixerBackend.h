#pragma once
// The real sound device, through SDL_mixer. Effects are decoded once into a
// chunk cache and played on mixer channels; the engine's ids map to a channel
// plus the count of plays that channel had, so a stale id never stops the
// effect that plays on its old channel now. If the device cannot be opened,
// one line is logged and the backend behaves like the silent one.
//
// Files are opened through SDL's RWops and the decoder is chosen from the
// content, not the extension: placeholder sounds may be WAV data named .mp3.
//
// Pitch is not supported (the game always plays at pitch 1).
// Mixer volumes are integers 0..128, rounded to nearest: 0.2 is 26, and the
// game's "music off" volume 1e-7 is 0, i.e. silent, while the engine still
// reports 1e-7.
//
// Only one instance may own the device at a time (SDL_mixer has a single
// channel-finished callback); a second one logs and stays silent. Destroy it
// before SDL_Quit.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/silent/SilentBackend.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace eng {

class SdlMixerBackend : public AudioBackend {
public:
    static constexpr int kInitialChannels = 16;
    static constexpr int kMaxChannels = 32;

    SdlMixerBackend();
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    // Whether a device is open (false: everything goes to the silent fallback).
    bool isOpen() const { return deviceOpen; }
    // A [0, 1] volume on the mixer's 0..128 scale; out of range and NaN clamp.
    static int mixerVolume(float volume);

    bool playEffect(unsigned id, const std::string& path, bool loop, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    bool isEffectPlaying(unsigned id) const override;
    void setEffectsVolume(float volume) override;
    void preloadEffect(const std::string& path) override;

    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool releaseData) override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override;
    void setPaused(bool paused) override;

private:
    // One started effect: its channel and which play on that channel it was.
    struct Voice {
        int channel = -1;
        std::uint64_t playNumber = 0;
        float gain = 1.0f;
    };

    bool openDevice();
    void closeDevice();
    Mix_Chunk* chunkFor(const std::string& path);
    int findFreeChannel();
    bool channelIsFree(int channel) const;
    bool hasFinished(const Voice& voice) const;
    void forgetFinishedVoices();
    static void setPan(int channel, float pan);
    void releaseMusic();
    static void holdAtTheNextTick();

    bool deviceOpen = false;
    bool paused = false;
    SilentBackend fallback;
    float effectsVolume = 1.0f;
    float musicVolume = 1.0f;
    int channelCount = 0;
    // Plays started per channel (main thread only); the audio thread counts
    // the finished ones.
    std::array<std::uint64_t, kMaxChannels> playsStarted{};
    std::map<unsigned, Voice> voices;
    // A null chunk remembers a file that failed to decode, so it is reported once.
    std::map<std::string, Mix_Chunk*> chunks;
    _Mix_Music* music = nullptr;
    std::string musicPath;
};

}  // namespace eng
