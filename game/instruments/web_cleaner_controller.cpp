/*
 * Supplies the settings that make the shared wiping code in WipeCleaner behave as the cobweb
 * brush, and registers the class with its lists, its blink routine and a check of its own content.
 */
#include "game/instruments/web_cleaner_controller.h"

#include "engine/core/registry.h"

namespace game {

using P = WipeProfile;

// White tint means each wiped frame sets the cobweb's colour to white and lowers only its alpha,
// by 0.01 for a frame of 0.02 s. The copies rest as transparent white and turn opaque black while
// the blink is on.
const WipeProfile WebCleanerController::kProfile = {
    .instrumentName = "WebCleaner",
    .hintType = "CobWebs",
    .indication = &IndicationReferences::WebCleanerIndication,
    .sound = &SoundController::WebCleanerSound,
    .fingerOffsetY = 0,
    .reach = 0.8f,
    .wipesEverySpotInRange = false,
    .fadingChild = -1,
    .fadeTint = P::FadeTint::White,
    .fadePerSecond = 0.5f,
    .inRangeSound = P::InRangeSound::RestartEveryFrame,
    .outOfRange = P::OutOfRange::SpriteAndSound,
    .smallCueBeforeStop = false,
    .taskCueOnCompletion = false,
    .cyclesSprites = true,
    .switchesAnimator = false,
    .stopsRoutines = false,
    .spriteBackWhenReachedHand = false,
    .hint = P::Hint::Blink,
    .copyColour = {1, 1, 1, 0},
    .blinkOn = {0, 0, 0, 1},
    .blinkOff = {0, 0, 0, 0},
    .blinkFinal = {1, 1, 1, 0},
};

namespace {
const bool registered = [] {
    eng::Registry::Declare<WebCleanerController>("WebCleanerController")
        .Base<WipeCleaner>()
        .Field("CobWebs", &WebCleanerController::CobWebs)
        .Field("tempCobwebs", &WebCleanerController::tempCobwebs)
        .Field("AnimatedSprites", &WebCleanerController::AnimatedSprites)
        .Method("HintDuration", &WebCleanerController::HintDuration)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            // CycleSprite does nothing with an empty list, so the wiping itself would still work
            // and the gap would be easy to overlook.
            if (static_cast<WebCleanerController&>(c).AnimatedSprites.empty())
                problems.push_back("AnimatedSprites is empty, so the brush shows no scrubbing");
        });
    return true;
}();
}  // namespace

}  // namespace game
