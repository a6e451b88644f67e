/*
 * Lets the player pick up, drag and drop objects in a 3D washroom, and wield its cleaning tools.
 * Floating objects, clothes and trash run through one press, drag and release sequence that calls
 * the kind's own Down, Up and Place; each dragged frame stores whether a drop would count, and the
 * release acts on that stored answer. A drop that counts retags the object, which shuts it out of
 * further input, while a miss glides it back and then reopens its siblings. Cleaning tools keep a
 * separate sequence that must first be opened by UseableObject and is closed by CompleteCleaning.
 */
#include "game/mode3d/draggable_objects.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/time/clock.h"
#include "engine/tween/tween.h"
#include "game/mode3d/game_play_3d.h"
#include "game/mode3d/stage_lookup.h"

namespace game {

namespace {

using eng::Ease;
using eng::GameObject;
using eng::LoopType;
using eng::Tweens;
using eng::Vec3;

// Tween completions in this code name their target by string, so a renamed method must change here
// and in its SetOnComplete calls together. PlacingObject is registered through the base class, yet
// a floating object still runs its own override, because a pointer to a virtual method dispatches
// virtually.
const bool registered = [] {
    eng::Registry::Declare<PlaceableObject>("PlaceableObject")
        .Method("OnMouseDown", &PlaceableObject::OnMouseDown)
        .Method("OnMouseDrag", &PlaceableObject::OnMouseDrag)
        .Method("OnMouseUp", &PlaceableObject::OnMouseUp)
        .Method("PlacingObject", &PlaceableObject::PlacingObject);
    eng::Registry::Declare<ObjectsMovement>("ObjectsMovement")
        .Base<PlaceableObject>()
        .Method("ObjectScaling", &ObjectsMovement::ObjectScaling)
        .Method("MoveForward", &ObjectsMovement::MoveForward)
        .Method("MoveBackward", &ObjectsMovement::MoveBackward)
        .Method("PlacingEffect", &ObjectsMovement::PlacingEffect)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            if (!c.gameObject().child(0)) problems.push_back("it has no marker (child 0)");
            if (!c.gameObject().GetComponent<eng::BoxCollider>()) problems.push_back("it has no box collider");
        });
    eng::Registry::Declare<ClothesMovement>("ClothesMovement")
        .Base<PlaceableObject>()
        .Method("ActiveMovement", &ClothesMovement::ActiveMovement)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            if (!c.gameObject().GetComponent<eng::BoxCollider>()) problems.push_back("it has no box collider");
        });
    eng::Registry::Declare<TrashObjects>("TrashObjects")
        .Base<PlaceableObject>()
        .Method("ObjectsPopUp", &TrashObjects::ObjectsPopUp)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            if (!c.gameObject().GetComponent<eng::BoxCollider>()) problems.push_back("it has no box collider");
        });
    eng::Registry::Declare<CleaningObjects>("CleaningObjects")
        .Method("UseableObject", &CleaningObjects::UseableObject)
        .Method("OnMouseDown", &CleaningObjects::OnMouseDown)
        .Method("OnMouseDrag", &CleaningObjects::OnMouseDrag)
        .Method("OnMouseUp", &CleaningObjects::OnMouseUp)
        .Method("CloseHand", &CleaningObjects::CloseHand)
        .Method("CompleteCleaning", &CleaningObjects::CompleteCleaning)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            const GameObject& go = c.gameObject();
            if (!go.GetComponent<eng::BoxCollider>()) problems.push_back("it has no box collider");
            // Only these two tags are checked for an effect; a tool with another tag passes
            // without one. OnMouseDrag starts the Brush's effect from this same child 0.
            if ((go.tag == "Shower" || go.tag == "Brush") &&
                !(go.child(0) && go.child(0)->GetComponent<eng::ParticleSystem>()))
                problems.push_back("a \"" + go.tag + "\" tool needs its particle effect as child 0");
        });
    return true;
}();

constexpr mode3d::PlaceableProfile kFloating{1.2f, 1, 1, 1.5f, true, "ObjectPlaced"};
constexpr mode3d::PlaceableProfile kCloth{1.15f, 1, 1, 1, true, "BucketCloth"};
// Trash draws its pulse time between 0.9 and 1.1 s, so several pieces drift out of step; the other
// two kinds have equal bounds and pulse at exactly 1 s. It is also not limited to one touch.
constexpr mode3d::PlaceableProfile kTrash{1.1f, 0.9f, 1.1f, 1, false, "Trash"};

// The world point under the pointer at `depth` in front of the camera, `offset` pixels higher.
Vec3 PointerAt(const eng::Camera& cam, float depth, float offset) {
    const Vec3 p = eng::Input::mousePosition();
    return cam.ScreenToWorldPoint({p.x, p.y + offset, depth});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The common scheme

GamePlay3D* PlaceableObject::Controller() const { return mode3d::StageController(); }

// The tag is the whole record of being placed, so Place has to set it before anything that relies
// on the object being out of play.
bool PlaceableObject::Placed() const { return gameObject().tag == Profile().placedTag; }

// The position is recorded here, once, and every missed drop returns to it, so the object must
// already stand at its resting place when this runs.
void PlaceableObject::MakeDraggable() {
    const mode3d::PlaceableProfile& p = Profile();
    initialPos = transform().position();
    mode3d::SetBoxCollider(&gameObject(), true);
    const float seconds = p.pulseMin == p.pulseMax ? p.pulseMin : eng::Random::Range(p.pulseMin, p.pulseMax);
    Tweens::Scale(&gameObject(), Vec3::One() * p.pulseScale, seconds).SetEase(Ease::Linear).SetLoop(LoopType::PingPong);
}

// Switches the colliders of the other children of the same parent; the object's own is left alone,
// and without a parent nothing happens. A press turns all siblings off, placed ones included, so
// only one object can be in play. Turning them on again skips those with the placed tag, otherwise
// finished objects would get their colliders back.
void PlaceableObject::SetSiblingColliders(bool on, bool skipPlaced) {
    GameObject* parent = gameObject().parent();
    if (!parent) return;
    for (int i = 0; i < parent->childCount(); ++i) {
        GameObject* s = parent->child(i);
        if (s == &gameObject() || (skipPlaced && s->tag == Profile().placedTag)) continue;
        mode3d::SetBoxCollider(s, on);
    }
}

void PlaceableObject::OnMouseDown() {
    // An object already placed (or flying to its place) is not the player's any more.
    if (Placed()) return;
    // Paused rather than cancelled, because PlacingObject resumes this same pulse after a missed
    // drop.
    Tweens::Pause(&gameObject());
    transform().SetLocalScale(Vec3::One() * Profile().downScale);
    Down();
    SetSiblingColliders(false, false);
}

void PlaceableObject::OnMouseDrag() {
    if (Placed()) return;
    // The mouse counts as one touch, so a mouse player can drag too.
    if (Profile().oneTouch && eng::Input::touchCount() != 1) return;
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    transform().SetPosition(PointerAt(*cam, DragDepth(), mode3d::kFingerOffset));
    // The cast starts from the position just set, so the answer belongs to this frame. It is
    // overwritten on every dragged frame, and the release uses the last one; a frame skipped by
    // the touch test above leaves the earlier answer standing.
    canObjectPlace = mode3d::CastPast(gameObject(), {transform().position(), transform().forward()});
}

void PlaceableObject::OnMouseUp() {
    if (Placed()) return;
    // Up may switch off the collider that the cast was looking for. That does not spoil the drop,
    // since canObjectPlace was already settled during the drag.
    Up();
    if (canObjectPlace) {
        Place();
        return;
    }
    // The siblings stay unpickable during the 0.3 s return and are released by PlacingObject when
    // it ends.
    Tweens::Move(&gameObject(), initialPos, mode3d::kReturnTime)
        .SetEase(Ease::Linear)
        .SetOnComplete(&gameObject(), "PlacingObject");
}

void PlaceableObject::PlacingObject() {
    SetSiblingColliders(true, true);
    Tweens::Resume(&gameObject());
}

// ---------------------------------------------------------------------------------------------
// Floating objects

const mode3d::PlaceableProfile& ObjectsMovement::Profile() const { return kFloating; }

// Any number other than 1 or 2, including 0, gets the depth of 16.
float ObjectsMovement::DepthFor(int washroom) {
    switch (washroom) {
        case 1: return 12;
        case 2: return 12.5f;
        default: return 16;
    }
}

void ObjectsMovement::OnStart() {
    gamePlayScript = Controller();
    floatingTime = eng::Random::Range(1.0f, 1.5f);
    MoveForward();
    zForLevels = DepthFor(GamePlay3D::Washroom());
}

// Floating is a chain, not a loop: each leg names the other as its completion. An object at z = 5
// goes to 5.2, then back to 5, taking floatingTime for each leg. Every leg measures from the
// current z, and the chain runs on until the object's tweens are cancelled.
void ObjectsMovement::MoveForward() {
    Tweens::MoveZ(&gameObject(), transform().position().z + 0.2f, floatingTime)
        .SetEase(Ease::Linear)
        .SetOnComplete(&gameObject(), "MoveBackward");
}

void ObjectsMovement::MoveBackward() {
    Tweens::MoveZ(&gameObject(), transform().position().z - 0.2f, floatingTime)
        .SetEase(Ease::Linear)
        .SetOnComplete(&gameObject(), "MoveForward");
}

void ObjectsMovement::ShowMarker(bool on) {
    if (GameObject* marker = gameObject().child(0)) marker->SetActive(on);
}

// Turns a floating object into a draggable one. DranagePipe calls it once the water is gone,
// having cancelled the floating tweens earlier. It does the work of MakeDraggable itself, as it
// also has to record the rotation, which Down overwrites, and start the marker turning once every
// 2 s.
void ObjectsMovement::ObjectScaling() {
    initialPos = transform().position();
    initialRotation = transform().eulerAngles();
    Tweens::Scale(&gameObject(), Vec3::One() * kFloating.pulseScale, 1).SetEase(Ease::Linear).SetLoop(LoopType::PingPong);
    if (GameObject* marker = gameObject().child(0)) {
        marker->SetActive(true);
        Tweens::RotateAround(marker, marker->transform().forward(), 360, 2).SetEase(Ease::Linear).SetLoop(LoopType::Loop);
    }
    mode3d::SetBoxCollider(&gameObject(), true);
}

void ObjectsMovement::Down() {
    ShowMarker(false);
    GamePlay3D* gp = gamePlayScript.Get();
    // Object and reference are paired by sibling index, so reordering the floating objects in the
    // scene changes which place each one belongs to.
    refrenceObj = gp ? gp->ReferenceObject(gameObject().siblingIndex()) : nullptr;
    eng::Transform* ref = refrenceObj.Get();
    if (!ref) return;
    mode3d::SetBoxCollider(&ref->gameObject(), true);
    // Besides showing the final pose, this turns the object's forward axis to the reference's, and
    // that axis is the direction of the placement cast in OnMouseDrag.
    transform().SetRotation(ref->rotation());
    // Must be set before the release clears it again; the routine looks at it only at the end of a
    // full fade cycle.
    canFade = true;
    StartRoutine(FadingPlaceableObjects(&ref->gameObject()));
}

void ObjectsMovement::Up() {
    canFade = false;
    if (eng::Transform* ref = refrenceObj.Get()) mode3d::SetBoxCollider(&ref->gameObject(), false);
}

void ObjectsMovement::Place() {
    eng::Transform* ref = refrenceObj.Get();
    if (!ref) return;
    // Tagged before the flight starts, so presses and drags are refused on the way. The siblings'
    // colliders stay off until PlacingEffect, so no other object can be picked during the flight.
    gameObject().tag = kFloating.placedTag;
    ObjPlaced = true;
    Tweens::Scale(&gameObject(), Vec3::One(), 1).SetSpeed(mode3d::kPlacingSpeed).SetEase(Ease::Linear);
    Tweens::Move(&gameObject(), ref->position(), 1)
        .SetSpeed(mode3d::kPlacingSpeed)
        .SetEase(Ease::Spring)
        .SetOnComplete(&gameObject(), "PlacingEffect");
}

void ObjectsMovement::PlacingEffect() {
    SetSiblingColliders(true, true);
    // The reference becomes opaque white and takes over as the visible object, since the dragged
    // one is hidden below. ObjPlaced, set in Place, keeps the fading routine from overwriting this
    // colour.
    if (eng::Transform* ref = refrenceObj.Get())
        if (auto* m = ref->gameObject().GetComponent<eng::MeshRenderer>()) m->materialColor = eng::Color::White();
    if (GamePlay3D* gp = gamePlayScript.Get()) gp->PlaceableItemsCounting();
    gameObject().SetActive(false);
}

// After the base has reopened the siblings and resumed the pulse, this undoes what Down and the
// press changed: the enlarged scale, the borrowed rotation and the hidden marker.
void ObjectsMovement::PlacingObject() {
    PlaceableObject::PlacingObject();
    transform().SetLocalScale(Vec3::One());
    transform().SetEulerAngles(initialRotation);
    ShowMarker(true);
}

// Pulses the reference's alpha up to about 0.8 and back while the object is held. At 1/1.5 per
// second each way takes 0.8 * 1.5 = 1.2 s. Because canFade is tested only after a whole cycle, a
// release lets the current cycle finish near zero instead of freezing half visible. The renderer
// is kept as a handle and tested before each write, as it may go away between frames.
eng::Routine ObjectsMovement::FadingPlaceableObjects(GameObject* refObj) {
    eng::Handle<eng::MeshRenderer> material = refObj ? refObj->GetComponent<eng::MeshRenderer>() : nullptr;
    do {
        float a = 0;
        while (a < 0.8f) {
            if (!ObjPlaced && material) material->materialColor = {1, 1, 1, a};
            a += eng::Time::deltaTime() / 1.5f;
            co_await eng::NextFrame();
        }
        while (a > 0) {
            if (!ObjPlaced && material) material->materialColor = {1, 1, 1, a};
            a -= eng::Time::deltaTime() / 1.5f;
            co_await eng::NextFrame();
        }
    } while (canFade);
}

// ---------------------------------------------------------------------------------------------
// Clothes and trash

const mode3d::PlaceableProfile& ClothesMovement::Profile() const { return kCloth; }

void ClothesMovement::ActiveMovement() { MakeDraggable(); }

void ClothesMovement::Down() {
    if (GamePlay3D* gp = Controller())
        if (gp->indicator) gp->indicator->gameObject().SetActive(true);
}

void ClothesMovement::Up() {
    if (GamePlay3D* gp = Controller())
        if (gp->indicator) gp->indicator->gameObject().SetActive(false);
}

void ClothesMovement::Place() {
    gameObject().tag = kCloth.placedTag;
    // A cloth does not wait for a flight as floating objects do: the siblings are pickable again
    // at once, and the controller takes over the cloth itself.
    SetSiblingColliders(true, true);
    if (GamePlay3D* gp = Controller()) gp->PlaceCLothInBucket(&gameObject());
}

const mode3d::PlaceableProfile& TrashObjects::Profile() const { return kTrash; }

void TrashObjects::ObjectsPopUp() { MakeDraggable(); }

// Trash mode lasts exactly from press to release; Up ends it before Place hands the piece to the
// bin.
void TrashObjects::Down() {
    if (GamePlay3D* gp = Controller()) gp->TrashMode(true);
}

void TrashObjects::Up() {
    if (GamePlay3D* gp = Controller()) gp->TrashMode(false);
}

void TrashObjects::Place() {
    gameObject().tag = kTrash.placedTag;
    SetSiblingColliders(true, true);
    if (GamePlay3D* gp = Controller()) gp->TrashMovedToBin(&gameObject());
}

// ---------------------------------------------------------------------------------------------
// Cleaning tools

void CleaningObjects::UseableObject() {
    gameManager = mode3d::StageController();
    initialPos = transform().position();
    obj_Scale = transform().localScale();
    Tweens::Scale(&gameObject(), obj_Scale * 1.1f, 1).SetEase(Ease::Linear).SetLoop(LoopType::PingPong);
    mode3d::SetBoxCollider(&gameObject(), true);
    GamePlay3D* gm = gameManager.Get();
    GameObject* camObj = gm ? mode3d::Child(gm->selectedWashroom.Get(), 3, "the tool camera") : nullptr;
    renderingCam = camObj ? camObj->GetComponent<eng::Camera>() : nullptr;
    if (camObj && !renderingCam) eng::LogWarning("CleaningObjects: " + camObj->Path() + " has no camera");
    m_usable = true;
}

void CleaningObjects::OnMouseDown() {
    // A tool that is done (its component off) or not yet in the hand takes no part.
    if (!enabled() || !m_usable) return;
    Tweens::Pause(&gameObject());
    transform().SetLocalScale(obj_Scale);
    GamePlay3D* gm = gameManager.Get();
    if (gm && gm->hints_Parent) gm->hints_Parent->gameObject().SetActive(false);
    if (gm) gm->OpanHand();
    if (gameObject().tag == "Shower") {
        const Vec3 e = transform().eulerAngles();
        transform().SetEulerAngles({e.x, -30, -20});
    }
}

void CleaningObjects::OnMouseDrag() {
    if (!enabled() || !m_usable || !canClean) return;
    if (eng::Input::touchCount() != 1) return;
    eng::Camera* cam = renderingCam.Get();
    if (!cam) return;
    // The tool sits exactly under the finger.
    transform().SetPosition(PointerAt(*cam, mode3d::kToolDepth, 0));
    // The cast leaves along the tool's own downward axis, so the tilt given to the Shower in
    // OnMouseDown also tilts its cast. Cleaning is reported only on frames where the cast
    // succeeds.
    const eng::Ray down{transform().position(), transform().up() * -1.0f};
    if (!mode3d::CastPast(gameObject(), down)) return;
    if (GamePlay3D* gm = gameManager.Get()) gm->Cleaning(&gameObject());
    if (gameObject().tag == "Brush")
        if (GameObject* fx = gameObject().child(0))
            if (auto* ps = fx->GetComponent<eng::ParticleSystem>(); ps && !ps->isPlaying()) ps->Play();
}

void CleaningObjects::OnMouseUp() {
    if (!enabled() || !m_usable) return;
    MouseUp();
}

// Kept apart from OnMouseUp so that CompleteCleaning can send the tool back without passing the
// input checks. The hand is found as the grandparent of the tool, and its child 1 is shown again.
void CleaningObjects::MouseUp() {
    if (gameObject().tag == "Shower") transform().SetEulerAngles(Vec3::Zero());
    GameObject* grip = gameObject().parent();
    if (GameObject* handObj = grip ? grip->parent() : nullptr)
        if (GameObject* mesh = handObj->child(1)) mesh->SetActive(true);
    Tweens::Move(&gameObject(), initialPos, mode3d::kReturnTime).SetEase(Ease::Linear).SetOnComplete(&gameObject(), "CloseHand");
}

void CleaningObjects::CloseHand() {
    if (GamePlay3D* gm = gameManager.Get()) gm->ClosedHand();
}

// The order matters: canClean goes first so that further drag events cannot move the tool, and the
// tweens are cancelled before MouseUp, since cancelling afterwards would kill the return it
// starts. Disabling the component last makes the player's later release a no-op.
void CleaningObjects::CompleteCleaning() {
    canClean = false;
    mode3d::SetBoxCollider(&gameObject(), false);
    if (GamePlay3D* gm = gameManager.Get()) gm->NextToolToUse();
    // The tool goes back to the hand at once, even while the finger is still down.
    Tweens::Cancel(&gameObject());
    MouseUp();
    SetEnabled(false);
}

}  // namespace game
