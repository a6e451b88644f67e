/*
 * Finds stage parts by fixed child indices, and turns a missing part into a log line and a nullptr
 * that the next lookup accepts as its parent. StageLayoutProblems walks the same index layout as a
 * whole, but gathers messages in a list instead of logging and leaves the stage unchanged. The
 * other helpers reach the controller through the main camera, cast rays that skip the caster's own
 * hierarchy, and toggle a box collider. Nothing is remembered between calls.
 */
#include "game/mode3d/stage_lookup.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "game/mode3d/draggable_objects.h"
#include "game/mode3d/dranage_pipe.h"
#include "game/mode3d/game_play_3d.h"
#include "engine/render/mesh_renderer.h"

namespace game::mode3d {

eng::GameObject* Child(eng::GameObject* parent, int index, std::string_view what) {
    if (!parent) {
        eng::LogWarning("3D stage: " + std::string(what) + ": its parent is missing; the step is skipped");
        return nullptr;
    }
    eng::GameObject* c = parent->child(index);
    if (!c)
        eng::LogWarning("3D stage: " + std::string(what) + ": " + parent->Path() + " has no child " +
                        std::to_string(index) + "; the step is skipped");
    return c;
}

// A null transform is passed on as a null object, so the other overload logs the missing parent.
eng::GameObject* Child(eng::Transform* parent, int index, std::string_view what) {
    return Child(parent ? &parent->gameObject() : nullptr, index, what);
}

eng::GameObject* LastChild(eng::GameObject* parent, std::string_view what) {
    // The index 0 for a null parent is never used, because Child returns before reading it. A
    // parent without children gives index -1, so this relies on child() answering nullptr for
    // that.
    return Child(parent, parent ? parent->childCount() - 1 : 0, what);
}

// Looked up anew on each call, so a change of main camera is followed. A main camera without a
// GamePlay3D also gives nullptr.
GamePlay3D* StageController() {
    eng::Camera* cam = eng::Camera::main();
    return cam ? cam->gameObject().GetComponent<GamePlay3D>() : nullptr;
}

namespace {
// Climbs the parent chain starting with the object itself, so root counts as within root. A null
// object is within nothing.
bool IsWithin(const eng::GameObject* go, const eng::GameObject& root) {
    for (; go; go = go->parent())
        if (go == &root) return true;
    return false;
}
}  // namespace

bool CastPast(const eng::GameObject& caster, const eng::Ray& ray, eng::RaycastHit* hit) {
    // The first foreign hit is taken, so the result is the nearest one only while RaycastAll lists
    // hits by rising distance. With hits on a tool, the tool's child and then a dirt spot, the
    // dirt spot is returned. When nothing foreign is hit, *hit keeps its old content.
    for (const eng::RaycastHit& h : eng::Physics::RaycastAll(ray, std::numeric_limits<float>::infinity())) {
        if (IsWithin(h.gameObject, caster)) continue;
        if (hit) *hit = h;
        return true;
    }
    return false;
}

void SetBoxCollider(eng::GameObject* go, bool enabled) {
    if (!go) return;
    if (auto* box = go->GetComponent<eng::BoxCollider>()) box->SetEnabled(enabled);
}

}  // namespace game::mode3d

namespace game::mode3d {

namespace {
// Null counts as 0, so the comparisons below can run after a failed lookup.
int Count(const eng::GameObject* go) { return go ? go->childCount() : 0; }
}  // namespace

std::vector<std::string> StageLayoutProblems(const eng::GameObject& stage, int washroom) {
    std::vector<std::string> problems;
    // A null parent yields nullptr without a message. A missing room is therefore reported once,
    // and not again for each part inside it.
    auto need = [&](const eng::GameObject* parent, int index, const std::string& what) -> eng::GameObject* {
        eng::GameObject* c = parent ? parent->child(index) : nullptr;
        if (!c && parent) problems.push_back(parent->Path() + " has no child " + std::to_string(index) + " (" + what + ")");
        return c;
    };
    const eng::GameObject* room = need(&stage, 0, "the room");
    const eng::GameObject* useable = need(room, 0, "the usable objects");
    const eng::GameObject* pipe = need(useable, 0, "the drain pipe");
    if (pipe && !pipe->GetComponent<DranagePipe>()) problems.push_back("the drain pipe has no DranagePipe");
    // The innermost lookup runs first. The first missing level is reported and the levels around
    // it stay silent.
    need(need(need(room, 1, "the places"), 0, "the drain pipe's place"), 0, "the drain point");
    const eng::GameObject* hand = need(useable, 3, "the hand");
    need(hand, 0, "the hand's grip");
    if (const eng::GameObject* mesh = need(hand, 1, "the hand's mesh")) {
        auto* skin = mesh->GetComponent<eng::SkinnedMeshRenderer>();
        if (!skin || skin->blendShapeCount() < 1) problems.push_back("the hand's mesh has no grip blend shape");
    }
    for (int i = 2; i <= 5; ++i) need(useable, i, "a place of the bin or the hand");
    for (int k = 0; k < kTools; ++k) {
        const eng::GameObject* tool = need(useable, 6 + k, "tool " + std::to_string(k));
        if (!tool) continue;
        if (!tool->GetComponent<CleaningObjects>()) problems.push_back(tool->Path() + " has no CleaningObjects");
        // A paint tool uses room child 7 + k, which for k = 0 would be child 7, the trash, and not
        // a group of dirt spots.
        if (k == 0 && tool->tag == "Paint Splash")
            problems.push_back("the first tool is tagged \"Paint Splash\", but there is no tool before it whose spots it could scrub");
    }
    const eng::GameObject* floating = need(room, 2, "the floating objects");
    if (floating && floating->childCount() != 3)
        problems.push_back("the flow goes on after exactly 3 floating objects, but there are " + std::to_string(Count(floating)));
    if (const eng::GameObject* refs = need(room, 3, "the reference places"); refs && Count(refs) < Count(floating))
        problems.push_back("fewer reference places than floating objects");
    const eng::GameObject* clothes = need(room, 4, "the clothes");
    // The bucket's last child is its indicator, so 5 children make 4 slots: 4 clothes fit, 5 are
    // reported. A bucket without children gives -1, which is below even 0 clothes; the message
    // shows that as 0 slots.
    if (const eng::GameObject* bucket = need(room, 5, "the bucket"); bucket && Count(bucket) - 1 < Count(clothes))
        problems.push_back("the bucket has " + std::to_string(std::max(0, Count(bucket) - 1)) + " slots for " +
                           std::to_string(Count(clothes)) + " clothes");
    need(room, 6, "the full bucket's place");
    const eng::GameObject* trash = need(room, 7, "the trash objects");
    // Two children are not slots here, the lid at the front and the indicator at the end, so 8
    // children make 6 slots.
    if (const eng::GameObject* bin = need(useable, 1, "the bin"); bin && Count(bin) - 2 < Count(trash))
        problems.push_back("the bin has " + std::to_string(std::max(0, Count(bin) - 2)) + " slots for " +
                           std::to_string(Count(trash)) + " trash objects");
    const eng::GameObject* water = need(&stage, 1, "the flood water");
    // The tests short-circuit from the outside in, so a missing level is never dereferenced.
    if (water && !(water->child(0) && water->child(0)->child(0) &&
                   water->child(0)->child(0)->GetComponent<eng::MeshRenderer>()))
        problems.push_back("the flood water has no surface with a material (child 0 / child 0)");
    const eng::GameObject* points = need(&stage, 2, "the camera points");
    for (int k = 0; k < kTools; ++k) {
        const eng::GameObject* tool = useable ? useable->child(6 + k) : nullptr;
        // A paint tool shares the spots of the tool before it: for k = 3 the group is room child
        // 10, the same as 8 + 2 for tool 2. Its camera points are still its own, at child 3 of the
        // points.
        const bool paint = tool && tool->tag == "Paint Splash" && k > 0;
        const eng::GameObject* spots = need(room, (paint ? 7 : 8) + k, "the dirt spots of tool " + std::to_string(k));
        const eng::GameObject* toolPoints = need(points, k, "the camera points of tool " + std::to_string(k));
        if (spots && toolPoints && Count(spots) != Count(toolPoints))
            problems.push_back("tool " + std::to_string(k) + " has " + std::to_string(Count(spots)) + " dirt spots but " +
                               std::to_string(Count(toolPoints)) + " camera points");
        // Needs its own test, because 0 spots with 0 camera points would pass the pairing check
        // above.
        if (spots && Count(spots) == 0) problems.push_back("tool " + std::to_string(k) + " has no dirt spot");
    }
    const eng::GameObject* toolCam = need(&stage, 3, "the tool camera");
    if (toolCam && !toolCam->GetComponent<eng::Camera>()) problems.push_back("the tool camera has no camera");
    const eng::GameObject* furniture = need(&stage, 4, "the replaceable furniture");
    // The range test comes first because washroom indexes kCollections. A number outside 0 to 2
    // skips only this comparison.
    if (washroom >= 0 && washroom < kWashrooms && furniture && Count(furniture) != kCollections[washroom])
        problems.push_back("washroom " + std::to_string(washroom) + " swaps " + std::to_string(kCollections[washroom]) +
                           " pieces of furniture, but the stage has " + std::to_string(Count(furniture)));
    return problems;
}

}  // namespace game::mode3d
