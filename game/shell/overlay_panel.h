#pragma once
// What the panels the game opens over a scene (the grown-up gate, the share sheet) share. Each is a
// prefab whose root carries its own overlay canvas and the panel's component; its child 0 is a
// backdrop over the whole screen that swallows every press not meant for the panel, and its child 1
// the panel itself. It comes into sight growing from 85 % to its full size in a quarter of a second,
// overshooting a little, so the press that opened it is answered with motion.
#include <string>

#include "engine/assets/prefab.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace game {

constexpr int kOverlayPanelChild = 1;

void PopInPanel(eng::GameObject* panel);
// The click cue of the panels' buttons.
void PlayOverlayClick();

// A copy of `prefab` at the root of the active scene, popping in, and its component T; nullptr when
// the prefab is missing or carries no T (the copy goes again; the caller says what that means).
template <class T>
T* MakeOverlay(const std::string& prefab) {
    auto loaded = eng::Assets::Load<eng::Prefab>(prefab);
    eng::GameObject* made = loaded ? loaded->Instantiate(nullptr) : nullptr;
    T* component = made ? made->GetComponent<T>() : nullptr;
    if (!component) {
        if (made) eng::World::Destroy(made);
        return nullptr;
    }
    PopInPanel(made->child(kOverlayPanelChild));
    return component;
}

}  // namespace game
