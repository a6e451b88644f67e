/*
 * Simulates the particles of one effect on the game clock. Play resets the shared state in m_sim
 * and emits the burst; OnUpdate then moves, recolours and expires the live particles before it
 * emits new ones. Bursts and continuous emission both go through Emit, which holds the total to
 * maxParticles. Emitting and playing are separate flags: emission can end first, and playing lasts
 * until the particles are gone too. The block at the end declares the fields and methods to the
 * registry by name.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/enabled_set.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/time/clock.h"

namespace eng {

namespace {
// Keeps whole-frame timings exact: 30 steps of 1/60 s end a half-second life.
constexpr float kEpsilon = 1e-5f;
}  // namespace

void ParticleSystem::Play() {
    if (!isActiveAndEnabled()) return;
    // The old particles must go before the burst, since Emit counts them against maxParticles.
    m_sim.particles.clear();
    m_sim.playing = true;
    m_sim.emitting = true;
    m_sim.time = 0;
    m_sim.pending = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop() {
    m_sim.emitting = false;
    m_sim.pending = 0;
    // With particles still alive, playing stays set so that OnUpdate keeps moving them; it clears
    // the flag after the last one expires.
    if (m_sim.particles.empty()) m_sim.playing = false;
}

void ParticleSystem::Clear() {
    m_sim.particles.clear();
    if (!m_sim.emitting) m_sim.playing = false;
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    return simulateInWorldSpace ? p.position : transform().TransformPoint(p.position);
}

void ParticleSystem::OnEnable() {
    EnabledSet<ParticleSystem>::Add(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    EnabledSet<ParticleSystem>::Remove(this);
    m_sim.particles.clear();
    m_sim.playing = false;
    m_sim.emitting = false;
}

void ParticleSystem::Emit(int count) {
    // With maxParticles 1000 and 990 alive, a burst of 30 is cut to 10. Room is negative if the
    // limit was lowered below the live count, and then nothing is emitted.
    const int room = std::max(maxParticles, 0) - static_cast<int>(m_sim.particles.size());
    count = std::min(count, room);
    if (count <= 0) return;
    const Transform& t = transform();
    for (int i = 0; i < count; ++i) {
        // A direction uniform over the sphere, and a distance that fills its volume evenly.
        const float z = Random::Range(-1.0f, 1.0f);
        const float phi = Random::Range(0.0f, 2 * kPi);
        // The radius of the sphere's cross-section at height z: z = 0.6 gives 0.8. The max keeps
        // rounding from handing sqrt a negative number.
        const float r = std::sqrt(std::max(0.0f, 1 - z * z));
        const Vec3 dir{r * std::cos(phi), r * std::sin(phi), z};
        // Volume grows with the cube of the distance, hence the cube root: a random 0.125 gives
        // half the radius, so an eighth of the particles start in the inner half.
        const float reach = shapeRadius * std::cbrt(Random::Value());
        Particle p;
        p.position = dir * reach;
        p.velocity = dir * startSpeed;
        if (simulateInWorldSpace) {
            p.position = t.TransformPoint(p.position);
            // Only the rotation is applied, so the object's position and scale leave the start
            // speed alone.
            p.velocity = t.rotation() * p.velocity;
        }
        p.lifetime = startLifetime;
        p.size = startSize;
        p.color = startColor;
        m_sim.particles.push_back(p);
    }
}

void ParticleSystem::OnUpdate() {
    if (!m_sim.playing) return;
    const float dt = Time::deltaTime();

    Vec3 pull{0, -gravity, 0};
    // Gravity points down in the world, so particles kept in local space need it converted to the
    // object's axes, each frame because the object may turn.
    if (!simulateInWorldSpace && gravity != 0) pull = transform().worldToLocal().MultiplyVector(pull);
    auto& ps = m_sim.particles;
    for (Particle& p : ps) {
        p.age += dt;
        p.velocity += pull * dt;
        p.position += p.velocity * dt;
        // A lifetime of zero or less counts as fully aged, which avoids the division; the erase
        // below removes such a particle in the same update.
        const float life = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1.0f;
        p.color = Lerp(startColor, endColor, life);
    }
    // Expired particles leave before emission, so their room is free for this frame's new ones,
    // which first move on the next update.
    ps.erase(std::remove_if(ps.begin(), ps.end(), [](const Particle& p) { return p.age + kEpsilon >= p.lifetime; }),
             ps.end());

    if (m_sim.emitting) {
        // A one-shot emits only for what is left of its duration.
        const float emitting = loop ? dt : std::clamp(duration - m_sim.time, 0.0f, dt);
        m_sim.time += dt;
        const float owed = emissionRate * emitting;
        if (std::isfinite(owed) && owed > 0) {
            // Fractions carry over: 10 particles per second at 60 frames per second owes 1/6 a
            // frame, so one comes out every sixth frame. A non-finite amount is kept out because
            // it would stay in the sum.
            m_sim.pending += owed;
            const float whole = std::floor(m_sim.pending + kEpsilon);
            m_sim.pending -= whole;
            // The cap keeps the conversion to int in range; Emit cuts the count further to the
            // room left.
            Emit(static_cast<int>(std::min(whole, 1e6f)));
        }
        if (loop) {
            // A new cycle starts with its burst; a frame longer than a cycle starts only one.
            if (duration > 0 && m_sim.time + kEpsilon >= duration) {
                m_sim.time = std::max(m_sim.time - duration, 0.0f);
                // Reached when a frame spans several cycles: with a duration of 1 and a time of
                // 3.25, the subtraction leaves 2.25 and fmod 0.25.
                if (m_sim.time >= duration) m_sim.time = std::fmod(m_sim.time, duration);
                Emit(burstCount);
            }
        } else if (m_sim.time + kEpsilon >= duration) {
            m_sim.time = std::max(duration, 0.0f);
            m_sim.emitting = false;
        }
    }
    if (!m_sim.emitting && ps.empty()) m_sim.playing = false;
}

namespace {
// The variable exists so that its initialiser runs the declaration; no call from elsewhere is
// needed.
const bool registered = [] {
    Registry::Declare<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("sprite", &ParticleSystem::sprite)
        .Field("simulateInWorldSpace", &ParticleSystem::simulateInWorldSpace)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear);
    return true;
}();
}  // namespace

}  // namespace eng
