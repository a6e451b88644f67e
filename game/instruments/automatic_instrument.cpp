/*
 * Carries an automatic instrument from its call into view, through being held, to its work and its
 * end. A broadcast of its name brings it in; while it is dragged, the first contact of its tip
 * with the target sets m_working, which shuts out further contacts and returns, and hands over to
 * the class's own Work(). That work is built from the movement helpers here and closes with
 * Finish(). Each class supplies its differences through Profile() and Parts().
 */
#include "game/instruments/automatic_instrument.h"

#include "engine/core/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/stage/game_manager.h"
#include "game/stage/input_handler.h"

namespace game {

using eng::GameObject;
using eng::Vec3;

void AutomaticInstrument::OnEnable() { GameManager::NewTool.Add(this, &AutomaticInstrument::InstrumentChangeEventReciever); }

// Must name the same object and method as OnEnable, so that a disabled instrument no longer
// answers broadcasts.
void AutomaticInstrument::OnDisable() {
    GameManager::NewTool.Remove(this, &AutomaticInstrument::InstrumentChangeEventReciever);
}

void AutomaticInstrument::OnStart() { RecordPlaces(); }

// Gives pointers to the class's own place fields where it has them, otherwise to the two kept
// here. They point at members, not into the local `parts`, so they stay good after the return.
HandedInstrument::Parking AutomaticInstrument::Places() {
    AutomaticParts parts = Parts();
    return {.dummy = parts.dummy,
            .out = parts.outPosition ? parts.outPosition : &m_outPosition,
            .in = parts.inPosition ? parts.inPosition : &m_inPosition};
}

GameObject* AutomaticInstrument::TargetObject() {
    AutomaticParts parts = Parts();
    // Two separate questions: whether the class has such a field at all, then whether its handle
    // is set.
    return parts.target && *parts.target ? &(*parts.target)->gameObject() : nullptr;
}

GameObject* AutomaticInstrument::ParkingMarker() {
    AutomaticParts parts = Parts();
    return parts.dummy && *parts.dummy ? &(*parts.dummy)->gameObject() : nullptr;
}

// Meaningful only after OnStart has recorded the places; until then the fields kept here are zero.
Vec3 AutomaticInstrument::ParkingPlace() { return *Places().in; }

Vec3 AutomaticInstrument::OutPlace() { return *Places().out; }

// ---- entrance, capture, release ----

void AutomaticInstrument::InstrumentChangeEventReciever(std::string name) {
    if (name == Profile().instrumentName) Enter(false);
}

void AutomaticInstrument::InstrumentIsCaptured() {
    // Caught while it slides in, springs back or waits to glide back: that move is given up, so
    // it neither pulls the instrument out of the finger nor carries it off later.
    TakeUp();
    if (Profile().animatesWhileHeld) {
        // Ends the loop of an earlier hold first, so that two loops never change the sprite side
        // by side.
        StopAllRoutines();
        StartRoutine(FrameLoop());
    }
}

void AutomaticInstrument::InstrumentIsBeingDragged() {
    // Comes before the test, which reads the tip's position after the instrument has followed the
    // finger.
    FollowPointer();
    if (m_working || !TipReachesTarget()) return;
    BeginWork();
    Work();
}

void AutomaticInstrument::InstrumentIsLeft() {
    const AutomaticProfile& p = Profile();
    // Once work has begun the class's routine owns the movement, and a release must not send the
    // instrument home.
    if (OperationDone || m_working) return;
    // The last frame of the loop stays shown, unless the default sprite comes back.
    if (p.animatesWhileHeld) StopAllRoutines();
    // Follows the stop above, since a loop still running could replace the default sprite again.
    if (p.spriteBackOnRelease) PutDefaultSpriteBack();
    switch (p.release) {
        case AutomaticProfile::Return::Spring: ReturnToParking(); break;
        case AutomaticProfile::Return::AfterPause:
            MoveInstrument(ParkingPlace(), eng::Ease::EaseOutExpo, kReturnPause);
            break;
    }
}

bool AutomaticInstrument::TipReachesTarget() {
    const GameObject* tip = Tip();
    return tip && ReachesTarget(TargetObject(), tip->transform().position(), Profile().reach);
}

// ---- work ----

void AutomaticInstrument::BeginWork() {
    // Runs before Work(), so the class's routine starts with the instrument already out of the
    // player's hands.
    const AutomaticProfile& p = Profile();
    m_working = true;
    if (p.sound) SoundController::Play(p.sound);
    SetDraggable(&gameObject(), false);
    InputHandler::SelectedReference = nullptr;
    if (p.doneWhenWorkStarts) OperationDone = true;
}

void AutomaticInstrument::Finish() {
    const AutomaticProfile& p = Profile();
    // Stands ahead of the early return, so a second call still silences the loop.
    if (p.sound) SoundController::Stop(p.sound);
    // Raised once, however the work ends.
    if (m_finished) return;
    // Set before the event is raised, so a listener that leads back into Finish() cannot raise it
    // twice. OperationDone follows the event: listeners still see it false unless the profile set
    // it as the work started.
    m_finished = true;
    RaiseCompletion();
    OperationDone = true;
}

void AutomaticInstrument::Approach(Vec3 place) {
    const AutomaticProfile& p = Profile();
    MoveInstrument(place, p.approachEase);
    // The flight takes 0.5 s and the turn waits 0.52 s, so the instrument turns just after it
    // arrives and is done at 1.02 s.
    eng::Tweens::RotateEuler(&gameObject(), {0, 0, p.tilt}, kTiltTime)
        .SetDelay(kTiltDelay)
        .SetEase(eng::Ease::EaseOutExpo);
}

void AutomaticInstrument::TiltBack() {
    eng::Tweens::RotateEuler(&gameObject(), {0, 0, 0}, kTiltTime).SetDelay(kTiltDelay).SetEase(eng::Ease::EaseOutExpo);
}

void AutomaticInstrument::LeaveThroughParking() {
    MoveInstrumentAlong({transform().position(), ParkingPlace(), OutPlace()}, eng::Ease::Spring);
}

void AutomaticInstrument::Stroke(std::vector<Vec3> points, std::function<void(float)> fill) {
    // Not the instrument's tracked move: that one still takes it to the stroke's start meanwhile.
    if (points.size() > 1)
        eng::Tweens::MovePath(&gameObject(), std::move(points), kStrokeTime).SetDelay(kStrokeDelay).SetEase(eng::Ease::Linear);
    // Runs even when there are too few points to move along, so the fill still reaches 1, 1.4 s
    // after the call. The 0.4 s delay must stay longer than the 0.3 s short move that brings the
    // instrument to the stroke's start.
    eng::Tweens::Value(&gameObject(), 0.0f, 1.0f, kStrokeTime, std::move(fill))
        .SetDelay(kStrokeDelay)
        .SetEase(eng::Ease::Linear);
}

eng::Routine AutomaticInstrument::FrameLoop() {
    AutomaticParts parts = Parts();
    // A class without sprites or a counter gets an empty routine.
    if (!parts.animatedSprites || !parts.animatedSpriteCounter) return {};
    return SpriteLoop(gameObject(), *parts.animatedSprites, *parts.animatedSpriteCounter, Profile().framesPerSprite);
}

void AutomaticInstrument::PutDefaultSpriteBack() {
    AutomaticParts parts = Parts();
    if (parts.defaultSprite) ShowSprite(&gameObject(), *parts.defaultSprite);
}

// ---- content ----

void RequireAutomaticContent(eng::Component& c, std::vector<std::string>& problems) {
    // The cast is unchecked, so only classes derived from AutomaticInstrument may register this
    // function.
    auto& instrument = static_cast<AutomaticInstrument&>(c);
    GameObject& self = instrument.gameObject();
    if (!self.child(0)) problems.push_back("the instrument needs its tip as child 0");
    if (!self.GetComponent<eng::Button>() || self.tag != kSelectableTag)
        problems.push_back("the instrument needs a button and the tag \"Selectable\" to be picked up");
    if (!self.GetComponent<eng::Image>()) problems.push_back("the instrument needs an image");
    if (!instrument.ParkingMarker()) problems.push_back("the parking marker is missing, so the instrument never comes into view");
    GameObject* target = instrument.TargetObject();
    // The size markers are looked for only on a target that exists; a missing one is reported
    // once.
    if (!target) problems.push_back("the target is missing, so the instrument can never reach it");
    else if (!TargetSize(target)) problems.push_back("the target needs its two size markers as child 0 and child 1");
}

namespace {
// The constant exists for its initialiser, which declares the class during static initialisation.
const bool registered = [] {
    eng::Registry::Declare<AutomaticInstrument>("AutomaticInstrument")
        .Base<HandedInstrument>()
        .Method("InstrumentChangeEventReciever", &AutomaticInstrument::InstrumentChangeEventReciever)
        .Requires(RequireAutomaticContent);
    return true;
}();
}  // namespace

}  // namespace game
