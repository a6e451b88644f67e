// Particle effects inside canvases draw as part of the canvas, at their place in its hierarchy: in
// front of the graphics before them (a full-screen picture of a stage) and under the graphics after
// them, and not a second time with the world's particles. Canvases draw in their sorting order, and
// a nested canvas that is switched off hides what is in it.
#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "gl_fixture.h"

namespace {

using eng::Color;
using eng::Color32;
using eng::Vec2;
using rendertest::GlTest;

constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kBlack{0, 0, 0, 255};

class GlCanvasParticles : public GlTest {
protected:
    // A full-screen blue picture, then a red dot 40 pixels across at the middle of the screen that
    // stays where it is, then a white square over the dot's right half.
    void BuildStage(eng::Canvas* canvas, float dotSize) {
        eng::Image* back = MakeElement(canvas, {0, 0}, {0, 0}, {0, 0, 1, 1});
        back->rectTransform()->SetAnchorMax({1, 1});
        back->rectTransform()->SetPivot({0, 0});

        eng::GameObject* go = eng::World::Create("Burst", &canvas->gameObject(), true);
        go->SetActive(false);
        go->rectTransform()->SetAnchorMin({0, 0});
        go->rectTransform()->SetAnchorMax({0, 0});
        go->rectTransform()->SetAnchoredPosition({160, 90});
        burst = go->AddComponent<eng::ParticleSystem>();
        burst->loop = false;
        burst->duration = 1;
        burst->burstCount = 1;
        burst->emissionRate = 0;
        burst->startSpeed = 0;
        burst->shapeRadius = 0;
        burst->startLifetime = 100;
        burst->startSize = dotSize;
        burst->startColor = burst->endColor = Color{1, 0, 0, 1};
        go->SetActive(true);

        MakeElement(canvas, {175, 90}, {20, 20}, {1, 1, 1, 1});
    }

    eng::ParticleSystem* burst = nullptr;
};

TEST_F(GlCanvasParticles, BurstInACanvasDrawsInFrontOfTheGraphicsBeforeItAndUnderThoseAfterIt) {
    eng::Camera* cam = MakeCamera();
    struct Case {
        const char* what;
        eng::RenderMode mode;
        float dotSize;  // world units: 10 / 180 of a unit is a pixel through the camera, 1 in an overlay
    } cases[] = {
        {"camera canvas", eng::RenderMode::ScreenSpaceCamera, 40 * 10.0f / rendertest::kHeight},
        {"overlay canvas", eng::RenderMode::ScreenSpaceOverlay, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Canvas* canvas = MakeCanvas(c.mode, c.mode == eng::RenderMode::ScreenSpaceCamera ? cam : nullptr);
        canvas->planeDistance = 5;
        BuildStage(canvas, c.dotSize);
        Step();
        ASSERT_EQ(burst->particleCount(), 1);
        // The dot shows in front of the full-screen picture; the square after it in the canvas covers it.
        EXPECT_COLOR_NEAR(Pixel(152, 90), kRed, 2);
        EXPECT_COLOR_NEAR(Pixel(170, 90), kWhite, 2);
        EXPECT_COLOR_NEAR(Pixel(300, 20), kBlue, 2);
        // Two pictures and one particle: the world's pass leaves the effect to its canvas.
        EXPECT_EQ(renderer->lastFrameStats().quads, 3);

        // A canvas that is switched off hides its effects with its graphics.
        canvas->SetEnabled(false);
        Step();
        EXPECT_EQ(burst->particleCount(), 1);
        EXPECT_COLOR_NEAR(Pixel(152, 90), kBlack, 2);
        EXPECT_EQ(renderer->lastFrameStats().quads, 0);
        eng::World::Destroy(&canvas->gameObject());
        Step();
    }
}

TEST_F(GlCanvasParticles, CanvasesDrawInSortingOrderAndASwitchedOffNestedCanvasHidesItsContents) {
    MakeCamera();
    eng::Canvas* first = MakeCanvas();
    first->sortingOrder = 1;
    MakeElement(first, {100, 90}, {60, 60}, {1, 0, 0, 1});
    eng::Canvas* second = MakeCanvas();
    MakeElement(second, {120, 90}, {60, 60}, {0, 0, 1, 1});
    eng::GameObject* inner = eng::World::Create("Inner", &second->gameObject(), true);
    inner->rectTransform()->SetAnchorMin({0, 0});
    inner->rectTransform()->SetAnchorMax({1, 1});
    inner->rectTransform()->SetSizeDelta({0, 0});
    eng::Canvas* nested = inner->AddComponent<eng::Canvas>();
    eng::GameObject* dot = eng::World::Create("Dot", inner, true);
    dot->rectTransform()->SetAnchorMin({0, 0});
    dot->rectTransform()->SetAnchorMax({0, 0});
    dot->rectTransform()->SetSizeDelta({20, 20});
    dot->rectTransform()->SetAnchoredPosition({250, 90});
    dot->AddComponent<eng::Image>();
    Step();
    EXPECT_COLOR_NEAR(Pixel(110, 90), kRed, 2);  // the canvas of the higher order is on top
    EXPECT_COLOR_NEAR(Pixel(250, 90), kWhite, 2);

    second->sortingOrder = 2;
    nested->SetEnabled(false);
    Step();
    EXPECT_COLOR_NEAR(Pixel(110, 90), kBlue, 2);
    EXPECT_COLOR_NEAR(Pixel(250, 90), kBlack, 2);
    EXPECT_EQ(renderer->lastFrameStats().quads, 2);
}

}  // namespace
