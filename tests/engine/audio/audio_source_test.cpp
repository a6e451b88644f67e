/*
 * Drives AudioSource through simulated frames and checks three views of it: its own state, the
 * calls that reach the audio output, and the sound trace records. The fixture starts a run and
 * installs a recording output that appends to calls; MakeSource then builds a source, and the
 * tests step the frame loop by fixed amounts. Output calls are identified by instance id and trace
 * records by object name. The two lists differ on purpose in places, since some events appear in
 * one and not in the other.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_support.h"
#include "engine/core/frame_loop.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/time/clock.h"

using eng::AudioClip;
using eng::AudioSource;
using eng::FrameLoop;
using eng::World;

namespace {

constexpr float kDt = 1.0f / 60;

// A fresh run with one source whose fields are set before its object becomes active, as a scene
// file sets them; output calls are recorded.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::StartRun(7);
        // The recorder keeps a pointer to calls, so it must be gone before the fixture is
        // destroyed; TearDown replaces it.
        eng::Audio::SetOutput(std::make_unique<audiotest::RecordingOutput>(&calls));
    }
    void TearDown() override {
        FrameLoop::EndRun();
        eng::Audio::SetOutput(nullptr);
    }
    AudioSource* MakeSource(const std::string& name, float length, bool loop, bool playOnAwake = false) {
        auto* go = World::Create(name);
        // The object stays inactive until the fields are set, because activation is what acts on
        // playOnAwake. Setting the field afterwards would miss that start.
        go->SetActive(false);
        auto* s = go->AddComponent<AudioSource>();
        s->clip = AudioClip::Make(length, name);
        s->loop = loop;
        s->playOnAwake = playOnAwake;
        go->SetActive(true);
        return s;
    }
    std::string Id(const AudioSource* s) const { return std::to_string(s->InstanceId()); }

    std::vector<std::string> calls;
};

TEST_F(AudioSourceTest, OneShotPlaysForExactlyTheClipLength) {
    auto* s = MakeSource("Click", 0.5f, false);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0);
    // 29 frames come to about 0.483 s, just short of the clip's 0.5 s.
    FrameLoop::Steps(29, kDt);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 29 * kDt, 1e-4);
    // 30 frames of 1/60 s are the whole half second.
    FrameLoop::Step(kDt);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0);
    FrameLoop::Steps(60, kDt);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, LoopingClipPlaysUntilStopAndItsTimeWraps) {
    auto* s = MakeSource("Music", 0.5f, true);
    s->Play();
    FrameLoop::Steps(100, kDt);
    EXPECT_TRUE(s->isPlaying());
    // 100 frames are about 1.667 s: three full passes of 0.5 s and 0.167 s into the fourth.
    EXPECT_NEAR(s->time(), 100 * kDt - 3 * 0.5f, 1e-4);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    FrameLoop::Step(kDt);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsFromTheStartWhetherOrNotItIsPlaying) {
    auto* s = MakeSource("Task", 0.5f, false);
    s->Play();
    FrameLoop::Steps(20, kDt);
    s->Play();
    EXPECT_FLOAT_EQ(s->time(), 0);
    FrameLoop::Steps(20, kDt);
    // 40 frames after the first Play: only the restart keeps it going.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 20 * kDt, 1e-4);
    // 20 + 10 frames since the restart make up the half second.
    FrameLoop::Steps(10, kDt);
    EXPECT_FALSE(s->isPlaying());

    // After it ended, Play starts it once more.
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // A restart reaches the output as another play with no stop before it, and a clip that runs
    // out sends no stop either.
    EXPECT_EQ(calls, (std::vector<std::string>{"play " + Id(s) + " v1.00", "play " + Id(s) + " v1.00",
                                               "play " + Id(s) + " v1.00"}));
}

TEST_F(AudioSourceTest, PlayAndStopWriteTraceRecordsNamedAfterTheObject) {
    audiotest::SoundTrace trace;
    auto* s = MakeSource("DirtCleanerSound", 2.0f, true);
    s->Play();
    FrameLoop::Step(kDt);
    s->Stop();
    s->Stop();  // every call is recorded, also on a stopped source
    EXPECT_EQ(trace.records, (std::vector<std::string>{"DirtCleanerSound:play", "DirtCleanerSound:stop",
                                                       "DirtCleanerSound:stop"}));
    // The second Stop is traced but not sent to the output, which had already been told.
    EXPECT_EQ(calls, (std::vector<std::string>{"play " + Id(s) + " v1.00 loop", "stop " + Id(s)}));
}

TEST_F(AudioSourceTest, MuteIsRecordedOnlyWhenItChanges) {
    audiotest::SoundTrace trace;
    auto* s = MakeSource("HomeSound", 3.0f, true);
    s->Play();
    s->SetMute(true);
    s->SetMute(true);
    s->SetMute(false);
    s->SetMute(false);
    s->SetMute(true);
    EXPECT_EQ(trace.records, (std::vector<std::string>{"HomeSound:play", "HomeSound:mute", "HomeSound:unmute",
                                                       "HomeSound:mute"}));
    EXPECT_TRUE(s->mute);
    // Muting keeps the source playing; only the output falls silent.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(calls.back(), "change " + Id(s) + " v1.00 loop mute");
    // One play and three real mute changes; the two repeated SetMute calls send nothing.
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(AudioSourceTest, VolumeIsClampedAndChangesReachTheOutput) {
    audiotest::LogCapture log;
    auto* s = MakeSource("Spray", 1.0f, false);
    s->SetVolume(0.25f);
    s->SetVolume(0.25f);
    s->SetVolume(7.0f);
    // NaN leaves the volume at 1 and sends no change. The output hears of 0.25 once, then of 7
    // clamped to 1, even though the source was never played.
    s->SetVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(s->volume, 1.0f);
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(calls, (std::vector<std::string>{"change " + Id(s) + " v0.25", "change " + Id(s) + " v1.00"}));
}

TEST_F(AudioSourceTest, DeactivatingTheObjectStopsWithoutATraceRecord) {
    auto* s = MakeSource("Stage1Sound", 5.0f, true);
    s->Play();
    // Created after Play, so an empty list speaks for the deactivation alone.
    audiotest::SoundTrace trace;
    s->gameObject().SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(trace.records.empty());
    EXPECT_EQ(calls.back(), "stop " + Id(s));

    // Coming back does not resume it (playOnAwake is off).
    s->gameObject().SetActive(true);
    FrameLoop::Step(kDt);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsTheClipEachTimeTheSourceIsEnabled) {
    // Must exist before MakeSource, which already starts the first source when it activates the
    // object.
    audiotest::SoundTrace trace;
    auto* awake = MakeSource("Awake", 1.0f, false, true);
    auto* quiet = MakeSource("Quiet", 1.0f, false, false);
    EXPECT_TRUE(awake->isPlaying());
    EXPECT_FALSE(quiet->isPlaying());
    // 90 frames are 1.5 s, past the 1 s clip, so the source has ended before it is enabled again.
    FrameLoop::Steps(90, kDt);
    EXPECT_FALSE(awake->isPlaying());
    awake->SetEnabled(false);
    awake->SetEnabled(true);
    EXPECT_TRUE(awake->isPlaying());
    EXPECT_EQ(trace.records, (std::vector<std::string>{"Awake:play", "Awake:play"}));
}

TEST_F(AudioSourceTest, PlayWithoutAClipOrWhileInactiveHasNoEffectButALogLine) {
    audiotest::LogCapture log;
    auto* s = MakeSource("Empty", 1.0f, true);
    // A missing clip is logged as an error, while playing on an inactive object below is a
    // warning, so the two counts stay apart in one capture.
    s->clip.reset();
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("Empty"), std::string::npos);

    auto* hidden = MakeSource("Hidden", 1.0f, true);
    hidden->gameObject().SetActive(false);
    hidden->Play();
    EXPECT_FALSE(hidden->isPlaying());
    EXPECT_EQ(log.warnings.size(), 1u);
    EXPECT_FLOAT_EQ(hidden->time(), 0);
}

TEST_F(AudioSourceTest, ACopyHasTheSettingsButIsNotPlaying) {
    auto* s = MakeSource("Original", 2.0f, true);
    s->volume = 0.5f;
    s->SetMute(true);
    s->Play();
    auto* copy = World::Instantiate(s->gameObject())->GetComponent<AudioSource>();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isPlaying());
    // Compares the pointers: both sources refer to the same clip.
    EXPECT_EQ(copy->clip, s->clip);
    EXPECT_FLOAT_EQ(copy->volume, 0.5f);
    EXPECT_TRUE(copy->loop);
    EXPECT_TRUE(copy->mute);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, LoopSwitchedOffEndsTheClipOnceItsLengthHasGoneBy) {
    auto* s = MakeSource("Flush", 0.5f, true);
    s->Play();
    // 0.75 s, halfway through the second pass.
    FrameLoop::Steps(45, kDt);
    EXPECT_TRUE(s->isPlaying());
    s->SetLoop(false);
    // No frame runs in between: the time since Play, 0.75 s, already exceeds 0.5 s, so the clip
    // ends at once instead of finishing its current pass.
    EXPECT_FALSE(s->isPlaying());
    // Switching looping back on does not revive a clip that has ended.
    s->SetLoop(true);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, StateDoesNotDependOnTheOutput) {
    // The same steps with the silent output and with a recording one read the same.
    auto run = [&](bool silent) {
        // Each pass begins a new run, so the second does not inherit the source or the time of the
        // first.
        FrameLoop::StartRun(7);
        if (silent) eng::Audio::SetOutput(nullptr);
        auto* s = MakeSource("Cue", 0.3f, false);
        std::vector<bool> seen;
        s->Play();
        for (int i = 0; i < 30; ++i) {
            FrameLoop::Step(kDt);
            seen.push_back(s->isPlaying());
        }
        return seen;
    };
    auto recorded = run(false);
    // Goes second because it replaces the recording output that the first pass uses.
    auto silent = run(true);
    EXPECT_EQ(recorded, silent);
    // Index 16 is the state after 17 frames, about 0.283 s; index 17 is after 18 frames, the full
    // 0.3 s.
    EXPECT_TRUE(recorded[16]);
    EXPECT_FALSE(recorded[17]);
}

TEST_F(AudioSourceTest, SceneFieldsReachTheSourceAndPlayOnAwakeStartsIt) {
    // Has to be registered before the "clip" field is read, since that read turns the path into a
    // clip. The clip is named after the path, which is checked below.
    eng::Assets::RegisterLoader<AudioClip>([](const std::string& path) { return AudioClip::Make(2.0f, path); });
    audiotest::SoundTrace trace;
    const eng::TypeInfo* type = eng::Registry::Find("AudioSource");
    ASSERT_TRUE(type && type->create);
    auto* go = World::Create("HomeSound");
    go->SetActive(false);
    // The cast relies on the type having been looked up as "AudioSource", as create is used
    // through the general type record.
    auto* s = static_cast<AudioSource*>(go->AddComponent(type->create()));
    eng::LoadContext ctx;
    const eng::Json fields = {{"clip", "sounds/home"}, {"volume", 0.4}, {"loop", true}, {"mute", true}, {"playOnAwake", true}};
    for (auto& [name, value] : fields.items()) {
        const eng::FieldInfo* f = type->FindField(name);
        ASSERT_NE(f, nullptr) << name;
        // Writes the value into the source while its object is still inactive, so nothing plays
        // until all five fields are in place.
        f->read(*s, value, ctx);
    }
    EXPECT_TRUE(ctx.warnings.empty());
    ASSERT_TRUE(s->clip);
    EXPECT_EQ(s->clip->name(), "sounds/home");
    EXPECT_FLOAT_EQ(s->volume, 0.4f);
    // A source that starts muted was not muted by anyone: no record.
    EXPECT_TRUE(trace.records.empty());

    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(trace.records, (std::vector<std::string>{"HomeSound:play"}));
    // Volume, loop and mute arrive together in the one play call, with no separate change calls
    // for the loaded fields.
    EXPECT_EQ(calls, (std::vector<std::string>{"play " + Id(s) + " v0.40 loop mute"}));
}

}  // namespace
