/*
 * Runs the draining of a flooded washroom, from the player moving the pipe to the start of the
 * floating objects' stage. The first press records the resting place, drags move the pipe
 * vertically, and a release before contact sends it back. The first trigger contact ends player
 * control for good and starts a fixed chain: the pipe snaps to the drain and tilts, the stream
 * effect loops, and a routine shrinks the water. When the water is gone, that routine clears the
 * pipe away, moves the view and makes the floating objects draggable.
 */
#include "game/mode3d/dranage_pipe.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/time/clock.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "game/mode3d/draggable_objects.h"
#include "game/mode3d/game_play_3d.h"
#include "game/mode3d/stage_lookup.h"

namespace game {

namespace {

using eng::Ease;
using eng::GameObject;
using eng::LoopType;
using eng::Tweens;
using eng::Vec3;
using mode3d::Child;

const bool registered = [] {
    using C = DranagePipe;
    eng::Registry::Declare<C>("DranagePipe")
        .Method("OnMouseDown", &C::OnMouseDown)
        .Method("OnMouseDrag", &C::OnMouseDrag)
        .Method("OnMouseUp", &C::OnMouseUp)
        .Method("OnTriggerEnter", &C::OnTriggerEnter)
        .Method("SuckingWater", &C::SuckingWater)
        .Method("WaterRemoving", &C::WaterRemoving)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            const GameObject& go = c.gameObject();
            if (!go.GetComponent<eng::BoxCollider>()) problems.push_back("it has no box collider");
            GameObject* flow = go.child(0);
            if (!flow || flow->childCount() < 4)
                problems.push_back("its flow effect (child 0) needs the stream and the three points of its path");
            if (!go.child(1) || !go.child(2)) problems.push_back("it needs its hint (child 1) and the hint's target (child 2)");
        });
    return true;
}();

// The drag follows the pointer at this depth behind the camera, mirrored (see OnMouseDrag).
constexpr float kDragDepth = -10;

// While any UI element is selected, the press, drag and release handlers all ignore the pipe.
bool UiSelected() { return eng::EventSystem::currentSelectedGameObject() != nullptr; }

}  // namespace

// Returns false and leaves out untouched for other washrooms, in which case the view stays where
// it is after draining.
bool DranagePipe::WorkingView(int washroom, Vec3& out) {
    switch (washroom) {
        case 1: out = {14, 5, 15}; return true;
        case 2: out = {-5, 6.5f, 25}; return true;
        default: return false;
    }
}

void DranagePipe::OnMouseDown() {
    // Only the first accepted press passes. Later ones must not record the position again, since
    // the pipe may be caught on its way back, and the hint is already gone.
    if (initialPosSaved || UiSelected()) return;
    initialPos = transform().position();
    initialPosSaved = true;
    Tweens::Pause(&gameObject());
    transform().SetLocalScale(Vec3::One());
    // Removing child 1 is harmless to the later steps, which look up only child 0 of the pipe.
    if (GameObject* hint = gameObject().child(1)) eng::World::Destroy(hint);
    isPipeTouched = true;
}

void DranagePipe::OnMouseDrag() {
    if (isPipeCollided || UiSelected()) return;
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    // The point behind the camera is the pointer's point in front of it mirrored, so its height
    // taken negative is the pointer's height 10 units in front of a camera at the origin.
    const Vec3 p = eng::Input::mousePosition();
    const Vec3 w = cam->ScreenToWorldPoint({p.x, p.y, kDragDepth});
    // Only the height is replaced; x and z are kept, so the pipe slides up and down whatever the
    // pointer does sideways.
    Vec3 pos = transform().position();
    pos.y = -w.y;
    transform().SetPosition(pos);
}

void DranagePipe::OnMouseUp() {
    // A release whose press was not the pipe's first touch (it went to a UI element) has no place
    // to return to.
    if (isPipeCollided || UiSelected() || !initialPosSaved) return;
    Tweens::Move(&gameObject(), initialPos, mode3d::kReturnTime).SetEase(Ease::Linear);
}

// Whatever enters the trigger counts, as the other object is not examined. The flag is set first
// and never cleared, so the chain starts once and the drag and release handlers stop responding.
// If the drain point cannot be found, the pipe tilts where it stands and the chain still goes on.
void DranagePipe::OnTriggerEnter(GameObject*) {
    if (isPipeCollided) return;
    isPipeCollided = true;
    mode3d::SetBoxCollider(&gameObject(), false);
    // A return still under way would carry the pipe off the drain again.
    Tweens::Cancel(&gameObject());
    GamePlay3D* gp = mode3d::StageController();
    GameObject* drain = gp ? Child(Child(gp->useableObjectsPos.Get(), 0, "the drain pipe's place"), 0, "the drain point")
                           : nullptr;
    if (drain) transform().SetPosition(drain->transform().position());
    const Vec3 e = transform().localEulerAngles();
    Tweens::RotateEuler(&gameObject(), {e.x, e.y, e.z - 60}, 0.5f).SetEase(Ease::Linear).SetOnComplete(&gameObject(), "SuckingWater");
}

void DranagePipe::SuckingWater() {
    GameObject* flow = Child(&gameObject(), 0, "the drain pipe's flow effect");
    GameObject* stream = Child(flow, 0, "the drain pipe's stream");
    if (stream && flow->childCount() >= 4) {
        stream->SetActive(true);
        std::vector<Vec3> path;
        // Children 1 to 3 of the flow are the path points; child 0 is the stream that travels
        // along them. The turn below has the same 0.7 s duration as the path, so both loops
        // restart together, and it ends at the third point's z angle.
        for (int i = 1; i <= 3; ++i) path.push_back(flow->child(i)->transform().position());
        Tweens::MovePath(stream, path, 0.7f).SetEase(Ease::Linear).SetLoop(LoopType::Loop);
        const Vec3 e = stream->transform().localEulerAngles();
        const float endZ = flow->child(3)->transform().localEulerAngles().z;
        Tweens::RotateEuler(stream, {e.x, e.y, endZ}, 0.7f).SetEase(Ease::Linear).SetLoop(LoopType::Loop);
    }
    // Outside the check above, so the water drains even when the flow effect is incomplete.
    StartRoutine(WaterRemoving());
}

eng::Routine DranagePipe::WaterRemoving() {
    GamePlay3D* gp = mode3d::StageController();
    eng::Handle<GameObject> floating = gp ? Child(gp->Room(), 2, "the floating objects") : nullptr;
    if (GameObject* f = floating.Get()) {
        // Ends the floating motion of the single objects, so that they sink with their parent,
        // which is lowered by 3 units over 8 s.
        for (int i = 0; i < f->childCount(); ++i) Tweens::Cancel(f->child(i));
        Tweens::MoveY(f, f->transform().position().y - 3, 8).SetEase(Ease::Linear);
    }
    eng::Handle<GameObject> water = gp ? Child(gp->selectedWashroom.Get(), 1, "the flood water") : nullptr;
    eng::Handle<eng::MeshRenderer> material;
    if (GameObject* w = water.Get()) {
        GameObject* surface = Child(Child(w, 0, "the flood water's mesh"), 0, "the flood water's surface");
        material = surface ? surface->GetComponent<eng::MeshRenderer>() : nullptr;
    }
    // The water's height scale falls by 1 every 3 s, so a scale of 2 takes about 6 s. Alpha
    // follows as a fifth of the scale: 2 gives 0.4. The handle is fetched anew each frame, so the
    // loop ends if the water is destroyed, and missing water goes straight to the steps below.
    while (GameObject* w = water.Get()) {
        Vec3 s = w->transform().localScale();
        if (s.y < 0) break;
        s.y -= eng::Time::deltaTime() / 3;
        w->transform().SetLocalScale(s);
        if (eng::MeshRenderer* m = material.Get()) {
            eng::Color c = m->materialColor;
            c.a = s.y * 2 / 10;
            m->materialColor = c;
        }
        co_await eng::NextFrame();
    }
    const Vec3 e = transform().localEulerAngles();
    // Undoes the 60 degree tilt from OnTriggerEnter before the pipe leaves sideways.
    Tweens::RotateEuler(&gameObject(), {e.x, e.y, e.z + 60}, 0.1f).SetEase(Ease::Linear);
    if (GameObject* flow = gameObject().child(0))
        if (GameObject* stream = flow->child(0)) stream->SetActive(false);
    Tweens::MoveX(&gameObject(), transform().position().x - 100, 1).SetEase(Ease::Linear);
    if (GameObject* w = water.Get()) w->SetActive(false);
    Vec3 view;
    if (gp && WorkingView(GamePlay3D::Washroom(), view)) Tweens::Move(&gp->gameObject(), view, 1).SetEase(Ease::Linear);
    eng::LogInfo("GamePlay3D: floating objects");
    if (gp) gp->StartFlash();
    // Comes after the draining because ObjectScaling records the position and rotation that a
    // missed drop returns to. Children without an ObjectsMovement are passed over.
    if (GameObject* f = floating.Get())
        for (int i = 0; i < f->childCount(); ++i)
            if (auto* o = f->child(i)->GetComponent<ObjectsMovement>()) o->ObjectScaling();
}

}  // namespace game
