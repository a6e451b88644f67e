// The main menu's buttons and the back key of the washroom-selection screen (GamePlayController),
// over the fixture scenes "Splash", "MainMenu" and "WashroomSelection".
#include "engine/audio/audio_source.h"
#include "engine/platform/private_storage.h"
#include "engine/render/png_codec.h"
#include "engine/ui/event_system.h"
#include "game/decoration/decoration_controller.h"
#include "game/shell/global_values.h"
#include "game/shell/main_menu_controller.h"
#include "game/shell/share_sheet_panel.h"
#include "game/shell/sound_controller.h"
#include "tests/game/shell/menu_test_support.h"

namespace {

using game::DecorationController;
using game::GamePlayController;
using game::GlobalValues;
using game::SoundController;

// Starts each test on a settled main menu. SetUp plays the opening from "Splash", gives the
// buttons time to appear and then empties the trace, so load and sound counts in a test cover only
// what that test does. The tests tap objects by path or call the controller directly, then read
// the outcome from the trace, the static game state and the recording platform services. A test
// that calls Restart has to repeat the opening itself, because SetUp runs once per test.
class MainMenu : public menutest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        OpenApp();
        ASSERT_TRUE(WaitForScene("MainMenu"));
        // 100 steps of 1/60 s are about 1.7 s of game time.
        Step(100);  // the buttons have popped in
        trace.clear();
        // Every field and binding of the fixture scenes is known, and they hold what their
        // components need.
        for (auto& line : logged) ADD_FAILURE() << line;
        // These lines are already reported as failures; dropping them keeps a later Logged() from
        // matching text of the opening.
        logged.clear();
        for (auto& problem : SceneContentProblems()) ADD_FAILURE() << problem;
    }
    // Looked up afresh on each call because a scene load replaces the menu object. Call it only
    // while a scene that holds "Menu" is running, since Find gives null otherwise.
    static GamePlayController* Controller() { return Find("Menu")->GetComponent<GamePlayController>(); }
    // Find has to reach switched-off objects too: the panel tests ask about closed panels by path.
    static bool Active(const std::string& path) { return Find(path)->activeSelf(); }
    // Lists the loads started since the trace was last cleared, in order. A record without a name
    // adds an empty string, so it still upsets a comparison with the expected list.
    std::vector<std::string> LoadedNames() const {
        std::vector<std::string> names;
        for (auto& r : LoadStarts()) names.push_back(r.value("name", ""));
        return names;
    }
    static std::vector<eng::AudioSource*> Sources() {
        std::vector<eng::AudioSource*> out;
        SoundController::Live()->gameObject().GetComponentsInChildren<eng::AudioSource>(out, true);
        return out;
    }
};

TEST_F(MainMenu, BackKeyInWashroomSelectionGoesBackToTheMainMenuOncePerPress) {
    Tap("Canvas/PlayButton");
    ASSERT_TRUE(WaitForScene("WashroomSelection"));
    // Set beforehand so that the false expected below can only come from the back key's handling.
    DecorationController::BackFromPixelArt = true;
    trace.clear();

    // A press held for a while is one press: one click and one change.
    input.KeyDown(eng::Key::Escape);
    // Twelve frames are 0.2 s with the key down; a handler that looked at the key's state instead
    // of the press would click and load repeatedly.
    Step(12);
    input.KeyUp(eng::Key::Escape);
    ASSERT_TRUE(WaitForScene("MainMenu"));
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"MainMenu"});
    EXPECT_EQ(LoadStarts()[0].value("via", ""), "changer") << "through the loading screen";
    EXPECT_EQ(SoundRecords("ClickSound", "play"), 1);
    EXPECT_FALSE(DecorationController::BackFromPixelArt);

    // In the main menu the back key does nothing.
    trace.clear();
    DecorationController::BackFromPixelArt = true;
    PressKey(eng::Key::Escape);
    // Two seconds of frames, so that a delayed load would show up as well.
    Step(120);
    EXPECT_TRUE(LoadStarts().empty());
    EXPECT_EQ(SoundRecords("ClickSound", "play"), 0);
    EXPECT_TRUE(DecorationController::BackFromPixelArt);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainMenu");
}

TEST_F(MainMenu, ABackKeyHeldSinceBeforeTheSelectionScreenDoesNotLeaveIt) {
    // A stage's back key loads the selection screen directly; the same press must not go on.
    input.KeyDown(eng::Key::Escape);
    // This frame takes the press while the main menu is still active, so the selection screen sees
    // only a key that is already down.
    Step();
    ASSERT_TRUE(eng::SceneManager::LoadScene("WashroomSelection"));
    Step(30);
    input.KeyUp(eng::Key::Escape);
    // The wait goes on after the release, so leaving on key-up would fail the test too.
    Step(120);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
    EXPECT_EQ(Records("scene", "via", "changer").size(), 0u);
}

TEST_F(MainMenu, CategoryPanelsOpenOneAtATimeAndTheirHomeButtonClosesThem) {
    const char* panels[] = {"Canvas/CategoryPanels/Panel0", "Canvas/CategoryPanels/Panel1",
                            "Canvas/CategoryPanels/Panel3D"};
    // Index 2 stands for the objects named with "3D". In round 1, for example, Type1 is tapped and
    // only Panel1 may be active while the type icons are hidden.
    for (int open = 0; open < 3; ++open) {
        Tap(std::string("Canvas/CategoryTypes/") + (open == 0 ? "Type0" : open == 1 ? "Type1" : "Type3D"));
        EXPECT_FALSE(Active("Canvas/CategoryTypes")) << open;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Active(panels[i]), i == open) << open << " " << i;

        // Raised in each round to prove that closing a panel clears it, just as leaving the
        // selection screen does.
        DecorationController::BackFromPixelArt = true;
        Tap(std::string(panels[open]) + "/Home");
        EXPECT_TRUE(Active("Canvas/CategoryTypes")) << open;
        for (auto* p : panels) EXPECT_FALSE(Active(p)) << open;
        EXPECT_FALSE(DecorationController::BackFromPixelArt);
    }
    Step(120);
    EXPECT_TRUE(LoadStarts().empty()) << "closing a panel loads nothing";
    // Three rounds with two taps each, one on the type icon and one on Home, make six clicks.
    EXPECT_EQ(SoundRecords("ClickSound", "play"), 6);

    // With no panel open, "MainMenu" reloads the menu, going back through the loading screen.
    Controller()->OnLoadScene("MainMenu");
    // "MainMenu" is already the active scene here, so its name alone proves nothing. The wait
    // steps a frame first and then also requires that the changer is idle.
    ASSERT_TRUE(WaitForScene("MainMenu"));
    // This is what shows that a reload took place, because the wait above would also succeed if
    // nothing had been loaded.
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"MainMenu"});
    EXPECT_TRUE(Active("Canvas/CategoryTypes")) << "a reloaded menu opens on the type icons";
}

TEST_F(MainMenu, ACategoryIndexWithoutAPanelKeepsTheTypeIcons) {
    // The call has to fail before the icons are hidden, or the player would be left with neither
    // icons nor a panel.
    Controller()->SelectedCatagory(7);
    EXPECT_TRUE(Active("Canvas/CategoryTypes"));
    EXPECT_TRUE(Logged("there is no category panel 7"));
    // The home button still reloads the menu, since no panel opened.
    Controller()->OnLoadScene("MainMenu");
    ASSERT_TRUE(WaitForScene("MainMenu"));
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"MainMenu"});
}

TEST_F(MainMenu, OtherScenesLoadGoingForward) {
    Controller()->OnLoadScene("Washroom2CleanUp");
    ASSERT_TRUE(WaitForScene("Washroom2CleanUp"));
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Washroom2CleanUp"});
}

TEST_F(MainMenu, A3DCategoryStoresItsPositionAmongItsSiblingsAndLoadsThe3DScene) {
    for (int category = 0; category < 3; ++category) {
        // The previous round ended in the 3D scene, so later rounds need a new run and the whole
        // opening again. Round 0 uses the one from SetUp.
        if (category > 0) {
            Restart();
            OpenApp();
            ASSERT_TRUE(WaitForScene("MainMenu"));
            Step(100);
            trace.clear();
        }
        // No button stores 9, so a value left over from an earlier round or a default of 0 cannot
        // pass for a stored one.
        GlobalValues::selected3D_Catagory = 9;
        Tap("Canvas/CategoryTypes/Type3D");
        // Object names count from 1 and stored positions from 0: for category 2 the test taps
        // Washroom3D3 and expects 2.
        Tap("Canvas/CategoryPanels/Panel3D/Washroom3D" + std::to_string(category + 1) + "/Button");
        EXPECT_EQ(GlobalValues::selected3D_Catagory, category) << "stored before the 3D scene loads";
        ASSERT_TRUE(WaitForScene("3D Scene")) << category;
        // Checked again after the change, since the value has to survive the scene load.
        EXPECT_EQ(GlobalValues::selected3D_Catagory, category);
        EXPECT_EQ(LoadedNames(), std::vector<std::string>{"3D Scene"});
    }
}

TEST_F(MainMenu, A3DCategoryCallWithoutAPressedButtonLoadsNothing) {
    // The call takes no argument and finds its category through the selected object, so clearing
    // the selection leaves it nothing to work from.
    eng::EventSystem::SetSelectedGameObject(nullptr);
    Controller()->SelectedCatagoryFor3D();
    Step(3);
    EXPECT_TRUE(LoadStarts().empty());
    EXPECT_TRUE(Logged("SelectedCatagoryFor3D without a pressed category button"));
}

TEST_F(MainMenu, MusicSwitchMutesEverySourceForTheRunAndTheMarkFollowsIt) {
    const std::string mark = "Canvas/MusicButton/Image/Off";
    // Guards the loops below, which would pass without checking anything if the list were empty.
    ASSERT_GE(Sources().size(), 5u);
    EXPECT_FALSE(Active(mark));
    Tap("Canvas/MusicButton");
    for (auto* s : Sources()) EXPECT_TRUE(s->mute) << s->gameObject().name;
    EXPECT_TRUE(Active(mark));

    // Cues and loops of later scenes stay silent, and the menu shows the mark again when it comes back.
    Tap("Canvas/PlayButton");
    ASSERT_TRUE(WaitForScene("WashroomSelection"));
    // Starting a cue must not lift the mute on its source.
    SoundController::Live()->PlayTaskDoneSound();
    EXPECT_TRUE(SoundController::Live()->TaskDoneSound->mute);
    PressKey(eng::Key::Escape);
    ASSERT_TRUE(WaitForScene("MainMenu"));
    EXPECT_TRUE(Active(mark));
    EXPECT_TRUE(SoundController::Live()->HomeSound->isPlaying()) << "the music plays on, muted";

    Tap("Canvas/MusicButton");
    for (auto* s : Sources()) EXPECT_FALSE(s->mute) << s->gameObject().name;
    EXPECT_FALSE(Active(mark));
    // Muted once more on purpose, so that the new run has a state it could wrongly carry over.
    // Restart keeps the data folder, so a stored setting would come back.
    Tap("Canvas/MusicButton");

    // Not stored: a new run starts with the sound on.
    Restart();
    OpenApp();
    ASSERT_TRUE(WaitForScene("MainMenu"));
    for (auto* s : Sources()) EXPECT_FALSE(s->mute) << s->gameObject().name;
    EXPECT_FALSE(Active(mark));
}

TEST_F(MainMenu, ShareButtonSharesThePictureOfTheSceneOrElseTheScreen) {
    const std::string text = "My Super Cool Wash Room.\nhttps://store.example.org/apps/washroom\n";
    // Both cases write to this same path, so the size and colour checks also show that the second
    // share replaced the first one's picture.
    const std::string path = eng::PrivateStorage::Folder().string() + "/screenshot.png";
    struct Case {
        const char* what;
        const char* picture;  // the scene's picture, or nullptr for none
        int width, height;
        eng::Color32 colour;
    };
    // The back end's solid colour can be told apart from the picture's, so the pixel check shows
    // which source was used.
    const Case cases[] = {
        {"the scene's picture", "art/share", 24, 16, {250, 120, 30, 255}},
        {"no picture: the screen", nullptr, 1920, 1080, backend.colour},
    };
    for (const Case& c : cases) {
        shares().Clear();
        Controller()->texture = c.picture ? eng::Assets::Load<eng::Picture>(c.picture) : nullptr;
        Tap("Canvas/ShareButton");
        // Together with the two frames in Tap this covers a capture at the end of a frame and the
        // file check that follows every 0.05 s, or three frames.
        Step(4);
        ASSERT_EQ(shares().shared().size(), 1u) << c.what;
        EXPECT_EQ(shares().shared()[0].filePath, path) << c.what;
        EXPECT_EQ(shares().shared()[0].subject, "Glintora") << c.what;
        EXPECT_EQ(shares().shared()[0].text, text) << c.what;
        std::string error;
        auto file = eng::LoadPng(path, &error);
        ASSERT_TRUE(file) << c.what << ": " << error;
        EXPECT_EQ(file->width(), c.width) << c.what;
        EXPECT_EQ(file->height(), c.height) << c.what;
        EXPECT_EQ(file->GetPixel32(3, 3), c.colour) << c.what;
        // The game's sheet shows the shared picture over the menu until it is closed.
        ASSERT_TRUE(game::ShareSheetPanel::Open()) << c.what;
        EXPECT_EQ(game::ShareSheetPanel::Open()->picture->texture->width(), c.width) << c.what;
        // The sheet lies over the menu, so it has to go before the next round taps the share
        // button.
        Tap("ShareSheet/Panel/Close");
        EXPECT_FALSE(game::ShareSheetPanel::Open()) << c.what;
    }
}

TEST_F(MainMenu, RateOpensTheStorePage) {
    Tap("Canvas/RateButton");
    EXPECT_EQ(links().opened(), std::vector<std::string>{"https://store.example.org/apps/washroom"});
}

TEST_F(MainMenu, LikeOpensTheMakersPageInTheSocialAppWhenItIsInstalledElseInTheBrowser) {
    struct Case {
        const char* what;
        std::vector<std::string> installed;
        const char* opened;
    };
    const Case cases[] = {
        {"installed", {"org.example.social"}, "https://social.example.org/app/page/washroom-makers"},
        {"not installed", {}, "https://www.social.example.org/washroom-makers"},
        {"only a similar name", {"org.example.social.lite", "org.example.Social"}, "https://www.social.example.org/washroom-makers"},
    };
    auto& apps = static_cast<eng::RecordingInstalledApps&>(eng::Platform::installedApps());
    for (const Case& c : cases) {
        links().Clear();
        apps.Clear();
        apps.SetInstalled(c.installed);
        Tap("Canvas/LikeButton");
        // The full query list is compared: one tap asks once, for exactly this identifier. The
        // browser link is chosen from that single answer, without trying similar names.
        EXPECT_EQ(apps.queries(), std::vector<std::string>{"org.example.social"}) << c.what;
        EXPECT_EQ(links().opened(), std::vector<std::string>{c.opened}) << c.what;
    }
}

// A controller whose optional references and surroundings are missing: no sound controller, no
// scene changer, no panels, no ShareUpdated.
class BareController : public menutest::MenuTest {};

// Each call has to cope with its missing partner and leave the next ones working, so one
// controller goes through them all in a row.
TEST_F(BareController, SkipsWhatIsMissing) {
    auto* c = eng::World::Create("Menu")->AddComponent<GamePlayController>();
    Step();
    c->SelectedCatagory(0);
    c->GoBackToCatagoryIcons();
    c->OnMusicClick();
    c->OnShare();
    c->OnRate();
    c->OnLike();
    c->OnLoadScene("MainMenu");
    Step(3);
    EXPECT_EQ(shares().shared().size(), 0u);
    // OnRate and OnLike account for one link each.
    EXPECT_EQ(links().opened().size(), 2u) << "the links come from the settings, not the scene";
    EXPECT_TRUE(Logged("there is no ShareUpdated"));
}

}  // namespace
