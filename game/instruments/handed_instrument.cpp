/*
 * Moves an instrument and its pointing hand between a recorded place out of view and one in view,
 * and shows or hides the indication object. RecordPlaces has to run before the first move, because
 * later steps read what it stored. Derived classes supply the places through Places(). The move
 * helpers keep one tween handle for the hand and one for the instrument, and cancel the old move
 * before starting the next.
 */
#include "game/instruments/handed_instrument.h"

#include "engine/core/registry.h"
#include "game/shell/sound_controller.h"
#include "game/stage/input_handler.h"

namespace game {

using eng::GameObject;
using eng::Vec3;

void HandedInstrument::RecordPlaces() {
    Parking p = Places();
    if (p.out) *p.out = transform().position();
    // Two checks are needed: p.dummy is the address of the derived class's handle, and *p.dummy
    // tells whether that handle is filled. If either fails, the in-view place keeps its earlier
    // value.
    if (p.in && p.dummy && *p.dummy) *p.in = (*p.dummy)->position();
    if (Hand) HandDefaultPositionOutCamera = Hand->position();
    if (HandDummy) HandDefaultPositionInCamera = HandDummy->position();
}

void HandedInstrument::Enter(bool toolCue) {
    if (toolCue)
        if (SoundController* sound = SoundController::Live()) sound->PlayToolCompletionSound();
    if (HandDummy) MoveHand(HandDummy->position(), eng::Ease::EaseOutExpo, kEntranceDelay);
    Parking p = Places();
    if (p.dummy && *p.dummy) MoveInstrument((*p.dummy)->position(), eng::Ease::EaseOutExpo, kEntranceDelay);
    // Due just as the slide ends, 1.0 s delay plus 0.5 s move. The call goes by name, so this
    // string must match the registered method and the one TakeUp cancels.
    CallLater("IndicationOn", kIndicationDelay);
}

void HandedInstrument::TakeUp() {
    // Caught while it still slides in: the indication due at 1.5 s stays hidden while it is held,
    // and the slide no longer pulls the instrument away from the finger.
    CancelCall("IndicationOn");
    m_instrumentMove.Cancel();
    ShowIndication(false);
    MoveHand(HandDefaultPositionOutCamera, eng::Ease::Spring);
}

void HandedInstrument::ReturnToParking() {
    ShowIndication(true);
    MoveHand(HandDefaultPositionInCamera, eng::Ease::Spring);
    if (Vec3* in = Places().in) MoveInstrument(*in, eng::Ease::Spring);
}

void HandedInstrument::TakeOutOfHand() {
    OperationDone = true;
    InputHandler::SelectedReference = nullptr;
    SetDraggable(&gameObject(), false);
}

void HandedInstrument::ReturnThenLeave(const std::string& reachedMethod) {
    MoveHand(HandDefaultPositionInCamera, eng::Ease::Spring);
    // The callback hangs on the instrument's move, not the hand's. Without an in-view place no
    // move starts here, so reachedMethod is not called.
    if (Vec3* in = Places().in) MoveInstrument(*in, eng::Ease::Spring).SetOnComplete(&gameObject(), reachedMethod);
}

void HandedInstrument::Leave() {
    if (Vec3* out = Places().out) MoveInstrument(*out, eng::Ease::Spring);
    MoveHand(HandDefaultPositionOutCamera, eng::Ease::Spring);
}

void HandedInstrument::IndicationOn() { ShowIndication(true); }

void HandedInstrument::ShowIndication(bool on) {
    // A pointer to a member of IndicationReferences, so the same code serves whichever indication
    // a derived class names; nullptr ends it here.
    auto field = Indication();
    if (!field) return;
    IndicationReferences* registry = IndicationReferences::instance->Get();
    if (!registry) return;
    if (GameObject* indication = (registry->*field).Get()) indication->SetActive(on);
}

eng::TweenHandle HandedInstrument::MoveHand(Vec3 to, eng::Ease ease, float delay) {
    // Cancelled even when Hand is empty; the caller then gets an empty handle.
    m_handMove.Cancel();
    if (!Hand) return {};
    m_handMove = eng::Tweens::Move(&Hand->gameObject(), to, kMoveTime).SetEase(ease).SetDelay(delay);
    return m_handMove;
}

eng::TweenHandle HandedInstrument::MoveInstrument(Vec3 to, eng::Ease ease, float delay, float time) {
    m_instrumentMove.Cancel();
    m_instrumentMove = eng::Tweens::Move(&gameObject(), to, time).SetEase(ease).SetDelay(delay);
    return m_instrumentMove;
}

eng::TweenHandle HandedInstrument::MoveInstrumentAlong(std::vector<Vec3> points, eng::Ease ease, float delay,
                                                       float time) {
    m_instrumentMove.Cancel();
    m_instrumentMove = eng::Tweens::MovePath(&gameObject(), std::move(points), time).SetEase(ease).SetDelay(delay);
    return m_instrumentMove;
}

void RequireHandedContent(const HandedInstrument& instrument, const eng::Handle<eng::RectTransform>& dummy,
                          const char* dummyName, bool needsTip, std::vector<std::string>& problems) {
    // A missing item adds a message and the checks go on, so one pass can report several gaps.
    if (needsTip && !instrument.gameObject().child(0))
        problems.push_back("the instrument needs its tip as child 0");
    if (!instrument.Hand) problems.push_back("Hand is missing, so no hand points at the instrument");
    if (!instrument.HandDummy) problems.push_back("HandDummy is missing, so the hand has no place in view");
    if (!dummy) problems.push_back(std::string(dummyName) + " is missing, so the instrument never comes into view");
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<HandedInstrument>("HandedInstrument")
        .Base<InstrumentBaseController>()
        .Field("Hand", &HandedInstrument::Hand)
        .Field("HandDummy", &HandedInstrument::HandDummy)
        .Method("IndicationOn", &HandedInstrument::IndicationOn);
    return true;
}();
}  // namespace

}  // namespace game
