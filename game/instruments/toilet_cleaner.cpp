/*
 * Plays out one pour on a fixed timeline: approach, pouring frames, turn back upright, then finish
 * and leave. ThrowingLiquid starts the tween that fades in HarpicSprite at the outset, and that
 * tween runs beside the routine's own waits.
 */
#include "game/instruments/toilet_cleaner.h"

#include "engine/core/registry.h"

namespace game {

const AutomaticProfile ToiletCleaner::kProfile = {
    .instrumentName = "ToiletCleaner",
    .reach = 2.0f,
    .sound = &SoundController::HarpicCleaner,
    .tilt = -90,
    .approachEase = eng::Ease::EaseOutExpo,
    .release = AutomaticProfile::Return::Spring,
    .framesPerSprite = kFramesPerSprite,
    .animatesWhileHeld = false,
    .doneWhenWorkStarts = false,
    .spriteBackOnRelease = true,
};

void ToiletCleaner::OnStart() {
    AutomaticInstrument::OnStart();
    if (auto* image = gameObject().GetComponent<eng::Image>()) DefaultSprite = image->sprite;
}

eng::Routine ToiletCleaner::ThrowingLiquid() {
    co_await eng::EndOfFrame();
    Approach(Target ? Target->position() : transform().position());
    // The delay counts from the start of the approach, not from the end of the wait below.
    eng::Tweens::Value(&gameObject(), 0.0f, 1.0f, kLiquidTime, [this](float a) { UPDATE_VALUE(a); })
        .SetDelay(kLiquidDelay)
        .SetEase(eng::Ease::EaseOutExpo);
    co_await eng::Seconds(kMoveTime);
    // The frames run as a routine of their own, so the waits below go on beside them, and the
    // frames keep changing during the turn back.
    StartRoutine(CleanerAnimation());
    co_await eng::Seconds(kPourTime);
    TiltBack();
    co_await eng::Seconds(kMoveTime);
    Finish();
    LeaveThroughParking();
    // No wait lies between this and the stop below, so the frame loop gets no turn to replace the
    // sprite. The stop comes last because it covers this routine too.
    PutDefaultSpriteBack();
    // This ends the pouring frames; the turn back upright goes on.
    StopAllRoutines();
}

eng::Routine ToiletCleaner::CleanerAnimation() { return FrameLoop(); }

void ToiletCleaner::UPDATE_VALUE(float a) {
    // Writes white along with the alpha, so a tint set in the scene is lost at the first call.
    if (HarpicSprite) HarpicSprite->color = {1, 1, 1, a};
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<ToiletCleaner>("ToiletCleaner")
        .Base<AutomaticInstrument>()
        .Field("Waste", &ToiletCleaner::Waste)
        .Field("CleanerDummy", &ToiletCleaner::CleanerDummy)
        .Field("Target", &ToiletCleaner::Target)
        .Field("AnimatedSprites", &ToiletCleaner::AnimatedSprites)
        .Field("HarpicSprite", &ToiletCleaner::HarpicSprite)
        .Method("ThrowingLiquid", &ToiletCleaner::ThrowingLiquid)
        .Method("CleanerAnimation", &ToiletCleaner::CleanerAnimation)
        .Method("UPDATE_VALUE", &ToiletCleaner::UPDATE_VALUE)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& t = static_cast<ToiletCleaner&>(c);
            // The pour still runs without Target or HarpicSprite: the first falls back to the
            // bottle's own position, the second is skipped.
            if (!t.Target) problems.push_back("Target is missing, so the bottle pours where it was dropped");
            if (t.AnimatedSprites.empty()) problems.push_back("AnimatedSprites is empty, so the bottle shows no pouring");
            if (!t.HarpicSprite) problems.push_back("HarpicSprite is missing, so no liquid shows in the bowl");
        });
    return true;
}();
}  // namespace

}  // namespace game
