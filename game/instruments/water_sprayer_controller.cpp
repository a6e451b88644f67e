/*
 * Sprays foam onto a list of spots while the player drags the sprayer over them. The chosen tool's
 * name brings the sprayer in, and each dragged frame then tests the tip against the spots still in
 * Bubbles. A reached spot gets its sound and bubble and leaves the list, so the list itself is the
 * record of what remains, for the drag as well as for the hint. When it is empty, Complete reports
 * the task and starts the return, whose end calls SprayerHasReachedToHand.
 */
#include "game/instruments/water_sprayer_controller.h"

#include "engine/core/registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "game/shell/sound_controller.h"
#include "game/stage/game_manager.h"
#include "game/stage/hint_pulse.h"

namespace game {

using eng::GameObject;
using eng::Vec3;

void WaterSprayerController::OnEnable() {
    GameManager::NewTool.Add(this, &WaterSprayerController::InstrumentChangeEventReciever);
    GameManager::Hint.Add(this, &WaterSprayerController::OnHintClick);
}

// Takes back exactly the two subscriptions made in OnEnable, so a sprayer that is switched off and
// on again is not called twice for one event.
void WaterSprayerController::OnDisable() {
    GameManager::NewTool.Remove(this, &WaterSprayerController::InstrumentChangeEventReciever);
    GameManager::Hint.Remove(this, &WaterSprayerController::OnHintClick);
}

void WaterSprayerController::OnStart() {
    RecordPlaces();
    // The sprite has to be recorded before the first puff replaces it, because CleanerAnimation
    // puts this one back.
    if (auto* image = gameObject().GetComponent<eng::Image>()) DefaultSprite = image->sprite;
}

void WaterSprayerController::InstrumentChangeEventReciever(std::string name) {
    if (name == "WaterSprayer") Enter(true);
}

void WaterSprayerController::InstrumentIsCaptured() { TakeUp(); }

void WaterSprayerController::InstrumentIsBeingDragged() {
    FollowPointer();
    const GameObject* tip = gameObject().child(0);
    // The index moves on only past a spot that stays. With spots A, B, C and only B in reach, A is
    // kept and i becomes 1, B is erased, and C slides into index 1 to be tested next.
    for (size_t i = 0; i < Bubbles.size();) {
        GameObject* spot = Bubbles[i] ? &Bubbles[i]->gameObject() : nullptr;
        // Without a tip no spot counts as reached, so present spots stay in the list.
        if (spot && !(tip && ReachesTarget(spot, tip->transform().position(), kReach))) {
            ++i;
            continue;
        }
        // A spot in reach (or one missing from the content, which has nothing left to spray).
        if (spot) {
            SoundController::Play(&SoundController::SpraySound);
            // The spot is done: its pulse goes on, but the glow that says "still to do" goes.
            ShowHintGlow(spot->parent(), false);
            if (GameObject* bubble = spot->child(2))
                eng::Tweens::Scale(bubble, Vec3::One(), kBubbleTime).SetEase(eng::Ease::Spring);
            // A spot reached during a puff still gets its sound and bubble, but no second puff
            // that would fight over the same cloud scale and sprite.
            if (!IsCoroutineRunning) StartRoutine(CleanerAnimation());
        }
        Bubbles.erase(Bubbles.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // This holds in each further dragged frame too, so Complete itself has to refuse a repeat.
    if (Bubbles.empty()) Complete();
}

// One puff lasts two halves of 0.3 s, 0.6 s in all: the cloud grows under the puff picture, then
// shrinks under the sprayer's own sprite. The flag is cleared after the second half, so the next
// puff starts from a finished one.
eng::Routine WaterSprayerController::CleanerAnimation() {
    IsCoroutineRunning = true;
    if (!AnimatedSprites.empty()) SetSprite(AnimatedSprites[0]);
    GameObject* cloud = gameObject().child(1);
    if (cloud) eng::Tweens::Scale(cloud, Vec3::One(), kPuffHalf).SetEase(eng::Ease::Spring);
    co_await eng::Seconds(kPuffHalf);
    SetSprite(DefaultSprite);
    if (cloud) eng::Tweens::Scale(cloud, Vec3{}, kPuffHalf).SetEase(eng::Ease::Spring);
    co_await eng::Seconds(kPuffHalf);
    IsCoroutineRunning = false;
}

void WaterSprayerController::Complete() {
    // Reported once. The sprayer leaves the player's hand and its button goes off, so it cannot be
    // caught again on its way out and report the task a second time.
    if (OperationDone) return;
    SoundController::Stop(&SoundController::SpraySound);
    if (SoundController* sound = SoundController::Live()) sound->PlayTaskDoneSound();
    DelegateObject.Raise();
    TakeOutOfHand();
    // The method is passed by name, so this text must stay the same as the name registered below.
    ReturnThenLeave("SprayerHasReachedToHand");
}

void WaterSprayerController::SprayerHasReachedToHand() { Leave(); }

void WaterSprayerController::InstrumentIsLeft() {
    // The sound stops even after completion, but the return started by Complete is then left
    // alone.
    SoundController::Stop(&SoundController::SpraySound);
    if (OperationDone) return;
    ReturnToParking();
}

void WaterSprayerController::OnHintClick(std::string HintType) {
    if (HintType != "WaterSprayer" || OperationDone) return;
    // Each request starts the pulses afresh, so repeated requests never stack two on one scale.
    for (const auto& spot : Bubbles)
        if (spot) RestartHintPulse(spot->gameObject().parent(), HintPulseLook::SwellAndGlow);
}

void WaterSprayerController::SetSprite(const std::shared_ptr<eng::Sprite>& sprite) {
    if (auto* image = gameObject().GetComponent<eng::Image>()) image->sprite = sprite;
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<WaterSprayerController>("WaterSprayerController")
        .Base<HandedInstrument>()
        .Field("Bubbles", &WaterSprayerController::Bubbles)
        .Field("SprayerDummy", &WaterSprayerController::SprayerDummy)
        .Field("AnimatedSprites", &WaterSprayerController::AnimatedSprites)
        .Method("InstrumentChangeEventReciever", &WaterSprayerController::InstrumentChangeEventReciever)
        .Method("OnHintClick", &WaterSprayerController::OnHintClick)
        .Method("SprayerHasReachedToHand", &WaterSprayerController::SprayerHasReachedToHand)
        .Method("CleanerAnimation", &WaterSprayerController::CleanerAnimation)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& s = static_cast<WaterSprayerController&>(c);
            RequireHandedContent(s, s.SprayerDummy, "SprayerDummy", true, problems);
            if (!s.gameObject().child(1)) problems.push_back("the sprayer needs its spray cloud as child 1");
            // The puff uses entry 0 alone, so an empty entry there is reported just like an empty
            // list.
            if (s.AnimatedSprites.empty() || !s.AnimatedSprites[0])
                problems.push_back("AnimatedSprites needs the puff picture as entry 0");
            for (size_t i = 0; i < s.Bubbles.size(); ++i) {
                const std::string which = "bubble spot " + std::to_string(i);
                GameObject* spot = s.Bubbles[i] ? &s.Bubbles[i]->gameObject() : nullptr;
                if (!spot) {
                    problems.push_back(which + " is missing");
                    // A missing spot has no children to check, so one message is enough for it.
                    continue;
                }
                if (!TargetSize(spot)) problems.push_back(which + " needs its two size markers as child 0 and child 1");
                if (!spot->child(2)) problems.push_back(which + " needs its bubble as child 2");
            }
        });
    return true;
}();
}  // namespace

}  // namespace game
