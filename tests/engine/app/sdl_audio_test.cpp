#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/app/sdl_audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// A 16-bit mono PCM WAV file of a tone.
void WriteTone(const fs::path& path, float seconds, int rate = 22050) {
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>(8000 * std::sin(i * 0.05f));
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    const uint32_t dataBytes = frames * 2;
    o.write("RIFF", 4);
    u32(o, 36 + dataBytes);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);  // PCM
    u16(o, 1);  // mono
    u32(o, rate);
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, dataBytes);
    o.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

// Counts the log lines that contain a text, while it lives.
class LogCounter {
public:
    explicit LogCounter(std::string text) : m_text(std::move(text)) {
        SetLogSink([this](LogLevel, std::string_view line) {
            if (line.find(m_text) != std::string_view::npos) ++m_count;
        });
    }
    ~LogCounter() { SetLogSink({}); }
    int count() const { return m_count; }

private:
    std::string m_text;
    int m_count = 0;
};

// Waits, up to a generous limit, for the condition; the dummy driver mixes in real time.
template <class F>
bool Eventually(F condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// The mixer on SDL's dummy audio driver, which opens like a real device and plays into nothing.
class MixerOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_dir = fs::temp_directory_path() / ("wr_mixer_test_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        WriteTone(m_dir / "long.wav", 2.0f);
        // Short enough to end well inside Eventually's limit, long enough that a check made right
        // after it starts finds it playing though this thread lost the processor for a while (the
        // dummy driver goes on mixing meanwhile).
        WriteTone(m_dir / "short.wav", 0.3f);
        m_long = AudioClip::FromFile((m_dir / "long.wav").string());
        m_short = AudioClip::FromFile((m_dir / "short.wav").string());
        ASSERT_TRUE(m_long && m_short);
        m_out = std::make_unique<SdlMixerOutput>();
        ASSERT_TRUE(m_out->open()) << "the dummy driver opens";
    }
    void TearDown() override {
        m_out.reset();
        fs::remove_all(m_dir);
    }
    bool Playing(uint64_t source) const {
        const int ch = m_out->ChannelOf(source);
        return ch >= 0 && Mix_Playing(ch);
    }
    int Volume(uint64_t source) const { return Mix_Volume(m_out->ChannelOf(source), -1); }

    fs::path m_dir;
    std::shared_ptr<AudioClip> m_long, m_short;
    std::unique_ptr<SdlMixerOutput> m_out;
};

TEST_F(MixerOutputTest, EachSourcePlaysOnItsOwnChannelAndRestartsThere) {
    m_out->Play(1, m_long, {});
    m_out->Play(2, m_long, {});
    const int first = m_out->ChannelOf(1);
    EXPECT_GE(first, 0);
    EXPECT_NE(m_out->ChannelOf(2), first);
    EXPECT_TRUE(Playing(1));
    EXPECT_TRUE(Playing(2));

    m_out->Play(1, m_long, {});
    EXPECT_EQ(m_out->ChannelOf(1), first) << "a restart keeps the source's channel";
    EXPECT_TRUE(Playing(1));

    m_out->Stop(1);
    EXPECT_EQ(m_out->ChannelOf(1), -1);
    EXPECT_FALSE(Mix_Playing(first));
    EXPECT_TRUE(Playing(2)) << "stopping one source leaves the others";
    m_out->Stop(1);  // stopping again is allowed
    m_out->Stop(99);
}

TEST_F(MixerOutputTest, VolumeAndMuteSetTheChannelVolumeAndMuteKeepsPlaying) {
    m_out->Play(1, m_long, {0.5f, true, false});
    EXPECT_EQ(Volume(1), 64);
    struct Step {
        AudioSettings settings;
        int volume;
    };
    const Step steps[] = {
        {{0.5f, true, true}, 0},            // muted
        {{1.0f, true, true}, 0},            // a volume change while muted stays silent
        {{1.0f, true, false}, MIX_MAX_VOLUME},
        {{0.0f, true, false}, 0},
        {{0.25f, true, false}, 32},
    };
    for (auto& s : steps) {
        m_out->Change(1, m_long, s.settings);
        EXPECT_EQ(Volume(1), s.volume) << s.settings.volume << (s.settings.mute ? " muted" : "");
        EXPECT_TRUE(Playing(1));
    }
    m_out->Play(2, m_long, {1.0f, false, true});
    EXPECT_EQ(Volume(2), 0) << "a muted source starts silent";
    EXPECT_TRUE(Playing(2));
}

TEST_F(MixerOutputTest, LoopingClipsGoOnAndOneShotsEnd) {
    m_out->Play(1, m_short, {1, true, false});
    m_out->Play(2, m_short, {1, false, false});
    ASSERT_TRUE(Eventually([&] { return !Playing(2); })) << "a one-shot ends";
    EXPECT_TRUE(Playing(1)) << "a looping clip goes on";

    // Looping switched off: the round that sounds now ends, and then the clip.
    m_out->Change(1, m_short, {1, false, false});
    EXPECT_TRUE(Eventually([&] { return !Playing(1); }));

    // Looping switched on while a one-shot sounds: it loops once that round is over.
    m_out->Play(3, m_long, {1, false, false});
    m_out->Change(3, m_long, {1, true, false});
    Mix_HaltChannel(m_out->ChannelOf(3));  // as if its round had ended
    m_out->Update();
    EXPECT_TRUE(Playing(3));
}

TEST_F(MixerOutputTest, MoreSourcesThanTheFirstChannelsAllPlay) {
    const int n = SdlMixerOutput::kFirstChannels + 9;
    for (int i = 1; i <= n; ++i) m_out->Play(i, m_long, {1, true, false});
    std::set<int> channels;
    for (int i = 1; i <= n; ++i) {
        EXPECT_TRUE(Playing(i)) << i;
        channels.insert(m_out->ChannelOf(i));
    }
    EXPECT_EQ(static_cast<int>(channels.size()), n);
    // Channels given back by stopped sources are used before more are made.
    const int count = m_out->channelCount();
    for (int i = 1; i <= n; ++i) m_out->Stop(i);
    m_out->Play(500, m_short, {});
    EXPECT_EQ(m_out->channelCount(), count);
}

// A scene's load decodes the clips it names, and the clips named before that it does not name are
// freed, those still sounding (music playing on through the change) once they have ended.
TEST_F(MixerOutputTest, AScenesClipsAreDecodedAtItsLoadAndOthersFreedOnceSilent) {
    WriteTone(m_dir / "music.wav", 2.0f);
    auto music = AudioClip::FromFile((m_dir / "music.wav").string());
    ASSERT_TRUE(music);
    m_out->PrepareScene({music, m_short, m_long});
    EXPECT_EQ(m_out->decodeCount(), 3);
    m_out->Play(1, music, {1, true, false});
    m_out->Play(2, m_short, {});
    EXPECT_EQ(m_out->decodeCount(), 3) << "the named clips play without being decoded again";
    // The next scene names only the long clip: the ended cue goes at once, the music once it stops.
    ASSERT_TRUE(Eventually([&] { return !Playing(2); }));
    m_out->PrepareScene({m_long, m_long, nullptr});
    EXPECT_EQ(m_out->decodedCount(), 2);
    EXPECT_TRUE(Playing(1)) << "music playing through the change goes on";
    m_out->Update();
    EXPECT_EQ(m_out->decodedCount(), 2);
    m_out->Stop(1);
    m_out->Update();
    EXPECT_EQ(m_out->decodedCount(), 1);
    EXPECT_EQ(m_out->decodeCount(), 3);
    // A clip nobody named still plays, decoded then, and stays for the scene that played it.
    m_out->Play(3, m_short, {});
    EXPECT_TRUE(Playing(3));
    EXPECT_EQ(m_out->decodeCount(), 4);
    m_out->Update();
    EXPECT_EQ(m_out->decodedCount(), 2);
    // A clip looping again once its round ends is not freed under it.
    m_out->Play(4, m_long, {1, false, false});
    m_out->Change(4, m_long, {1, true, false});
    m_out->PrepareScene({});
    Mix_HaltChannel(m_out->ChannelOf(4));  // as if its round had ended
    m_out->Update();
    EXPECT_TRUE(Playing(4));
    m_out->Stop(4);
    ASSERT_TRUE(Eventually([&] { return !Playing(3); }));
    m_out->Update();
    EXPECT_EQ(m_out->decodedCount(), 0);
}

// The game's sounds are mono: a decoded clip keeps one channel at the device's rate (2 s of a
// 22.05 kHz tone take 2 x 44100 samples of 2 bytes, not twice that as in a stereo mix), and the
// bytes go when the clip does.
TEST_F(MixerOutputTest, AMonoClipIsKeptInOneChannel) {
    m_out->PrepareScene({m_long});
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &channels));
    EXPECT_EQ(channels, 1);
    const double expected = 2.0 * rate * SDL_AUDIO_BITSIZE(format) / 8;
    EXPECT_NEAR(static_cast<double>(m_out->decodedBytes()), expected, expected * 0.01);
    m_out->Play(1, m_long, {});
    EXPECT_TRUE(Playing(1));
    m_out->Stop(1);
    m_out->PrepareScene({});
    EXPECT_EQ(m_out->decodedBytes(), 0);
}

TEST_F(MixerOutputTest, AClipThatCannotBeDecodedLogsOnceAndPlaysNothing) {
    LogCounter lines("cannot be decoded");
    // The clip was read, then its file went away (or was damaged) before it first played.
    fs::remove(m_dir / "short.wav");
    m_out->Play(1, m_short, {});
    m_out->Play(2, m_short, {});
    EXPECT_EQ(lines.count(), 1);
    EXPECT_EQ(m_out->ChannelOf(1), -1);
    EXPECT_EQ(m_out->ChannelOf(2), -1);

    WriteTone(m_dir / "damaged.wav", 0.1f);
    auto damaged = AudioClip::FromFile((m_dir / "damaged.wav").string());
    ASSERT_TRUE(damaged);
    std::ofstream(m_dir / "damaged.wav", std::ios::binary | std::ios::trunc) << "RIFF\x04\0\0\0WAVEjunkjunkjunk";
    m_out->Play(3, damaged, {});
    m_out->Play(3, damaged, {});
    EXPECT_EQ(lines.count(), 2);
    EXPECT_EQ(m_out->ChannelOf(3), -1);

    // Clips made in memory have no samples to play, and nothing goes wrong with them.
    m_out->Play(4, AudioClip::Make(0.1f, "generated"), {});
    m_out->Play(5, nullptr, {});
    EXPECT_EQ(lines.count(), 2);
    EXPECT_EQ(m_out->ChannelOf(4), -1);
    m_out->Play(6, m_long, {});
    EXPECT_TRUE(Playing(6)) << "a good clip still plays";
}

TEST(MixerOutput, WithoutASoundDeviceLogsOneLineAndStaysSilent) {
    ASSERT_FALSE(SDL_WasInit(SDL_INIT_AUDIO)) << "something else in this process holds the audio subsystem";
    const char* had = std::getenv("SDL_AUDIODRIVER");
    const std::string before = had ? had : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    auto clip = AudioClip::FromFile(std::string(WR_SOURCE_DIR) + "/tests/fixtures/assets/sounds/beep.wav");
    ASSERT_TRUE(clip);
    {
        LogCounter lines("no sound device; the game runs silent");
        SdlMixerOutput out;
        EXPECT_FALSE(out.open());
        out.Play(1, clip, {1, true, false});
        out.Change(1, clip, {0.5f, true, true});
        out.Update();
        out.Stop(1);
        EXPECT_EQ(out.ChannelOf(1), -1);
        EXPECT_EQ(lines.count(), 1);
    }
    if (had) setenv("SDL_AUDIODRIVER", before.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
}

}  // namespace
}  // namespace eng
