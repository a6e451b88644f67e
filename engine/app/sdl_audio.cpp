#include "engine/app/sdl_audio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace eng {

SdlMixerOutput::SdlMixerOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogWarning(std::string("no sound device; the game runs silent (") + SDL_GetError() + ")");
        return;
    }
    // Every sound of the game is mono (the content build renders them so), so the mixer mixes in
    // mono: each decoded clip takes half the memory it would in stereo, and the device (or the
    // sound server) gives the same samples to both speakers. A stereo file would be heard mixed
    // down to one channel.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 1, 1024) != 0) {
        LogWarning(std::string("no sound device; the game runs silent (") + Mix_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // Ogg Vorbis needs its decoder loaded; WAV needs nothing. A missing decoder shows as a clip
    // that cannot be decoded, with its own line.
    Mix_Init(MIX_INIT_OGG);
    m_open = true;
    Uint16 format = 0;
    Mix_QuerySpec(&m_frequency, &format, &m_channels);
    m_bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
    m_slots.resize(Mix_AllocateChannels(kFirstChannels));
}

SdlMixerOutput::~SdlMixerOutput() {
    if (!m_open) return;
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : m_chunks)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlMixerOutput::VolumeOf(const AudioSettings& s) {
    if (s.mute || !std::isfinite(s.volume)) return 0;
    return static_cast<int>(std::lround(std::clamp(s.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

uint32_t SdlMixerOutput::ChunkMilliseconds(const Mix_Chunk* chunk) const {
    const int64_t bytesPerSecond = static_cast<int64_t>(m_frequency) * m_channels * m_bytesPerSample;
    if (!chunk || bytesPerSecond <= 0) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(chunk->alen) * 1000 / bytesPerSecond);
}

Mix_Chunk* SdlMixerOutput::ChunkOf(const AudioClip& clip) {
    if (clip.path().empty()) return nullptr;
    auto it = m_chunks.find(clip.path());
    if (it != m_chunks.end()) {
        // Played by the running scene though it did not name it: it stays for this scene.
        m_unnamed.erase(clip.path());
        return it->second;
    }
    ++m_decodes;
    Mix_Chunk* chunk = Mix_LoadWAV(clip.path().c_str());
    if (!chunk) LogError("Sound " + clip.path() + " cannot be decoded; it plays nothing (" + Mix_GetError() + ")");
    m_chunks[clip.path()] = chunk;
    return chunk;
}

void SdlMixerOutput::PrepareScene(const std::vector<std::shared_ptr<AudioClip>>& clips) {
    if (!m_open) return;
    std::set<std::string> named;
    for (const auto& clip : clips)
        if (clip && !clip->path().empty()) named.insert(clip->path());
    for (const auto& [path, chunk] : m_chunks)
        if (chunk && !named.count(path)) m_unnamed.insert(path);
    for (const auto& clip : clips)
        if (clip) ChunkOf(*clip);
    FreeSilentUnnamed();
}

void SdlMixerOutput::FreeSilentUnnamed() {
    for (auto path = m_unnamed.begin(); path != m_unnamed.end();) {
        auto it = m_chunks.find(*path);
        Mix_Chunk* chunk = it == m_chunks.end() ? nullptr : it->second;
        bool sounding = false;
        for (int ch = 0; ch < channelCount() && chunk; ++ch) {
            const Slot& s = m_slots[ch];
            sounding |= s.used && s.chunk == chunk && (s.loopWhenDone || Mix_Playing(ch));
        }
        if (sounding) {
            ++path;
            continue;
        }
        // Channels that played it and have ended let go of it first.
        for (int ch = 0; ch < channelCount() && chunk; ++ch)
            if (m_slots[ch].used && m_slots[ch].chunk == chunk) Release(ch);
        if (chunk) Mix_FreeChunk(chunk);
        if (it != m_chunks.end()) m_chunks.erase(it);
        path = m_unnamed.erase(path);
    }
}

int64_t SdlMixerOutput::decodedBytes() const {
    int64_t bytes = 0;
    for (const auto& [path, chunk] : m_chunks)
        if (chunk) bytes += chunk->alen;
    return bytes;
}

int SdlMixerOutput::decodedCount() const {
    int n = 0;
    for (const auto& [path, chunk] : m_chunks) n += chunk != nullptr;
    return n;
}

int SdlMixerOutput::ChannelOf(uint64_t sourceId) const {
    auto it = m_channelOf.find(sourceId);
    return it == m_channelOf.end() ? -1 : it->second;
}

void SdlMixerOutput::Release(int channel) {
    Slot& s = m_slots[channel];
    if (s.used) m_channelOf.erase(s.source);
    s = Slot{};
}

int SdlMixerOutput::FreeChannel() {
    for (int ch = 0; ch < channelCount(); ++ch) {
        const Slot& s = m_slots[ch];
        if (!s.used) return ch;
        // A clip that sounded once and has ended leaves its channel free.
        if (!s.loop && !s.loopWhenDone && !Mix_Playing(ch)) {
            Release(ch);
            return ch;
        }
    }
    if (channelCount() < kMaxChannels) {
        const int first = channelCount();
        m_slots.resize(Mix_AllocateChannels(std::min(kMaxChannels, first * 2)));
        if (channelCount() > first) return first;
    }
    // Every channel is busy: the sound that started first makes way.
    if (!m_stealLogged) {
        LogWarning("Sound: all " + std::to_string(channelCount()) + " channels are playing; the oldest sounds make way");
        m_stealLogged = true;
    }
    int oldest = 0;
    for (int ch = 1; ch < channelCount(); ++ch)
        if (m_slots[ch].startTicks < m_slots[oldest].startTicks) oldest = ch;
    Mix_HaltChannel(oldest);
    Release(oldest);
    return oldest;
}

void SdlMixerOutput::Play(uint64_t sourceId, const std::shared_ptr<AudioClip>& clip, const AudioSettings& settings) {
    if (!m_open) return;
    int ch = ChannelOf(sourceId);
    if (ch >= 0) {
        Mix_HaltChannel(ch);
        Release(ch);
    }
    Mix_Chunk* chunk = clip ? ChunkOf(*clip) : nullptr;
    if (!chunk) return;
    if (ch < 0) ch = FreeChannel();
    Mix_Volume(ch, VolumeOf(settings));
    if (Mix_PlayChannel(ch, chunk, settings.loop ? -1 : 0) < 0) {
        LogError("Sound " + clip->path() + " could not start (" + Mix_GetError() + ")");
        return;
    }
    m_slots[ch] = Slot{true, sourceId, chunk, settings.loop, false, SDL_GetTicks64()};
    m_channelOf[sourceId] = ch;
}

void SdlMixerOutput::Stop(uint64_t sourceId) {
    const int ch = ChannelOf(sourceId);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    Release(ch);
}

void SdlMixerOutput::Change(uint64_t sourceId, const std::shared_ptr<AudioClip>&, const AudioSettings& settings) {
    const int ch = ChannelOf(sourceId);
    if (ch < 0) return;
    Slot& s = m_slots[ch];
    // Muted sources go on playing at volume 0, so unmuting picks them up where they are.
    Mix_Volume(ch, VolumeOf(settings));
    const bool looping = s.loop || s.loopWhenDone;
    if (looping && !settings.loop) {
        if (s.loopWhenDone) {
            s.loopWhenDone = false;
        } else {
            // The round that is sounding now plays to its end.
            const uint32_t round = ChunkMilliseconds(s.chunk);
            const uint64_t elapsed = SDL_GetTicks64() - s.startTicks;
            const uint32_t left = round > 0 ? round - static_cast<uint32_t>(elapsed % round) : 0;
            if (left > 0) Mix_ExpireChannel(ch, static_cast<int>(left));
            else Mix_HaltChannel(ch);
            s.loop = false;
        }
    } else if (!looping && settings.loop) {
        // A clip that has sounded once is over and stays over, as for the source.
        if (Mix_Playing(ch)) s.loopWhenDone = true;
        else Release(ch);
    }
}

void SdlMixerOutput::Update() {
    if (!m_open) return;
    if (!m_unnamed.empty()) FreeSilentUnnamed();
    for (int ch = 0; ch < channelCount(); ++ch) {
        Slot& s = m_slots[ch];
        if (!s.used || !s.loopWhenDone || Mix_Playing(ch)) continue;
        s.loopWhenDone = false;
        if (Mix_PlayChannel(ch, s.chunk, -1) < 0) {
            Release(ch);
            continue;
        }
        s.loop = true;
        s.startTicks = SDL_GetTicks64();
    }
}

}  // namespace eng
