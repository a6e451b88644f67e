/*
 * Holds the geometry and effects that the draggable controllers build on. Pointer positions go
 * from pixels through the main camera to a world point at z 0, which FollowPointer applies to the
 * element. A target is measured by its first two children: their distance scales the reach test
 * and their midpoint places the completion burst. Optional results carry a missing camera, target
 * or marker up to the caller, and the helpers here then leave the element alone or report no
 * reach.
 */
#include "game/stage/instrument_base_controller.h"

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "game/stage/input_handler.h"

namespace game {

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

std::optional<Vec3> ScreenWorldPoint(Vec2 screen) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return std::nullopt;
    Vec3 p = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    p.z = 0;
    return p;
}

std::optional<Vec3> PointerWorldPoint() {
    const Vec3 m = eng::Input::mousePosition();
    return ScreenWorldPoint({m.x, m.y});
}

std::optional<float> TargetSize(const GameObject* target) {
    if (!target) return std::nullopt;
    const GameObject* m0 = target->child(0);
    const GameObject* m1 = target->child(1);
    if (!m0 || !m1) return std::nullopt;
    return eng::Distance(m0->transform().position(), m1->transform().position());
}

std::optional<Vec2> MarkerMidpoint(const GameObject* target) {
    if (!target) return std::nullopt;
    const GameObject* m0 = target->child(0);
    const GameObject* m1 = target->child(1);
    if (!m0 || !m1) return std::nullopt;
    return (m0->transform().position().xy() + m1->transform().position().xy()) * 0.5f;
}

bool ReachesTarget(const GameObject* target, Vec3 point, float k) {
    std::optional<float> size = TargetSize(target);
    if (!size) return false;
    // A size exists only for a non-null target, so the target can be dereferenced here. The gap
    // ignores depth although the size includes it. With markers 2 units apart and k = 0.8 the
    // limit is 1.6: a gap of 1.5 reaches, 1.7 does not.
    float gap = eng::Distance(target->transform().position().xy(), point.xy());
    return gap < k * *size;
}

void SetDraggable(GameObject* element, bool draggable) {
    if (!element) return;
    if (auto* b = element->GetComponent<eng::Button>()) b->interactable = draggable;
}

void RequireCompletionBursts(eng::Component& c, std::vector<std::string>& problems) {
    // The cast is unchecked, so this requirement belongs only on classes derived from
    // InstrumentBaseController.
    auto& self = static_cast<InstrumentBaseController&>(c);
    int live = 0;
    // Entries past the third do not make up for an empty one: four entries with entry 1 empty give
    // live = 2 and a problem.
    for (size_t i = 0; i < self.CompletionParticlesUI.size() && i < 3; ++i)
        if (self.CompletionParticlesUI[i]) ++live;
    if (live < 3) problems.push_back("CompletionParticlesUI needs three effects (entries 0, 1 and 2)");
}

void InstrumentBaseController::FollowPointer(Vec3 offset) {
    if (std::optional<Vec3> p = PointerWorldPoint()) {
        Vec3 to = *p + offset;
        to.z = 0;
        transform().SetPosition(to);
    }
}

void InstrumentBaseController::FollowPointerWithTip(float fingerOffsetY) {
    const GameObject* tip = gameObject().child(0);
    if (eng::Input::primaryIsFinger() || !tip) {
        FollowPointer({0, fingerOffsetY, 0});
        return;
    }
    // Points from the tip to the element's origin: an element at (5, 5) with its tip at (4, 3)
    // gives (1, 2), so a pointer at (10, 10) puts the element at (11, 12) and the tip at (10, 10).
    Vec3 offset = transform().position() - tip->transform().position();
    offset.z = 0;
    FollowPointer(offset);
}

void InstrumentBaseController::PlayCompletionBurst(const GameObject* target) {
    const int j = eng::Random::Range(0, 3);
    std::optional<Vec2> mid = MarkerMidpoint(target);
    if (!mid || j >= static_cast<int>(CompletionParticlesUI.size())) return;
    eng::ParticleSystem* effect = CompletionParticlesUI[j].Get();
    if (!effect) return;
    effect->transform().SetPosition({mid->x, mid->y, -9});
    effect->Play();
}

bool InstrumentBaseController::IsHeld() const {
    // An empty reference yields null, which never equals this object's address, so the result is
    // false when nothing is held.
    return InputHandler::SelectedReference->Get() == &gameObject();
}

namespace {
const bool registered = [] {
    // DefaultPosition and OperationDone belong to the controller at run time, so a scene file
    // cannot set them.
    eng::Registry::Declare<InstrumentBaseController>("InstrumentBaseController")
        .Field("TargetPosition", &InstrumentBaseController::TargetPosition)
        .Field("SnapBeginingParticlesUI", &InstrumentBaseController::SnapBeginingParticlesUI)
        .Field("SnapDurationParticlesUI", &InstrumentBaseController::SnapDurationParticlesUI)
        .Field("SnapEndParticlesUI", &InstrumentBaseController::SnapEndParticlesUI)
        .Field("CompletionParticlesUI", &InstrumentBaseController::CompletionParticlesUI)
        .Field("EffectParticle", &InstrumentBaseController::EffectParticle)
        .Method("InstrumentIsCaptured", &InstrumentBaseController::InstrumentIsCaptured)
        .Method("InstrumentIsBeingDragged", &InstrumentBaseController::InstrumentIsBeingDragged)
        .Method("InstrumentIsLeft", &InstrumentBaseController::InstrumentIsLeft);
    return true;
}();
}  // namespace

}  // namespace game
