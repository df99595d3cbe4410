// Particle systems: loading effect files, emission over time, removal when
// finished, seeded replay and where particles are drawn.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestFolder.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/services/AssetProblems.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/widgets/ParticleSystem.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Keeps every triangle batch drawn.
class TriangleRecorder : public Renderer {
public:
    // One recorded batch. The vertices are copied because the recorder is read after drawing has
    // ended, when the renderer's pointer may no longer be good.
    struct Call {
        std::vector<Vertex> vertices;
        size_t indexCount = 0;
    };
    std::vector<Call> calls;
    // Quads are ignored, so sprites in the scene would not disturb the batch counts that the tests
    // check.
    void drawQuad(Texture2D*, const Vertex (&)[4], BlendFunc) override {}
    void drawTriangles(Texture2D*, const Vertex* v, size_t n, const uint16_t*, size_t indexCount, BlendFunc) override {
        calls.push_back({std::vector<Vertex>(v, v + n), indexCount});
    }
    // The centre of each particle quad, in drawing order.
    std::vector<Vec2> centres() const {
        // Corners i and i + 3 lie opposite each other, so their midpoint is the centre even when
        // the quad is turned: (8, 8) and (12, 12) give (10, 10). The i + 3 < size test skips an
        // incomplete last group and copes with an empty batch, where size - 3 would wrap round.
        std::vector<Vec2> out;
        for (const Call& c : calls)
            for (size_t i = 0; i + 3 < c.vertices.size(); i += 4)
                out.push_back((c.vertices[i].position + c.vertices[i + 3].position) * 0.5f);
        return out;
    }
};

using Numbers = std::vector<std::pair<std::string, double>>;

// Builds a property list with the numbers first and the strings after them, each in the order
// given. Keys and values go in unescaped, so they must not hold '<' or '&'. std::to_string writes
// fixed notation with six decimals: 0.25 becomes 0.250000, 1e300 becomes a number of 301 digits,
// and anything much smaller than a millionth becomes zero.
std::string plistText(const Numbers& numbers, const std::vector<std::pair<std::string, std::string>>& strings = {}) {
    std::string s = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
)";
    for (const auto& [key, value] : numbers)
        s += "<key>" + key + "</key><real>" + std::to_string(value) + "</real>\n";
    for (const auto& [key, value] : strings) s += "<key>" + key + "</key><string>" + value + "</string>\n";
    return s + "</dict></plist>\n";
}

// Runs each test against a live director and a folder of its own. Tests write an effect file,
// create a system from it, step time with frames() and read the result from the system or from
// drawn().
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        // Draining here lets a test count the lines it caused itself, without leftovers from an
        // earlier one.
        Log::takeLines();
        // A fixed seed makes emission repeatable from run to run; the replay test sets its own
        // seeds over it.
        Random::shared().seed(1);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        Director::getInstance()->end();
        // The cache keeps what it loaded until told otherwise.
        TextureCache::instance().removeAllTextures();
        // Lines logged during the shutdown above are dropped too, so the next test starts with an
        // empty log.
        Log::takeLines();
        Log::setEcho(true);
    }
    // Steps time by exactly a sixtieth of a second per frame, which is what lets the tests turn
    // seconds into frames: 0.5 s is 30 calls.
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(1.0f / 60);
    }
    // Replaces any file of that name and returns its full path. The stream is a temporary, so the
    // file is flushed and closed before the path is handed on. A subfolder in the name must exist
    // already.
    std::string write(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // Returns void because ASSERT macros need it; a failed assert leaves this helper but does not
    // stop the calling test.
    void writePng(const std::string& name, int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
        ASSERT_NE(s, nullptr);
        // With all bits set the pixel is opaque white whatever the order of the channels.
        SDL_FillRect(s, nullptr, 0xFFFFFFFF);
        ASSERT_EQ(IMG_SavePNG(s, (dir + "/" + name).c_str()), 0);
        SDL_FreeSurface(s);
    }
    // A system from numeric keys only, added to the scene.
    ParticleSystem* addSystem(const Numbers& numbers, Node* parent = nullptr) {
        // Each call overwrites the same fx.plist. The returned pointer is not an owning one, so a
        // test that reads the system after its removal holds it in a RefPtr.
        ParticleSystem* ps = ParticleSystem::create(write("fx.plist", plistText(numbers)));
        (parent ? parent : scene)->addChild(ps);
        return ps;
    }
    // A new recorder per call, so the result holds the batches of one drawing and none from
    // earlier ones.
    TriangleRecorder drawn() {
        TriangleRecorder r;
        Director::getInstance()->drawScene(r);
        return r;
    }

    TestFolder files{"cradle-particles"};
    // Built from files, and members are initialised in order of declaration, so files must stay
    // above it.
    std::string dir = files.path().string();
    Scene* scene = nullptr;
};

TEST_F(ParticleTest, EffectFileValuesLand) {
    // The space and the brackets check that the name is used exactly as the effect file spells it.
    writePng("dot (1).png", 8, 8);
    std::string path = write("burst.plist", plistText({{"maxParticles", 50},
                                                        {"duration", 2.5},
                                                        {"particleLifespan", 2},
                                                        {"angle", 90},
                                                        {"startColorRed", 0.25},
                                                        {"finishParticleSize", -1},
                                                        {"blendFuncSource", 770},
                                                        {"blendFuncDestination", 1}},
                                                       {{"textureFileName", "dot (1).png"}}));
    ParticleSystem* ps = ParticleSystem::create(path);
    EXPECT_EQ(ps->getTotalParticles(), 50);
    EXPECT_FLOAT_EQ(ps->getDuration(), 2.5f);
    EXPECT_FLOAT_EQ(ps->getAngle(), 90);
    EXPECT_FLOAT_EQ(ps->getStartColor().r, 0.25f);
    // The -1 in the file is the marker for "same as the start size", not a size.
    EXPECT_FLOAT_EQ(ps->getEndSize(), ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    EXPECT_EQ(ps->getBlendFunc(), BlendFunc::ADDITIVE);
    // The picture beside the effect file is found without a search path.
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture()->getName(), dir + "/dot (1).png");
    EXPECT_FALSE(ps->getTexture()->isPlaceholder());
    EXPECT_EQ(ps->getResourceName(), path);
    EXPECT_TRUE(Log::takeLines().empty());
}

TEST_F(ParticleTest, EmissionRateIsMaxOverLifespanUnlessGiven) {
    // The rate is maxParticles / particleLifespan, 50 / 2 = 25, unless the file gives one. A
    // lifespan of zero must yield 0 and not the infinity of a division by zero.
    struct Case {
        const char* label;
        Numbers numbers;
        float rate;
    } cases[] = {
        {"from lifespan", {{"maxParticles", 50}, {"particleLifespan", 2}}, 25},
        {"explicit", {{"maxParticles", 50}, {"particleLifespan", 2}, {"emissionRate", 7}}, 7},
        {"zero lifespan", {{"maxParticles", 50}, {"particleLifespan", 0}}, 0},
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = ParticleSystem::create(write("rate.plist", plistText(c.numbers)));
        EXPECT_FLOAT_EQ(ps->getEmissionRate(), c.rate) << c.label;
    }
}

TEST_F(ParticleTest, EmbeddedTextureDataLogsOnceAndUsesTheFileName) {
    writePng("star.png", 4, 4);
    std::string path = write("embedded.plist", plistText({{"maxParticles", 5}, {"particleLifespan", 1}},
                                                         {{"textureFileName", "star.png"},
                                                          {"textureImageData", "H4sIAAAAAAAAA2NgGAWjAAAAAP//"}}));
    ParticleSystem* ps = ParticleSystem::create(path);
    // A single line also shows that the named picture loaded without a complaint of its own.
    EXPECT_EQ(Log::takeLines().size(), 1u);
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture()->getName(), dir + "/star.png");
}

// An effect names its picture for the asset folders: a name that climbs
// out of them or an absolute path is refused with one line, and the
// particles are plain squares.
TEST_F(ParticleTest, APictureOutsideTheAssetFoldersIsNotRead) {
    // The picture really exists, so a null texture below comes from where it lies and not from a
    // missing file. Both names lead to it: "../" from the fx folder, and the full path.
    writePng("outside.png", 4, 4);
    fs::create_directory(dir + "/fx");
    for (const std::string& name : {std::string("../outside.png"), dir + "/outside.png"}) {
        // Both passes use the same effect file, so remembered problems are cleared to let the
        // second pass log its own line.
        forgetAssetProblems();
        Log::takeLines();
        RefPtr<ParticleSystem> ps(ParticleSystem::create(
            write("fx/climb.plist", plistText({{"maxParticles", 5}}, {{"textureFileName", name}}))));
        EXPECT_EQ(ps->getTexture(), nullptr) << name;
        std::vector<std::string> lines = Log::takeLines();
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_NE(lines[0].find("lies outside the asset folders"), std::string::npos) << lines[0];
    }
}

TEST_F(ParticleTest, UnusableFileGivesAnEmptySystemAndOneLogLine) {
    struct Case {
        const char* label;
        std::optional<std::string> text;  // nothing: the file does not exist
    } cases[] = {
        {"missing", std::nullopt},
        {"empty", ""},
        {"not xml", "maxParticles = 50"},
        {"truncated", "<plist><dict><key>maxParticles</key><real>50</real>"},
        {"array at the top", "<plist><array><real>50</real></array></plist>"},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/broken.plist";
        // Clears away the previous case's file; otherwise "missing" could find one. Removing a
        // file that is not there is no error.
        fs::remove(path);
        // The "empty" case holds an empty string, which still counts as a value, so a file of no
        // bytes is written; only nullopt leaves the file out.
        if (c.text) write("broken.plist", *c.text);
        forgetAssetProblems();  // each case breaks the same file anew
        Log::takeLines();
        // The reference keeps the system alive after it removes itself from the scene, so its
        // parent and count can still be read.
        RefPtr<ParticleSystem> ps(ParticleSystem::create(path));
        std::vector<std::string> lines = Log::takeLines();
        ASSERT_EQ(lines.size(), 1u) << c.label;
        EXPECT_NE(lines[0].find(path), std::string::npos) << c.label << ": " << lines[0];
        EXPECT_EQ(ps->getResourceName(), path);

        ps->setAutoRemoveOnFinish(true);
        scene->addChild(ps.get());
        frames(3);
        EXPECT_EQ(ps->getParticleCount(), 0u) << c.label;
        EXPECT_EQ(ps->getParent(), nullptr) << c.label << ": an empty system has finished";
    }
}

// Numbers a damaged effect file may hold: the effect plays within bounds
// (no more than 5000 particles, colours that are colours, finite
// corners), with one line naming what was held back.
TEST_F(ParticleTest, NumbersBeyondWhatAnEffectCanUseAreHeldInRange) {
    // Ten particles a frame, each living 60 frames, so none has died of age when the counts are
    // checked after 30 frames.
    const Numbers playable = {{"particleLifespan", 1}, {"emissionRate", 600}, {"startParticleSize", 4}};
    // Being held back and being logged are separate: 90000 is cut to 5000 silently, while 1e8 is
    // cut to 5000 with a line.
    struct Case {
        const char* label;
        Numbers numbers;
        int totalParticles;
        const char* namedKey;  // in the log line; null for none
    } cases[] = {
        {"particle count beyond int", {{"maxParticles", 1e300}}, 5000, "maxParticles"},
        {"a hundred million particles", {{"maxParticles", 1e8}, {"emissionRate", 1e30}}, 5000, "maxParticles"},
        {"many particles", {{"maxParticles", 90000}}, 5000, nullptr},
        {"blend factor beyond int", {{"maxParticles", 10}, {"blendFuncSource", 1e30}}, 10, "blendFuncSource"},
        {"colour beyond float", {{"maxParticles", 10}, {"startColorRed", -1e300}, {"startColorVarianceRed", 1e300}},
         10, "startColorRed, startColorVarianceRed"},
        {"spin and speed beyond float", {{"maxParticles", 10}, {"rotationStart", 1e300}, {"speed", 1e39}}, 10,
         "rotationStart, speed"},
    };
    for (const Case& c : cases) {
        Numbers numbers = playable;
        // The case's numbers come last, so a key also in playable, such as emissionRate, stands
        // twice in the file with the case's value second.
        numbers.insert(numbers.end(), c.numbers.begin(), c.numbers.end());
        Log::takeLines();
        ParticleSystem* ps = addSystem(numbers);
        std::vector<std::string> lines = Log::takeLines();
        EXPECT_EQ(ps->getTotalParticles(), c.totalParticles) << c.label;
        // Holds for the 1e30 blend factor too: it falls back to the default and is not squeezed
        // into some other factor.
        EXPECT_EQ(ps->getBlendFunc(), BlendFunc()) << c.label;
        ASSERT_EQ(lines.size(), c.namedKey ? 1u : 0u) << c.label;
        if (c.namedKey) {
            // For cases with two keys this also fixes their order and the comma between them.
            EXPECT_NE(lines[0].find(c.namedKey), std::string::npos) << lines[0];
        }

        frames(30);
        EXPECT_LE(ps->getParticleCount(), 5000u) << c.label;
        EXPECT_GT(ps->getParticleCount(), 0u) << c.label;
        for (const TriangleRecorder::Call& call : drawn().calls) {
            for (const Vertex& v : call.vertices) {
                ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y)) << c.label;
            }
        }
        ps->removeFromParent();
    }
}

TEST_F(ParticleTest, AutoRemoveWaitsForEmissionEndAndTheLastParticle) {
    // Frames are counted from 1, so -1 cannot be mistaken for one.
    constexpr int kNever = -1;
    // The rate is 10 / 1 = 10 per second, one particle every 6 frames. With a duration of 0.5 s
    // emission ends at frame 30, and the last particle lives 60 frames more, to frame 90.
    struct Case {
        const char* label;
        float duration;
        bool autoRemove;
        int stopAtFrame;     // kNever: not stopped by hand
        int removedAtFrame;  // kNever: still attached after all frames
    } cases[] = {
        // 10 per second for 0.5 s; the last particle lives 1 s more.
        {"finite duration", 0.5f, true, kNever, 90},
        // Stopped after frame 60, whose particle is the last and dies on 120.
        {"stopped by hand", ParticleSystem::DURATION_INFINITY, true, 61, 120},
        {"emits for ever", ParticleSystem::DURATION_INFINITY, true, kNever, kNever},
        {"finite, not asked to", 0.5f, false, kNever, kNever},
    };
    for (const Case& c : cases) {
        RefPtr<ParticleSystem> ps(addSystem({{"maxParticles", 10}, {"particleLifespan", 1}, {"duration", c.duration}}));
        ps->setAutoRemoveOnFinish(c.autoRemove);
        int removedAt = kNever;
        for (int frame = 1; frame <= 600 && removedAt == kNever; ++frame) {
            // Taken before the frame runs: a count above zero here and no parent afterwards means
            // that removal came in the same frame as the last death, not later.
            size_t before = ps->getParticleCount();
            if (frame == c.stopAtFrame) {
                // Called before frame 61 is stepped, so the emission on frame 60 is the last one.
                ps->stopSystem();
                EXPECT_FALSE(ps->isActive());
            }
            frames(1);
            if (!ps->getParent()) {
                removedAt = frame;
                EXPECT_GT(before, 0u) << c.label << ": removed on the frame its last particle died";
            }
        }
        if (c.removedAtFrame == kNever) {
            EXPECT_EQ(removedAt, kNever) << c.label;
            // An infinite duration is negative, so this expects the endless system to be active
            // with particles, and the finite one to be stopped and empty yet still attached.
            EXPECT_EQ(ps->isActive(), c.duration < 0) << c.label;
            EXPECT_EQ(ps->getParticleCount() > 0, c.duration < 0) << c.label;
        } else {
            // One frame of tolerance, since adding up 1/60 in floats may cross a limit a step
            // early or late.
            EXPECT_NEAR(removedAt, c.removedAtFrame, 1) << c.label;
            EXPECT_EQ(ps->getParticleCount(), 0u) << c.label;
        }
        if (ps->getParent()) ps->removeFromParent();
    }
}

TEST_F(ParticleTest, RadialEmitterCirclesAtItsRadius) {
    // A rate of 60 emits on the first frame, and the limit of one particle with a life of 10 s
    // keeps that same particle throughout. Equal radii leave it no inward or outward drift.
    ParticleSystem* ps = addSystem({{"emitterType", 1}, {"maxParticles", 1}, {"particleLifespan", 10},
                                    {"emissionRate", 60}, {"maxRadius", 50}, {"minRadius", 50},
                                    {"rotatePerSecond", 90}, {"startParticleSize", 2}});
    ps->setPosition(400, 300);
    ASSERT_EQ(ps->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    frames(1);
    Vec2 start = drawn().centres().at(0);
    frames(30);  // half a second: 45 degrees round
    Vec2 later = drawn().centres().at(0);
    EXPECT_NEAR(start.distance({400, 300}), 50, 0.01);
    EXPECT_NEAR(later.distance({400, 300}), 50, 0.01);
    // The chord between two points on a circle is 2 r sin(angle / 2): 2 * 50 * sin(22.5 degrees),
    // about 38.27. It is the same for either direction of turning.
    EXPECT_NEAR(start.distance(later), 2 * 50 * std::sin(45.0f / 2 * 3.14159265f / 180), 0.05);
}

TEST_F(ParticleTest, ResetRestartsAStoppedSystem) {
    ParticleSystem* ps = addSystem({{"maxParticles", 10}, {"particleLifespan", 1}, {"duration", 0.2}});
    // Emission ends after 12 frames and the last particle dies about 60 frames later, so 120
    // leaves a wide margin.
    frames(120);
    ASSERT_FALSE(ps->isActive());
    ASSERT_EQ(ps->getParticleCount(), 0u);
    ps->resetSystem();
    // Nine frames lie midway between the first particle at 6 and the second at 12, clear of
    // rounding, and are still within the 12 frames of the duration.
    frames(9);
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 1u);  // 10 per second: one every 6 frames
}

TEST_F(ParticleTest, ASeedReplaysTheSameEffect) {
    Numbers spray = {{"maxParticles", 40},  {"particleLifespan", 0.6}, {"particleLifespanVariance", 0.4},
                     {"speed", 120},        {"speedVariance", 60},     {"angleVariance", 180},
                     {"startParticleSize", 8}, {"sourcePositionVariancex", 20}};
    // Seeds before creating the system, so that any random draw made from then on is replayed.
    // Returns the particle count after each frame and the centres at the end.
    auto run = [&](uint32_t seed) {
        Random::shared().seed(seed);
        ParticleSystem* ps = addSystem(spray);
        ps->setPosition(400, 300);
        std::vector<size_t> counts;
        for (int i = 0; i < 45; ++i) {
            frames(1);
            counts.push_back(ps->getParticleCount());
        }
        std::vector<Vec2> centres = drawn().centres();
        // Taken out so that the next run draws its own particles alone.
        ps->removeFromParent();
        return std::make_pair(counts, centres);
    };
    auto first = run(42), again = run(42), other = run(43);
    EXPECT_EQ(first.first, again.first);
    ASSERT_EQ(first.second.size(), again.second.size());
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(first.second.empty());
    EXPECT_EQ(first.second, again.second);
    // Shows that the seed really steers the effect; without this, an emitter that ignored it would
    // pass.
    EXPECT_NE(first.second, other.second);
}

TEST_F(ParticleTest, FreeParticlesStayInTheWorldGroupedOnesFollow) {
    using PT = ParticleSystem::PositionType;
    // The particle is born at x 100 + 10 = 110. When the parent moves by 200, a free one stays at
    // 110 and an attached one goes to 310. Mirrored, it is born at 100 - 10 = 90 and flies left at
    // 60 per second for half a second, ending at 60.
    struct Case {
        const char* label;
        PT type;
        float parentScaleX;
        float speed;  // to the right, in the system's own space
        Vec2 parentMovesTo;
        Vec2 centre;  // of the one particle, after the move and 30 frames
    } cases[] = {
        {"free stays behind", PT::FREE, 1, 0, {300, 200}, {110, 200}},
        {"grouped follows", PT::GROUPED, 1, 0, {300, 200}, {310, 200}},
        {"relative follows", PT::RELATIVE, 1, 0, {300, 200}, {310, 200}},
        // Parent mirrored: the system sits at x 90 and its particles fly left.
        {"mirrored free", PT::FREE, -1, 60, {100, 200}, {60, 200}},
        {"mirrored grouped", PT::GROUPED, -1, 60, {100, 200}, {60, 200}},
    };
    for (const Case& c : cases) {
        Node* parent = Node::create();
        parent->setPosition(100, 200);
        parent->setScaleX(c.parentScaleX);
        scene->addChild(parent);
        ParticleSystem* ps = addSystem({{"maxParticles", 1}, {"particleLifespan", 10}, {"emissionRate", 60},
                                        {"speed", c.speed}, {"startParticleSize", 4}},
                                       parent);
        ps->setPosition(10, 0);
        ps->setPositionType(c.type);
        frames(1);  // emitted
        // Must come after the first frame: the particle has to exist before the move for the
        // position types to differ.
        parent->setPosition(c.parentMovesTo);
        frames(30);
        TriangleRecorder r = drawn();
        ASSERT_EQ(r.calls.size(), 1u) << c.label;
        // Two triangles of three indices make up the one quad.
        EXPECT_EQ(r.calls[0].indexCount, 6u) << c.label;
        std::vector<Vec2> centres = r.centres();
        ASSERT_EQ(centres.size(), 1u) << c.label;
        EXPECT_NEAR(centres[0].x, c.centre.x, 0.01) << c.label;
        EXPECT_NEAR(centres[0].y, c.centre.y, 0.01) << c.label;
        // The quad keeps the particle's size however the parent is mirrored.
        const std::vector<Vertex>& q = r.calls[0].vertices;
        // The absolute value is needed because mirroring may swap which of the two corners is on
        // the left.
        EXPECT_NEAR(std::abs(q[1].position.x - q[0].position.x), 4, 0.01) << c.label;
        parent->removeFromParent();
    }
}

}  // namespace
