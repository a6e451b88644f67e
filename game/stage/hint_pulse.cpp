#include "game/stage/hint_pulse.h"

#include "engine/core/transform.h"
#include "engine/tween/tween.h"

namespace game {

namespace {
constexpr float kPulseScale = 1.2f;
constexpr float kPulseTime = 0.3f;
}  // namespace

void StartHintPulse(eng::GameObject* go) {
    if (!go || IsHintPulsing(go)) return;
    eng::Tweens::Scale(go, eng::Vec3::One() * kPulseScale, kPulseTime)
        .SetEase(eng::Ease::Linear)
        .SetLoop(eng::LoopType::PingPong)
        .SetName(std::string(kHintTweenName));
}

void RestartHintPulse(eng::GameObject* go) {
    if (!go) return;
    StopHintPulse(go);
    StartHintPulse(go);
}

void StopHintPulse(eng::GameObject* go) {
    if (!go) return;
    eng::Tweens::Cancel(go, kHintTweenName);
    go->transform().SetLocalScale(eng::Vec3::One());
}

bool IsHintPulsing(eng::GameObject* go) { return go && eng::Tweens::IsTweening(go, kHintTweenName); }

}  // namespace game
