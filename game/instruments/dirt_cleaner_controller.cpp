/*
 * Configures the shared wiping behaviour of WipeCleaner for dirt spots. The code here holds no
 * wiping steps: the base class reads its settings through GetProfile and reaches the spot, copy
 * and effect lists through Parts. Those lists are matched by index, so their order matters.
 */
#include "game/instruments/dirt_cleaner_controller.h"

#include "engine/core/registry.h"
#include "engine/render/animator.h"

namespace game {

using P = WipeProfile;

// Designated initialisers must follow the order in which WipeProfile declares its members, so a
// new entry has to go in its proper place. At 0.5 alpha per second a fully opaque spot takes 2 s
// to wipe. The hint copies start at alpha 0, blink between 1 and 0, and finish at 0, so they are
// invisible outside a hint.
const WipeProfile DirtCleanerController::kProfile = {
    .instrumentName = "DirtCleaner",
    .hintType = "Dirt",
    .indication = &IndicationReferences::DirtCleanerIndication,
    .sound = &SoundController::DirtCleanerSound,
    .fingerOffsetY = -1,
    .reach = 0.4f,
    .wipesEverySpotInRange = true,
    .fadingChild = -1,
    // The spot keeps its colour and only fades; darkened as it went, it would look dirtier.
    .fadeTint = P::FadeTint::Kept,
    .fadePerSecond = 0.5f,
    .inRangeSound = P::InRangeSound::WithSpotEffect,
    .outOfRange = P::OutOfRange::SpotEffectSoundAnimator,
    .smallCueBeforeStop = false,
    .taskCueOnCompletion = true,
    .cyclesSprites = false,
    .switchesAnimator = true,
    .stopsRoutines = true,
    .spriteBackWhenReachedHand = true,
    .hint = P::Hint::Blink,
    .copyColour = {1, 1, 1, 0},
    .blinkOn = {1, 1, 1, 1},
    .blinkOff = {1, 1, 1, 0},
    .blinkFinal = {1, 1, 1, 0},
};

namespace {
const bool registered = [] {
    eng::Registry::Declare<DirtCleanerController>("DirtCleanerController")
        .Base<WipeCleaner>()
        .Field("Dirts", &DirtCleanerController::Dirts)
        .Field("DirtParticles", &DirtCleanerController::DirtParticles)
        .Field("tempDirts", &DirtCleanerController::tempDirts)
        .Method("HintDuration", &DirtCleanerController::HintDuration)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& d = static_cast<DirtCleanerController&>(c);
            // Five spots with four effects are reported, as the last spot would have none; surplus
            // effects pass.
            if (d.DirtParticles.size() < d.Dirts.size())
                problems.push_back("DirtParticles needs an effect for every spot of Dirts");
            // Needed because the profile sets switchesAnimator.
            if (!d.gameObject().GetComponent<eng::Animator>())
                problems.push_back("the dirt cleaner needs an Animator for its scrubbing animation");
        });
    return true;
}();
}  // namespace

}  // namespace game
