/*
 * Checks how a sprite's pixel rectangle, pivot and pixels-per-unit value become local bounds,
 * world bounds, quad corners and texture coordinates. The fixture starts a frame loop run before
 * each test and ends it afterwards, and the renderers are made and read in between. Tests change
 * the flips or the transform of a live renderer and read again, so the results must follow its
 * current state and not the state it was created with.
 */
#include "engine/render/sprite_renderer.h"

#include <gtest/gtest.h>

#include "engine/core/frame_loop.h"
#include "render_test_support.h"

using eng::Picture;
using eng::Rect;
using eng::Sprite;
using eng::SpriteRenderer;
using eng::Vec2;
using eng::Vec3;

namespace {

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

class SpriteRendererTest : public ::testing::Test {
protected:
    void SetUp() override { eng::FrameLoop::StartRun(1); }
    void TearDown() override { eng::FrameLoop::EndRun(); }
    // A 200 x 100 pixel sprite on a larger picture.
    static std::shared_ptr<Sprite> MakeSprite(Vec2 pivot, float ppu) {
        // At 100 pixels per unit this measures 2 x 1 units. The offset {16, 8} inside the 256 x
        // 128 picture may show only in the texture coordinates, not in the bounds.
        return Sprite::Create(std::make_shared<Picture>(256, 128), {16, 8, 200, 100}, pivot, ppu);
    }
    SpriteRenderer* MakeRenderer(std::shared_ptr<Sprite> sprite) {
        return rendertest::MakeActive<SpriteRenderer>("Sprite", [&](SpriteRenderer& r) { r.sprite = sprite; });
    }
};

TEST_F(SpriteRendererTest, LocalBoundsComeFromPivotAndPixelsPerUnit) {
    struct Case {
        const char* what;
        Vec2 pivot;
        float ppu;
        bool flipX, flipY;
        Rect expected;
    } cases[] = {
        {"centred, 100 per unit", {0.5f, 0.5f}, 100, false, false, {-1, -0.5f, 2, 1}},
        {"bottom left, 50 per unit", {0, 0}, 50, false, false, {0, 0, 4, 2}},
        {"foot in the middle, 200 per unit", {0.5f, 0}, 200, false, false, {-0.5f, 0, 1, 0.5f}},
        {"top right", {1, 1}, 100, false, false, {-2, -1, 2, 1}},
        {"bottom left mirrored in x", {0, 0}, 100, true, false, {-2, 0, 2, 1}},
        {"quarter pivot mirrored in both", {0.25f, 0.25f}, 100, true, true, {-1.5f, -0.75f, 2, 1}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* r = MakeRenderer(MakeSprite(c.pivot, c.ppu));
        r->flipX = c.flipX;
        r->flipY = c.flipY;
        // In the last case x runs from -0.25 * 2 = -0.5 to 1.5 before the flip. Mirroring about
        // the pivot turns that into -1.5 to 0.5, so the rectangle starts at -1.5 and keeps its
        // width of 2.
        EXPECT_EQ(r->localBounds(), c.expected);
    }
}

TEST_F(SpriteRendererTest, WorldBoundsFollowPositionScaleRotationAndParent) {
    auto* r = MakeRenderer(MakeSprite({0, 0}, 100));  // 2 x 1 units from the pivot up and right
    r->transform().SetPosition({3, 4, 5});
    auto b = r->worldBounds();
    ExpectNear(b.min, {3, 4, 5});
    ExpectNear(b.max, {5, 5, 5});

    r->transform().SetLocalScale({2, 3, 1});
    b = r->worldBounds();
    ExpectNear(b.min, {3, 4, 5});
    // Scaling works outward from the pivot, which stays at the position: 3 + 2 * 2 = 7 and 4 + 1 *
    // 3 = 7.
    ExpectNear(b.max, {7, 7, 5});

    // A quarter turn about z puts the width along y and the height along -x.
    r->transform().SetLocalScale({1, 1, 1});
    r->transform().SetLocalEulerAngles({0, 0, 90});
    b = r->worldBounds();
    ExpectNear(b.min, {2, 4, 5});
    ExpectNear(b.max, {3, 6, 5});

    auto* parent = eng::World::Create("Canvas");
    parent->transform().SetLocalScale({0.5f, 0.5f, 1});
    r->transform().SetLocalEulerAngles({0, 0, 0});
    r->gameObject().SetParent(parent, false);
    r->transform().SetLocalPosition({2, 2, 0});
    b = r->worldBounds();
    // The parent's scale halves the local position as well as the size: 2 * 0.5 = 1 for the
    // corner, then 1 + 1 and 1 + 0.5 for the far one.
    ExpectNear(b.min, {1, 1, 0});
    ExpectNear(b.max, {2, 1.5f, 0});
}

TEST_F(SpriteRendererTest, CornersAndTextureCoordinatesAgreeUnderFlips) {
    auto* r = MakeRenderer(MakeSprite({0, 0}, 100));
    Vec3 corners[4];
    Vec2 uv[4];
    r->GetWorldCorners(corners);
    r->GetUvCorners(uv);
    ExpectNear(corners[0], {0, 0, 0});
    ExpectNear(corners[2], {2, 1, 0});
    EXPECT_FLOAT_EQ(uv[0].x, 16.0f / 256);
    EXPECT_FLOAT_EQ(uv[2].y, 108.0f / 128);

    // Mirrored in x: the quad moves to the other side of the pivot and its left corner shows the
    // sprite's right edge.
    r->flipX = true;
    r->GetWorldCorners(corners);
    r->GetUvCorners(uv);
    ExpectNear(corners[0], {-2, 0, 0});
    // The sprite's right edge lies at pixel 16 + 200 = 216 of the picture.
    EXPECT_FLOAT_EQ(uv[0].x, 216.0f / 256);
    EXPECT_FLOAT_EQ(uv[3].x, 16.0f / 256);
    EXPECT_FLOAT_EQ(uv[0].y, 8.0f / 128);
}

TEST_F(SpriteRendererTest, WithoutASpriteBoundsAreEmptyAndColourIsTheSpriteKind) {
    auto* r = MakeRenderer(nullptr);
    EXPECT_EQ(r->localBounds(), (Rect{}));
    EXPECT_TRUE(r->worldBounds().Empty());
    eng::ColorTarget* target = r;
    EXPECT_EQ(target->ColorKind(), 1);
    target->SetColor({0.5f, 0.25f, 1, 0.5f});
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(r->color, (eng::Color{0.5f, 0.25f, 1, 0.5f}));
    EXPECT_EQ(target->GetColor(), r->color);
}

}  // namespace
