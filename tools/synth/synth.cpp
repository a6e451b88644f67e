/*
 * Turns a recipe into finished samples and packs samples into WAV bytes. Render asks RenderVoice
 * for one buffer per voice and sums them, then shapes the edges and scales the result, all in
 * double until the last step. Within a voice the order is notes, tremolo, filters, echo, volume.
 * Positions are sample indexes made by Samples, so times from different notes and voices land on
 * one grid. Randomness comes only from the recipe's seed and the voice's index.
 */
#include "tools/synth/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tools {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A small deterministic generator, so a recipe always renders to the same samples.
class Noise {
public:
    // The added constant keeps seed 0 from giving a zero state, from which the shifts would
    // produce nothing but zeros.
    explicit Noise(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    double Next() {  // -1 to 1
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        uint64_t v = m_state * 0x2545F4914F6CDD1Dull;
        // Keeps the top 53 bits, as many as a double holds exactly, and maps 0 to 2^53 onto -1 up
        // to just below 1.
        return static_cast<double>(v >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    uint64_t m_state;
};

double Frac(double x) { return x - std::floor(x); }

// Phase counts cycles, not radians, and may grow past 1.
double WaveAt(Wave w, double phase) {
    switch (w) {
        case Wave::Sine: return std::sin(kTwoPi * phase);
        // The quarter shift makes it start like the sine: phase 0 gives 0, 0.25 gives 1 and 0.75
        // gives -1.
        case Wave::Triangle: return 1.0 - 4.0 * std::abs(Frac(phase + 0.25) - 0.5);
        case Wave::Square: {
            // A square with rounded edges: fewer high harmonics, so it buzzes less.
            static const double norm = 1.0 / std::tanh(2.5);
            // Dividing by tanh(2.5) brings the rounded peaks back to exactly 1.
            return std::tanh(2.5 * std::sin(kTwoPi * phase)) * norm;
        }
        // Noise needs a generator with state, so RenderVoice makes it there.
        case Wave::Noise: return 0;
    }
    return 0;
}

struct EnvelopeSeconds {
    double a, d, s, r;
    // Level while the note is held: a straight attack, then a decay that starts fast and flattens.
    // With sustain 0.7, halfway through the decay x is 0.5 and the level 0.7 + 0.3 * 0.25 = 0.775.
    double Held(double t) const {
        if (t < a) return t / a;
        if (t < a + d) {
            double x = 1.0 - (t - a) / d;
            return s + (1.0 - s) * x * x;
        }
        return s;
    }
    // The release falls from the level reached at the gate, not from the sustain, so a note
    // shorter than its attack ends without a jump. With a 0.1 s attack and a 0.05 s gate it starts
    // at 0.5 and is at 0.125 halfway.
    double At(double t, double gate) const {
        if (t < gate) return Held(t);
        double x = (t - gate) / r;
        if (x >= 1) return 0;
        return Held(gate) * (1 - x) * (1 - x);
    }
};

// Second-order Butterworth sections (the audio cookbook's biquads).
void Biquad(std::vector<double>& buf, double rate, double hz, bool high) {
    double w = kTwoPi * hz / rate;
    double cw = std::cos(w), alpha = std::sin(w) / std::numbers::sqrt2;  // Q = 1/sqrt(2)
    double b0, b1, b2;
    if (high) {
        b0 = (1 + cw) / 2;
        b1 = -(1 + cw);
        b2 = (1 + cw) / 2;
    } else {
        b0 = (1 - cw) / 2;
        b1 = 1 - cw;
        b2 = (1 - cw) / 2;
    }
    double a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
    b0 /= a0, b1 /= a0, b2 /= a0, a1 /= a0, a2 /= a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : buf) {
        double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The input must be saved in x1 before v is overwritten, because the buffer is filtered in
        // place.
        x2 = x1, x1 = v, y2 = y1, y1 = y;
        v = y;
    }
}

size_t Samples(double seconds, int rate) { return static_cast<size_t>(std::llround(std::max(0.0, seconds) * rate)); }

// How long an echo goes on until it is 60 dB down.
double EchoTail(double delay, double feedback) {
    // Each repeat is multiplied by the feedback, which must be below 1 for the logarithm to work.
    // Feedback 0.5 needs 10 repeats, so a 0.25 s delay rings for 2.5 s; the result stops at 10 s.
    if (feedback <= 0) return 0;
    return std::min(10.0, delay * std::ceil(std::log(0.001) / std::log(feedback)));
}

std::vector<double> RenderVoice(const Recipe& r, const Voice& v, size_t index, size_t minLength) {
    const double rate = r.rate;
    EnvelopeSeconds env{std::max(kMinAttackSeconds, v.envelope.attack.At(r.tempo)), v.envelope.decay.At(r.tempo),
                        v.envelope.sustain, std::max(kMinReleaseSeconds, v.envelope.release.At(r.tempo))};
    double echoDelay = v.echoDelay.At(r.tempo);
    double end = 0;
    for (const Note& n : v.notes)
        if (!n.tones.empty()) end = std::max(end, n.start.At(r.tempo) + n.length.At(r.tempo) + env.r);
    end += EchoTail(echoDelay, v.echoFeedback);
    // A loop passes its length as the minimum. The extra sample covers start and length being
    // rounded separately.
    std::vector<double> buf(std::max(minLength, Samples(end, r.rate) + 1), 0.0);

    // The index gives each voice its own sequence, so two noise voices with the same notes do not
    // simply double.
    Noise noise(static_cast<uint64_t>(r.seed) * 131 + index);
    for (const Note& n : v.notes) {
        if (n.tones.empty()) continue;
        double gate = n.length.At(r.tempo);
        size_t first = Samples(n.start.At(r.tempo), r.rate);
        size_t count = Samples(gate + env.r, r.rate);
        // Chord tones share the level by the square root of their number: four tones play at half
        // level each.
        double level = n.velocity / std::sqrt(static_cast<double>(n.tones.size()));
        for (const Tone& tone : n.tones) {
            // Both values are drawn for every tone, used or not, so removing a draw changes all
            // later noise in the voice.
            double phase = 0, held = noise.Next(), next = noise.Next();
            for (size_t k = 0; k < count && first + k < buf.size(); ++k) {
                double t = k / rate;
                double e = env.At(t, gate);
                double value;
                // A zero start frequency must be caught here, before the slide divides by it.
                if (v.wave == Wave::Noise && tone.from == 0) {
                    value = noise.Next();
                } else {
                    double p = std::min(1.0, t / gate);
                    // The slide moves by equal ratios: from 220 to 880 Hz it passes 440 halfway.
                    // It is complete at the gate, and the release keeps the final pitch.
                    double hz = tone.from * std::pow(tone.to / tone.from, p);
                    if (v.vibratoDepth > 0) hz *= std::pow(2.0, v.vibratoDepth * std::sin(kTwoPi * v.vibratoRate * t) / 12.0);
                    double before = phase;
                    // Phase is summed step by step because the frequency changes; computing it as
                    // hz * t would make the wave jump.
                    phase += hz / rate;
                    if (v.wave == Wave::Noise) {
                        // Noise at a pitch: random levels at that rate, joined by straight lines;
                        // lower pitches rumble, higher ones hiss.
                        if (std::floor(phase) != std::floor(before)) held = next, next = noise.Next();
                        double f = Frac(phase);
                        value = held + (next - held) * f;
                    } else {
                        value = WaveAt(v.wave, phase);
                    }
                }
                buf[first + k] += value * e * level;
            }
        }
    }

    if (v.tremoloDepth > 0)
        for (size_t i = 0; i < buf.size(); ++i)
            buf[i] *= 1.0 - v.tremoloDepth * (0.5 - 0.5 * std::cos(kTwoPi * v.tremoloRate * i / rate));
    if (v.highpass > 0) Biquad(buf, rate, v.highpass, true);
    if (v.lowpass > 0) Biquad(buf, rate, v.lowpass, false);
    if (v.echoFeedback > 0) {
        size_t d = std::max<size_t>(1, Samples(echoDelay, r.rate));
        // Going upwards in place lets each echo feed the next: the first copy has the feedback,
        // the second its square. A delay of 0 would add a sample to itself, hence the minimum of
        // 1.
        for (size_t i = d; i < buf.size(); ++i) buf[i] += v.echoFeedback * buf[i - d];
    }
    for (double& x : buf) x *= v.volume;
    return buf;
}

}  // namespace

std::vector<float> Render(const Recipe& r) {
    size_t loopLength = r.loop ? std::max<size_t>(16, Samples(r.LoopLength(), r.rate)) : 0;
    std::vector<double> mix;
    for (size_t i = 0; i < r.voices.size(); ++i) {
        std::vector<double> v = RenderVoice(r, r.voices[i], i, loopLength);
        if (v.size() > mix.size()) mix.resize(v.size(), 0.0);
        for (size_t k = 0; k < v.size(); ++k) mix[k] += v[k];
    }

    std::vector<double> out;
    const size_t fade = std::max<size_t>(2, Samples(kEdgeFadeSeconds, r.rate));
    if (r.loop) {
        out.assign(loopLength, 0.0);
        // With a loop of 1000 samples, sample 1003 is added to sample 3.
        for (size_t k = 0; k < mix.size(); ++k) out[k % loopLength] += mix[k];
        // The gain at k = 0 is 0, which silences both end samples. Stopping at half the loop keeps
        // the two fades from overlapping.
        for (size_t k = 0; k < fade && k < loopLength / 2; ++k) {
            double g = 0.5 - 0.5 * std::cos(std::numbers::pi * k / fade);
            out[k] *= g;
            out[loopLength - 1 - k] *= g;
        }
    } else {
        double peak = 0;
        for (double x : mix) peak = std::max(peak, std::abs(x));
        size_t n = mix.size();
        if (r.lengthSet) {
            // A fixed length cuts the mix or pads it with silence.
            n = std::max<size_t>(16, Samples(r.LoopLength(), r.rate));
        } else {
            while (n > 0 && std::abs(mix[n - 1]) <= peak * 1e-4) --n;
            // The trim drops everything at or below a ten-thousandth of the peak (80 dB down); the
            // fade then gets its own samples after that point where the mix has them.
            n = std::min(mix.size(), n + fade);
        }
        out.assign(n, 0.0);
        std::copy_n(mix.begin(), std::min(n, mix.size()), out.begin());
        for (size_t k = 0; k < fade && k < n; ++k) out[n - 1 - k] *= 0.5 - 0.5 * std::cos(std::numbers::pi * k / fade);
        out[0] = 0;
    }

    double peak = 0;
    for (double x : out) peak = std::max(peak, std::abs(x));
    // Checked before the division below, which silence would turn into infinity.
    if (peak < 1e-9) throw RecipeError(r.file + ": the recipe makes no sound");
    // The peak is measured after folding and fading, so the gain holds for what is heard. A gain
    // of -20 dB gives a peak of 0.1.
    double scale = std::pow(10.0, r.gainDb / 20.0) / peak;
    std::vector<float> samples(out.size());
    for (size_t k = 0; k < out.size(); ++k) samples[k] = static_cast<float>(out[k] * scale);
    return samples;
}

// The buffer is sized first and filled by index, so the header writes must add up to exactly 44
// bytes. Shifts put the low byte first on any machine.
std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int rate) {
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> b(44 + data);
    size_t at = 0;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at++] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto u16 = [&](uint16_t v) {
        b[at++] = static_cast<uint8_t>(v);
        b[at++] = static_cast<uint8_t>(v >> 8);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b[at++] = static_cast<uint8_t>(t[i]);
    };
    tag("RIFF");
    // The size counts what follows the first 8 bytes: 44 - 8 = 36, plus the data.
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, at 2 bytes a sample: 44100 gives 88200.
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(data);
    for (float s : samples) {
        // Clamping first keeps the rounded value within 16 bits: 1 becomes 32767 and -1 becomes
        // -32767.
        double v = std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0;
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
    }
    return b;
}

}  // namespace tools
