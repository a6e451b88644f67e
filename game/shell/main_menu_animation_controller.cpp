/*
 * Brings the main menu to life: OnStart sets off the scale tweens and two repeating calls, one for
 * blinking and one for smiling. The repeating and delayed calls name their methods by string, so
 * those strings have to match the names registered here. Blink and smile drive separate blend
 * shapes of one face mesh and can overlap without overwriting each other.
 */
#include "game/shell/main_menu_animation_controller.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/render/mesh_renderer.h"
#include "engine/time/clock.h"
#include "engine/tween/tween.h"

namespace game {

namespace {

const bool registered = [] {
    eng::Registry::Declare<MainMenuAnimationController>("MainMenuAnimationController")
        .Field("Buttons", &MainMenuAnimationController::Buttons)
        .Field("ScaleAnimateAbleObjects", &MainMenuAnimationController::ScaleAnimateAbleObjects)
        .Field("model", &MainMenuAnimationController::model)
        .Method("ModelEyes", &MainMenuAnimationController::ModelEyes)
        .Method("OpenEyes", &MainMenuAnimationController::OpenEyes)
        .Method("ModelSmile", &MainMenuAnimationController::ModelSmile)
        .Method("Smileface", &MainMenuAnimationController::Smileface)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& m = static_cast<MainMenuAnimationController&>(c);
            eng::GameObject* face = m.model ? m.model->gameObject().child(1) : nullptr;
            auto* mesh = face ? face->GetComponent<eng::SkinnedMeshRenderer>() : nullptr;
            if (!mesh || mesh->blendShapeCount() < 2)
                problems.push_back("model needs a skinned mesh with the eyes (0) and smile (1) blend shapes on its child 1");
        });
    return true;
}();

}  // namespace

void MainMenuAnimationController::OnStart() {
    for (auto& button : Buttons)
        if (button) eng::Tweens::Scale(button.Get(), eng::Vec3::One(), 0.5f).SetDelay(1.0f).SetEase(eng::Ease::Spring);
    for (auto& pulsing : ScaleAnimateAbleObjects) {
        if (!pulsing) continue;
        // Each object draws its own duration, so the pulses drift out of step with one another.
        eng::Tweens::Scale(pulsing.Get(), eng::Vec3::One() * 1.1f, eng::Random::Range(1.0f, 1.3f))
            .SetDelay(1.1f)
            .SetEase(eng::Ease::Linear)
            .SetLoop(eng::LoopType::PingPong);
    }
    // Both intervals are drawn once, so the rhythm stays even until OnStart runs again.
    m_blinkInterval = eng::Random::Range(2.0f, 4.0f);
    m_smileInterval = eng::Random::Range(10.0f, 15.0f);
    CallRepeating("ModelEyes", 1.0f, m_blinkInterval);
    CallRepeating("ModelSmile", 2.0f, m_smileInterval);
}

// Gives nullptr when the model, its child 1 or the skinned mesh is missing; SetFace then does
// nothing.
eng::SkinnedMeshRenderer* MainMenuAnimationController::Face() const {
    if (!model) return nullptr;
    eng::GameObject* face = model->gameObject().child(1);
    return face ? face->GetComponent<eng::SkinnedMeshRenderer>() : nullptr;
}

void MainMenuAnimationController::SetFace(int shape, float weight) const {
    if (auto* face = Face()) face->SetBlendShapeWeight(shape, weight);
}

void MainMenuAnimationController::ModelEyes() {
    SetFace(kEyesShape, 100);
    // The blink must end before the next one starts, and the interval can be as short as 2
    // seconds.
    CallLater("OpenEyes", kBlinkLength);
}

void MainMenuAnimationController::OpenEyes() { SetFace(kEyesShape, 0); }

// No check is made for a smile still running. The interval, at least 10 seconds, has to outlast
// the rise, hold and fade, or two routines would write the same shape.
void MainMenuAnimationController::ModelSmile() { StartRoutine(Smileface()); }

eng::Routine MainMenuAnimationController::Smileface() {
    // Each frame shows the weight reached so far. The last frame of each way shows the end weight
    // itself, so the smile is full while it is held and gone once it has faded, whatever the frame
    // times were.
    float weight = 0;
    // The weight is shown before it is tested. If a frame adds 8 to 96, the next one shows 104
    // clamped to 100 and then leaves the loop. Scaling by the frame time keeps the speed the same
    // at different frame rates.
    for (;;) {
        co_await eng::EndOfFrame();
        SetFace(kSmileShape, std::min(weight, 100.0f));
        if (weight >= 100) break;
        weight += kSmileSpeed * eng::Time::deltaTime();
    }
    co_await eng::Seconds(kSmileHold);
    // Drops the overshoot of the rise, such as 104, so the fade starts from the weight on screen.
    weight = 100;
    for (;;) {
        co_await eng::EndOfFrame();
        SetFace(kSmileShape, std::max(weight, 0.0f));
        if (weight <= 0) break;
        weight -= kSmileSpeed * eng::Time::deltaTime();
    }
}

}  // namespace game
