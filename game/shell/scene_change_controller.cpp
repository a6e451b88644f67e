#include "game/shell/scene_change_controller.h"

#include "engine/app/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/time/clock.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace game {

namespace {

const bool registered = [] {
    eng::Registry::Declare<SceneChangeController>("SceneChangeController")
        .Method("LoadLevel", static_cast<void (SceneChangeController::*)(std::string)>(&SceneChangeController::LoadLevel))
        .Method("LoadAsynchronously", &SceneChangeController::LoadAsynchronously)
        .Method("Reset", &SceneChangeController::Reset);
    return true;
}();

// Hands a routine the handle of its own run without suspending it, so the change can mark itself
// as the one under way however it was started (LoadLevel, start-up, or a call by name).
struct OwnRoutine {
    uint64_t id = 0;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(eng::Routine::Handle h) noexcept {
        id = h.promise().slot;
        return false;
    }
    eng::RoutineHandle await_resume() const noexcept { return eng::RoutineHandle{id}; }
};

void AddAlpha(eng::Graphic* g, float delta) {
    if (g) g->color.a += delta;
}

}  // namespace

void SceneChangeController::OnStart() {
    // A second loading-screen object stays inert in its scene; the first one serves the run.
    if (Live()) return;
    scenechanger = eng::Handle<SceneChangeController>(this);
    eng::SceneManager::KeepAcrossLoads(&gameObject());
    // The cover fades in over a scene that often keeps still under it: the renderer may then keep
    // the scene in a layer of its own and draw only the cover anew in each fade frame (it decides
    // when that pays; see GlRenderer).
    if (auto* canvas = gameObject().GetComponent<eng::Canvas>()) canvas->coversScene = true;
    if (auto start = eng::StartScene::Take()) {
        // `--scene NAME`: straight there, with the loading screen at rest whatever the first
        // scene's content shows.
        Reset();
        eng::SceneManager::LoadScene(*start, "direct");
        return;
    }
    StartRoutine(LoadAsynchronously(kMainMenuScene));
}

void SceneChangeController::LoadLevel(std::string LoadLevelName, bool isGoingBack) {
    // Going back changes nothing in the change; it is where an advert could be shown one day.
    (void)isGoingBack;
    SceneChangeController* changer = Live() ? Live() : this;
    changer->StartRoutine(changer->LoadAsynchronously(std::move(LoadLevelName)));
}

void SceneChangeController::LoadLevel(std::string LoadLevelName) { LoadLevel(std::move(LoadLevelName), false); }

bool SceneChangeController::IsChanging() const { return eng::Routines::IsRunning(m_change); }

bool SceneChangeController::IsUncovering() const { return IsChanging() && m_uncovering; }

void SceneChangeController::CancelUncover() {
    eng::Routines::Stop(m_change);
    m_change = {};
    m_uncovering = false;
}

eng::Routine SceneChangeController::LoadAsynchronously(std::string LevelName) {
    // A request while the cover closes or the next scene loads is ignored: two changes would drive
    // the same images and race their loads. Once the new scene is in and only uncovers, the player
    // is in it and may already ask to leave (a back press there must not be lost): the uncover
    // gives way, and the new change closes the cover again from where it is.
    if (IsChanging() && !m_uncovering) {
        eng::LogInfo("SceneChangeController: a change is already under way; the request for \"" + LevelName +
                     "\" is ignored");
        co_return;
    }
    // A scene the app does not ship leaves the player where they are, with the loading screen at rest.
    if (!eng::SceneManager::Exists(LevelName)) {
        eng::LogError("SceneChangeController: there is no scene \"" + LevelName + "\"; staying in \"" +
                      eng::SceneManager::activeSceneName() + "\"");
        co_return;
    }
    if (IsUncovering()) {
        CancelUncover();
        // The panel faded faster than the cover and the bar with it; they close with the cover.
        if (eng::Graphic* panel = Panel(); panel && Cover()) panel->color.a = Cover()->color.a;
        if (eng::Image* bar = Bar()) {
            bar->color = {1, 1, 1, 1};
            bar->fillAmount = 0;
        }
    }
    m_change = co_await OwnRoutine{};
    m_uncovering = false;

    if (eng::Graphic* cover = Cover()) cover->raycastTarget = true;
    for (eng::Graphic* cover = Cover(); cover && cover->color.a < 1; cover = Cover()) {
        const float dt = eng::Time::deltaTime();
        AddAlpha(cover, dt);
        AddAlpha(Panel(), dt);
        co_await eng::EndOfFrame();
    }

    // The cover hides the whole screen until the new scene is in.
    operation = eng::SceneManager::LoadSceneAsync(LevelName, "changer", true);
    // The bar grows by the progress (which stops at 0.9 while the scene builds) every frame, so it
    // is full a few frames into the load.
    for (auto op = operation; !op->isDone;) {
        if (eng::Image* bar = Bar()) bar->fillAmount += eng::Clamp01(op->progress / 0.9f);
        co_await eng::NextFrame();
    }

    // The panel and the bar fade twice as fast as the cover.
    m_uncovering = true;
    for (eng::Graphic* cover = Cover(); cover && cover->color.a > 0; cover = Cover()) {
        const float dt = eng::Time::deltaTime();
        AddAlpha(cover, -dt);
        AddAlpha(Panel(), -2 * dt);
        AddAlpha(Bar(), -2 * dt);
        co_await eng::EndOfFrame();
    }
    m_uncovering = false;
    Reset();
}

void SceneChangeController::Reset() {
    eng::Image* bar = Bar();
    if (bar) bar->fillAmount = 0;
    if (eng::Graphic* cover = Cover()) {
        cover->color = {1, 1, 1, 0};
        cover->raycastTarget = false;
    }
    if (eng::Graphic* panel = Panel()) panel->color = {1, 1, 1, 0};
    if (bar) bar->color = {1, 1, 1, 1};
}

eng::Graphic* SceneChangeController::Cover() const {
    eng::GameObject* go = gameObject().child(0);
    return go ? go->GetComponent<eng::Graphic>() : nullptr;
}

eng::Graphic* SceneChangeController::Panel() const {
    eng::GameObject* cover = gameObject().child(0);
    eng::GameObject* go = cover ? cover->child(0) : nullptr;
    return go ? go->GetComponent<eng::Graphic>() : nullptr;
}

eng::Image* SceneChangeController::Bar() const {
    eng::GameObject* cover = gameObject().child(0);
    eng::GameObject* panel = cover ? cover->child(0) : nullptr;
    eng::GameObject* go = panel ? panel->child(0) : nullptr;
    return go ? go->GetComponent<eng::Image>() : nullptr;
}

void SceneChangeController::Change(const std::string& sceneName, bool isGoingBack) {
    if (SceneChangeController* changer = Live()) {
        changer->LoadLevel(sceneName, isGoingBack);
        return;
    }
    eng::LogWarning("SceneChangeController: no scene changer is running; loading \"" + sceneName + "\" directly");
    LoadDirectly(sceneName);
}

bool SceneChangeController::LoadDirectly(const std::string& sceneName) {
    // A direct load while the cover closes or the next scene loads would race the change's own
    // load (the later one to finish would win), so it waits for the player to ask again, as a
    // second change request does. While the new scene only uncovers, the load goes ahead: the
    // rest of the uncover is cancelled and the loading screen put at rest, as a direct load shows
    // none.
    SceneChangeController* changer = Live();
    if (changer && changer->IsChanging() && !changer->IsUncovering()) {
        eng::LogInfo("SceneChangeController: a change is under way; the direct load of \"" + sceneName +
                     "\" is ignored");
        return false;
    }
    if (changer && changer->IsUncovering() && eng::SceneManager::Exists(sceneName)) {
        changer->CancelUncover();
        changer->Reset();
    }
    return eng::SceneManager::LoadScene(sceneName, "direct");
}

}  // namespace game
