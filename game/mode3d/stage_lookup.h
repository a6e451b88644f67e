#pragma once
// What the 3D mode's components share: checked lookups into the stage content, the stage
// controller on the main camera, pointer points at a depth, and the ray cast that looks past the
// caster's own colliders.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"

namespace game {

class GamePlay3D;

namespace mode3d {

// Child `index` of `parent`, or nullptr with one log line naming what the step wanted, so content
// shorter than the flow expects skips that step instead of crashing.
eng::GameObject* Child(eng::GameObject* parent, int index, std::string_view what);
eng::GameObject* Child(eng::Transform* parent, int index, std::string_view what);
// The last child, or nullptr with a log line.
eng::GameObject* LastChild(eng::GameObject* parent, std::string_view what);

// The stage controller on the main camera, or nullptr.
GamePlay3D* StageController();

// The nearest collider the ray hits that does not belong to `caster` or its children. A ray cast
// from inside the caster's own collider would otherwise hit that collider at distance 0, and every
// release would count as placed and every tool step as cleaning.
bool CastPast(const eng::GameObject& caster, const eng::Ray& ray, eng::RaycastHit* hit = nullptr);

// Switches the box collider of an object on or off (objects without one are left alone).
void SetBoxCollider(eng::GameObject* go, bool enabled);

// What keeps a stage (the root of "3D_Levels/Stages/<washroom>") from being played to its end: a
// part of the layout that is missing, fewer slots than pieces, a first tool tagged "Paint
// Splash", dirt spots and camera points that do not pair up. Empty for a sound stage. The content
// checker runs it over every shipped stage; the flow itself checks each lookup as it goes.
std::vector<std::string> StageLayoutProblems(const eng::GameObject& stage, int washroom);

// The number of replaceable collections and the first preview sprite of each washroom.
constexpr int kWashrooms = 3;
constexpr int kCollections[kWashrooms] = {9, 7, 8};
constexpr int kSpriteStart[kWashrooms] = {0, 27, 48};
constexpr int kTools = 6;

}  // namespace mode3d
}  // namespace game
