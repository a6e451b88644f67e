#pragma once
// Sound through SDL_mixer: one mixer channel for each playing audio source.
//
// Without a sound device the output logs one line and stays silent; the sources keep their state
// in game time either way, so the game behaves the same. Clips are decoded from their files (WAV
// or Ogg Vorbis) the first time they play, or before that when a scene's load prepares them, and
// kept; a clip that cannot be decoded logs one line and plays nothing. Clips made in memory have no samples here and stay silent.
#include <SDL2/SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"

namespace eng {

class SdlMixerOutput final : public AudioOutput {
public:
    static constexpr int kFirstChannels = 32;
    static constexpr int kMaxChannels = 256;

    SdlMixerOutput();
    ~SdlMixerOutput() override;
    SdlMixerOutput(const SdlMixerOutput&) = delete;
    SdlMixerOutput& operator=(const SdlMixerOutput&) = delete;

    // The device opened; false means silent.
    bool open() const { return m_open; }

    void Play(uint64_t sourceId, const std::shared_ptr<AudioClip>& clip, const AudioSettings& settings) override;
    void Stop(uint64_t sourceId) override;
    void Prepare(const std::shared_ptr<AudioClip>& clip) override;
    void Change(uint64_t sourceId, const std::shared_ptr<AudioClip>& clip, const AudioSettings& settings) override;

    // Once a frame. A source switched to looping while its clip was still sounding once loops
    // from the start when that round ends; the mixer cannot change the loops of a playing chunk.
    void Update();

    // The mixer channel given to a source, or -1 when it has none.
    int ChannelOf(uint64_t sourceId) const;
    int channelCount() const { return static_cast<int>(m_slots.size()); }
    // Sound files decoded so far in the run (each at most once).
    int decodeCount() const { return m_decodes; }

private:
    struct Slot {
        bool used = false;
        uint64_t source = 0;
        Mix_Chunk* chunk = nullptr;
        bool loop = false;
        bool loopWhenDone = false;
        uint64_t startTicks = 0;
    };

    Mix_Chunk* ChunkOf(const AudioClip& clip);
    int FreeChannel();
    void Release(int channel);
    uint32_t ChunkMilliseconds(const Mix_Chunk* chunk) const;
    static int VolumeOf(const AudioSettings& settings);

    bool m_open = false;
    bool m_stealLogged = false;
    int m_frequency = 0;
    int m_channels = 0;
    int m_bytesPerSample = 2;
    int m_decodes = 0;
    std::map<std::string, Mix_Chunk*> m_chunks;  // by file path; nullptr for a file that failed
    std::map<uint64_t, int> m_channelOf;
    std::vector<Slot> m_slots;
};

}  // namespace eng
