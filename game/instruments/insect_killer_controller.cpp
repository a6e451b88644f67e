/*
 * Runs the can's whole work as one timed routine, started from Work. Spraying flies to a spray
 * place, starts SprayAnimation beside itself, kills the bug after a fixed wait and flies on; at
 * the end it finishes the job and sends the can out. Target and Bugs are parallel lists: entry k
 * of one belongs to entry k of the other.
 */
#include "game/instruments/insect_killer_controller.h"

#include "engine/core/registry.h"
#include "game/instruments/bug_movement_controller.h"

namespace game {

const AutomaticProfile InsectKillerController::kProfile = {
    .instrumentName = "InsectKiller",
    .reach = 1.3f,
    .sound = &SoundController::SpraySound,
    .tilt = -60,
    .approachEase = eng::Ease::Linear,
    .release = AutomaticProfile::Return::Spring,
    .framesPerSprite = 0,
    .animatesWhileHeld = false,
    .doneWhenWorkStarts = false,
    .spriteBackOnRelease = false,
};

void InsectKillerController::Work() { StartRoutine(Spraying()); }

// A spray place missing from the content leaves the can where it is for that bug.
eng::Vec3 InsectKillerController::SprayPlace(size_t k) {
    return k < Target.size() && Target[k] ? Target[k]->position() : transform().position();
}

void InsectKillerController::Kill(size_t k) {
    // A missing bug is passed over without a message, while Spraying keeps its flight, puff and
    // waits for it, so the total time does not change.
    if (k >= Bugs.size() || !Bugs[k]) return;
    if (auto* bug = Bugs[k]->GetComponent<BugMovementController>()) bug->KillThisBug();
}

eng::Routine InsectKillerController::Spraying() {
    co_await eng::EndOfFrame();
    Approach(SprayPlace(0));
    co_await eng::Seconds(kMoveTime);
    for (size_t k = 0; k < kBugs; ++k) {
        // Started, not awaited, so the kill comes 0.51 s later whatever the number of sprites.
        // Five sprites take 0.5 s and so end just before it.
        StartRoutine(SprayAnimation());
        co_await eng::Seconds(kPuffTime);
        Kill(k);
        // There is no fourth flight: after the bug with k = 2 the can tilts back during the same
        // 0.5 s wait. The sum is 0.5 + 3 * (0.51 + 0.5) = 3.53 s.
        if (k + 1 < kBugs) MoveInstrument(SprayPlace(k + 1), eng::Ease::Linear);
        else TiltBack();
        co_await eng::Seconds(kMoveTime);
    }
    Finish();
    LeaveThroughParking();
    PutDefaultSpriteBack();
    // Comes last because it covers this routine too. It also ends a puff still running, which
    // would otherwise set its sprites over the default one.
    StopAllRoutines();
}

eng::Routine InsectKillerController::SprayAnimation() {
    for (const auto& sprite : AnimatedSprites) {
        ShowSprite(&gameObject(), sprite);
        co_await eng::Seconds(kPuffFrameTime);
    }
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<InsectKillerController>("InsectKillerController")
        .Base<AutomaticInstrument>()
        .Field("FlushCenter", &InsectKillerController::FlushCenter)
        .Field("Target", &InsectKillerController::Target)
        .Field("Bugs", &InsectKillerController::Bugs)
        .Field("InsectKillerDummy", &InsectKillerController::InsectKillerDummy)
        .Field("AnimatedSprites", &InsectKillerController::AnimatedSprites)
        .Field("DefaultSprite", &InsectKillerController::DefaultSprite)
        .Method("Spraying", &InsectKillerController::Spraying)
        .Method("SprayAnimation", &InsectKillerController::SprayAnimation)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& k = static_cast<InsectKillerController&>(c);
            for (size_t i = 0; i < InsectKillerController::kBugs; ++i) {
                const std::string n = std::to_string(i);
                if (i >= k.Target.size() || !k.Target[i]) problems.push_back("Target needs spray place " + n);
                if (i >= k.Bugs.size() || !k.Bugs[i] || !k.Bugs[i]->GetComponent<BugMovementController>())
                    problems.push_back("Bugs needs bug " + n + " with a BugMovementController");
            }
            if (k.AnimatedSprites.empty()) problems.push_back("AnimatedSprites is empty, so the can shows no puff");
            if (!k.DefaultSprite) problems.push_back("DefaultSprite is missing, so the can keeps its last puff");
        });
    return true;
}();
}  // namespace

}  // namespace game
