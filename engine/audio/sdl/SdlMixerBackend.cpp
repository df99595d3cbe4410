#include "engine/audio/sdl/SdlMixerBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/services/Log.h"

namespace eng {
namespace {

// Plays finished per channel, counted by SDL_mixer's channel-finished
// callback. That callback runs on the audio thread (or inside Mix_HaltChannel
// with the audio lock held), so it only touches these atomics.
std::array<std::atomic<std::uint64_t>, SdlMixerBackend::kMaxChannels> playsFinished;

// Set while an instance owns the device and the callback.
std::atomic<bool> deviceOwned{false};

void SDLCALL countFinishedPlay(int channel) {
    if (channel >= 0 && channel < SdlMixerBackend::kMaxChannels)
        playsFinished[static_cast<size_t>(channel)].fetch_add(1, std::memory_order_release);
}

float clampPan(float pan) {
    if (std::isnan(pan)) return 0.0f;
    return std::clamp(pan, -1.0f, 1.0f);
}

Uint8 panLevel(float level) { return static_cast<Uint8>(std::lround(level * 255.0f)); }

}  // namespace

SdlMixerBackend::SdlMixerBackend() { deviceOpen = openDevice(); }

SdlMixerBackend::~SdlMixerBackend() {
    if (deviceOpen) closeDevice();
}

int SdlMixerBackend::mixerVolume(float volume) {
    if (!(volume > 0.0f)) return 0;  // also NaN
    if (volume >= 1.0f) return MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

bool SdlMixerBackend::openDevice() {
    if (deviceOwned.exchange(true)) {
        log("audio: the sound device is already in use; this player stays silent");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        log("audio: no sound device (%s); playing silently", SDL_GetError());
        deviceOwned = false;
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) < 0) {
        log("audio: cannot open the sound device (%s); playing silently", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        deviceOwned = false;
        return false;
    }
    // No callback is registered yet, so nothing else touches the counts.
    for (auto& count : playsFinished) count.store(0);
    channelCount = Mix_AllocateChannels(kInitialChannels);
    Mix_ChannelFinished(&countFinishedPlay);
    return true;
}

void SdlMixerBackend::closeDevice() {
    // Halting first lets every play report its end; after the callback is
    // removed (under the audio lock) the counts are no longer touched.
    Mix_HaltChannel(-1);
    Mix_ChannelFinished(nullptr);
    Mix_HaltMusic();
    releaseMusic();
    for (auto& [path, chunk] : chunks)
        if (chunk) Mix_FreeChunk(chunk);
    chunks.clear();
    voices.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = false;
    deviceOwned = false;
}

Mix_Chunk* SdlMixerBackend::chunkFor(const std::string& path) {
    if (auto found = chunks.find(path); found != chunks.end()) return found->second;
    // Closed here rather than by the loader: it leaks the RWops when it
    // cannot recognise the data. A chunk is fully read during the load.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    Mix_Chunk* chunk = file ? Mix_LoadWAV_RW(file, 0) : nullptr;
    if (!chunk) log("audio: cannot load effect %s (%s)", path.c_str(), Mix_GetError());
    if (file) SDL_RWclose(file);
    chunks.emplace(path, chunk);
    return chunk;
}

bool SdlMixerBackend::channelIsFree(int channel) const {
    return playsFinished[static_cast<size_t>(channel)].load(std::memory_order_acquire) >=
           playsStarted[static_cast<size_t>(channel)];
}

bool SdlMixerBackend::hasFinished(const Voice& voice) const {
    return playsFinished[static_cast<size_t>(voice.channel)].load(std::memory_order_acquire) >=
           voice.playNumber;
}

int SdlMixerBackend::findFreeChannel() {
    for (int channel = 0; channel < channelCount; ++channel)
        if (channelIsFree(channel)) return channel;
    if (channelCount >= kMaxChannels) return -1;
    int firstNew = channelCount;
    channelCount = Mix_AllocateChannels(kMaxChannels);
    return channelCount > firstNew ? firstNew : -1;
}

void SdlMixerBackend::forgetFinishedVoices() {
    std::erase_if(voices, [this](const auto& entry) { return hasFinished(entry.second); });
}

void SdlMixerBackend::setPan(int channel, float pan) {
    float p = clampPan(pan);
    Mix_SetPanning(channel, panLevel(p > 0.0f ? 1.0f - p : 1.0f), panLevel(p < 0.0f ? 1.0f + p : 1.0f));
}

bool SdlMixerBackend::playEffect(unsigned id, const std::string& path, bool loop, float pan, float gain) {
    if (!deviceOpen) return fallback.playEffect(id, path, loop, pan, gain);
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) return false;
    forgetFinishedVoices();
    int channel = findFreeChannel();
    if (channel < 0) {
        log("audio: all %d channels busy, %s not played", kMaxChannels, path.c_str());
        return false;
    }
    Mix_Volume(channel, mixerVolume(gain * effectsVolume));
    setPan(channel, pan);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        log("audio: cannot play effect %s (%s)", path.c_str(), Mix_GetError());
        return false;
    }
    voices[id] = Voice{channel, ++playsStarted[static_cast<size_t>(channel)], gain};
    if (paused) {
        holdAtTheNextTick();
        Mix_Pause(channel);
    }
    return true;
}

void SdlMixerBackend::stopEffect(unsigned id) {
    if (!deviceOpen) return fallback.stopEffect(id);
    auto found = voices.find(id);
    if (found == voices.end()) return;
    Voice voice = found->second;
    voices.erase(found);
    // If it ends by itself right now, halting the idle channel does nothing;
    // no other effect can take the channel meanwhile (plays start on this thread).
    if (!hasFinished(voice)) Mix_HaltChannel(voice.channel);
}

void SdlMixerBackend::stopAllEffects() {
    if (!deviceOpen) return fallback.stopAllEffects();
    Mix_HaltChannel(-1);
    voices.clear();
}

bool SdlMixerBackend::isEffectPlaying(unsigned id) const {
    if (!deviceOpen) return fallback.isEffectPlaying(id);
    auto found = voices.find(id);
    return found != voices.end() && !hasFinished(found->second);
}

void SdlMixerBackend::setEffectsVolume(float volume) {
    effectsVolume = volume;
    if (!deviceOpen) return fallback.setEffectsVolume(volume);
    for (const auto& [id, voice] : voices)
        if (!hasFinished(voice)) Mix_Volume(voice.channel, mixerVolume(voice.gain * volume));
}

void SdlMixerBackend::preloadEffect(const std::string& path) {
    if (!deviceOpen) return fallback.preloadEffect(path);
    chunkFor(path);
}

void SdlMixerBackend::releaseMusic() {
    if (music) Mix_FreeMusic(music);
    music = nullptr;
    musicPath.clear();
}

bool SdlMixerBackend::playMusic(const std::string& path, bool loop) {
    if (!deviceOpen) return fallback.playMusic(path, loop);
    if (music && path != musicPath) releaseMusic();
    if (!music) {
        // Loaded from RWops: the file-name loader would pick the decoder from
        // the extension.
        SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
        music = file ? Mix_LoadMUS_RW(file, 1) : nullptr;
        if (!music) {
            log("audio: cannot load music %s (%s)", path.c_str(), Mix_GetError());
            return false;
        }
        musicPath = path;
    }
    Mix_VolumeMusic(mixerVolume(musicVolume));
    if (Mix_PlayMusic(music, loop ? -1 : 1) < 0) {
        log("audio: cannot play music %s (%s)", path.c_str(), Mix_GetError());
        return false;
    }
    if (paused) Mix_PauseMusic();
    return true;
}

void SdlMixerBackend::stopMusic(bool releaseData) {
    if (!deviceOpen) return fallback.stopMusic(releaseData);
    Mix_HaltMusic();
    if (releaseData) releaseMusic();
}

void SdlMixerBackend::setMusicVolume(float volume) {
    musicVolume = volume;
    if (!deviceOpen) return fallback.setMusicVolume(volume);
    Mix_VolumeMusic(mixerVolume(volume));
}

bool SdlMixerBackend::isMusicPlaying() const {
    if (!deviceOpen) return fallback.isMusicPlaying();
    return Mix_PlayingMusic() != 0;
}

// SDL_mixer marks a held channel with the time it was held, and a time of 0
// as not held: within SDL's first millisecond a pause would not hold.
void SdlMixerBackend::holdAtTheNextTick() {
    while (SDL_GetTicks() == 0) SDL_Delay(1);
}

// Held music and effects still count as playing: the game's own state goes on.
void SdlMixerBackend::setPaused(bool hold) {
    paused = hold;
    if (!deviceOpen) return;
    holdAtTheNextTick();
    if (hold) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

}  // namespace eng
