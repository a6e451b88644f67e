#pragma once
// The replacement parts: wall tiles (BrickController), mirror pieces (MirrosController), bathtub
// parts (TubPartController) and commode parts (ComodePartController), one family that differs
// only in its cue at placement and its completion event.
//
// A piece rests where the scene puts it, switched off until the stage script switches the pieces
// of the current task on. Held, it shows its finished picture at the target (ReferenceItem, in the
// content's own colour) and follows the finger; as soon as its own position comes within 0.8
// times the target's marker distance (strictly) it is placed on that very drag step: the cue, a
// completion burst at the markers' midpoint, the finished picture in opaque white for good, the
// completion event, and the dragged piece switched off. Released short of the target it springs
// back over 0.5 s and the finished picture hides again.
//
// Content: ReferenceItem is switched off at the start; ReferenceItemForDistance's position is the
// target's centre and its child 0 and child 1 are the markers; CompletionParticlesUI holds three
// effects.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class ReplacementPart : public InstrumentBaseController {
public:
    inline static constexpr float kReach = 0.8f;
    inline static constexpr float kHomeTime = 0.5f;

    // The finished picture of the piece at its target.
    eng::Handle<eng::RectTransform> ReferenceItem;
    // The target area: its position is the target's centre, its child 0 and child 1 the markers.
    eng::Handle<eng::RectTransform> ReferenceItemForDistance;

    void OnStart() override;
    void InstrumentIsCaptured() override;
    void InstrumentIsBeingDragged() override;
    void InstrumentIsLeft() override;

protected:
    // Whether the class plays the small task cue when a piece is placed.
    virtual bool PlaysPlacementCue() const = 0;
    virtual void RaiseCompletion() = 0;

private:
    void ShowReference(bool on);
    eng::TweenHandle m_home;
};

void RequireReplacementTarget(eng::Component& c, std::vector<std::string>& problems);

}  // namespace game
