#pragma once
// Sound through SDL_mixer: one mixer channel for each playing audio source.
//
// Without a sound device the output logs one line and stays silent; the sources keep their state
// in game time either way, so the game behaves the same. Clips are decoded from their files (WAV
// or Ogg Vorbis) when a scene's load names them, or else the first time they play, and kept until
// a scene change whose scene does not name them, once they are silent; a clip that cannot be
// decoded logs one line and plays nothing. Clips made in memory have no samples here and stay silent.
#include <SDL2/SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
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
    void PrepareScene(const std::vector<std::shared_ptr<AudioClip>>& clips) override;
    void Change(uint64_t sourceId, const std::shared_ptr<AudioClip>& clip, const AudioSettings& settings) override;

    // Once a frame. A source switched to looping while its clip was still sounding once loops
    // from the start when that round ends; the mixer cannot change the loops of a playing chunk.
    void Update();

    // The mixer channel given to a source, or -1 when it has none.
    int ChannelOf(uint64_t sourceId) const;
    int channelCount() const { return static_cast<int>(m_slots.size()); }
    // Sound files decoded so far in the run (a file again after it was let go).
    int decodeCount() const { return m_decodes; }
    // Clips decoded and kept now.
    int decodedCount() const;
    // The samples of the clips decoded and kept now, in the device's format.
    int64_t decodedBytes() const;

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
    // Frees the clips no scene names any more that no channel plays or is about to play again.
    void FreeSilentUnnamed();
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
    std::set<std::string> m_unnamed;             // decoded, not named by the running scene: freed once silent
    std::map<uint64_t, int> m_channelOf;
    std::vector<Slot> m_slots;
};

}  // namespace eng
