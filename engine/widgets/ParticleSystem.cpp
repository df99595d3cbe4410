/*
 * Reads a particle effect from a plist, simulates it on the CPU and draws each particle as a
 * coloured quad. update ages the live particles, drops the dead, emits new ones and last may
 * remove the node. addParticle draws random start and end values and turns them into rates per
 * second, so advance needs no random numbers and only steps the particle by dt. The draws come
 * from the shared generator, so adding, dropping or reordering a spread call changes the results
 * that follow.
 */
#include "engine/widgets/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Texture2D.h"
#include "engine/services/AssetProblems.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "engine/services/Plist.h"
#include "engine/services/Random.h"

namespace eng {
namespace {

// Frames of 1/60 s do not add up exactly in float; a particle due to die
// after 1 s dies on frame 60 and a 0.5 s emission ends on frame 30. A tenth
// of a millisecond is far below a frame and above the summed rounding.
constexpr float kTimeEpsilon = 1e-4f;
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
// Four corners per particle, and indices must fit 16 bits.
constexpr size_t kParticlesPerBatch = 65536 / 4 - 1;

// base ± var, evenly spread. Always one draw, so the shared sequence moves
// the same way whatever the effect's values are.
float spread(float base, float var) { return base + var * (Random::shared().uniform() * 2.0f - 1.0f); }

Color4F spreadColor(const Color4F& base, const Color4F& var) {
    auto channel = [](float b, float v) { return std::clamp(spread(b, v), 0.0f, 1.0f); };
    Color4F c;
    c.r = channel(base.r, var.r);
    c.g = channel(base.g, var.g);
    c.b = channel(base.b, var.b);
    c.a = channel(base.a, var.a);
    return c;
}

// No effect needs more: sizes, speeds, angles and rates beyond a million
// only come from a damaged file, and clamping them keeps every particle's
// arithmetic finite.
constexpr double kLargestValue = 1e6;
// Particles alive at once at most, whatever a file or the code asks for.
constexpr int kMostParticles = 5000;

float number(const PlistValue& def, const char* key, float fallback = 0) {
    // Clamped while still a double, before narrowing: 5e7 reads as 1000000. The fallback goes
    // through the same limit.
    return static_cast<float>(std::clamp(def.number(key, fallback), -kLargestValue, kLargestValue));
}

// The keys whose numbers are beyond what an effect can use, for one log line.
std::string outOfRangeKeys(const PlistValue& def) {
    std::string keys;
    // def must be a dictionary, as dict() is dereferenced unchecked; initWithFile has returned by
    // then if it is not. A maxParticles of 20000 is cut to 5000 yet not listed, being below a
    // million.
    for (const PlistEntry& entry : *def.dict()) {
        std::optional<double> value = entry.value.asNumber();
        if (value && std::fabs(*value) > kLargestValue) keys += (keys.empty() ? "" : ", ") + entry.key;
    }
    return keys;
}

Color4F colorFrom(const PlistValue& def, const std::string& prefix, const Color4F& fallback) {
    return {number(def, (prefix + "Red").c_str(), fallback.r), number(def, (prefix + "Green").c_str(), fallback.g),
            number(def, (prefix + "Blue").c_str(), fallback.b), number(def, (prefix + "Alpha").c_str(), fallback.a)};
}

// Effect files store blend factors as OpenGL enum values.
std::optional<BlendFactor> blendFactorFromGl(int gl) {
    // In decimal, 770 is SrcAlpha and 771 OneMinusSrcAlpha. A value without a case gives nothing,
    // and blendFactorFrom then keeps its fallback.
    switch (gl) {
        case 0: return BlendFactor::Zero;
        case 1: return BlendFactor::One;
        case 0x300: return BlendFactor::SrcColor;
        case 0x301: return BlendFactor::OneMinusSrcColor;
        case 0x302: return BlendFactor::SrcAlpha;
        case 0x303: return BlendFactor::OneMinusSrcAlpha;
        case 0x304: return BlendFactor::DstAlpha;
        case 0x305: return BlendFactor::OneMinusDstAlpha;
        case 0x306: return BlendFactor::DstColor;
        case 0x307: return BlendFactor::OneMinusDstColor;
        default: return std::nullopt;
    }
}

BlendFactor blendFactorFrom(const PlistValue& def, const char* key, BlendFactor fallback) {
    if (!def.has(key)) return fallback;
    double gl = def.number(key, -1);
    // The range test is negated so that a value that is not a number fails it too, which keeps the
    // cast below defined. A fraction such as 770.5 is refused rather than cut to 770.
    if (!(gl >= 0 && gl <= 0x307) || gl != std::floor(gl)) return fallback;
    return blendFactorFromGl(static_cast<int>(gl)).value_or(fallback);
}

// "fx/burst.plist" -> "fx/"; "" for a bare name.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Color4B toColor4B(const Color4F& c, const Color3B& tint, uint8_t opacity) {
    // Not a number reads as 0 rather than reaching the cast.
    auto byte = [](float v) { return static_cast<uint8_t>((v > 0 ? std::min(v, 1.0f) : 0.0f) * 255.0f + 0.5f); };
    return {byte(c.r * tint.r / 255.0f), byte(c.g * tint.g / 255.0f), byte(c.b * tint.b / 255.0f),
            byte(c.a * opacity / 255.0f)};
}

}  // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    if (texture) texture->release();
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    system->autorelease();
    // The result is not checked: a file that fails to load still gives the caller a node, one that
    // emits nothing.
    system->initWithFile(plistFile);
    return system;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    auto* system = new ParticleSystem();
    system->autorelease();
    system->setTotalParticles(count);
    return system;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    resourceName = plistFile;
    std::string error;
    std::optional<PlistValue> def = parsePlistFile(plistFile, &error);
    if (def && !def->dict()) error = plistFile + ": the top level is not a dictionary";
    if (!def || !def->dict()) {
        reportAssetProblem(plistFile, "particle effect %s not loaded, it will emit nothing (%s)", plistFile.c_str(),
                           error.c_str());
        // No particles may be born and emission is off, so update finds nothing to do, except that
        // finishIfDone removes the node if autoRemoveOnFinish is set.
        totalParticles = 0;
        duration = 0;
        active = false;
        return false;
    }
    applyDefinition(*def);
    loadTexture(*def, plistFile);
    if (std::string keys = outOfRangeKeys(*def); !keys.empty())
        log("particle effect %s: %s beyond what an effect can use, held at the nearest usable value", plistFile.c_str(),
            keys.c_str());
    return true;
}

void ParticleSystem::applyDefinition(const PlistValue& def) {
    mode = number(def, "emitterType") == 1 ? Mode::RADIUS : Mode::GRAVITY;
    setTotalParticles(static_cast<int>(std::clamp(def.number("maxParticles"), 0.0, double(kMostParticles))));
    duration = number(def, "duration", DURATION_INFINITY);
    life = number(def, "particleLifespan");
    lifeVar = number(def, "particleLifespanVariance");
    if (def.has("emissionRate")) {
        emissionRate = number(def, "emissionRate");
    } else {
        // Without a rate, enough are emitted to keep the system about full: 100 particles living 2
        // s need 50 a second. totalParticles is already capped here, so setTotalParticles must
        // come first. A lifespan of 0 gives rate 0, and emit then adds nothing.
        emissionRate = life > 0 ? static_cast<float>(totalParticles) / life : 0;
    }

    angle = number(def, "angle");
    angleVar = number(def, "angleVariance");
    // Effect editors store where they previewed the effect; the game places
    // the system itself afterwards.
    setPosition(number(def, "sourcePositionx"), number(def, "sourcePositiony"));
    posVar = {number(def, "sourcePositionVariancex"), number(def, "sourcePositionVariancey")};

    startColor = colorFrom(def, "startColor", {1, 1, 1, 1});
    startColorVar = colorFrom(def, "startColorVariance", {0, 0, 0, 0});
    endColor = colorFrom(def, "finishColor", {1, 1, 1, 1});
    endColorVar = colorFrom(def, "finishColorVariance", {0, 0, 0, 0});

    startSize = number(def, "startParticleSize");
    startSizeVar = number(def, "startParticleSizeVariance");
    // A missing finish size selects the marker that makes addParticle hold the start size for
    // life.
    endSize = number(def, "finishParticleSize", START_SIZE_EQUAL_TO_END_SIZE);
    endSizeVar = number(def, "finishParticleSizeVariance");
    startSpin = number(def, "rotationStart");
    startSpinVar = number(def, "rotationStartVariance");
    endSpin = number(def, "rotationEnd");
    endSpinVar = number(def, "rotationEndVariance");

    gravity = {number(def, "gravityx"), number(def, "gravityy")};
    speed = number(def, "speed");
    speedVar = number(def, "speedVariance");
    radialAccel = number(def, "radialAcceleration");
    radialAccelVar = number(def, "radialAccelVariance", number(def, "radialAccelerationVariance"));
    tangentialAccel = number(def, "tangentialAcceleration");
    tangentialAccelVar = number(def, "tangentialAccelVariance", number(def, "tangentialAccelerationVariance"));

    // Particles start at maxRadius and end at minRadius, so they move inwards when the maximum is
    // the larger.
    startRadius = number(def, "maxRadius");
    startRadiusVar = number(def, "maxRadiusVariance");
    endRadius = number(def, "minRadius");
    endRadiusVar = number(def, "minRadiusVariance");
    rotatePerSecond = number(def, "rotatePerSecond");
    rotatePerSecondVar = number(def, "rotatePerSecondVariance");

    blend.src = blendFactorFrom(def, "blendFuncSource", blend.src);
    blend.dst = blendFactorFrom(def, "blendFuncDestination", blend.dst);
}

void ParticleSystem::loadTexture(const PlistValue& def, const std::string& plistFile) {
    std::string file = def.string("textureFileName");
    if (!def.string("textureImageData").empty())
        log("particle effect %s: embedded texture data is not supported, using %s", plistFile.c_str(),
            file.empty() ? "plain squares" : file.c_str());
    if (file.empty()) return;
    if (!FileUtils::isInsideName(file)) {
        reportAssetProblem(plistFile,
                           "particle effect %s: its picture %s lies outside the asset folders; using plain squares",
                           plistFile.c_str(), file.c_str());
        return;
    }
    // An effect's picture usually sits beside its file.
    std::string folder = folderOf(plistFile);
    if (!folder.empty() && FileUtils::instance().isFileExist(folder + file)) file = folder + file;
    setTexture(TextureCache::instance().addImage(file));
}

void ParticleSystem::setTexture(Texture2D* t) {
    if (t == texture) return;
    // Retained before the old one is released; the early return leaves the count alone when the
    // same texture is set again.
    if (t) t->retain();
    if (texture) texture->release();
    texture = t;
}

void ParticleSystem::setTotalParticles(int count) {
    totalParticles = std::clamp(count, 0, kMostParticles);
    // New particles are appended, so shrinking drops the youngest. emissionRate is not recomputed
    // for the new cap.
    if (particles.size() > static_cast<size_t>(totalParticles)) particles.resize(static_cast<size_t>(totalParticles));
}

// --- Emission -------------------------------------------------------------

void ParticleSystem::stopSystem() {
    active = false;
    emitCounter = 0;
}

void ParticleSystem::resetSystem() {
    active = true;
    elapsed = 0;
    emitCounter = 0;
    particles.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Also after a removal with clean-up and a new parent.
    scheduleUpdate();
}

void ParticleSystem::update(float dt) {
    // Existing particles age first: a new one appears at the emitter and lives
    // its whole lifespan from the next frame on.
    for (Particle& p : particles) {
        p.timeToLive -= dt;
        if (p.timeToLive > kTimeEpsilon) advance(p, dt);
    }
    std::erase_if(particles, [](const Particle& p) { return p.timeToLive <= kTimeEpsilon; });
    if (active) emit(dt);
    // Must stay last: it may remove the node from its parent and drop the last reference to it.
    finishIfDone();
}

void ParticleSystem::emit(float dt) {
    if (emissionRate > 0 && !isFull()) {
        float interval = 1.0f / emissionRate;
        // Time is banked and spent one interval per particle. At 90 a second and 60 frames a
        // second the interval is 0.0111 s: the first frame banks 0.0167 and emits one, leaving
        // 0.0056; the second reaches 0.0222 and emits two. A system that is already full banks
        // nothing, so waiting does not build up a burst.
        emitCounter += dt;
        AffineTransform emitterToWorld = getNodeToWorldTransform();
        while (!isFull() && emitCounter + kTimeEpsilon >= interval) {
            addParticle(emitterToWorld);
            emitCounter -= interval;
        }
    }
    // Counted even while full or at rate 0, so the duration still runs out. A duration of 0 emits
    // for one update; a negative one does not run out.
    elapsed += dt;
    if (duration >= 0 && elapsed + kTimeEpsilon >= duration) stopSystem();
}

void ParticleSystem::addParticle(const AffineTransform& emitterToWorld) {
    Particle p;
    // Kept so that draw can leave a FREE particle in the space it was born in while the emitter
    // moves on.
    p.frame = emitterToWorld;
    p.timeToLive = std::max(0.0f, spread(life, lifeVar));
    p.pos = {spread(0, posVar.x), spread(0, posVar.y)};
    // A particle that dies at once still needs a finite rate of change.
    float span = std::max(p.timeToLive, kTimeEpsilon);

    p.color = spreadColor(startColor, startColorVar);
    Color4F end = spreadColor(endColor, endColorVar);
    // Rates are per second: alpha going from 1 to 0 over 2 s gives -0.5.
    p.deltaColor = {(end.r - p.color.r) / span, (end.g - p.color.g) / span, (end.b - p.color.b) / span,
                    (end.a - p.color.a) / span};

    p.size = std::max(0.0f, spread(startSize, startSizeVar));
    float finalSize = std::max(0.0f, spread(endSize, endSizeVar));
    // The end size is drawn above even when it is thrown away here, so the random sequence moves
    // on by the same amount.
    if (endSize == START_SIZE_EQUAL_TO_END_SIZE) finalSize = p.size;
    p.deltaSize = (finalSize - p.size) / span;

    p.rotation = spread(startSpin, startSpinVar);
    p.deltaRotation = (spread(endSpin, endSpinVar) - p.rotation) / span;

    float direction = spread(angle, angleVar) * kDegToRad;
    // Both branches call spread three times, so each particle takes 19 draws in either mode.
    if (mode == Mode::GRAVITY) {
        float v = spread(speed, speedVar);
        p.dir = {std::cos(direction) * v, std::sin(direction) * v};
        p.radialAccel = spread(radialAccel, radialAccelVar);
        p.tangentialAccel = spread(tangentialAccel, tangentialAccelVar);
    } else {
        p.center = p.pos;
        p.polarAngle = direction;
        p.radius = spread(startRadius, startRadiusVar);
        p.deltaRadius = (spread(endRadius, endRadiusVar) - p.radius) / span;
        // Despite its name the field holds radians per second, which advance adds straight to
        // polarAngle.
        p.degreesPerSecond = spread(rotatePerSecond, rotatePerSecondVar) * kDegToRad;
        // A zero step puts the particle on its circle now; without it the first frame would draw
        // it at the centre.
        advance(p, 0);
    }
    particles.push_back(p);
}

void ParticleSystem::advance(Particle& p, float dt) const {
    if (mode == Mode::GRAVITY) {
        // pos is relative to the emitter, so at (3, 4) the distance is 5, radial is (0.6, 0.8) and
        // tangential, a quarter turn anticlockwise, is (-0.8, 0.6). Exactly on the emitter there
        // is no direction, and the zero vector avoids dividing by 0. A negative radialAccel pulls
        // back towards the emitter.
        float distance = p.pos.length();
        Vec2 radial = distance > 0 ? p.pos / distance : Vec2{};
        Vec2 tangential{-radial.y, radial.x};
        Vec2 accel = gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
        p.dir += accel * dt;
        p.pos += p.dir * dt;
    } else {
        p.polarAngle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // Angle 0 starts on the emitter's left, as effect editors show it.
        p.pos = p.center + Vec2{-std::cos(p.polarAngle) * p.radius, -std::sin(p.polarAngle) * p.radius};
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::finishIfDone() {
    if (active || !particles.empty() || !autoRemoveOnFinish || !getParent()) return;
    unscheduleUpdate();
    removeFromParentAndCleanup(true);
}

// --- Drawing --------------------------------------------------------------

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (particles.empty()) return;
    vertexScratch.clear();
    vertexScratch.reserve(particles.size() * 4);
    for (const Particle& p : particles) {
        const AffineTransform& emitterToWorld = positionType == PositionType::FREE ? p.frame : nodeToWorld;
        AffineTransform toWorld =
            emitterToWorld * AffineTransform::translation(p.pos.x, p.pos.y) * AffineTransform::rotation(p.rotation);
        float h = p.size * 0.5f;
        Color4B c = toColor4B(p.color, color, opacity);
        // Corners run bottom-left, bottom-right, top-left, top-right, with the second texture
        // coordinate at 1 along the bottom edge. The index pattern below depends on this order.
        vertexScratch.push_back({toWorld.apply({-h, -h}), c, {0, 1}});
        vertexScratch.push_back({toWorld.apply({h, -h}), c, {1, 1}});
        vertexScratch.push_back({toWorld.apply({-h, h}), c, {0, 0}});
        vertexScratch.push_back({toWorld.apply({h, h}), c, {1, 0}});
    }
    // A batch of 16383 particles has 65532 corners, so the highest index, 65531, fits 16 bits.
    size_t batch = std::min(particles.size(), kParticlesPerBatch);
    // The pattern does not depend on the particles, so the buffer is kept between frames and
    // rebuilt only when too short. Particle 1 gets 4, 5, 6 and 6, 5, 7: two triangles sharing an
    // edge.
    if (indexScratch.size() < batch * 6) {
        indexScratch.clear();
        for (size_t i = 0; i < batch; ++i) {
            auto base = static_cast<uint16_t>(i * 4);
            for (uint16_t corner : {0, 1, 2, 2, 1, 3}) indexScratch.push_back(static_cast<uint16_t>(base + corner));
        }
    }
    for (size_t first = 0; first < particles.size(); first += kParticlesPerBatch) {
        // Indices restart at 0 for each batch because the vertex pointer moves on instead. At the
        // cap of 5000 particles one pass does it.
        size_t count = std::min(kParticlesPerBatch, particles.size() - first);
        renderer.drawTriangles(texture, vertexScratch.data() + first * 4, count * 4, indexScratch.data(), count * 6,
                               blend);
    }
}

}  // namespace eng
