#include "game/shell/main_menu_controller.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/ui/event_system.h"
#include "game/decoration/decoration_controller.h"
#include "game/shell/global_values.h"
#include "game/shell/parental_gate.h"
#include "game/shell/scene_change_controller.h"
#include "game/shell/settings.h"
#include "game/shell/share_updated.h"
#include "game/shell/sound_controller.h"

namespace game {

namespace {

const bool registered = [] {
    using C = GamePlayController;
    eng::Registry::Declare<C>("GamePlayController")
        .Field("texture", &C::texture)
        .Field("Music", &C::Music)
        .Field("catagoryPanel", &C::catagoryPanel)
        .Field("catagoryType", &C::catagoryType)
        .Method("OnPlay", &C::OnPlay)
        .Method("OnLoadScene", &C::OnLoadScene)
        .Method("SelectedCatagory", &C::SelectedCatagory)
        .Method("GoBackToCatagoryIcons", &C::GoBackToCatagoryIcons)
        .Method("SelectedCatagoryFor3D", &C::SelectedCatagoryFor3D)
        .Method("OnMusicClick", &C::OnMusicClick)
        .Method("OnShare", &C::OnShare)
        .Method("OnRate", &C::OnRate)
        .Method("OnLike", &C::OnLike)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            // The controller also sits in the selection screen, where it only handles the back
            // key; what it needs there is nothing, so only references that are set are checked.
            auto& g = static_cast<C&>(c);
            if (g.Music && !g.Music->gameObject().child(0))
                problems.push_back("Music has no music-off mark as its child 0");
            if (g.catagoryPanel && !g.catagoryType)
                problems.push_back("catagoryType is missing, so the category types never hide or come back");
        });
    return true;
}();

constexpr const char* k3DScene = "3D Scene";

void PlayClick() {
    if (SoundController* sound = SoundController::Live()) sound->PlayClickSound();
}

void SetActive(eng::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

// Opens a link named by a build setting; a missing setting has already been logged.
void OpenSetting(const char* key) {
    if (auto link = Settings::Get(key)) eng::Platform::linkOpener().Open(*link);
}

// The same, once a grown-up has passed the gate.
void OpenSettingForGrownUp(const std::string& what, const char* key) {
    ParentalGate::Ask(what, [key] { OpenSetting(key); });
}

}  // namespace

void GamePlayController::OnStart() {
    SoundController* sound = SoundController::Live();
    if (!sound) return;
    sound->OnHomeSound();
    // The switch lasts for the run, so a menu loaded again shows the mark while the sound is off.
    if (Music && sound->IsMuted()) SetActive(Music->gameObject().child(0), true);
}

void GamePlayController::SoundsPlayedAtStart(std::vector<std::shared_ptr<eng::AudioClip>>& clips) const {
    if (SoundController* sound = SoundController::Live()) SoundController::NameClip(sound->HomeSound.Get(), clips);
}

void GamePlayController::OnUpdate() {
    // One press of the back key is one step back. Acting on every frame the key is held would
    // restart the click cue each frame, and a hold that began in a clean-up stage (whose back key
    // brings the player here) would carry on to the main menu.
    if (!eng::Input::backKeyDown()) return;
    if (eng::SceneManager::activeSceneName() != kWashroomSelectionScene) return;
    DecorationController::BackFromPixelArt = false;
    PlayClick();
    SceneChangeController::Change(kMainMenuScene, true);
}

void GamePlayController::OnPlay() {
    PlayClick();
    SceneChangeController::Change(kWashroomSelectionScene, false);
}

void GamePlayController::OnLoadScene(const std::string& sceneName) {
    DecorationController::BackFromPixelArt = false;
    PlayClick();
    if (sceneName == kMainMenuScene) {
        // The menu's home button closes an open category panel rather than reloading the menu.
        if (isCatagorySelected) GoBackToCatagoryIcons();
        else SceneChangeController::Change(kMainMenuScene, true);
        return;
    }
    SceneChangeController::Change(sceneName, false);
}

void GamePlayController::SelectedCatagory(int index) {
    PlayClick();
    eng::GameObject* panel = catagoryPanel ? catagoryPanel->gameObject().child(index) : nullptr;
    if (!panel) {
        // Hiding the type icons without a panel to show would leave the menu empty.
        eng::LogError("GamePlayController: there is no category panel " + std::to_string(index) +
                      "; the category types stay");
        return;
    }
    isCatagorySelected = true;
    for (int i = 0; i < catagoryPanel->childCount(); ++i) SetActive(catagoryPanel->gameObject().child(i), false);
    if (catagoryType) SetActive(&catagoryType->gameObject(), false);
    panel->SetActive(true);
}

void GamePlayController::GoBackToCatagoryIcons() {
    isCatagorySelected = false;
    if (catagoryPanel)
        for (int i = 0; i < catagoryPanel->childCount(); ++i) SetActive(catagoryPanel->gameObject().child(i), false);
    if (catagoryType) SetActive(&catagoryType->gameObject(), true);
}

void GamePlayController::SelectedCatagoryFor3D() {
    eng::GameObject* pressed = eng::EventSystem::currentSelectedGameObject();
    eng::GameObject* category = pressed ? pressed->parent() : nullptr;
    if (!category) {
        // Without the pressed button there is no telling which washroom was chosen.
        eng::LogError("GamePlayController: SelectedCatagoryFor3D without a pressed category button; nothing is loaded");
        return;
    }
    PlayClick();
    GlobalValues::selected3D_Catagory = category->siblingIndex();
    SceneChangeController::Change(k3DScene, false);
}

void GamePlayController::OnMusicClick() {
    SoundController* sound = SoundController::Live();
    if (!sound) return;
    // The mark is child 0 of the pressed button's image. When the switch is worked without the
    // pointer (nothing selected), the mark of `Music` is used.
    eng::GameObject* pressed = eng::EventSystem::currentSelectedGameObject();
    eng::GameObject* image = pressed ? pressed->child(0) : (Music ? &Music->gameObject() : nullptr);
    eng::GameObject* mark = image ? image->child(0) : nullptr;
    const bool muted = sound->IsMuted();
    SetActive(mark, !muted);
    sound->MuteAll(!muted);
}

void GamePlayController::OnShare() {
    if (auto* share = gameObject().GetComponent<ShareUpdated>()) share->ShareScreenshotWithText(texture);
    else eng::LogError("GamePlayController: there is no ShareUpdated on " + gameObject().Path() + "; nothing is shared");
}

void GamePlayController::OnRate() { OpenSettingForGrownUp("the store page", Settings::kStoreLink); }

void GamePlayController::OnLike() {
    ParentalGate::Ask("the social page", [] {
        const auto package = Settings::Get(Settings::kSocialAppPackage);
        const bool installed = package && eng::Platform::installedApps().IsInstalled(*package);
        OpenSetting(installed ? Settings::kSocialAppLink : Settings::kSocialWebLink);
    });
}

}  // namespace game
