/*
 * Drives a bug through two independent routines, one for the walk and one for the sprites, until
 * it is killed. OnStart copies the marker positions and starts both. KillThisBug ends both, then
 * hands over to a tween whose completion calls BugOnReachesFlush, which starts the fade that
 * switches the object off. Without a full path the walk is never started, and a kill goes straight
 * to the fade.
 */
#include "game/instruments/bug_movement_controller.h"

#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/time/clock.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

namespace game {

// Tests the object and its three children together, because OnStart dereferences all of them
// without further checks.
bool BugMovementController::HasPath() const {
    const eng::GameObject* path = Path.Get();
    return path && path->child(0) && path->child(1) && path->child(2);
}

void BugMovementController::OnStart() {
    if (HasPath()) {
        // The places are copied once, so moving a marker later changes neither the walk nor the
        // sweep.
        DeparturePoint = Path->child(0)->transform().position();
        DestinationPoint = Path->child(1)->transform().position();
        FinalDestinationPoint = Path->child(2)->transform().position();
        StartRoutine(FollowPath());
    }
    // Started outside the path test, so a bug without markers still animates where it stands.
    StartRoutine(BugAnimation());
}

eng::Routine BugMovementController::FollowPath() {
    co_await eng::Seconds(StartingDelay);
    eng::GameObject* bug = &gameObject();
    for (;;) {
        transform().SetLocalEulerAngles({0, 0, ForwardAngle});
        transform().SetPosition(DeparturePoint);
        eng::Tweens::Move(bug, DestinationPoint, kWalkTime).SetEase(eng::Ease::Linear);
        // The wait counts from the start of the tween, not its end: 6 s less the 3 s walk leaves 3
        // s of rest.
        co_await eng::Seconds(kWalkAndRest);
        transform().SetLocalEulerAngles({0, 0, ReverseAngle});
        transform().SetPosition(DestinationPoint);
        eng::Tweens::Move(bug, DeparturePoint, kWalkTime).SetEase(eng::Ease::Linear);
        co_await eng::Seconds(kWalkAndRest);
    }
}

// The walk cycle shows entry 1 first, as the counter starts at 1 and goes up after each sprite.
eng::Routine BugMovementController::BugAnimation() {
    return SpriteLoop(gameObject(), AnimatedSprites, m_spriteCounter, kFramesPerSprite);
}

void BugMovementController::KillThisBug() {
    eng::GameObject* bug = &gameObject();
    // The routines must end first: a FollowPath left running would set the position again and
    // start a new walk during the sweep. Cancelling then removes the walk tween already under way.
    StopAllRoutines();
    eng::Tweens::Cancel(bug);
    // A bug without its path has no place in the toilet to go to: it drowns where it is.
    if (!HasPath()) {
        BugOnReachesFlush();
        return;
    }
    eng::Tweens::Move(bug, FinalDestinationPoint)
        .SetSpeed(kSweepSpeed)
        .SetEase(eng::Ease::EaseOutExpo)
        .SetOnComplete(bug, "BugOnReachesFlush");
    // The turn has its own fixed time, while the move lasts as long as its distance needs, so the
    // two need not end together.
    eng::Tweens::RotateAround(bug, {0, 0, 1}, kSweepTurn, kSweepTurnTime).SetEase(eng::Ease::EaseOutExpo);
}

void BugMovementController::BugOnReachesFlush() { StartRoutine(DrowningAnimation()); }

// Lowers alpha by elapsed time, so the fade does not depend on the frame rate: frames of 0.02 s
// take 0.04 each, about 25 frames from full alpha. A missing image counts as alpha 0, which
// switches the bug off at once.
eng::Routine BugMovementController::DrowningAnimation() {
    for (;;) {
        auto* image = gameObject().GetComponent<eng::Image>();
        const float a = image ? image->color.a : 0.0f;
        if (a <= 0) break;
        image->color = {1, 1, 1, a - kFadePerSecond * eng::Time::deltaTime()};
        co_await eng::NextFrame();
    }
    gameObject().SetActive(false);
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<BugMovementController>("BugMovementController")
        .Field("Path", &BugMovementController::Path)
        .Field("ForwardAngle", &BugMovementController::ForwardAngle)
        .Field("ReverseAngle", &BugMovementController::ReverseAngle)
        .Field("StartingDelay", &BugMovementController::StartingDelay)
        .Field("AnimatedSprites", &BugMovementController::AnimatedSprites)
        .Method("FollowPath", &BugMovementController::FollowPath)
        .Method("BugAnimation", &BugMovementController::BugAnimation)
        .Method("DrowningAnimation", &BugMovementController::DrowningAnimation)
        .Method("KillThisBug", &BugMovementController::KillThisBug)
        .Method("BugOnReachesFlush", &BugMovementController::BugOnReachesFlush)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            // HasPath is private, so this check repeats its test; keep the two in step.
            auto& bug = static_cast<BugMovementController&>(c);
            const eng::GameObject* path = bug.Path.Get();
            if (!path || !path->child(0) || !path->child(1) || !path->child(2))
                problems.push_back("Path needs three markers: child 0 the departure, child 1 the destination, child 2 the place in the toilet");
            if (bug.AnimatedSprites.empty()) problems.push_back("AnimatedSprites is empty, so the bug shows no walk cycle");
            if (!bug.gameObject().GetComponent<eng::Image>()) problems.push_back("the bug needs an image to walk and fade");
        });
    return true;
}();
}  // namespace

}  // namespace game
