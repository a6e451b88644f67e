/*
 * On start, hides PS if LastSceneName names the Pixelart scene, then stores the active scene
 * there; the comparison must come first, since the assignment overwrites the name it reads.
 */
#include "game/shell/scene_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"

namespace game {

namespace {

const bool registered = [] {
    eng::Registry::Declare<SceneController>("SceneController").Field("PS", &SceneController::PS);
    return true;
}();

}  // namespace

void SceneController::OnStart() {
    if (LastSceneName.get() == kPixelartScene && PS) PS->gameObject().SetActive(false);
    LastSceneName = eng::SceneManager::activeSceneName();
}

}  // namespace game
