/*
 * Runs the flush from a tool broadcast to the completion event. The "FlushOut" broadcast brings
 * the chain in, a tap reaches InstrumentIsCaptured, and that starts FlushingAnimation, which steps
 * through the frames, recolours the bowl water on the way, sends the chain off and raises the
 * event. Sound and overlay image are switched on and off by the same routine, so it has to run to
 * its end to leave both off.
 */
#include "game/instruments/chain_controller.h"

#include "engine/core/registry.h"
#include "engine/ui/button.h"
#include "game/instruments/flush_animation_controller.h"
#include "game/shell/sound_controller.h"
#include "game/shell/ui_element_tweener.h"
#include "game/stage/game_manager.h"
#include "game/stage/input_handler.h"

namespace game {

void ChainController::OnEnable() { GameManager::NewTool.Add(this, &ChainController::InstrumentChangeEventReciever); }

void ChainController::OnDisable() { GameManager::NewTool.Remove(this, &ChainController::InstrumentChangeEventReciever); }

void ChainController::OnStart() { RecordPlaces(); }

// Names other than "FlushOut" are ignored, since the broadcast carries the name of whichever tool
// is called.
void ChainController::InstrumentChangeEventReciever(std::string name) {
    if (name == "FlushOut") Enter(false);
}

void ChainController::InstrumentIsCaptured() {
    if (auto* tweener = gameObject().GetComponent<UIElementTweener>()) tweener->PlayTween(kPullTween);
    // Dragging goes off before the flush starts, so that a second tap does not start a second
    // flush over the first.
    SetDraggable(&gameObject(), false);
    InputHandler::SelectedReference = nullptr;
    StartRoutine(FlushingAnimation());
}

// An empty frame list skips the loop, yet the sound is still stopped and the completion still
// raised.
eng::Routine ChainController::FlushingAnimation() {
    SoundController::Play(&SoundController::FlushSound);
    if (FlushWaterAnimationDisplayImage) FlushWaterAnimationDisplayImage->SetEnabled(true);
    for (size_t i = 0; i < AnimatedSprites.size(); ++i) {
        if (FlushWaterAnimationDisplayImage) FlushWaterAnimationDisplayImage->sprite = AnimatedSprites[i];
        co_await FrameEnds(kFramesPerSprite);
        // Tested after the wait, so the frame at index 12, the thirteenth, has had its time: 13
        // frames of six make 78 frames before the water changes. A shorter list never gets here.
        if (i == kBlueAfter && FlushBaseWater)
            if (auto* water = FlushBaseWater->gameObject().GetComponent<FlushAnimationController>()) water->ChangeWater();
    }
    SoundController::Stop(&SoundController::FlushSound);
    if (FlushWaterAnimationDisplayImage) FlushWaterAnimationDisplayImage->SetEnabled(false);
    // The move is not awaited, so the completion below is raised while the chain is still waiting
    // out its 1 s delay.
    MoveInstrument(ChainDefaultPositionOutCamera, eng::Ease::EaseOutExpo, kLeaveDelay);
    DelegateObject.Raise();
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<ChainController>("ChainController")
        .Base<HandedInstrument>()
        .Field("ChainDummy", &ChainController::ChainDummy)
        .Field("AnimatedSprites", &ChainController::AnimatedSprites)
        .Field("FlushWaterAnimationDisplayImage", &ChainController::FlushWaterAnimationDisplayImage)
        .Field("FlushBaseWater", &ChainController::FlushBaseWater)
        .Method("InstrumentChangeEventReciever", &ChainController::InstrumentChangeEventReciever)
        .Method("FlushingAnimation", &ChainController::FlushingAnimation)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& ch = static_cast<ChainController&>(c);
            eng::GameObject& self = ch.gameObject();
            if (!self.GetComponent<eng::Button>() || self.tag != kSelectableTag)
                problems.push_back("the chain needs a button and the tag \"Selectable\" to be tapped");
            auto* tweener = self.GetComponent<UIElementTweener>();
            // Index 1 is the second tween, so a list with just one entry is reported as well.
            if (!tweener || tweener->tweenProperties.size() <= ChainController::kPullTween)
                problems.push_back("the chain needs a UIElementTweener whose tween 1 is the pull");
            if (!ch.ChainDummy) problems.push_back("ChainDummy is missing, so the chain never comes into view");
            if (!ch.FlushWaterAnimationDisplayImage) problems.push_back("FlushWaterAnimationDisplayImage is missing, so no flush shows");
            if (!ch.FlushBaseWater || !ch.FlushBaseWater->gameObject().GetComponent<FlushAnimationController>())
                problems.push_back("FlushBaseWater needs the bowl water with its FlushAnimationController");
            // Twelve frames end at index 11 and are reported; thirteen are the fewest that pass.
            if (ch.AnimatedSprites.size() <= ChainController::kBlueAfter)
                problems.push_back("AnimatedSprites needs at least 13 flush frames, or the bowl never turns blue");
        });
    return true;
}();
}  // namespace

}  // namespace game
