#include "game/stage/hint_pulse.h"

#include <algorithm>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

namespace game {

namespace {
constexpr float kPulseTime = 0.3f;
// The ring is this much wider than the larger side of what it marks, and never narrower than
// kGlowMinSide units, so a small crumb gets a ring a child sees too. Around what swells (a pulsing
// piece, a place) the ring is closer, since it swells with it.
constexpr float kGlowAround = 1.35f;
constexpr float kSwellingGlowAround = 1.2f;
constexpr float kGlowMinSide = 190;
// The glow of a place swells by a quarter with each beat.
constexpr float kPlaceBeatScale = 1.25f;
constexpr std::string_view kPlaceTweenName = "HintPlace";

eng::GameObject* FindGlow(const eng::GameObject* target) {
    if (!target) return nullptr;
    for (int i = target->childCount(); i-- > 0;)
        if (eng::GameObject* child = target->child(i); child && child->name == kHintGlowName) return child;
    return nullptr;
}

eng::GameObject* MakeGlow(eng::GameObject* target, float around) {
    if (eng::GameObject* glow = FindGlow(target)) return glow;
    const eng::RectTransform* marked = target->rectTransform();
    if (!marked) return nullptr;  // only UI elements are marked
    auto sprite = eng::Assets::Load<eng::Sprite>(kHintGlowPicture);
    if (!sprite) {
        eng::LogWarning(std::string("Hints: the glow picture ") + kHintGlowPicture + " is missing; hints show without it");
        return nullptr;
    }
    eng::GameObject* glow = eng::World::Create(std::string(kHintGlowName), target, true);
    eng::RectTransform* rt = glow->rectTransform();
    rt->SetAnchorMin({0.5f, 0.5f});
    rt->SetAnchorMax({0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition({0, 0});
    const eng::Vec2 size = marked->size();
    const float side = std::max(std::max(size.x, size.y) * around, kGlowMinSide);
    rt->SetSizeDelta({side, side});
    auto* image = glow->AddComponent<eng::Image>();
    image->sprite = sprite;
    image->raycastTarget = false;
    glow->SetActive(false);
    return glow;
}
}  // namespace

void StartHintPulse(eng::GameObject* go, HintPulseLook look) {
    if (!go || IsHintPulsing(go)) return;
    eng::Tweens::Scale(go, eng::Vec3::One() * kHintPulseScale, kPulseTime)
        .SetEase(eng::Ease::Linear)
        .SetLoop(eng::LoopType::PingPong)
        .SetName(std::string(kHintTweenName));
    if (look == HintPulseLook::SwellAndGlow) ShowHintGlow(go, true, kSwellingGlowAround);
}

void RestartHintPulse(eng::GameObject* go, HintPulseLook look) {
    if (!go) return;
    StopHintPulse(go);
    StartHintPulse(go, look);
}

void StopHintPulse(eng::GameObject* go) {
    if (!go) return;
    eng::Tweens::Cancel(go, kHintTweenName);
    go->transform().SetLocalScale(eng::Vec3::One());
    ShowHintGlow(go, false);
}

bool IsHintPulsing(eng::GameObject* go) { return go && eng::Tweens::IsTweening(go, kHintTweenName); }

void ShowHintGlow(eng::GameObject* target, bool on) { ShowHintGlow(target, on, kGlowAround); }

void ShowHintGlow(eng::GameObject* target, bool on, float around) {
    if (!target) return;
    eng::GameObject* glow = on ? MakeGlow(target, around) : FindGlow(target);
    if (!glow) return;
    if (!on) eng::Tweens::Cancel(glow, kPlaceTweenName);
    glow->SetActive(on);
}

bool IsHintGlowShown(const eng::GameObject* target) {
    const eng::GameObject* glow = FindGlow(target);
    return glow && glow->activeSelf();
}

void ShowHintPlace(eng::GameObject* place, std::function<void()> ended) {
    if (!place) return;
    ShowHintGlow(place, true, kSwellingGlowAround);
    eng::GameObject* glow = FindGlow(place);
    if (!glow) return;
    eng::Tweens::Cancel(glow, kPlaceTweenName);
    glow->transform().SetLocalScale(eng::Vec3::One());
    // Swells of the pieces' own 0.3 s out and 0.3 s back, so place and pieces beat together; a
    // count of ping-pong loops counts each out and back once.
    const int beats = static_cast<int>(kHintPlaceSeconds / (2 * kPulseTime) + 0.5f);
    eng::Tweens::Scale(glow, eng::Vec3::One() * kPlaceBeatScale, kPulseTime)
        .SetEase(eng::Ease::Linear)
        .SetLoop(eng::LoopType::PingPong, beats)
        .SetName(std::string(kPlaceTweenName))
        .SetOnComplete([handle = eng::Handle<eng::GameObject>(glow), ended = std::move(ended)] {
            if (eng::GameObject* g = handle.Get()) {
                g->transform().SetLocalScale(eng::Vec3::One());
                g->SetActive(false);
            }
            if (ended) ended();
        });
}

}  // namespace game
