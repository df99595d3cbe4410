/*
 * Checks sound playback at two levels: through the shared AudioEngine, and by driving an
 * SdlMixerBackend directly where channels, loaded data or the device itself matter. The fixture
 * writes its own sound files to a temporary folder and resets the shared engine before each test,
 * since volumes, pause state, record and log would otherwise carry over. The parameterised tests
 * run once with the silent backend and once with the mixer, so both have to give the same answers
 * about ids and about what is playing. Only one mixer can hold the device at a time, so a test
 * that wants a new one has to let go of the old one first.
 */
#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/sdl/SdlMixerBackend.h"
#include "engine/audio/silent/SilentBackend.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace fs = std::filesystem;
using eng::AudioEngine;
using eng::SoundEvent;

namespace {

// A mono 16-bit WAV of silence, written by hand so the tests need no assets.
void writeWav(const std::string& path, int frames) {
    std::ofstream out(path, std::ios::binary);
    // Low byte first, as WAV wants it on any host: 22050 is 0x5622 and goes out as 22 56.
    auto u16 = [&](std::uint16_t v) {
        char bytes[2] = {char(v & 0xff), char(v >> 8)};
        out.write(bytes, 2);
    };
    auto u32 = [&](std::uint32_t v) {
        u16(std::uint16_t(v & 0xffff));
        u16(std::uint16_t(v >> 16));
    };
    const std::uint32_t rate = 22050;
    // Two bytes a frame: 2205 frames make 4410 bytes, a tenth of a second.
    const std::uint32_t dataBytes = std::uint32_t(frames) * 2;
    out << "RIFF";
    // The RIFF size leaves out the 8 bytes up to and including itself. 36 is "WAVE" (4), the fmt
    // chunk (8 + 16) and the data chunk's header (8), so 2205 frames give 4446 in a file of 4454
    // bytes.
    u32(36 + dataBytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, followed by bytes per frame and bits per sample; the three must agree with
    // each other.
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(dataBytes);
    out << std::string(dataBytes, '\0');
}

// Counts lines, not occurrences: a line with the text in it twice adds one.
size_t linesMentioning(const std::vector<std::string>& lines, const std::string& text) {
    size_t count = 0;
    for (const auto& line : lines) count += line.find(text) != std::string::npos;
    return count;
}

// Sound files named as the game names them (spaces, parentheses, and WAV
// data behind .mp3 names, as in the placeholder pack), in a fresh folder that
// is the only asset search path.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last 0 keeps a driver already chosen in the environment. This has to be set before a
        // mixer opens the device.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        eng::Log::setEcho(false);
        std::string pattern = fs::temp_directory_path() / "cradle-audio-XXXXXX";
        // mkdtemp writes the real name over the six X's in place, so the pattern becomes the
        // folder only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        writeWav(folder + "/Tap (1).mp3", 2205);
        writeWav(folder + "/scissor cut.mp3", 2205);
        writeWav(folder + "/MUSIC.mp3", 22050);
        writeWav(folder + "/blip.mp3", 220);  // 10 ms
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // anything tries to play them.
        std::ofstream(folder + "/broken.mp3") << "not a sound";
        savedSearchPaths = eng::FileUtils::instance().searchPaths();
        eng::FileUtils::instance().setSearchPaths({folder});
        // The engine is shared by the whole process: an earlier test may have left it paused,
        // turned down or with a device of its own.
        audio().setBackend(nullptr);
        audio().resume();
        audio().setEffectsVolume(1.0f);
        audio().setBackgroundMusicVolume(1.0f);
        // Drained after the resets, because a volume change can itself enter the record and some
        // tests compare the whole record.
        audio().takeRecord();
        eng::Log::takeLines();
    }
    void TearDown() override {
        audio().setBackend(nullptr);
        eng::FileUtils::instance().setSearchPaths(savedSearchPaths);
        std::error_code ignored;
        // The error_code form does not throw when the folder cannot be deleted.
        fs::remove_all(folder, ignored);
        eng::Log::setEcho(true);
    }
    static AudioEngine& audio() { return AudioEngine::instance(); }

    std::string folder;
    std::vector<std::string> savedSearchPaths;
};

// The cases that must hold on every device.
struct BackendCase {
    // Becomes the end of the test's name, so it may hold only what a test name allows: letters,
    // digits and underscores.
    const char* name;
    // A factory, not a backend: the cases are built before any SetUp has picked the audio driver,
    // and each test needs a device of its own.
    std::function<std::unique_ptr<eng::AudioBackend>()> make;
};
// Makes failure messages show the name; without it gtest would print the raw bytes of the struct.
void PrintTo(const BackendCase& backend, std::ostream* out) { *out << backend.name; }

class AudioBackendTest : public AudioTest, public ::testing::WithParamInterface<BackendCase> {
protected:
    void SetUp() override {
        // The base goes first: it picks the driver the mixer opens with and clears the old device
        // out of the engine.
        AudioTest::SetUp();
        auto backend = GetParam().make();
        // An unopened mixer still accepts plays, so without this check the tests could pass with
        // no device behind them. The silent backend gives a null cast and skips it. It has to come
        // before the move below, which empties the pointer.
        if (auto* mixer = dynamic_cast<eng::SdlMixerBackend*>(backend.get())) {
            ASSERT_TRUE(mixer->isOpen());
        }
        audio().setBackend(std::move(backend));
        eng::Log::takeLines();
    }
};

TEST_P(AudioBackendTest, IdsIncreaseAndAreNeverReusedEvenForFailedPlays) {
    // Six plays with a stop of everything before the last. If the first gets id 12, the list must
    // read 12 to 17: a failed play uses up its number, and stopping does not restart the count.
    std::vector<unsigned> ids;
    for (const char* file : {"Tap (1).mp3", "missing.mp3", "broken.mp3", "Tap (1).mp3", "scissor cut.mp3"})
        ids.push_back(audio().playEffect(file));
    audio().stopAllEffects();
    ids.push_back(audio().playEffect("Tap (1).mp3", true));
    // Zero is never handed out, so it can stand for no effect.
    EXPECT_GT(ids[0], 0u);
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1) << "play " << i;
    EXPECT_FALSE(audio().isEffectPlaying(ids[1]));
    EXPECT_FALSE(audio().isEffectPlaying(ids[2]));
    EXPECT_TRUE(audio().isEffectPlaying(ids.back()));
    auto lines = eng::Log::takeLines();
    EXPECT_EQ(linesMentioning(lines, "missing.mp3"), 1u);
}

TEST_P(AudioBackendTest, StoppingStaleIdsLeavesTheLiveEffectPlaying) {
    // The effects here loop, so none can end by itself between a play and its check.
    unsigned stopped = audio().playEffect("scissor cut.mp3", true);
    audio().stopEffect(stopped);
    // Likely on the channel the stopped one just left.
    unsigned live = audio().playEffect("Tap (1).mp3", true);
    unsigned missing = audio().playEffect("missing.mp3", true);
    unsigned broken = audio().playEffect("broken.mp3", true);
    struct Stale {
        const char* what;
        unsigned id;
    };
    // The two failed plays took the ids right after the live one, and live + 1000 has not been
    // given out yet. Stopping must go by id: a stop that hit whatever now sits on an old channel
    // would end the live effect.
    for (Stale stale : {Stale{"already stopped", stopped}, Stale{"missing file", missing},
                        Stale{"undecodable file", broken}, Stale{"never given", live + 1000},
                        Stale{"zero", 0u}}) {
        audio().stopEffect(stale.id);
        EXPECT_TRUE(audio().isEffectPlaying(live)) << stale.what;
    }
    audio().stopEffect(live);
    EXPECT_FALSE(audio().isEffectPlaying(live));
    // A second stop of the same id has nothing to check; it only has to return.
    audio().stopEffect(live);
}

TEST_P(AudioBackendTest, StopAllEndsEveryEffectAndPlayingGoesOn) {
    std::vector<unsigned> ids;
    // The same file three times over: each play is an effect with its own id, and none replaces
    // another.
    for (int i = 0; i < 3; ++i) ids.push_back(audio().playEffect("Tap (1).mp3", true));
    audio().stopAllEffects();
    for (unsigned id : ids) EXPECT_FALSE(audio().isEffectPlaying(id));
    unsigned next = audio().playEffect("scissor cut.mp3", true);
    EXPECT_TRUE(audio().isEffectPlaying(next));
    // Ids ended by stopAllEffects are as stale as ids stopped one by one.
    audio().stopEffect(ids[0]);
    EXPECT_TRUE(audio().isEffectPlaying(next));
}

TEST_P(AudioBackendTest, MusicPlaysUntilStoppedAndResumes) {
    audio().playBackgroundMusic("MUSIC.mp3");
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().playBackgroundMusic("MUSIC.mp3");
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().setBackgroundMusicVolume(0.0f);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying()) << "the sound switch only changes the volume";
}

// The last argument names the runs, which then end in /Silent and /SdlMixer instead of /0 and /1.
INSTANTIATE_TEST_SUITE_P(
    Devices, AudioBackendTest,
    ::testing::Values(BackendCase{"Silent", [] { return std::make_unique<eng::SilentBackend>(); }},
                      BackendCase{"SdlMixer", [] { return std::make_unique<eng::SdlMixerBackend>(); }}),
    [](const auto& backend) { return std::string(backend.param.name); });

TEST_F(AudioTest, VolumesClampToWhatTheMixerCanPlay) {
    struct Case {
        float given;
        float kept;
    };
    // NaN fails every comparison, so a plain min and max could let it through; it has to come out
    // as 0. Values within the range are kept exactly, even 1e-7.
    for (Case c : {Case{1.2f, 1.0f}, Case{-1.0f, 0.0f}, Case{0.2f, 0.2f}, Case{1e-7f, 1e-7f}, Case{0.0f, 0.0f},
                   Case{NAN, 0.0f}}) {
        audio().setEffectsVolume(c.given);
        EXPECT_EQ(audio().getEffectsVolume(), c.kept) << c.given;
        audio().setBackgroundMusicVolume(c.given);
        EXPECT_EQ(audio().getBackgroundMusicVolume(), c.kept) << c.given;
    }
    audio().setBackgroundMusicVolume(1e-7f);
    // A volume too small for the mixer's whole steps still reads back as more than zero, so the
    // caller can tell it from 0.
    EXPECT_GT(audio().getBackgroundMusicVolume(), 0.0f);
}

TEST_F(AudioTest, MixerScaleRoundsToNearestAndSilencesTheOffVolume) {
    struct Case {
        float volume;
        int mixer;
    };
    // The scale runs to MIX_MAX_VOLUME, 128: 0.2 gives 25.6 and must round to 26, where cutting
    // off would give 25. 1e-7 rounds down to 0, which is silence.
    for (Case c : {Case{1.0f, MIX_MAX_VOLUME}, Case{1.2f, MIX_MAX_VOLUME}, Case{0.2f, 26}, Case{0.5f, 64},
                   Case{1e-7f, 0}, Case{0.0f, 0}, Case{-1.0f, 0}, Case{NAN, 0}})
        EXPECT_EQ(eng::SdlMixerBackend::mixerVolume(c.volume), c.mixer) << c.volume;
}

// On Android nothing reads the record: a long session keeps only the newest.
TEST_F(AudioTest, UnreadRecordKeepsOnlyTheNewestEvents) {
    // With one more play below, 501 events too many are made, and those must be the oldest.
    for (size_t i = 0; i < AudioEngine::kKeptEvents + 500; ++i) audio().playEffect("Tap (1).mp3");
    unsigned last = audio().playEffect("blip.mp3");
    auto record = audio().takeRecord();
    ASSERT_EQ(record.size(), AudioEngine::kKeptEvents);
    EXPECT_EQ(record.back().id, last);
    // Each play adds one event and one id, so the ids kept are consecutive: if 4 were kept and the
    // last was 20, the first would be 17.
    EXPECT_EQ(record.front().id, last - AudioEngine::kKeptEvents + 1);
}

TEST_F(AudioTest, RecordListsEffectStartsAndMusicChangesInOrder) {
    audio().playBackgroundMusic("MUSIC.mp3");
    audio().setBackgroundMusicVolume(0.2f);
    unsigned tap = audio().playEffect("Tap (1).mp3");
    unsigned missing = audio().playEffect("missing.mp3", false, 1.0f, 0.0f, 0.5f);
    // Neither this stop nor the effects volume below enters the record: seven calls leave five
    // events.
    audio().stopEffect(tap);
    audio().setEffectsVolume(1.2f);
    audio().stopBackgroundMusic();
    // Music events carry the music volume at that moment, 1.0 at the start and 0.2 at the stop.
    // The missing file is recorded all the same, with the 0.5 it was played at.
    std::vector<SoundEvent> expected = {
        {SoundEvent::Music, "MUSIC.mp3", 1.0f, 0},
        {SoundEvent::Volume, "", 0.2f, 0},
        {SoundEvent::Effect, "Tap (1).mp3", 1.0f, tap},
        {SoundEvent::Effect, "missing.mp3", 0.5f, missing},
        {SoundEvent::MusicStop, "MUSIC.mp3", 0.2f, 0},
    };
    auto record = audio().takeRecord();
    ASSERT_EQ(record.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(record[i], expected[i]) << "event " << i;
    EXPECT_TRUE(audio().takeRecord().empty());
}

TEST_F(AudioTest, NewDeviceTakesOverVolumesAndPlayingMusic) {
    // Both calls happen with no device installed, so the engine has to remember them and hand them
    // on.
    audio().setBackgroundMusicVolume(0.2f);
    audio().playBackgroundMusic("MUSIC.mp3");
    auto mixer = std::make_unique<eng::SdlMixerBackend>();
    ASSERT_TRUE(mixer->isOpen());
    audio().setBackend(std::move(mixer));
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    // -1 asks for the volume without changing it; 0.2 of 128 is 25.6, rounded to 26.
    EXPECT_EQ(Mix_VolumeMusic(-1), 26);
    audio().setBackgroundMusicVolume(1e-7f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

// The game in the background (a hidden tab, a minimised window) is silent:
// what plays is held, what starts meanwhile is held too, and all of it goes
// on at the resume; a device installed meanwhile starts held.
TEST_F(AudioTest, PausedMixerHoldsMusicAndEffectsUntilResumed) {
    audio().setBackend(std::make_unique<eng::SdlMixerBackend>());
    audio().playBackgroundMusic("MUSIC.mp3");
    unsigned looping = audio().playEffect("Tap (1).mp3", true);
    audio().pause();
    EXPECT_TRUE(audio().isPaused());
    EXPECT_EQ(Mix_PausedMusic(), 1);
    unsigned started = audio().playEffect("scissor cut.mp3", true);
    // Mix_Paused(-1) counts paused channels: the looping effect and the one started during the
    // pause.
    EXPECT_EQ(Mix_Paused(-1), 2);
    // The game's own state goes on: its sounds still count as playing.
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_TRUE(audio().isEffectPlaying(looping));
    EXPECT_TRUE(audio().isEffectPlaying(started));

    // The old mixer must be gone before the next is built; otherwise the new one would find the
    // device taken and stay silent.
    audio().setBackend(nullptr);
    audio().setBackend(std::make_unique<eng::SdlMixerBackend>());
    EXPECT_EQ(Mix_PausedMusic(), 1) << "a new device played in the background";
    audio().resume();
    EXPECT_FALSE(audio().isPaused());
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

TEST_F(AudioTest, SecondMixerWhileOneHoldsTheDeviceStaysSilent) {
    // SetUp left the engine without a device, so this one can open it.
    eng::SdlMixerBackend first;
    ASSERT_TRUE(first.isOpen());
    {
        eng::SdlMixerBackend second;
        EXPECT_FALSE(second.isOpen());
        // A mixer without the device still reports success, so its caller does not take the sound
        // for a broken file.
        EXPECT_TRUE(second.playEffect(7, folder + "/Tap (1).mp3", true, 0.0f, 1.0f));
    }
    // The silent one going away must not have taken the device from the first.
    EXPECT_TRUE(first.playEffect(1, folder + "/Tap (1).mp3", true, 0.0f, 1.0f));
    EXPECT_TRUE(first.isEffectPlaying(1));
    first.stopEffect(1);
    EXPECT_FALSE(first.isEffectPlaying(1));
}

TEST_F(AudioTest, MixerOneShotEndsByItselfAndItsIdThenStopsNothing) {
    eng::SdlMixerBackend mixer;
    ASSERT_TRUE(mixer.isOpen());
    ASSERT_TRUE(mixer.playEffect(1, folder + "/blip.mp3", false, -0.5f, 1.0f));
    // The blip lasts 10 ms but its end is reported from another thread, so the test polls, and
    // gives up after 5 seconds rather than hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mixer.isEffectPlaying(1) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(mixer.isEffectPlaying(1)) << "the audio thread never reported the end";
    // This may land on the channel the blip left, so the late stop of id 1 must not reach it.
    ASSERT_TRUE(mixer.playEffect(2, folder + "/Tap (1).mp3", true, 0.5f, 1.0f));
    mixer.stopEffect(1);
    EXPECT_TRUE(mixer.isEffectPlaying(2));
}

TEST_F(AudioTest, MixerGrowsChannelsThenRefusesWhenAllAreBusy) {
    eng::SdlMixerBackend mixer;
    ASSERT_TRUE(mixer.isOpen());
    const std::string tap = folder + "/Tap (1).mp3";
    // Looping keeps every channel busy. The ids 100 and 101 used below have to stay above
    // kMaxChannels to be new ones.
    for (unsigned id = 1; id <= eng::SdlMixerBackend::kMaxChannels; ++id)
        ASSERT_TRUE(mixer.playEffect(id, tap, true, 0.0f, 1.0f)) << id;
    EXPECT_FALSE(mixer.playEffect(100, tap, true, 0.0f, 1.0f));
    EXPECT_FALSE(mixer.isEffectPlaying(100));
    mixer.stopEffect(5);
    EXPECT_TRUE(mixer.playEffect(101, tap, true, 0.0f, 1.0f));
    // Checks the neighbours of the stopped id 5 and both ends, to show that making room ended no
    // other effect.
    for (unsigned id : {1u, 4u, 6u, 32u, 101u}) EXPECT_TRUE(mixer.isEffectPlaying(id)) << id;
}

TEST_F(AudioTest, MixerMusicStopKeepsTheDataUnlessReleased) {
    eng::SdlMixerBackend mixer;
    ASSERT_TRUE(mixer.isOpen());
    const std::string music = folder + "/MUSIC.mp3";
    EXPECT_FALSE(mixer.playMusic(folder + "/broken.mp3", true));
    ASSERT_TRUE(mixer.playMusic(music, true));
    mixer.stopMusic(false);
    // With the file gone, a play can succeed only from data kept in memory. After stopMusic(true)
    // that is gone too, and the play fails.
    fs::remove(music);
    EXPECT_TRUE(mixer.playMusic(music, true)) << "kept data plays without the file";
    EXPECT_TRUE(mixer.isMusicPlaying());
    mixer.stopMusic(true);
    EXPECT_FALSE(mixer.playMusic(music, true));
    EXPECT_FALSE(mixer.isMusicPlaying());
}

}  // namespace
