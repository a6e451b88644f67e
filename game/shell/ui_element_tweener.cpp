/*
 * Plays tweens on a UI element from a list of descriptions. OnEnable and outside callers both go
 * through PlayTween, which checks the index and starts one of three routines according to the
 * tween type. Each routine waits, may set the start value, and then hands the movement to the
 * tween layer, so it ends while the tween is still running.
 */
#include "game/shell/ui_element_tweener.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace game {

namespace {

// The enum names and numbers repeat those of TweenType and have to be changed together with it.
const bool registered = [] {
    eng::Registry::DeclareEnum<TweenType>({{"position", 0}, {"rotation", 1}, {"scale", 2}});
    eng::Registry::DeclareRecord<TweenProperties>("TweenProperties")
        .Field("tweenType", &TweenProperties::tweenType)
        .Field("initialVector", &TweenProperties::initialVector)
        .Field("finalVector", &TweenProperties::finalVector)
        .Field("waitInStart", &TweenProperties::waitInStart)
        .Field("time", &TweenProperties::time)
        .Field("animationType", &TweenProperties::animationType)
        .Field("OnStartPlay", &TweenProperties::OnStartPlay)
        .Field("SuddenMove", &TweenProperties::SuddenMove);
    eng::Registry::Declare<UIElementTweener>("UIElementTweener")
        .Field("tweenProperties", &UIElementTweener::tweenProperties)
        .Field("rectTransform", &UIElementTweener::rectTransform)
        .Field("IndexesToRun", &UIElementTweener::IndexesToRun)
        .Method("PlayTween", &UIElementTweener::PlayTween);
    return true;
}();

}  // namespace

void UIElementTweener::OnEnable() {
    for (size_t i = 0; i < tweenProperties.size(); ++i)
        if (tweenProperties[i].OnStartPlay) PlayTween(static_cast<int>(i));
    // The routines work on gameObject() and transform(), not on this handle, so it may be set
    // after they are started.
    rectTransform = eng::Handle<eng::RectTransform>(gameObject().rectTransform());
}

void UIElementTweener::PlayTween(int i) {
    // The size is cast to int so that a negative index compares as negative. With three tweens, 0
    // to 2 pass, while -1 and 3 are logged and ignored.
    if (i < 0 || i >= static_cast<int>(tweenProperties.size())) {
        eng::LogWarning("UIElementTweener on " + gameObject().Path() + " has no tween " + std::to_string(i) + " (it has " +
                        std::to_string(tweenProperties.size()) + ")");
        return;
    }
    // A reference is enough here, since each routine takes its own copy. That copy matters: the
    // routine resumes after its wait, when the list may have changed.
    const TweenProperties& p = tweenProperties[static_cast<size_t>(i)];
    switch (p.tweenType) {
        case TweenType::position: StartRoutine(TweenPosition(p)); break;
        case TweenType::rotation: StartRoutine(TweenRotation(p)); break;
        case TweenType::scale: StartRoutine(TweenScale(p)); break;
    }
}

eng::Routine UIElementTweener::TweenPosition(TweenProperties p) {
    co_await eng::Seconds(p.waitInStart);
    if (p.SuddenMove) transform().SetPosition(p.initialVector);
    // Codes 33 to 38 (shake, punch, once, clamp, ping-pong, custom) take the shapes the tween
    // layer gives them; an unknown code is logged and eases linearly.
    const eng::Ease ease = eng::EaseFromCode(p.animationType);
    // One tween per axis, all with the same duration and curve, so the three axes stay in step.
    eng::Tweens::MoveAnchoredX(&gameObject(), p.finalVector.x, p.time).SetEase(ease);
    eng::Tweens::MoveAnchoredY(&gameObject(), p.finalVector.y, p.time).SetEase(ease);
    eng::Tweens::MoveAnchoredZ(&gameObject(), p.finalVector.z, p.time).SetEase(ease);
}

eng::Routine UIElementTweener::TweenRotation(TweenProperties p) {
    co_await eng::Seconds(p.waitInStart);
    if (p.SuddenMove) transform().SetLocalEulerAngles(p.initialVector);
    // The angles are interpolated as the tween layer does it: each start angle is taken to within
    // half a turn of its target, so the element turns the short way round.
    eng::Tweens::RotateEuler(&gameObject(), p.finalVector, p.time).SetEase(eng::EaseFromCode(p.animationType));
}

eng::Routine UIElementTweener::TweenScale(TweenProperties p) {
    co_await eng::Seconds(p.waitInStart);
    // Applied after the wait, so the element keeps its earlier scale until waitInStart has passed.
    transform().SetLocalScale(p.initialVector);
    eng::Tweens::Scale(&gameObject(), p.finalVector, p.time).SetEase(eng::EaseFromCode(p.animationType));
}

}  // namespace game
