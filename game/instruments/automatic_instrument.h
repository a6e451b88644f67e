#pragma once
// The automatic instruments: the insect killer, the toilet-cleaner bottle, the toilet brush, the
// plaster trowel, the paint roller and the suction pipe. One design serves all six; what differs
// between them is an AutomaticProfile (data) and the timed routine each class runs.
//
// Life of an automatic instrument in a stage:
//   out of view   where the scene puts it
//   called in     its instrument name on GameManager.NewTool: as every handed instrument enters
//                 (HandedInstrument), without the tool cue, a hand or an indication: after 1 s it
//                 slides in over 0.5 s (ease-out-expo) to its parking marker
//   held          every dragged frame it follows the finger; the brush and the roller run their
//                 frame loop while held
//   released      before the work: it springs back to its parking place over 0.5 s, or (trowel
//                 and roller) waits 1 s where it was dropped and glides back over 0.5 s; a press
//                 that catches it on its way back, or while it still waits, stops that return
//   working       once its tip (child 0) comes within reach of the target, k times the target's
//                 size: its button goes off, the held element is cleared and the class's timed
//                 routine does the work with no further input; the work's sound loops meanwhile
//   complete      the completion event, raised once, and the instrument leaves the view
// The toilet brush is the one that differs: it works only while held, 5 s of contact in all over
// any number of holds, and leaves like the handed instruments once the green water is gone.
//
// Content of every automatic instrument: the controller sits on the instrument's own image, a
// button tagged "Selectable"; its child 0 is the tip; its target has its two size markers as
// child 0 and child 1; its parking marker is set. What each class needs besides is told in its
// header.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/time/routine.h"
#include "engine/tween/tween.h"
#include "game/instruments/sprite_loop.h"
#include "game/shell/sound_controller.h"
#include "game/instruments/handed_instrument.h"

namespace game {

// One row of the table of differences between the automatic instruments.
struct AutomaticProfile {
    // How a release before the work brings the instrument back to its parking place.
    enum class Return {
        Spring,      // at once, 0.5 s, spring
        AfterPause,  // after 1 s where it was dropped, 0.5 s, ease-out-expo
    };

    std::string_view instrumentName;
    // The tip reaches the target when its gap to it is less than reach times the target's size.
    float reach;
    // The loop that plays while the instrument works; nullptr for a silent one.
    SoundController::Source SoundController::*sound;
    // The angle about the screen axis that the instrument turns to while it works (0: upright).
    float tilt;
    // The flight to the working place.
    eng::Ease approachEase;
    Return release;
    // The instrument's own frame loop shows a new sprite after this many frames; 0 for none.
    int framesPerSprite;
    // The frame loop starts when the instrument is caught (brush, roller) rather than at work.
    bool animatesWhileHeld;
    // OperationDone is set as the work starts (trowel, roller) rather than as it ends.
    bool doneWhenWorkStarts;
    // A release puts the default sprite back (bottle, brush).
    bool spriteBackOnRelease;
};

// The fields an automatic instrument class keeps under its own names; a class without one leaves
// it empty (a class without a field for a recorded place has it kept by the base).
struct AutomaticParts {
    eng::Handle<eng::RectTransform>* target = nullptr;
    eng::Handle<eng::RectTransform>* dummy = nullptr;
    eng::Vec3* outPosition = nullptr;
    eng::Vec3* inPosition = nullptr;
    std::shared_ptr<eng::Sprite>* defaultSprite = nullptr;
    Sprites* animatedSprites = nullptr;
    int* animatedSpriteCounter = nullptr;
};

class AutomaticInstrument : public HandedInstrument {
public:
    inline static constexpr float kTiltDelay = 0.52f;
    inline static constexpr float kTiltTime = 0.5f;
    inline static constexpr float kReturnPause = 1.0f;
    // The wall instruments: to a stroke's start, and out of view after the work.
    inline static constexpr float kShortMove = 0.3f;
    inline static constexpr float kStrokeDelay = 0.4f;
    inline static constexpr float kStrokeTime = 1.0f;

    void OnEnable() override;
    void OnDisable() override;
    // Records the out-of-view place (its own) and the parking place (its marker's).
    void OnStart() override;

    // Acts on the class's own instrument name only; a repeated broadcast replays the entrance.
    void InstrumentChangeEventReciever(std::string name);
    void InstrumentIsCaptured() override;
    void InstrumentIsBeingDragged() override;
    void InstrumentIsLeft() override;

    const AutomaticProfile& Profile() const { return GetProfile(); }
    // True from the moment the tip reached the target.
    bool Working() const { return m_working; }
    eng::GameObject* TargetObject();
    eng::GameObject* ParkingMarker();

protected:
    virtual const AutomaticProfile& GetProfile() const = 0;
    virtual AutomaticParts Parts() = 0;
    virtual void RaiseCompletion() = 0;
    // Starts the class's timed work, in the frame the tip reached the target.
    virtual void Work() = 0;

    // The start of the work: the loop plays, the button goes off, the held element is cleared.
    void BeginWork();
    // The end of the work: the loop stops, the completion event is raised once, OperationDone set.
    void Finish();
    // Flies to the working place (0.5 s) and turns to the profile's tilt, 0.5 s after 0.52 s.
    void Approach(eng::Vec3 place);
    // Turns back upright, 0.5 s after 0.52 s, ease-out-expo.
    void TiltBack();
    // Along a smooth path from where it is through the parking place and out of view, 0.5 s, spring.
    void LeaveThroughParking();
    // A stroke of a wall instrument: after 0.4 s, from the first of `points` through the others
    // over 1 s, while `fill` goes from 0 to 1 over that same second; both linear.
    void Stroke(std::vector<eng::Vec3> points, std::function<void(float)> fill);
    // The frame loop of the profile over the class's sprites.
    eng::Routine FrameLoop();
    void PutDefaultSpriteBack();
    eng::Vec3 ParkingPlace();
    eng::Vec3 OutPlace();
    const eng::GameObject* Tip() const { return gameObject().child(0); }
    bool TipReachesTarget();

    Parking Places() override;

private:
    eng::Vec3 m_inPosition{};
    eng::Vec3 m_outPosition{};
    bool m_working = false;
    bool m_finished = false;
};

// The content every automatic instrument needs, for the classes' registrations.
void RequireAutomaticContent(eng::Component& c, std::vector<std::string>& problems);

}  // namespace game
