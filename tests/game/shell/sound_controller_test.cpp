// The sound controller over the fixture's first scene, whose children are the audio sources, each
// named after its field: cues, music switching, restart on play, muting, and one controller for
// the whole run.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "game/shell/scene_change_controller.h"
#include "game/shell/sound_controller.h"
#include "tests/game/shell/shell_test_support.h"

namespace {

using game::SoundController;
using SC = SoundController;

// The nine music children by name: the home music first, then the stages in order. The tests use
// what Source finds for each of them directly, so each name must exist as a child of the fixture's
// controller and carry an audio source.
const char* const kMusic[] = {"HomeSound",   "Stage1Sound", "Stage2Sound", "Stage3Sound", "Stage4Sound",
                              "Stage5Sound", "Stage6Sound", "Stage7Sound", "Stage8Sound"};

// Counts what the sources ask of the output, by source.
class CountingOutput : public eng::AudioOutput {
public:
    // Borrowed from the test, whose vector must outlive this output. Ids are added in the order of
    // the Play calls, so a test can check both which source asked and how often.
    std::vector<uint64_t>* plays;
    explicit CountingOutput(std::vector<uint64_t>* p) : plays(p) {}
    void Play(uint64_t id, const std::shared_ptr<eng::AudioClip>&, const eng::AudioSettings&) override {
        plays->push_back(id);
    }
    // Stops and changes leave no mark in the list, so a restart counts as one entry however the
    // source carries it out.
    void Stop(uint64_t) override {}
    void Change(uint64_t, const std::shared_ptr<eng::AudioClip>&, const eng::AudioSettings&) override {}
};

class Sound : public shelltest::ShellTest {
protected:
    // OpenApp puts the first scene in place without running a frame; one frame then passes before
    // the live controller is looked up. The reference stays good over scene loads, because the
    // controller lives in the kept scene, but not over Restart, which ends the run.
    SoundController& StartApp() {
        OpenApp();
        Step();
        SoundController* s = SoundController::Live();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // Null when the controller has no such child or the child has no audio source.
    static eng::AudioSource* Source(SoundController& s, const std::string& name) {
        eng::GameObject* go = s.gameObject().Find(name);
        return go ? go->GetComponent<eng::AudioSource>() : nullptr;
    }
    // Returns the whole set rather than a yes or no for one name, so a comparison fails both for
    // music that is missing and for music that should have stopped.
    static std::set<std::string> PlayingMusic(SoundController& s) {
        std::set<std::string> out;
        for (const char* m : kMusic)
            if (Source(s, m)->isPlaying()) out.insert(m);
        return out;
    }
    // The second argument takes in sources on inactive objects too; the muting test switches one
    // off and still expects it in the list.
    static std::vector<eng::AudioSource*> AllSources(SoundController& s) {
        std::vector<eng::AudioSource*> all;
        s.gameObject().GetComponentsInChildren<eng::AudioSource>(all, true);
        return all;
    }
};

TEST_F(Sound, EachCuePlaysItsSourceAndTheTraceNamesIt) {
    SoundController& s = StartApp();
    struct Case {
        void (SC::*cue)();
        SC::Source SC::*field;
        const char* source;
    };
    // Cue, field and child name are given apart because they need not match: PlayClothSound plays
    // the field and child spelled ClouthSound.
    const Case cases[] = {
        {&SC::PlayClickSound, &SC::ClickSound, "ClickSound"},
        {&SC::PlayScreenShotSound, &SC::ScreenShotSound, "ScreenShotSound"},
        {&SC::PlaySmallTaskDoneSound, &SC::SmallTaskDoneSound, "SmallTaskDoneSound"},
        {&SC::PlayTaskDoneSound, &SC::TaskDoneSound, "TaskDoneSound"},
        {&SC::PlayToolCompletionSound, &SC::ToolCompletionSound, "ToolCompletionSound"},
        {&SC::PlayDustBinSound, &SC::DustBinSound, "DustBinSound"},
        {&SC::PlayClothSound, &SC::ClouthSound, "ClouthSound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Emptied for each cue, so that the single sound record counted below can only come from
        // this one.
        trace.clear();
        ASSERT_EQ((s.*c.field).Get(), Source(s, c.source)) << "the content names the child after the field";
        (s.*c.cue)();
        EXPECT_TRUE(Source(s, c.source)->isPlaying());
        EXPECT_TRUE(HasRecord({{"type", "sound"}, {"source", c.source}, {"action", "play"}}));
        EXPECT_EQ(Records("sound").size(), 1u) << "no other source is touched";
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(Sound, PlayingASourceThatPlaysRestartsIt) {
    std::vector<uint64_t> plays;
    // Installed before the app opens, so that a source started during opening would also show up
    // in the list compared at the end.
    eng::Audio::SetOutput(std::make_unique<CountingOutput>(&plays));
    SoundController& s = StartApp();
    eng::AudioSource* click = s.ClickSound.Get();  // a clip of 0.5 s
    s.PlayClickSound();
    Step(20);
    EXPECT_NEAR(click->time(), 20 * shelltest::kStep, 1e-4);
    s.PlayClickSound();
    EXPECT_EQ(click->time(), 0.0f);
    // This makes 40 frames since the first click, past the 30 frames of a 0.5 s clip, but only 20
    // since the second. The clip can still be playing only if the second click took it back to its
    // start.
    Step(20);
    EXPECT_TRUE(click->isPlaying()) << "0.67 s after the first click, 0.33 s after the second";
    // 20 + 11 = 31 frames after the second click, one more than the clip's 30, so rounding in the
    // summed frame times doesn't matter.
    Step(11);
    EXPECT_FALSE(click->isPlaying());
    // Both clicks went to the same source, so the second replaces the first instead of overlapping it.
    EXPECT_EQ(plays, (std::vector<uint64_t>{click->InstanceId(), click->InstanceId()}));
    // The output is set for the whole process and points at this test's local vector, so it is
    // taken out before the vector goes away.
    eng::Audio::SetOutput(nullptr);
}

TEST_F(Sound, MusicOperationsStopAndPlayAsTheirTableSays) {
    SoundController& s = StartApp();
    struct Case {
        void (SC::*op)();
        const char* plays;
        std::set<std::string> stops;
    };
    // The home music stops all eight stages, while a stage stops only the home music and the stage
    // just before it. After OnStage3Sound, for instance, seven of the nine sources go on:
    // Stage3Sound and the six it doesn't stop.
    const Case cases[] = {
        {&SC::OnHomeSound, "HomeSound",
         {"Stage1Sound", "Stage2Sound", "Stage3Sound", "Stage4Sound", "Stage5Sound", "Stage6Sound", "Stage7Sound",
          "Stage8Sound"}},
        {&SC::OnStage1Sound, "Stage1Sound", {"HomeSound"}},
        {&SC::OnStage2Sound, "Stage2Sound", {"HomeSound", "Stage1Sound"}},
        {&SC::OnStage3Sound, "Stage3Sound", {"HomeSound", "Stage2Sound"}},
        {&SC::OnStage4Sound, "Stage4Sound", {"HomeSound", "Stage3Sound"}},
        {&SC::OnStage5Sound, "Stage5Sound", {"HomeSound", "Stage4Sound"}},
        {&SC::OnStage6Sound, "Stage6Sound", {"HomeSound", "Stage5Sound"}},
        {&SC::OnStage7Sound, "Stage7Sound", {"HomeSound", "Stage6Sound"}},
        {&SC::OnStage8Sound, "Stage8Sound", {"HomeSound", "Stage7Sound"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plays);
        // With all nine playing beforehand, a source that the operation stops can be told from one
        // it leaves alone.
        for (const char* m : kMusic) Source(s, m)->Play();
        // Half a second moves the sources away from time 0; without it the check for a start from
        // the beginning would hold even if nothing restarted.
        Step(30);
        (s.*c.op)();
        std::set<std::string> expected;
        for (const char* m : kMusic)
            if (!c.stops.count(m)) expected.insert(m);
        EXPECT_EQ(PlayingMusic(s), expected);
        EXPECT_EQ(Source(s, c.plays)->time(), 0.0f) << "the music starts from its beginning";
    }
}

TEST_F(Sound, StageMusicGoesOnOverSceneLoadsUntilTheNextMusicOperation) {
    SoundController& s = StartApp();
    // The first scene goes on to the next one by itself. Waiting for that change to end keeps it
    // from mixing with the direct load below.
    ASSERT_TRUE(StepUntil([] { return !game::SceneChangeController::Live()->IsChanging(); }));
    s.OnHomeSound();
    s.OnStage3Sound();
    ASSERT_TRUE(game::SceneChangeController::LoadDirectly("Washroom1DressUp"));
    Step(2);
    ASSERT_EQ(eng::SceneManager::activeSceneName(), "Washroom1DressUp");
    EXPECT_EQ(PlayingMusic(s), std::set<std::string>{"Stage3Sound"});
    // Stage 4 stops only stage 3 and the home music, so a single track is left here because the
    // stages follow each other in order.
    s.OnStage4Sound();
    EXPECT_EQ(PlayingMusic(s), std::set<std::string>{"Stage4Sound"});
    s.OnHomeSound();
    EXPECT_EQ(PlayingMusic(s), std::set<std::string>{"HomeSound"});
}

TEST_F(Sound, MutingReachesEverySourceAndLastsOverSceneLoads) {
    SoundController& s = StartApp();
    ASSERT_EQ(s.FirstSource(), s.ClickSound.Get());
    s.OnHomeSound();
    s.SpraySound->Play();
    s.FlushSound->gameObject().SetActive(false);  // an inactive source is muted too
    trace.clear();

    s.MuteAll(true);
    const std::vector<eng::AudioSource*> all = AllSources(s);
    // The number of sources in the fixture content, active or not. Muting writes one record for
    // each, so a source added to the fixture changes both counts.
    ASSERT_EQ(all.size(), 23u);
    for (eng::AudioSource* a : all) EXPECT_TRUE(a->mute) << a->gameObject().name;
    EXPECT_TRUE(s.IsMuted());
    EXPECT_EQ(Records("sound").size(), 23u);
    EXPECT_TRUE(HasRecord({{"type", "sound"}, {"source", "HomeSound"}, {"action", "mute"}}));

    // Later scenes hear nothing: their cues play muted, and the loops go on muted.
    game::SceneChangeController::Live()->LoadLevel("WashroomSelection", false);
    ASSERT_TRUE(StepUntil([] { return !game::SceneChangeController::Live()->IsChanging(); }));
    s.PlayTaskDoneSound();
    EXPECT_TRUE(s.TaskDoneSound->isPlaying());
    EXPECT_TRUE(s.TaskDoneSound->mute);
    EXPECT_TRUE(s.HomeSound->isPlaying() && s.HomeSound->mute);

    s.MuteAll(false);
    // The list taken before the scene load is used again: the sources are children of the kept
    // controller and outlive the load.
    for (eng::AudioSource* a : all) EXPECT_FALSE(a->mute) << a->gameObject().name;
    EXPECT_FALSE(s.IsMuted());
    EXPECT_TRUE(s.HomeSound->isPlaying()) << "unmuting brings the music back";
    EXPECT_TRUE(s.SpraySound->isPlaying());
}

TEST_F(Sound, OneControllerServesTheWholeRun) {
    SoundController& s = StartApp();
    EXPECT_EQ(s.gameObject().scene(), &eng::SceneManager::keptScene());
    s.OnHomeSound();
    // No load is asked for here: the first scene moves on by itself, and StepUntil gives it up to
    // 600 frames, which is 10 s.
    ASSERT_TRUE(StepUntil([] { return eng::SceneManager::activeSceneName() == "MainMenu"; }));
    EXPECT_EQ(SoundController::Live(), &s);
    EXPECT_TRUE(s.HomeSound->isPlaying()) << "the music plays on through the load";

    // A second controller stays silent in its scene and leaves the first one in charge.
    eng::GameObject* other = eng::World::Create("OtherSound");
    auto* second = other->AddComponent<SoundController>();
    eng::GameObject* home = eng::World::Create("HomeSound", other);
    // The second controller gets a source of its own, so it differs from the first only in having
    // come later.
    second->HomeSound = home->AddComponent<eng::AudioSource>();
    Step();
    EXPECT_EQ(SoundController::Live(), &s);
    // It isn't moved to the kept scene as the first one was, so it belongs to the active scene and
    // goes when that scene does.
    EXPECT_EQ(other->scene(), eng::SceneManager::activeScene());
    EXPECT_EQ(CountContaining(problems, "second sound controller"), 1);

    // The static helpers reach the live controller's sources.
    SoundController::Play(&SC::WaterSuction);
    EXPECT_TRUE(SoundController::IsPlaying(&SC::WaterSuction));
    SoundController::Stop(&SC::WaterSuction);
    EXPECT_FALSE(SoundController::IsPlaying(&SC::WaterSuction));
}

TEST_F(Sound, WithoutAControllerOrItsSourcesNothingHappens) {
    // No scene has been opened yet, so there is no live controller, and the static helpers have to
    // cope without one.
    SoundController::Play(&SC::DirtCleanerSound);
    SoundController::Stop(&SC::DirtCleanerSound);
    EXPECT_FALSE(SoundController::IsPlaying(&SC::DirtCleanerSound));

    // Made in code without children, so its source fields stay empty while it still becomes the
    // live controller.
    auto* bare = eng::World::Create("Sound")->AddComponent<SoundController>();
    Step();
    ASSERT_EQ(SoundController::Live(), bare);
    for (auto cue : {&SC::PlayClickSound, &SC::PlayScreenShotSound, &SC::PlaySmallTaskDoneSound,
                     &SC::PlayTaskDoneSound, &SC::PlayToolCompletionSound, &SC::PlayDustBinSound,
                     &SC::PlayClothSound, &SC::OnHomeSound, &SC::OnStage1Sound, &SC::OnStage5Sound,
                     &SC::OnStage8Sound})
        (bare->*cue)();
    bare->MuteAll(true);
    // With no source to mute, the request leaves nothing behind: the controller still reports that
    // it isn't muted.
    EXPECT_FALSE(bare->IsMuted());
    // 0 and 9 lie just outside the stages 1 to 8 on either side; both must give null.
    EXPECT_EQ(bare->StageSound(0), nullptr);
    EXPECT_EQ(bare->StageSound(9), nullptr);
    EXPECT_TRUE(Records("sound").empty());
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
