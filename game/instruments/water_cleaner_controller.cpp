/*
 * Supplies the settings that make the shared wiping code in WipeCleaner behave as the mop, and
 * registers the class with its list of puddles.
 */
#include "game/instruments/water_cleaner_controller.h"

#include "engine/core/registry.h"

namespace game {

using P = WipeProfile;

// At 0.5 per second, a frame of 0.02 s takes 0.01 off the water image's alpha. The four copy
// colours stay empty because Parts() hands over no copies list, so OnStart and SetCopies have
// nothing to colour.
const WipeProfile WaterCleanerController::kProfile = {
    .instrumentName = "WaterCleaner",
    .hintType = "WaterCleaner",
    .indication = &IndicationReferences::WaterCleanerIndication,
    .sound = &SoundController::WaterCleanerSound,
    .fingerOffsetY = -1,
    .reach = 0.4f,
    .wipesEverySpotInRange = false,
    .fadingChild = 2,
    .fadeTint = P::FadeTint::White,
    .fadePerSecond = 0.5f,
    .inRangeSound = P::InRangeSound::StartAndLog,
    .outOfRange = P::OutOfRange::Sound,
    .smallCueBeforeStop = true,
    .taskCueOnCompletion = true,
    .cyclesSprites = false,
    .switchesAnimator = false,
    .stopsRoutines = false,
    .spriteBackWhenReachedHand = false,
    .hint = P::Hint::Pulse,
    .copyColour = {},
    .blinkOn = {},
    .blinkOff = {},
    .blinkFinal = {},
};

namespace {
const bool registered = [] {
    eng::Registry::Declare<WaterCleanerController>("WaterCleanerController")
        .Base<WipeCleaner>()
        .Field("Waters", &WaterCleanerController::Waters);
    return true;
}();
}  // namespace

}  // namespace game
