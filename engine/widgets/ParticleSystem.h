#pragma once
// A particle emitter loaded from a property-list effect file: the game's
// bursts, sprays, bubbles and streams. Particles are emitted at a steady rate
// while the system is active (for `duration` seconds, or for ever with -1),
// move by gravity or around the emitter, and fade, grow and spin from their
// start to their finish values over their lifetime.
//
// A system can remove itself once emission has ended and its last particle
// has died. FREE particles stay where they were emitted in the world, so a
// system riding a moving sprite leaves a trail; GROUPED and RELATIVE ones
// move with the emitter. Randomness comes from the shared generator, so a
// seed replays an effect exactly.
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace eng {

struct PlistValue;
class Texture2D;

class ParticleSystem : public Node {
public:
    static constexpr float DURATION_INFINITY = -1;
    // The finish size that means "keep the start size".
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;

    enum class Mode { GRAVITY, RADIUS };
    enum class PositionType { FREE, RELATIVE, GROUPED };

    // A system described by `plistFile`. A missing or malformed file logs one
    // line and gives an empty system that emits nothing.
    static ParticleSystem* create(const std::string& plistFile);
    // An empty system for code that sets every value itself.
    static ParticleSystem* createWithTotalParticles(int totalParticles);
    ~ParticleSystem() override;

    // --- Emission ---------------------------------------------------------
    // Ends emission; the particles alive finish their lives.
    void stopSystem();
    // Removes every particle and starts emitting from the beginning.
    void resetSystem();
    bool isActive() const { return active; }
    size_t getParticleCount() const { return particles.size(); }
    bool isFull() const { return particles.size() >= static_cast<size_t>(totalParticles); }

    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish; }
    // Seconds of emission; DURATION_INFINITY emits until stopped.
    void setDuration(float seconds) { duration = seconds; }
    float getDuration() const { return duration; }
    // Particles alive at once at most (never more than 5000); extra ones die
    // at once.
    void setTotalParticles(int count);
    int getTotalParticles() const { return totalParticles; }
    // Particles per second.
    void setEmissionRate(float rate) { emissionRate = rate; }
    float getEmissionRate() const { return emissionRate; }

    void setEmitterMode(Mode m) { mode = m; }
    Mode getEmitterMode() const { return mode; }
    void setPositionType(PositionType type) { positionType = type; }
    PositionType getPositionType() const { return positionType; }

    // --- Particle values: base and spread (base ± variance) ---------------
    void setLife(float seconds) { life = seconds; }
    float getLife() const { return life; }
    void setLifeVar(float seconds) { lifeVar = seconds; }
    float getLifeVar() const { return lifeVar; }
    // Degrees, counter-clockwise from the +x axis.
    void setAngle(float degrees) { angle = degrees; }
    float getAngle() const { return angle; }
    void setAngleVar(float degrees) { angleVar = degrees; }
    float getAngleVar() const { return angleVar; }
    // Emission points spread this far around the emitter, per axis.
    void setPosVar(const Vec2& v) { posVar = v; }
    const Vec2& getPosVar() const { return posVar; }

    void setStartColor(const Color4F& c) { startColor = c; }
    const Color4F& getStartColor() const { return startColor; }
    void setStartColorVar(const Color4F& c) { startColorVar = c; }
    const Color4F& getStartColorVar() const { return startColorVar; }
    void setEndColor(const Color4F& c) { endColor = c; }
    const Color4F& getEndColor() const { return endColor; }
    void setEndColorVar(const Color4F& c) { endColorVar = c; }
    const Color4F& getEndColorVar() const { return endColorVar; }

    void setStartSize(float s) { startSize = s; }
    float getStartSize() const { return startSize; }
    void setStartSizeVar(float s) { startSizeVar = s; }
    float getStartSizeVar() const { return startSizeVar; }
    void setEndSize(float s) { endSize = s; }
    float getEndSize() const { return endSize; }
    void setEndSizeVar(float s) { endSizeVar = s; }
    float getEndSizeVar() const { return endSizeVar; }
    // Degrees, clockwise like node rotation.
    void setStartSpin(float degrees) { startSpin = degrees; }
    float getStartSpin() const { return startSpin; }
    void setStartSpinVar(float degrees) { startSpinVar = degrees; }
    void setEndSpin(float degrees) { endSpin = degrees; }
    float getEndSpin() const { return endSpin; }
    void setEndSpinVar(float degrees) { endSpinVar = degrees; }

    // Gravity mode.
    void setGravity(const Vec2& g) { gravity = g; }
    const Vec2& getGravity() const { return gravity; }
    void setSpeed(float s) { speed = s; }
    float getSpeed() const { return speed; }
    void setSpeedVar(float s) { speedVar = s; }
    float getSpeedVar() const { return speedVar; }
    void setRadialAccel(float a) { radialAccel = a; }
    void setRadialAccelVar(float a) { radialAccelVar = a; }
    void setTangentialAccel(float a) { tangentialAccel = a; }
    void setTangentialAccelVar(float a) { tangentialAccelVar = a; }

    // Radius mode: particles circle the emitter from the start radius to the
    // end radius.
    void setStartRadius(float r) { startRadius = r; }
    void setStartRadiusVar(float r) { startRadiusVar = r; }
    void setEndRadius(float r) { endRadius = r; }
    void setEndRadiusVar(float r) { endRadiusVar = r; }
    void setRotatePerSecond(float degrees) { rotatePerSecond = degrees; }
    void setRotatePerSecondVar(float degrees) { rotatePerSecondVar = degrees; }

    // --- Look -------------------------------------------------------------
    // Null draws plain coloured squares.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture; }
    void setBlendFunc(const BlendFunc& b) { blend = b; }
    const BlendFunc& getBlendFunc() const { return blend; }

    // --- Node -------------------------------------------------------------
    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    // The effect file as the game named it.
    std::string getResourceName() const override { return resourceName; }

protected:
    ParticleSystem();

private:
    struct Particle {
        // Where the particle's own motion is measured from: the emitter's
        // node-to-world transform at emission for FREE particles (so they
        // stay behind in the world), unused otherwise.
        AffineTransform frame;
        Vec2 pos;  // in the emitter's space, relative to its origin
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // Gravity mode.
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // Radius mode: polar position about `center`.
        Vec2 center;
        float polarAngle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };

    bool initWithFile(const std::string& plistFile);
    void applyDefinition(const PlistValue& def);
    void loadTexture(const PlistValue& def, const std::string& plistFile);
    void emit(float dt);
    void addParticle(const AffineTransform& emitterToWorld);
    void advance(Particle& p, float dt) const;
    void finishIfDone();

    std::string resourceName;
    std::vector<Particle> particles;

    bool active = true;
    bool autoRemoveOnFinish = false;
    float duration = DURATION_INFINITY;
    float elapsed = 0;
    float emitCounter = 0;
    int totalParticles = 0;
    float emissionRate = 0;
    Mode mode = Mode::GRAVITY;
    PositionType positionType = PositionType::FREE;

    float life = 0, lifeVar = 0;
    float angle = 0, angleVar = 0;
    Vec2 posVar;
    Color4F startColor, startColorVar{0, 0, 0, 0};
    Color4F endColor, endColorVar{0, 0, 0, 0};
    float startSize = 0, startSizeVar = 0;
    float endSize = START_SIZE_EQUAL_TO_END_SIZE, endSizeVar = 0;
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;

    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;

    float startRadius = 0, startRadiusVar = 0;
    float endRadius = 0, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;

    Texture2D* texture = nullptr;
    BlendFunc blend;

    // Reused by draw() so a frame allocates nothing.
    std::vector<Vertex> vertexScratch;
    std::vector<uint16_t> indexScratch;
};

// The name effect code usually uses; every system draws as textured quads.
using ParticleSystemQuad = ParticleSystem;

}  // namespace eng
