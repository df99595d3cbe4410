/*
 * Turns the game's sound requests into backend calls: plays and preloads look the name up first
 * and go no further when findSound returns an empty path. Volumes, the pause state and the last
 * music found are kept here as well as passed on, so setBackend can bring a new device to the same
 * state. The backend pointer is never null, which is why the calls go unchecked.
 */
#include "engine/audio/AudioEngine.h"

#include <iterator>
#include <utility>

#include "engine/audio/silent/SilentBackend.h"
#include "engine/services/AssetProblems.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace eng {

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine() : backend(std::make_unique<SilentBackend>()) {}

float AudioEngine::clampVolume(float volume) {
    if (!(volume > 0.0f)) return 0.0f;  // also NaN
    return volume > 1.0f ? 1.0f : volume;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> newBackend) {
    // Asked before the swap, because the new device knows nothing of the old one's music.
    bool musicWasPlaying = backend->isMusicPlaying();
    backend = newBackend ? std::move(newBackend) : std::make_unique<SilentBackend>();
    backend->setEffectsVolume(effectsVolume);
    backend->setMusicVolume(musicVolume);
    if (musicWasPlaying && !musicPath.empty()) backend->playMusic(musicPath, musicLoop);
    // Comes after the music restart, so music started again while the game is paused is held too.
    backend->setPaused(paused);
}

std::string AudioEngine::findSound(const std::string& file) const {
    std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) {
        reportAssetProblem(file, "audio: sound file not found: %s", file.c_str());
        return {};
    }
    if (std::string tooLarge = FileUtils::instance().sizeProblem(path); !tooLarge.empty()) {
        reportAssetProblem(file, "audio: sound file %s not played (%s)", path.c_str(), tooLarge.c_str());
        return {};
    }
    return path;
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan, float gain) {
    // The id is taken before the lookup, so a missing file uses one up as well and the caller
    // still gets a number that was never given out before.
    unsigned id = ++lastEffectId;
    remember({SoundEvent::Effect, file, gain, id});
    std::string path = findSound(file);
    if (!path.empty()) backend->playEffect(id, path, loop, pan, gain);
    return id;
}

void AudioEngine::stopEffect(unsigned id) { backend->stopEffect(id); }

void AudioEngine::stopAllEffects() { backend->stopAllEffects(); }

bool AudioEngine::isEffectPlaying(unsigned id) const { return backend->isEffectPlaying(id); }

void AudioEngine::preloadEffect(const std::string& file) {
    std::string path = findSound(file);
    if (!path.empty()) backend->preloadEffect(path);
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume = clampVolume(volume);
    backend->setEffectsVolume(effectsVolume);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    remember({SoundEvent::Music, file, musicVolume, 0});
    std::string path = findSound(file);
    // A missing file leaves the current music playing and its name in place, so a later stop is
    // recorded under the file that really played.
    if (path.empty()) return;
    musicFile = file;
    musicPath = path;
    musicLoop = loop;
    backend->playMusic(path, loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    remember({SoundEvent::MusicStop, musicFile, musicVolume, 0});
    backend->stopMusic(releaseData);
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume = clampVolume(volume);
    remember({SoundEvent::Volume, "", musicVolume, 0});
    backend->setMusicVolume(musicVolume);
}

bool AudioEngine::isBackgroundMusicPlaying() const { return backend->isMusicPlaying(); }

void AudioEngine::pause() {
    paused = true;
    backend->setPaused(true);
}

void AudioEngine::resume() {
    paused = false;
    backend->setPaused(false);
}

void AudioEngine::remember(SoundEvent event) {
    record.push_back(std::move(event));
    // One event goes in per call, so dropping one is enough: the 10001st pushes out the oldest.
    if (record.size() > kKeptEvents) record.pop_front();
}

std::vector<SoundEvent> AudioEngine::takeRecord() {
    std::vector<SoundEvent> events(std::make_move_iterator(record.begin()), std::make_move_iterator(record.end()));
    // The moved-from events are still in the deque until this empties it.
    record.clear();
    return events;
}

}  // namespace eng
