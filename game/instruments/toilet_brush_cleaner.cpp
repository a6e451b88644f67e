/*
 * Scrubs the green water away over successive drag steps, using the GreenWater handle itself as
 * the progress state. Scrub lowers the alpha and empties the handle when nothing is left; the same
 * drag step then sees the empty handle and calls Complete. Complete reports the task and starts
 * the return, which ends in CleanerHasReachedToHand.
 */
#include "game/instruments/toilet_brush_cleaner.h"

#include "engine/core/registry.h"
#include "engine/time/clock.h"
#include "engine/ui/image.h"

namespace game {

const AutomaticProfile ToiletBrushCleaner::kProfile = {
    .instrumentName = "ToiletBrushCleaner",
    .reach = 1.7f,
    .sound = &SoundController::DirtCleanerSound,
    .tilt = 0,
    .approachEase = eng::Ease::EaseOutExpo,
    .release = AutomaticProfile::Return::Spring,
    .framesPerSprite = kFramesPerSprite,
    .animatesWhileHeld = true,
    .doneWhenWorkStarts = false,
    .spriteBackOnRelease = true,
};

void ToiletBrushCleaner::OnStart() {
    AutomaticInstrument::OnStart();
    // Read at the start, before a scrubbing frame can replace the picture, so there is an original
    // to put back.
    if (auto* image = gameObject().GetComponent<eng::Image>()) DefaultSprite = image->sprite;
}

eng::Routine ToiletBrushCleaner::CleanerAnimation() { return FrameLoop(); }

void ToiletBrushCleaner::InstrumentIsBeingDragged() {
    FollowPointer();
    if (GreenWater && TipReachesTarget()) Scrub();
    // Tested after Scrub, so completion falls in the very step that clears the water. A handle
    // that is empty from the start completes on the first drag step.
    if (!GreenWater) Complete();
}

void ToiletBrushCleaner::Scrub() {
    SoundController::Play(kProfile.sound);
    auto* green = GreenWater->gameObject().GetComponent<eng::Image>();
    if (!green) return;
    // At 60 frames per second a step is 1/300, about 0.0033, so an opaque water needs some 300
    // steps.
    float a = green->color.a - eng::Time::deltaTime() / kScrubTime;
    const bool gone = a <= kClearMargin;
    if (gone) a = 0;
    green->color = {1, 1, 1, a};
    // The blue water is given the computed alpha instead of its own subtraction, so the two cannot
    // drift apart.
    if (BlueWater)
        if (auto* blue = BlueWater->gameObject().GetComponent<eng::Image>()) blue->color = {1, 1, 1, a};
    // Only the handle is emptied; the image stays in the scene at alpha 0.
    if (gone) GreenWater = nullptr;
}

void ToiletBrushCleaner::Complete() {
    // Once done the brush cannot be caught again, so it never reports the water twice.
    if (OperationDone) return;
    // The frame loop must end before the sprite goes back, or it would draw over it.
    StopAllRoutines();
    PutDefaultSpriteBack();
    Finish();
    TakeOutOfHand();
    ReturnThenLeave("CleanerHasReachedToHand");
}

void ToiletBrushCleaner::CleanerHasReachedToHand() { Leave(); }

void ToiletBrushCleaner::InstrumentIsLeft() {
    SoundController::Stop(kProfile.sound);
    AutomaticInstrument::InstrumentIsLeft();
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<ToiletBrushCleaner>("ToiletBrushCleaner")
        .Base<AutomaticInstrument>()
        .Field("GreenWater", &ToiletBrushCleaner::GreenWater)
        .Field("BlueWater", &ToiletBrushCleaner::BlueWater)
        .Field("BrushCleanerDummy", &ToiletBrushCleaner::BrushCleanerDummy)
        .Field("AnimatedSprites", &ToiletBrushCleaner::AnimatedSprites)
        .Method("CleanerAnimation", &ToiletBrushCleaner::CleanerAnimation)
        .Method("CleanerHasReachedToHand", &ToiletBrushCleaner::CleanerHasReachedToHand)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& b = static_cast<ToiletBrushCleaner&>(c);
            if (b.GreenWater && !b.GreenWater->gameObject().GetComponent<eng::Image>())
                problems.push_back("GreenWater needs an image to fade");
            if (!b.BlueWater || !b.BlueWater->gameObject().GetComponent<eng::Image>())
                problems.push_back("BlueWater needs an image that follows the green water");
            if (b.AnimatedSprites.empty()) problems.push_back("AnimatedSprites is empty, so the brush shows no scrubbing");
        });
    return true;
}();
}  // namespace

}  // namespace game
