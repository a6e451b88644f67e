#pragma once
// A sound clip: what the runtime needs to know of a sound file to keep an audio source's state in
// game time (its length, channels and sample rate) and where the file is, for the output back end
// that plays it. Reading a clip reads the file's headers only, never its samples.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/asset.h"

namespace eng {

enum class AudioFormat { None, Wav, OggVorbis };

class AudioClip : public Asset {
public:
    // Reads a WAV (PCM or IEEE float) or Ogg Vorbis file, recognised by its first bytes. A missing,
    // truncated or damaged file logs an error naming it and returns nullptr.
    static std::shared_ptr<AudioClip> FromFile(const std::string& path);
    // The same from bytes in memory; `name` names the clip in log lines and in name().
    static std::shared_ptr<AudioClip> FromBytes(std::span<const uint8_t> bytes, const std::string& name);
    // A clip with no file behind it (tests, generated cues). A negative or non-finite length is
    // taken as 0 with a log line.
    static std::shared_ptr<AudioClip> Make(float lengthSeconds, const std::string& name = "clip", int channels = 1,
                                           int frequency = 44100);

    const std::string& name() const { return m_name; }
    // The file it was read from; empty for clips made in memory.
    const std::string& path() const { return m_path; }
    AudioFormat format() const { return m_format; }
    float length() const { return m_length; }
    int channels() const { return m_channels; }
    int frequency() const { return m_frequency; }
    // Sample frames (one sample of every channel).
    int64_t samples() const { return m_samples; }

private:
    AudioClip() = default;
    void Describe(AudioFormat format, int channels, int frequency, int64_t samples);

    std::string m_name;
    std::string m_path;
    AudioFormat m_format = AudioFormat::None;
    float m_length = 0;
    int m_channels = 1;
    int m_frequency = 44100;
    int64_t m_samples = 0;
};

}  // namespace eng
