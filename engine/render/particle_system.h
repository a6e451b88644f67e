#pragma once
// A particle effect: an emitter that sends out particles from a sphere around its object, in a
// burst when it starts and continuously while it emits, and moves them on the game clock. Each
// particle flies straight out at the start speed, falls with gravity and shifts from the start
// colour to the end colour over its lifetime. Directions and places come from the run's random
// generator, so a run with the same seed shows the same particles.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"

namespace eng {

struct Particle {
    // In world space when the system simulates in world space, else in its object's local space
    // (see ParticleSystem::WorldPosition).
    Vec3 position;
    Vec3 velocity;
    float age = 0;       // seconds since it was emitted
    float lifetime = 1;  // seconds it lives
    float size = 1;      // world units across
    Color color;
};

class ParticleSystem : public Component {
public:
    float duration = 5;  // seconds of one emission cycle
    bool loop = true;    // start a new cycle (and burst) after each one, until Stop
    bool playOnAwake = true;
    float startLifetime = 5;
    float startSpeed = 5;  // world units per second, outwards from the centre
    float startSize = 1;
    Color startColor = Color::White();
    Color endColor = Color::White();  // the colour at the end of a particle's life
    float gravity = 0;      // downward (world -y) pull in world units per second squared
    float emissionRate = 10;  // particles per second while emitting
    int burstCount = 0;     // particles emitted at once when a cycle starts
    int maxParticles = 1000;
    float shapeRadius = 1;  // particles start inside a sphere of this radius
    std::shared_ptr<Sprite> sprite;  // how a particle looks; a plain disc without one
    // In world space, particles stay where they were emitted when the object moves; in local space
    // they move with it.
    bool simulateInWorldSpace = false;

    // Starts from the beginning: live particles are cleared and the burst is emitted. An effect
    // whose object is inactive does not play.
    void Play();
    // Stops emitting; live particles go on until their lifetime ends.
    void Stop();
    // Removes every live particle.
    void Clear();
    // True from Play until it has stopped emitting (a one-shot's duration has gone by, or Stop)
    // and no particle is alive any more. A looping effect emits until Stop.
    bool isPlaying() const { return m_sim.playing; }
    bool isEmitting() const { return m_sim.emitting; }
    // Seconds into the current emission cycle.
    float time() const { return m_sim.time; }
    int particleCount() const { return static_cast<int>(m_sim.particles.size()); }
    const std::vector<Particle>& particles() const { return m_sim.particles; }
    Vec3 WorldPosition(const Particle& p) const;

    // Also joins the renderer's set of particle effects while enabled (EnabledSet).
    void OnEnable() final;
    void OnDisable() final;
    void OnUpdate() override;

private:
    void Emit(int count);

    struct Simulation {
        Simulation() = default;
        // A copy of an effect (a cloned object) starts stopped and empty.
        Simulation(const Simulation&) {}
        Simulation& operator=(const Simulation&) { return *this; }

        std::vector<Particle> particles;
        bool playing = false;
        bool emitting = false;
        float time = 0;
        float pending = 0;  // fractional particles owed by the continuous emission
    };
    Simulation m_sim;
};

}  // namespace eng
