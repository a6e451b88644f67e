/*
 * Keeps a source's playing state as a flag and the game time of its start, and passes each change
 * on to the output under the component's instance id. Nothing runs per frame: whether a clip has
 * ended is worked out from the clock when asked, so the flag can stay set after a one-shot has run
 * out.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/trace.h"
#include "engine/time/clock.h"

namespace eng {

// Copies the settings one by one, so a new setting must be added here too or copies will silently
// get its default.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o), clip(o.clip), volume(o.volume), loop(o.loop), mute(o.mute), playOnAwake(o.playOnAwake) {}

void AudioSource::Record(const char* action) const {
    Trace::Write("sound", {{"source", gameObject().name}, {"action", action}});
}

AudioSettings AudioSource::settings() const {
    // The field is public and may hold anything; clamp would let NaN through, so a non-finite
    // volume counts as silence.
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    return {v, loop, mute};
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        LogWarning("AudioSource " + gameObject().name + " cannot play while it or its object is inactive");
        return;
    }
    Record("play");
    if (!clip) {
        LogError("AudioSource " + gameObject().name + " has no clip to play");
        // Without this, a clip started earlier and since taken away would go on sounding.
        Halt();
        return;
    }
    m_playing = true;
    m_startTime = Time::time();
    Audio::Output().Play(InstanceId(), clip, settings());
}

void AudioSource::Stop() {
    Record("stop");
    Halt();
}

void AudioSource::Halt() {
    if (!m_playing) return;
    m_playing = false;
    Audio::Output().Stop(InstanceId());
}

bool AudioSource::isPlaying() const {
    if (!m_playing || !clip) return false;
    if (loop) return true;
    // The small allowance ends a clip on time when summed frame times fall just short of its
    // length. A clip of length 0 never counts as playing unless it loops.
    return Time::time() - m_startTime + kTimeEpsilon < clip->length();
}

float AudioSource::time() const {
    if (!isPlaying()) return 0;
    double elapsed = Time::time() - m_startTime;
    const double length = clip->length();
    // Five seconds into a looping 2-second clip gives 1. A length of 0 is left out because fmod by
    // zero gives NaN.
    if (loop && length > 0) elapsed = std::fmod(elapsed, length);
    return static_cast<float>(elapsed);
}

void AudioSource::SetMute(bool m) {
    if (mute == m) return;
    mute = m;
    Record(m ? "mute" : "unmute");
    Audio::Output().Change(InstanceId(), clip, settings());
}

void AudioSource::SetVolume(float v) {
    if (!std::isfinite(v)) {
        LogError("AudioSource " + gameObject().name + ": volume " + std::to_string(v) + " ignored");
        return;
    }
    v = std::clamp(v, 0.0f, 1.0f);
    if (volume == v) return;
    volume = v;
    Audio::Output().Change(InstanceId(), clip, settings());
}

void AudioSource::SetLoop(bool l) {
    if (loop == l) return;
    // A one-shot whose length has gone by has ended; switching looping on must not revive it.
    if (l && m_playing && !isPlaying()) m_playing = false;
    loop = l;
    Audio::Output().Change(InstanceId(), clip, settings());
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Halt(); }

void AudioSource::SoundsPlayedAtStart(std::vector<std::shared_ptr<AudioClip>>& clips) const {
    if (playOnAwake && clip && enabledInBuiltScene()) clips.push_back(clip);
}

namespace {
const bool registered = [] {
    Registry::Declare<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
    return true;
}();
}  // namespace

}  // namespace eng
