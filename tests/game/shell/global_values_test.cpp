// Run-long state and the persisted preference keys: what a fresh run and a fresh install read.
#include <string>

#include "engine/platform/preferences.h"
#include "game/shell/global_values.h"
#include "game/shell/scene_change_controller.h"
#include "game/shell/scene_controller.h"
#include "game/shell/sound_controller.h"
#include "tests/game/shell/shell_test_support.h"

namespace {

using game::GlobalValues;
using game::PreferenceKey;
using game::PreferenceKeys;

class SharedState : public shelltest::ShellTest {};

TEST_F(SharedState, RunLongStateStartsFromItsDefaultsInEveryRun) {
    OpenApp();
    Step();
    // Both objects must exist in the first run, or finding them gone after the restart would prove
    // nothing.
    ASSERT_NE(game::SceneChangeController::Live(), nullptr);
    ASSERT_NE(game::SoundController::Live(), nullptr);
    GlobalValues::cleanablewashroom = 3;
    GlobalValues::allWashroomCleaned = true;
    // get() reaches the stored value itself, so the increment changes the shared counter and not a
    // copy.
    ++GlobalValues::rateCounter.get();
    GlobalValues::selected3D_Catagory = 2;
    game::SceneController::LastSceneName = "Pixelart";

    Restart();
    EXPECT_EQ(GlobalValues::cleanablewashroom, 0) << "progress starts again at the first washroom";
    EXPECT_FALSE(GlobalValues::allWashroomCleaned);
    EXPECT_EQ(GlobalValues::rateCounter, 0);
    EXPECT_EQ(GlobalValues::selected3D_Catagory, 0);
    EXPECT_EQ(game::SceneController::LastSceneName.get(), "");
    // Checked before OpenApp(), which brings in new objects and sets both again.
    EXPECT_FALSE(game::SceneChangeController::scenechanger->IsSet());
    EXPECT_FALSE(game::SoundController::instance->IsSet());

    // The new run's first scene brings a new changer and controller.
    OpenApp();
    Step();
    EXPECT_NE(game::SceneChangeController::Live(), nullptr);
    EXPECT_NE(game::SoundController::Live(), nullptr);
}

TEST_F(SharedState, PreferenceKeysReadTheirDefaultsOnAFreshInstallAndKeepWritesAcrossRuns) {
    struct Case {
        PreferenceKey key;
        const char* name;
        int32_t fresh;
        int32_t written;
    };
    // Each written value differs from the fresh one (BrushControl goes from 1 to 0), so a lost
    // write cannot pass for a kept one.
    const Case cases[] = {
        {PreferenceKeys::Rated, "Rated", 0, 1},
        {PreferenceKeys::InitialControlDemo, "InitialControlDemo", 0, 1},
        {PreferenceKeys::BrushControl, "BrushControl", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is shown to be absent first, so the value read next can only be the default.
        EXPECT_FALSE(eng::Preferences::HasKey(c.name));
        EXPECT_EQ(c.key.Get(), c.fresh);
    }
    for (const Case& c : cases) EXPECT_TRUE(c.key.Set(c.written));
    // A contrast to the preferences: the same restart that keeps them must reset this counter.
    GlobalValues::rateCounter = 5;

    Restart();
    EXPECT_EQ(GlobalValues::rateCounter, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.key.Get(), c.written);
        // The fallback -1 is neither 0 nor 1, so a missing entry cannot look like a written value.
        // A fallback of 0 would hide a lost BrushControl.
        EXPECT_EQ(eng::Preferences::GetInt(c.name, -1), c.written) << "stored under its own name";
        EXPECT_TRUE(HasRecord({{"type", "pref"}, {"key", c.name}, {"value", c.written}}));
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
