#pragma once
// The base of every draggable element's controller (instruments, items, waste, cloths, tiles,
// mirrors, tub and commode parts), and the pieces of work they all share: following the pointer,
// the reach test against a target's two marker children, the completion burst, and switching an
// element's button between draggable and not.
//
// A draggable element is a UI element with a button, tagged "Selectable". The input handler sends
// it "InstrumentIsCaptured", "InstrumentIsBeingDragged" and "InstrumentIsLeft" by name; every
// controller overrides the three operations below, and the registry declares them once here, so
// a message reaches the override of whatever controller the element carries.
//
// Each concrete controller class also declares its completion notification:
//
//   using OperationCompletion = void();
//   static inline eng::StaticEvent<> DelegateObject{"DirtCleanerController.DelegateObject"};
//
// raised once per element when its task is done, after it has cleared
// InputHandler::SelectedReference and set OperationDone.
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/render/particle_system.h"

namespace game {

inline constexpr std::string_view kSelectableTag = "Selectable";

class InstrumentBaseController : public eng::Component {
public:
    // Where the element rests and returns when it is released before its task is done. Set by the
    // controller before its first frame; controllers that keep rest positions of their own leave it.
    eng::Vec3 DefaultPosition{};
    // The following five are scene content that no operation reads.
    eng::Vec3 TargetPosition{};
    eng::Handle<eng::ParticleSystem> SnapBeginingParticlesUI;
    eng::Handle<eng::ParticleSystem> SnapDurationParticlesUI;
    eng::Handle<eng::ParticleSystem> SnapEndParticlesUI;
    // Small bursts played where a piece of work is finished; one of the first three is chosen.
    std::vector<eng::Handle<eng::ParticleSystem>> CompletionParticlesUI;
    eng::Handle<eng::ParticleSystem> EffectParticle;
    // True once this element's task is complete; it never goes back within a stage.
    bool OperationDone = false;

    virtual void InstrumentIsCaptured() {}
    virtual void InstrumentIsBeingDragged() {}
    virtual void InstrumentIsLeft() {}

protected:
    // Places this element under the pointer: the pointer's screen position through the main
    // camera, moved by `offset`, at depth 0. Without a main camera the element stays where it is.
    void FollowPointer(eng::Vec3 offset = {});
    // Places a tool whose tip is its child 0 under the pointer while it is held. A finger would hide
    // the tool, so under a finger the tool stays `fingerOffsetY` world units from it, as drawn; a
    // mouse pointer hides nothing, so with the mouse the tip goes right under the pointer, where
    // the player looks.
    void FollowPointerWithTip(float fingerOffsetY);
    // Plays one of the first three effects of CompletionParticlesUI, chosen uniformly with the
    // run's random generator, at the midpoint of the target's markers at depth -9. A missing effect
    // or marker leaves the burst out (the choice is drawn all the same, so a run replays alike).
    void PlayCompletionBurst(const eng::GameObject* target);
    // Whether the input handler holds this element now.
    bool IsHeld() const;
};

// A screen point (pixels from the lower left corner) seen through the main camera, with z 0;
// empty without a camera.
std::optional<eng::Vec3> ScreenWorldPoint(eng::Vec2 screen);
// The pointer's screen position seen through the main camera, with z 0; empty without a camera.
std::optional<eng::Vec3> PointerWorldPoint();

// A target's size: the distance over all three axes between the world positions of its child 0
// and child 1. Empty when the target or either marker is missing.
std::optional<float> TargetSize(const eng::GameObject* target);

// The midpoint of the target's two markers in the x-y plane; empty when a marker is missing.
std::optional<eng::Vec2> MarkerMidpoint(const eng::GameObject* target);

// The reach test: `point` reaches `target` when their distance in the x-y plane is less than k
// times the target's size, strictly. A target without its two markers is never reached.
bool ReachesTarget(const eng::GameObject* target, eng::Vec3 point, float k);

// An element's button made interactable (draggable again) or not. Without a button, nothing.
void SetDraggable(eng::GameObject* element, bool draggable);

// The requirement that CompletionParticlesUI holds at least three effects, for the controllers
// that play completion bursts to add to their registration.
void RequireCompletionBursts(eng::Component& c, std::vector<std::string>& problems);

}  // namespace game
