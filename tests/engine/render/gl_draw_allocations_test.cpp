// Drawing a scene that does not change allocates nothing: once the first frames have sized the
// renderer's lists, a steady frame's layout, gathering, sorting and drawing reuse them; so does a
// skinned mesh whose blend shape moves each frame, and lines whose points are worked out each
// frame. Every allocation of this test program is counted (the replaced operator new below).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/text.h"
#include "gl_fixture.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// The replacements pair malloc with free, which the compiler cannot see through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }
#pragma GCC diagnostic pop

namespace {

using eng::Color32;
using rendertest::GlTest;

class GlDrawAllocations : public GlTest {
public:
    static void MakeMeshObject(eng::Vec3 at, const char* primitive) {
        eng::GameObject* go = eng::World::Create(primitive);
        go->transform().SetPosition(at);
        go->AddComponent<eng::MeshRenderer>()->primitive = primitive;
    }
};

TEST_F(GlDrawAllocations, SteadyFramesAllocateNothing) {
    // A world camera and a camera-space canvas as well as an overlay: two passes, both sorts.
    eng::Camera* camera = MakeCamera();
    eng::Canvas* overlay = MakeCanvas();
    eng::Canvas* inCamera = MakeCanvas(eng::RenderMode::ScreenSpaceCamera, camera);
    auto red = rendertest::SolidSprite(64, 64, Color32{200, 40, 40, 255});
    auto seeThrough = rendertest::SolidSprite(32, 32, Color32{40, 200, 40, 128});
    for (int i = 0; i < 12; ++i) {
        MakeElement(overlay, {static_cast<float>(20 * i), 60}, {40, 40}, {1, 1, 1, 1})->sprite = i % 2 ? red : seeThrough;
        MakeElement(inCamera, {static_cast<float>(20 * i), 120}, {30, 30}, {1, 1, 1, 0.5f})->sprite = red;
    }
    MakeElement<eng::Text>(overlay, {160, 30}, {200, 40}, {0, 0, 0, 1})->text = "steady";
    for (int i = 0; i < 6; ++i) {
        eng::GameObject* go = eng::World::Create("Sprite");
        go->transform().SetPosition({static_cast<float>(i) - 3, 1, static_cast<float>(i % 3)});
        auto* sr = go->AddComponent<eng::SpriteRenderer>();
        sr->sprite = i % 2 ? red : seeThrough;
        sr->sortingOrder = i % 2;
    }
    // A blinking face: a skinned mesh with a blend shape weighted differently every frame.
    eng::GameObject* faceObject = eng::World::Create("Face");
    faceObject->transform().SetPosition({2, -2, 1});
    auto* face = faceObject->AddComponent<eng::SkinnedMeshRenderer>();
    face->mesh = eng::Mesh::Sphere(1);
    ASSERT_TRUE(face->mesh->AddBlendShape("Blink", std::vector<eng::Vec3>(face->mesh->vertices.size(), eng::Vec3{0, -0.5f, 0})));
    face->SetBlendShapeWeight(0, 10);
    MakeMeshObject({-2, -2, 1}, "box");
    // Lines in an object's own space, whose world points are worked out every frame.
    eng::GameObject* lineObject = eng::World::Create("Line");
    lineObject->transform().SetPosition({0, -3, 0});
    auto* line = lineObject->AddComponent<eng::LineRenderer>();
    line->useWorldSpace = false;
    line->positions = {{-3, 0, 0}, {-1, 1, 0}, {1, 0, 0}, {3, 1, 0}};
    auto* grid = eng::World::Create("Grid")->AddComponent<eng::LineMesh>();
    for (int i = 0; i < 5; ++i) grid->AddSegment({static_cast<float>(i) - 2, 2, 0}, {static_cast<float>(i) - 2, 4, 0});
    Step(5);

    // The face's frames are drawn in part (around it): the first of them let the driver compile
    // what scissored drawing needs.
    long before = 0;
    for (int frame = 0; frame < 6; ++frame) {
        if (frame == 3) before = g_allocations.load();
        face->SetBlendShapeWeight(0, 20.0f + 15.0f * static_cast<float>(frame));
        // The drawing phases of a frame, as the installed renderer runs them.
        eng::Canvas::UpdateAllLayouts();
        renderer->BeginFrame(rendertest::kWidth, rendertest::kHeight);
        renderer->DrawFrame();
        renderer->EndFrame();
    }
    EXPECT_EQ(g_allocations.load() - before, 0) << "allocations in three steady frames";
    EXPECT_FALSE(renderer->lastFrameStats().fullRedraw);
    EXPECT_GT(renderer->lastFrameStats().quads, 30);
    EXPECT_EQ(renderer->lastFrameStats().meshes, 2) << "the face and the box were not drawn";
}

}  // namespace

namespace {

TEST_F(GlDrawAllocations, FramesDrawnInPartAllocateNothing) {
    // A 2D scene in which a sprite moves and a picture changes in part every frame: each frame is
    // compared with the last and drawn scissored to what changed.
    MakeCamera();
    eng::Canvas* overlay = MakeCanvas();
    auto red = rendertest::SolidSprite(64, 64, Color32{200, 40, 40, 255});
    for (int i = 0; i < 12; ++i) MakeElement(overlay, {static_cast<float>(20 * i), 60}, {40, 40}, {1, 1, 1, 0.7f})->sprite = red;
    eng::Image* moving = MakeElement(overlay, {40, 120}, {30, 30}, {1, 1, 1, 1});
    moving->sprite = red;
    auto scrubbed = rendertest::SolidPicture(32, 32, Color32{90, 60, 20, 255});
    scrubbed->KeepReadable();
    eng::Image* dirt = MakeElement(overlay, {250, 130}, {64, 64}, {1, 1, 1, 1});
    dirt->sprite = eng::Sprite::Create(scrubbed, {0, 0, 32, 32}, {0.5f, 0.5f}, 100);
    MakeElement<eng::Text>(overlay, {160, 30}, {200, 40}, {0, 0, 0, 1})->text = "steady";
    Step(5);

    // The first frames drawn in part let the driver compile what scissored drawing needs.
    long before = 0;
    for (int frame = 0; frame < 6; ++frame) {
        if (frame == 3) before = g_allocations.load();
        moving->gameObject().rectTransform()->SetAnchoredPosition({40.0f + 10.0f * static_cast<float>(frame + 1), 120});
        scrubbed->SetPixel32(frame, frame, Color32{0, 0, 0, 0});
        scrubbed->Apply();
        eng::Canvas::UpdateAllLayouts();
        renderer->BeginFrame(rendertest::kWidth, rendertest::kHeight);
        renderer->DrawFrame();
        renderer->EndFrame();
        EXPECT_FALSE(renderer->lastFrameStats().fullRedraw) << "frame " << frame;
        EXPECT_GT(renderer->lastFrameStats().drawCalls, 0) << "frame " << frame;
    }
    EXPECT_EQ(g_allocations.load() - before, 0) << "allocations in three frames drawn in part";
}

}  // namespace
