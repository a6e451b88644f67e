/*
 * Runs the pipe's work as one routine that waits for fixed times and not for the tweens it starts.
 * Sucking moves the pipe, then starts the frame routine and two value tweens whose callbacks write
 * the height and alpha of WaterCenter. The tweens and the last wait share kDrainTime, so the pipe
 * leaves just as the water has drained.
 */
#include "game/instruments/suction_controller.h"

#include "engine/core/registry.h"
#include "engine/ui/image.h"

namespace game {

// The frame count is 0 because this pipe changes its pictures by seconds, in
// SucktionPipeAnimation, and Parts hands over no animated sprites.
const AutomaticProfile SuctionController::kProfile = {
    .instrumentName = "SuctionPipe",
    .reach = 2.0f,
    .sound = &SoundController::WaterSuction,
    .tilt = -45,
    .approachEase = eng::Ease::Linear,
    .release = AutomaticProfile::Return::Spring,
    .framesPerSprite = 0,
    .animatesWhileHeld = false,
    .doneWhenWorkStarts = false,
    .spriteBackOnRelease = false,
};

eng::Routine SuctionController::Sucking() {
    co_await eng::EndOfFrame();
    // With no Target the pipe approaches its own position, and the rest of the timeline runs
    // unchanged.
    Approach(Target ? Target->position() : transform().position());
    co_await eng::Seconds(kMoveTime);
    // The handle is kept so that the endless frame routine can be stopped alone, while Sucking
    // carries on.
    m_animation = StartRoutine(SucktionPipeAnimation());
    eng::GameObject* self = &gameObject();
    // Expo-out does most of its change early: halfway, at 1.5 s, about 97 percent is covered and
    // the height is already near 325.
    eng::Tweens::Value(self, kFloodHeight, kDrainedHeight, kDrainTime, [this](float a) { OnFloodLevelDown(a); })
        .SetEase(eng::Ease::EaseOutExpo);
    eng::Tweens::Value(self, 1.0f, 0.0f, kDrainTime, [this](float a) { OnFloodDrying(a); }).SetEase(eng::Ease::EaseOutExpo);
    co_await eng::Seconds(kDrainTime);
    // The frames stop first, or the next one would replace the default sprite.
    StopRoutine(m_animation);
    PutDefaultSpriteBack();
    MoveInstrument(OutPlace(), eng::Ease::Linear);
    TiltBack();
    Finish();
}

eng::Routine SuctionController::SucktionPipeAnimation() {
    // An empty list would break both the index and the modulo below.
    if (AnimatedSprites.empty()) co_return;
    for (size_t i = 0;; i = (i + 1) % AnimatedSprites.size()) {
        ShowSprite(&gameObject(), AnimatedSprites[i]);
        co_await eng::Seconds(kFrameTime);
    }
}

void SuctionController::OnFloodLevelDown(float a) {
    // The width is read back unchanged; with the pivot at the bottom edge, only the surface moves,
    // by 120.4 units in all.
    if (WaterCenter) WaterCenter->SetSize({WaterCenter->size().x, a});
}

void SuctionController::OnFloodDrying(float a) {
    if (!WaterCenter) return;
    if (auto* image = WaterCenter->gameObject().GetComponent<eng::Image>()) image->color.a = a;
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<SuctionController>("SuctionController")
        .Base<AutomaticInstrument>()
        .Field("WaterCenter", &SuctionController::WaterCenter)
        .Field("Target", &SuctionController::Target)
        .Field("SuctionPipeDummy", &SuctionController::SuctionPipeDummy)
        .Field("AnimatedSprites", &SuctionController::AnimatedSprites)
        .Field("DefaultSprite", &SuctionController::DefaultSprite)
        .Method("Sucking", &SuctionController::Sucking)
        .Method("SucktionPipeAnimation", &SuctionController::SucktionPipeAnimation)
        .Method("OnFloodLevelDown", &SuctionController::OnFloodLevelDown)
        .Method("OnFloodDrying", &SuctionController::OnFloodDrying)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& s = static_cast<SuctionController&>(c);
            if (s.WaterCenter) {
                if (!s.WaterCenter->gameObject().GetComponent<eng::Image>())
                    problems.push_back("WaterCenter needs the water's image, whose alpha the pipe lowers");
                if (s.WaterCenter->pivot().y != 0)
                    problems.push_back("WaterCenter needs its pivot at its bottom edge (pivot y 0), so the water sinks from its surface");
            }
            if (!s.Target) problems.push_back("Target is missing, so the pipe sucks where it was dropped");
            if (s.AnimatedSprites.empty()) problems.push_back("AnimatedSprites is empty, so the pipe shows no sucking");
            if (!s.DefaultSprite) problems.push_back("DefaultSprite is missing, so the pipe keeps its last frame");
        });
    return true;
}();
}  // namespace

}  // namespace game
