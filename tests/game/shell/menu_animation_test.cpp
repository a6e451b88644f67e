// The main menu's idle animations: pop-in and pulse of the buttons, blink and smile of the model.
#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "game/shell/main_menu_animation_controller.h"
#include "tests/game/shell/menu_test_support.h"

namespace {

using game::MainMenuAnimationController;
using menutest::kStep;

class MenuAnimation : public menutest::MenuTest {
protected:
    // A model whose child 1 carries a face mesh with the eyes (0) and smile (1) blend shapes.
    eng::SkinnedMeshRenderer* MakeModel(MainMenuAnimationController& c) {
        eng::GameObject* model = eng::World::Create("Model");
        eng::World::Create("Body", model);
        eng::GameObject* head = eng::World::Create("Head", model);
        auto mesh = eng::Mesh::Quad();
        std::vector<eng::Vec3> deltas(mesh->vertices.size(), eng::Vec3{0, 0.1f, 0});
        mesh->AddBlendShape("EyesClosed", deltas);
        mesh->AddBlendShape("Smile", deltas);
        auto* face = head->AddComponent<eng::SkinnedMeshRenderer>();
        face->mesh = mesh;
        c.model = &model->transform();
        return face;
    }
    MainMenuAnimationController* MakeController() {
        return eng::World::Create("Menu")->AddComponent<MainMenuAnimationController>();
    }
    static float ScaleX(eng::GameObject* go) { return go->transform().localScale().x; }
};

TEST_F(MenuAnimation, ButtonsPopInWithASpringAfterOneSecond) {
    auto* c = MakeController();
    std::vector<eng::GameObject*> buttons;
    for (int i = 0; i < 2; ++i) {
        buttons.push_back(eng::World::Create("Button" + std::to_string(i)));
        buttons.back()->transform().SetLocalScale(eng::Vec3::Zero());
        c->Buttons.push_back(buttons.back());
    }
    c->Buttons.push_back(nullptr);  // an empty entry is skipped

    StepUntil(1.0);
    EXPECT_EQ(ScaleX(buttons[0]), 0.0f);
    float highest = 0;
    // The tweens were made in the first frame, so they end one frame after 1.5 s.
    while (eng::Time::time() + eng::kTimeEpsilon < 1.5 + kStep) {
        Step();
        highest = std::max(highest, ScaleX(buttons[0]));
    }
    EXPECT_GT(highest, 1.05f) << "the spring overshoots before it settles";
    for (auto* b : buttons) EXPECT_EQ(b->transform().localScale(), eng::Vec3::One()) << b->name;
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(MenuAnimation, PulseStartsAfterOnePointOneSecondsAndNeverEnds) {
    auto* c = MakeController();
    std::vector<eng::GameObject*> pulsing;
    for (int i = 0; i < 3; ++i) {
        pulsing.push_back(eng::World::Create("Pulse" + std::to_string(i)));
        c->ScaleAnimateAbleObjects.push_back(pulsing.back());
    }
    StepUntil(1.1);
    for (auto* p : pulsing) EXPECT_EQ(ScaleX(p), 1.0f) << p->name;
    const double pulseStart = 1.1 + kStep;  // the tweens were made in the first frame

    // Each object goes linearly up to 1.1 over its own duration of 1 to 1.3 s and as long back to 1.
    // A frame rarely lands on the turn, so the turn is found as the frame of the largest scale.
    std::vector<double> peakAt(pulsing.size(), -1);
    std::vector<float> peak(pulsing.size(), 0), lowAfterPeak(pulsing.size(), 2);
    while (eng::Time::time() < pulseStart + 2.7) {
        Step();
        for (size_t i = 0; i < pulsing.size(); ++i) {
            float s = ScaleX(pulsing[i]);
            EXPECT_GE(s, 1.0f - 1e-5f);
            EXPECT_LE(s, 1.1f + 1e-5f);
            if (s > peak[i]) {
                peak[i] = s;
                peakAt[i] = eng::Time::time();
                lowAfterPeak[i] = 2;
            }
            lowAfterPeak[i] = std::min(lowAfterPeak[i], s);
        }
    }
    for (size_t i = 0; i < pulsing.size(); ++i) {
        const double duration = peakAt[i] - pulseStart;
        EXPECT_GE(duration, 1.0 - kStep) << i;
        EXPECT_LE(duration, 1.3 + kStep) << i;
        EXPECT_NEAR(peak[i], 1.1f, 0.003f) << i;
        EXPECT_NEAR(lowAfterPeak[i], 1.0f, 0.003f) << i << ": back to 1 within twice the duration";
    }
    EXPECT_FALSE(peakAt[0] == peakAt[1] && peakAt[1] == peakAt[2]) << "durations are drawn for each object";
    StepUntil(30);
    for (auto* p : pulsing) EXPECT_TRUE(eng::Tweens::IsTweening(p)) << p->name;
}

TEST_F(MenuAnimation, BlinkClosesTheEyesForAThirdOfASecondAtTheDrawnInterval) {
    auto* c = MakeController();
    auto* face = MakeModel(*c);
    Step();
    const float interval = c->blinkInterval();
    EXPECT_GE(interval, 2.0f);
    EXPECT_LE(interval, 4.0f);

    // Times at which the eyes closed and opened during the first two blinks.
    std::vector<double> closed, opened;
    float last = 0;
    while (eng::Time::time() < 1.5 + interval) {
        Step();
        float w = face->GetBlendShapeWeight(MainMenuAnimationController::kEyesShape);
        EXPECT_TRUE(w == 0 || w == 100) << w;
        if (w == 100 && last == 0) closed.push_back(eng::Time::time());
        if (w == 0 && last == 100) opened.push_back(eng::Time::time());
        last = w;
    }
    ASSERT_EQ(closed.size(), 2u);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NEAR(closed[0], 1.0 + kStep, kStep);
    EXPECT_NEAR(opened[0] - closed[0], 0.3, kStep);
    EXPECT_NEAR(closed[1] - closed[0], interval, kStep);
    EXPECT_NEAR(opened[1] - closed[1], 0.3, kStep);
}

// The smile's weight frame by frame: how long it rises, holds and falls, and where it ends.
struct SmileCase {
    const char* what;
    float step;
};

void PrintTo(const SmileCase& c, std::ostream* os) { *os << c.what; }

class MenuSmile : public MenuAnimation, public ::testing::WithParamInterface<SmileCase> {};

TEST_P(MenuSmile, RisesHoldsThreeSecondsAndFadesAway) {
    const float dt = GetParam().step;
    auto* c = MakeController();
    auto* face = MakeModel(*c);
    auto weight = [&] { return face->GetBlendShapeWeight(MainMenuAnimationController::kSmileShape); };

    eng::FrameLoop::Step(dt);
    const double firstCall = eng::Time::time() + 2.0;  // two seconds after the controller started
    while (eng::Time::time() + eng::kTimeEpsilon < firstCall) eng::FrameLoop::Step(dt);
    EXPECT_EQ(weight(), 0.0f);
    const double start = eng::Time::time();
    float previous = 0;
    double fullAt = -1, fallAt = -1, goneAt = -1;
    while (eng::Time::time() < start + 9) {
        eng::FrameLoop::Step(dt);
        const float w = weight();
        const double t = eng::Time::time();
        if (fullAt < 0) {
            EXPECT_GE(w, previous);
            EXPECT_LE(w - previous, 60 * dt + 1e-3f) << "rises by 60 per second";
            if (w == 100) fullAt = t;
        } else if (fallAt < 0) {
            if (w < 100) fallAt = t;
        } else if (goneAt < 0) {
            EXPECT_LE(w, previous);
            EXPECT_LE(previous - w, 60 * dt + 1e-3f) << "falls by 60 per second";
            if (w == 0) goneAt = t;
        } else {
            EXPECT_EQ(w, 0.0f) << "stays gone until the next smile";
        }
        previous = w;
    }
    ASSERT_GT(fullAt, 0) << "the smile reaches full weight";
    ASSERT_GT(goneAt, 0) << "the smile fades to nothing";
    EXPECT_NEAR(fullAt - start, 100.0 / 60, 2.5 * dt);
    EXPECT_NEAR(fallAt - fullAt, 3.0, 2.5 * dt);
    EXPECT_NEAR(goneAt - fallAt, 100.0 / 60, 2.5 * dt);

    // The next smile comes at the drawn interval after the first.
    const float interval = c->smileInterval();
    EXPECT_GE(interval, 10.0f);
    EXPECT_LE(interval, 15.0f);
    while (eng::Time::time() + eng::kTimeEpsilon < firstCall + interval) eng::FrameLoop::Step(dt);
    EXPECT_EQ(weight(), 0.0f);
    eng::FrameLoop::Step(dt);
    eng::FrameLoop::Step(dt);
    EXPECT_GT(weight(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, MenuSmile,
                         ::testing::Values(SmileCase{"sixty frames a second", 1.0f / 60},
                                           SmileCase{"slow frames", 0.1f}, SmileCase{"uneven step", 0.037f}),
                         [](const auto& info) {
                             std::string n = info.param.what;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST_F(MenuAnimation, MissingModelPartsAndEntriesAreSkipped) {
    // No model, then a model without a child 1, then a child 1 without a skinned mesh.
    for (int kind = 0; kind < 3; ++kind) {
        auto* c = MakeController();
        c->Buttons = {nullptr};
        c->ScaleAnimateAbleObjects = {nullptr};
        if (kind > 0) {
            eng::GameObject* model = eng::World::Create("Model" + std::to_string(kind));
            eng::World::Create("Body", model);
            if (kind == 2) eng::World::Create("Head", model);
            c->model = &model->transform();
        }
    }
    StepUntil(8);
    EXPECT_TRUE(logged.empty()) << logged.front();
}

}  // namespace
