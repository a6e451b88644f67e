/*
 * Supplies the settings that make the shared wiping code in WipeCleaner behave as the wall-dirt
 * cleaner, and registers the class with its two lists and its blink routine. No step of the wiping
 * is written here: WipeCleaner reads the profile while it runs.
 */
#include "game/instruments/wall_dirt_cleaner_controller.h"

#include "engine/core/registry.h"

namespace game {

using P = WipeProfile;

// A negative fadingChild makes the spot's own image fade. At 1.0 per second, a frame of 0.02 s
// takes 0.02 off its alpha. The resting and final copy colours have alpha 0.
const WipeProfile WallDirtCleanerController::kProfile = {
    .instrumentName = "WallDirtCleaner",
    .hintType = "WallDirt",
    .indication = &IndicationReferences::WallDirtIndication,
    .sound = &SoundController::DirtCleanerSound,
    .fingerOffsetY = 0,
    .reach = 0.4f,
    .wipesEverySpotInRange = false,
    .fadingChild = -1,
    .fadeTint = P::FadeTint::Kept,
    .fadePerSecond = 1.0f,
    .inRangeSound = P::InRangeSound::StartAndLog,
    .outOfRange = P::OutOfRange::Sound,
    .smallCueBeforeStop = true,
    .taskCueOnCompletion = true,
    .cyclesSprites = false,
    .switchesAnimator = false,
    .stopsRoutines = false,
    .spriteBackWhenReachedHand = false,
    .hint = P::Hint::Blink,
    .copyColour = {0.5f, 0.5f, 0.5f, 0},
    .blinkOn = {0.5f, 0.5f, 0.5f, 1},
    .blinkOff = {0.5f, 0.5f, 0.5f, 0},
    .blinkFinal = {0.5f, 0.5f, 0.5f, 0},
};

namespace {
const bool registered = [] {
    eng::Registry::Declare<WallDirtCleanerController>("WallDirtCleanerController")
        .Base<WipeCleaner>()
        .Field("WallDirts", &WallDirtCleanerController::WallDirts)
        .Field("tempWallDirts", &WallDirtCleanerController::tempWallDirts)
        .Method("HintDuration", &WallDirtCleanerController::HintDuration);
    return true;
}();
}  // namespace

}  // namespace game
