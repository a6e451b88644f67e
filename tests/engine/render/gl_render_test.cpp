// The GL back end drawing small scenes headless at 320 x 180, checked by reading back a few pixels
// whose colours the scene fixes.
#include <gtest/gtest.h>

#include "engine/render/gl/gl_api.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text/text_system.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "engine/render/gl/gl_textures.h"
#include "gl_fixture.h"

namespace {

using eng::Color;
using eng::Color32;
using eng::Vec2;
using eng::Vec3;
using rendertest::GlTest;

constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kBlack{0, 0, 0, 255};
constexpr Color kBackground{0.2f, 0.4f, 0.6f, 1};
constexpr Color32 kBackground32{51, 102, 153, 255};

// World units of the test camera map to 18 pixels, with the origin at pixel (160, 90).
constexpr float kPixelsPerUnit = 18;
int ScreenX(float x) { return static_cast<int>(160 + x * kPixelsPerUnit); }
int ScreenY(float y) { return static_cast<int>(90 + y * kPixelsPerUnit); }

eng::SpriteRenderer* MakeSprite(Vec3 position, std::shared_ptr<eng::Sprite> sprite, int order = 0) {
    eng::GameObject* go = eng::World::Create("Sprite");
    go->transform().SetPosition(position);
    auto* sr = go->AddComponent<eng::SpriteRenderer>();
    sr->sprite = std::move(sprite);
    sr->sortingOrder = order;
    return sr;
}

eng::MeshRenderer* MakeMesh(Vec3 position, const std::string& primitive, Color color, Vec3 scale = {2, 2, 2}) {
    eng::GameObject* go = eng::World::Create("Mesh");
    go->transform().SetPosition(position);
    go->transform().SetLocalScale(scale);
    auto* mr = go->AddComponent<eng::MeshRenderer>();
    mr->primitive = primitive;
    mr->materialColor = color;
    return mr;
}

using GlRender = GlTest;

TEST_F(GlRender, SceneShowsBackgroundSpriteMeshCameraCanvasAndOverlayInTheirPlaces) {
    eng::Camera* cam = MakeCamera(kBackground);
    MakeSprite({-5, 2, 0}, rendertest::SolidSprite(100, 100, kRed));
    MakeMesh({4, -2, 0}, "box", {0, 1, 0, 1});
    eng::Canvas* camCanvas = MakeCanvas(eng::RenderMode::ScreenSpaceCamera, cam);
    camCanvas->planeDistance = 5;
    MakeElement(camCanvas, {160, 90}, {40, 20}, {0, 0, 1, 1});
    eng::Canvas* overlay = MakeCanvas();
    MakeElement(overlay, {300, 20}, {20, 20}, {1, 1, 0, 1});
    MakeElement(overlay, {175, 90}, {10, 10}, {1, 1, 1, 1});  // over the camera canvas's image
    Step();

    EXPECT_COLOR_NEAR(Pixel(10, 170), kBackground32, 2);
    EXPECT_COLOR_NEAR(Pixel(ScreenX(-5), ScreenY(2)), kRed, 2);
    EXPECT_COLOR_NEAR(Pixel(ScreenX(-5) + 12, ScreenY(2)), kBackground32, 2);  // beyond the sprite's half width of 9
    EXPECT_COLOR_NEAR(Pixel(150, 90), kBlue, 2);
    EXPECT_COLOR_NEAR(Pixel(175, 90), kWhite, 2);
    EXPECT_COLOR_NEAR(Pixel(300, 20), (Color32{255, 255, 0, 255}), 2);

    // The box's face towards the camera is lit, but by less than the full light.
    const Color32 box = Pixel(ScreenX(4), ScreenY(-2));
    EXPECT_LE(box.r, 2);
    EXPECT_LE(box.b, 2);
    EXPECT_GT(box.g, 110);
    EXPECT_LT(box.g, 250);
    EXPECT_EQ(renderer->lastFrameStats().cameras, 1);
}

TEST_F(GlRender, FilledImagesShowTheirFractionFromTheirOrigin) {
    MakeCamera();
    eng::Canvas* overlay = MakeCanvas();
    // A 100 x 100 image centred at (160, 90): x 110 to 210, y 40 to 140.
    struct Case {
        const char* what;
        eng::FillMethod method;
        int origin;
        bool clockwise;
        Vec2 filled, empty;
    } cases[] = {
        {"horizontal from the left", eng::FillMethod::Horizontal, 0, true, {130, 90}, {190, 90}},
        {"horizontal from the right", eng::FillMethod::Horizontal, 1, true, {190, 90}, {130, 90}},
        {"vertical from the top", eng::FillMethod::Vertical, 1, true, {160, 120}, {160, 60}},
        {"radial 90 about the lower left, clockwise", eng::FillMethod::Radial90, 0, true, {120, 130}, {200, 50}},
        {"radial 90 about the lower left, anticlockwise", eng::FillMethod::Radial90, 0, false, {200, 50}, {120, 130}},
        {"radial 180 about the bottom, clockwise", eng::FillMethod::Radial180, 0, true, {130, 90}, {190, 90}},
        {"radial 180 about the left edge, clockwise", eng::FillMethod::Radial180, 1, true, {160, 120}, {160, 60}},
        {"radial 360 from the bottom, clockwise", eng::FillMethod::Radial360, 0, true, {130, 90}, {190, 90}},
        {"radial 360 from the bottom, anticlockwise", eng::FillMethod::Radial360, 0, false, {190, 90}, {130, 90}},
        {"radial 360 from the top, clockwise", eng::FillMethod::Radial360, 2, true, {190, 90}, {130, 90}},
    };
    eng::Image* image = MakeElement(overlay, {160, 90}, {100, 100}, {1, 1, 1, 1});
    image->type = eng::ImageType::Filled;
    image->fillAmount = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        Step();
        EXPECT_COLOR_NEAR(Pixel(static_cast<int>(c.filled.x), static_cast<int>(c.filled.y)), kWhite, 2);
        EXPECT_COLOR_NEAR(Pixel(static_cast<int>(c.empty.x), static_cast<int>(c.empty.y)), kBlack, 2);
    }
    // Nothing at all, and everything.
    image->fillAmount = 0;
    Step();
    EXPECT_COLOR_NEAR(Pixel(160, 90), kBlack, 2);
    image->fillAmount = 1;
    Step();
    EXPECT_COLOR_NEAR(Pixel(112, 42), kWhite, 2);
    EXPECT_COLOR_NEAR(Pixel(208, 138), kWhite, 2);
}

TEST_F(GlRender, TintAlphaBlendsOverWhatIsBehindAndSpritesAreTinted) {
    MakeCamera();
    eng::Canvas* overlay = MakeCanvas();
    MakeElement(overlay, {80, 90}, {40, 40}, {1, 1, 1, 0.5f});
    eng::Image* tinted = MakeElement(overlay, {240, 90}, {40, 40}, {1, 0, 1, 1});
    tinted->sprite = rendertest::SolidSprite(8, 8, {255, 128, 255, 255});
    Step();
    EXPECT_COLOR_NEAR(Pixel(80, 90), (Color32{128, 128, 128, 255}), 3);
    EXPECT_COLOR_NEAR(Pixel(240, 90), (Color32{255, 0, 255, 255}), 2);
}

TEST_F(GlRender, PreserveAspectFitsTheSpriteInsideItsRectangle) {
    MakeCamera();
    eng::Canvas* overlay = MakeCanvas();
    eng::Image* image = MakeElement(overlay, {160, 90}, {100, 100}, {1, 1, 1, 1});
    image->sprite = rendertest::SolidSprite(40, 20, kRed);  // twice as wide as tall
    image->preserveAspect = true;
    Step();
    // 100 x 50 in the middle of the 100 x 100 rectangle (y 65 to 115).
    EXPECT_COLOR_NEAR(Pixel(115, 90), kRed, 2);
    EXPECT_COLOR_NEAR(Pixel(160, 112), kRed, 2);
    EXPECT_COLOR_NEAR(Pixel(160, 125), kBlack, 2);
    EXPECT_COLOR_NEAR(Pixel(160, 55), kBlack, 2);
}

TEST_F(GlRender, ChangedPictureShowsItsNewPixelsOnceApplied) {
    MakeCamera();
    eng::Canvas* overlay = MakeCanvas();
    auto* raw = MakeElement<eng::RawImage>(overlay, {160, 90}, {128, 128}, {1, 1, 1, 1});
    raw->texture = rendertest::SolidPicture(64, 64, kRed);
    Step();
    EXPECT_COLOR_NEAR(Pixel(160, 90), kRed, 2);
    const int64_t uploadedBefore = renderer->textures().uploadedPixels();

    // Not applied yet: the frame still shows the old pixels.
    for (int y = 30; y < 34; ++y)
        for (int x = 30; x < 34; ++x) raw->texture->SetPixel32(x, y, kBlue);
    Step();
    EXPECT_COLOR_NEAR(Pixel(160, 90), kRed, 2);

    raw->texture->Apply();
    Step();
    // Each texel covers 2 x 2 pixels from (96, 26), so texels 30 to 33 cover pixels 156 to 163.
    EXPECT_COLOR_NEAR(Pixel(160, 90), kBlue, 2);
    EXPECT_COLOR_NEAR(Pixel(130, 60), kRed, 2);
    // Only the changed square went up again, not the whole picture.
    const int64_t uploaded = renderer->textures().uploadedPixels() - uploadedBefore;
    EXPECT_GT(uploaded, 0);
    EXPECT_LT(uploaded, 64 * 64 / 4);

    // A picture that replaces the old one at the same place in memory is not mistaken for it.
    raw->texture.reset();
    raw->texture = rendertest::SolidPicture(64, 64, kWhite);
    Step();
    EXPECT_COLOR_NEAR(Pixel(160, 90), kWhite, 2);
}

TEST_F(GlRender, MissingPicturesAndBrokenMeshesDrawWhiteOrNothingWithoutCrashing) {
    MakeCamera(kBackground);
    eng::Canvas* overlay = MakeCanvas();
    MakeElement(overlay, {40, 90}, {20, 20}, {0, 1, 0, 1});  // an image without a sprite shows its colour
    MakeElement<eng::RawImage>(overlay, {80, 90}, {20, 20}, {1, 1, 1, 1});
    MakeSprite({0, 0, 0}, nullptr);
    eng::MeshRenderer* broken = MakeMesh({4, 0, 0}, "", {1, 0, 0, 1});
    broken->mesh = std::make_shared<eng::Mesh>();
    broken->mesh->name = "broken";
    broken->mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    broken->mesh->triangles = {0, 1, 7};
    Step(3);
    EXPECT_COLOR_NEAR(Pixel(40, 90), (Color32{0, 255, 0, 255}), 2);
    EXPECT_COLOR_NEAR(Pixel(80, 90), kWhite, 2);
    EXPECT_COLOR_NEAR(Pixel(160, 90), kBackground32, 2);
    EXPECT_COLOR_NEAR(Pixel(ScreenX(4.3f), ScreenY(0.3f)), kBackground32, 2);
    int meshLines = 0;
    for (const std::string& e : errors) meshLines += e.find("broken") != std::string::npos;
    EXPECT_EQ(meshLines, 1) << "one line for a broken mesh, not one per frame";
}

TEST_F(GlRender, CamerasDrawByDepthClearingTheirViewportOrKeepingWhatIsThere) {
    eng::Camera* back = MakeCamera({1, 0, 0, 1}, "Back");
    back->depth = 0;
    eng::Camera* right = MakeCamera({0, 0, 1, 1}, "Right");
    right->depth = 2;
    right->viewport = {0.5f, 0, 0.5f, 1};
    eng::Camera* front = MakeCamera({0, 1, 0, 1}, "Front");
    front->depth = 1;
    front->clearColor = false;
    MakeSprite({-5, 0, 0}, rendertest::SolidSprite(100, 100, kWhite));
    Step();
    EXPECT_COLOR_NEAR(Pixel(20, 20), kRed, 2);  // the front camera keeps the back one's colour
    EXPECT_COLOR_NEAR(Pixel(ScreenX(-5), ScreenY(0)), kWhite, 2);
    EXPECT_COLOR_NEAR(Pixel(300, 20), kBlue, 2);  // the right camera clears only its half
    EXPECT_EQ(renderer->lastFrameStats().cameras, 3);
}

TEST_F(GlRender, SpritesDrawBySortingOrderThenFromBackToFront) {
    MakeCamera();
    eng::SpriteRenderer* red = MakeSprite({}, rendertest::SolidSprite(100, 100, kRed));
    eng::SpriteRenderer* blue = MakeSprite({}, rendertest::SolidSprite(100, 100, kBlue));
    struct Case {
        const char* what;
        int redOrder, blueOrder;
        float redZ, blueZ;
        Color32 expected;
    } cases[] = {
        {"higher order on top though farther", 1, 0, 3, 0, kRed},
        {"same order: nearer on top", 0, 0, 3, 0, kBlue},
        {"same order: nearer on top, the other way", 0, 0, -1, 2, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        red->sortingOrder = c.redOrder;
        blue->sortingOrder = c.blueOrder;
        red->transform().SetPosition({0, 0, c.redZ});
        blue->transform().SetPosition({0, 0, c.blueZ});
        Step();
        EXPECT_COLOR_NEAR(Pixel(160, 90), c.expected, 2);
    }
}

TEST_F(GlRender, OpaqueMeshesHideWhatIsBehindThemAndTransparentOnesBlend) {
    eng::Camera* cam = MakeCamera();
    cam->orthographic = false;  // 60 degrees: at 9 units away a unit is about 17 pixels
    // Listed first, drawn first: the glass in front is sorted behind the opaque wall for drawing.
    MakeMesh({2, 0, 0}, "box", {1, 1, 1, 0.5f});
    MakeMesh({0, 0, 5}, "quad", {1, 0, 0, 1}, {16, 16, 1});
    MakeMesh({-2, 0, 0}, "box", {1, 1, 1, 1});
    MakeSprite({0, 0, 5.5f}, rendertest::SolidSprite(16, 16, kBlue, 1));
    Step();
    const Color32 opaque = Pixel(125, 90);
    EXPECT_EQ(opaque.r, opaque.g) << "the white box hides the red wall behind it";
    EXPECT_GT(opaque.g, 100);
    const Color32 glass = Pixel(195, 90);
    EXPECT_GT(glass.r, glass.g + 60) << "the red wall shows through the half-transparent box";
    EXPECT_NEAR(glass.b, glass.g, 2) << "the blue sprite behind the wall stays hidden";
    EXPECT_GT(glass.g, 40);
}

TEST_F(GlRender, BlendShapeWeightsMoveTheDrawnVertices) {
    MakeCamera();
    eng::GameObject* go = eng::World::Create("Face");
    auto* face = go->AddComponent<eng::SkinnedMeshRenderer>();
    face->mesh = eng::Mesh::Quad({2, 2});
    // The shape moves the whole quad 4 units to the right.
    ASSERT_TRUE(face->mesh->AddBlendShape("Slide", std::vector<Vec3>(4, Vec3{4, 0, 0})));
    Step();
    EXPECT_GT(Pixel(160, 90).r, 100);
    EXPECT_COLOR_NEAR(Pixel(ScreenX(4), 90), kBlack, 2);
    face->SetBlendShapeWeight(0, 100);
    Step();
    EXPECT_COLOR_NEAR(Pixel(160, 90), kBlack, 2);
    EXPECT_GT(Pixel(ScreenX(4), 90).r, 100);
    face->SetBlendShapeWeight(0, 50);
    Step();
    EXPECT_GT(Pixel(ScreenX(2), 90).r, 100);
    EXPECT_COLOR_NEAR(Pixel(ScreenX(-0.5f), 90), kBlack, 2);
}

// A mesh changed after it was drawn is drawn as it is now, and culled by where it is now: lists
// made anew or of another length are seen by themselves, values changed in place once the mesh
// is marked changed.
TEST_F(GlRender, AMeshChangedAfterItWasDrawnIsDrawnAsItIsNow) {
    using Edit = void (*)(eng::Mesh&);
    struct Case {
        const char* what;
        float startX;  // where the quad is drawn first
        Edit edit;     // moves it to x = 4
        bool leftEmpty;  // nothing is left where it was
    };
    const Case cases[] = {
        {"vertices made anew", 0,
         [](eng::Mesh& m) {
             std::vector<Vec3> v = m.vertices;
             for (Vec3& p : v) p.x += 4;
             m.vertices = std::move(v);
         },
         true},
        {"vertices moved in place and marked", 0,
         [](eng::Mesh& m) {
             for (Vec3& p : m.vertices) p.x += 4;
             m.MarkChanged();
         },
         true},
        {"moved in from outside the view", 30,
         [](eng::Mesh& m) {
             for (Vec3& p : m.vertices) p.x -= 26;
             m.MarkChanged();
         },
         true},
        {"a second quad added", 0,
         [](eng::Mesh& m) {
             const auto base = static_cast<uint32_t>(m.vertices.size());
             for (size_t i = 0; i < 4; ++i) {
                 m.vertices.push_back(m.vertices[i] + Vec3{4, 0, 0});
                 m.uvs.push_back(m.uvs[i]);
             }
             m.triangles.insert(m.triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
             m.RecalculateNormals();
         },
         false},
    };
    MakeCamera();
    for (const Case& c : cases) {
        eng::GameObject* go = eng::World::Create("Changing");
        auto* r = go->AddComponent<eng::MeshRenderer>();
        r->mesh = eng::Mesh::Quad({2, 2});
        for (Vec3& p : r->mesh->vertices) p.x += c.startX;
        Step();
        if (c.startX == 0) {
            EXPECT_GT(Pixel(160, 90).r, 100) << c.what << ": not drawn at first";
        }
        c.edit(*r->mesh);
        Step();
        EXPECT_GT(Pixel(ScreenX(4), 90).r, 100) << c.what << ": not drawn where it went";
        const Color32 before = Pixel(160, 90);
        EXPECT_EQ(before.r > 100, !c.leftEmpty) << c.what << ": where it was first shows " << int(before.r);
        go->SetActive(false);
    }
}

TEST_F(GlRender, VertexColoursTintTheMaterialColourPerPart) {
    MakeCamera();
    eng::GameObject* go = eng::World::Create("Two-tone");
    auto* r = go->AddComponent<eng::MeshRenderer>();
    // Two quads side by side in one mesh: the left one red, the right one green.
    auto mesh = std::make_shared<eng::Mesh>();
    for (float x0 : {-3.0f, 1.0f}) {
        const auto base = static_cast<uint32_t>(mesh->vertices.size());
        mesh->vertices.insert(mesh->vertices.end(), {{x0, -1, 0}, {x0, 1, 0}, {x0 + 2, 1, 0}, {x0 + 2, -1, 0}});
        mesh->triangles.insert(mesh->triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        const Vec3 c = x0 < 0 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        mesh->colors.insert(mesh->colors.end(), {c, c, c, c});
    }
    mesh->RecalculateNormals();
    r->mesh = mesh;
    r->materialColor = {1, 1, 1, 1};
    Step();
    const Color32 left = Pixel(ScreenX(-2), 90), right = Pixel(ScreenX(2), 90);
    EXPECT_GT(left.r, 60);
    EXPECT_LT(left.g, 10);
    EXPECT_GT(right.g, 60);
    EXPECT_LT(right.r, 10);
    // The material colour still multiplies: a blue material leaves nothing of red or green.
    r->materialColor = {0, 0, 1, 1};
    Step();
    EXPECT_COLOR_NEAR(Pixel(ScreenX(-2), 90), kBlack, 2);
}

TEST_F(GlRender, SphereIsLitFromAboveAndShadedBelow) {
    MakeCamera();
    MakeMesh({0, 0, 0}, "sphere", {1, 1, 1, 1}, {6, 6, 6});
    Step();
    const Color32 top = Pixel(160, ScreenY(2.2f));
    const Color32 bottom = Pixel(160, ScreenY(-2.2f));
    EXPECT_GT(top.r, bottom.r + 60);
    EXPECT_GT(bottom.r, 60) << "ambient light keeps the shaded side visible";
}

TEST_F(GlRender, ParticlesAreRoundDotsWhoseColourFollowsTheirLife) {
    MakeCamera();
    eng::GameObject* go = eng::World::Create("Sparkles");
    go->SetActive(false);
    auto* ps = go->AddComponent<eng::ParticleSystem>();
    ps->startSpeed = 0;
    ps->shapeRadius = 0;
    ps->startSize = 4;
    ps->startLifetime = 2;
    ps->emissionRate = 0;
    ps->burstCount = 1;
    ps->loop = false;
    ps->startColor = {1, 0, 0, 1};
    ps->endColor = {0, 0, 1, 1};
    go->SetActive(true);
    Step();
    const Color32 start = Pixel(160, 90);
    EXPECT_GT(start.r, 240);
    EXPECT_LT(start.b, 20);
    // A dot, not a square: the quad's corner stays dark.
    EXPECT_COLOR_NEAR(Pixel(160 + 34, 90 + 34), kBlack, 2);
    Step(59);  // half its life
    const Color32 middle = Pixel(160, 90);
    EXPECT_NEAR(middle.r, 128, 12);
    EXPECT_NEAR(middle.b, 128, 12);
}

TEST_F(GlRender, LinesDrawAsQuadsOfTheirWidthOrOnePixel) {
    MakeCamera();
    eng::GameObject* go = eng::World::Create("Line");
    auto* line = go->AddComponent<eng::LineRenderer>();
    line->positions = {{-6, 2, 0}, {6, 2, 0}, {6, -2, 0}};
    line->width = 0.5f;  // 9 pixels
    line->color = {1, 0, 0, 1};
    auto* grid = eng::World::Create("Grid")->AddComponent<eng::LineMesh>();
    grid->color = {0, 0, 1, 1};
    for (int i = 0; i < 100; ++i) grid->AddSegment({-8, -4.f + i * 0.001f, 0}, {-1, -4.f + i * 0.001f, 0});
    Step();
    EXPECT_COLOR_NEAR(Pixel(160, ScreenY(2)), kRed, 2);
    EXPECT_COLOR_NEAR(Pixel(160, ScreenY(2) + 3), kRed, 2);
    EXPECT_COLOR_NEAR(Pixel(160, ScreenY(2) + 7), kBlack, 2);
    EXPECT_COLOR_NEAR(Pixel(ScreenX(6), 90), kRed, 2);
    // The grid's hundred segments lie within one pixel row; they draw in the same batch as the line.
    EXPECT_COLOR_NEAR(Pixel(ScreenX(-4), ScreenY(-4)), kBlue, 2);
    EXPECT_COLOR_NEAR(Pixel(ScreenX(-4), ScreenY(-4) + 3), kBlack, 2);
    EXPECT_EQ(renderer->lastFrameStats().drawCalls, 1);
}

TEST_F(GlRender, WhatNoCameraSeesIsLeftOut) {
    MakeCamera();
    MakeSprite({0, 0, 0}, rendertest::SolidSprite(100, 100, kRed));
    MakeSprite({40, 0, 0}, rendertest::SolidSprite(100, 100, kRed));
    MakeSprite({0, 0, -20}, rendertest::SolidSprite(100, 100, kRed));  // behind the camera
    MakeMesh({0, 30, 0}, "sphere", {1, 1, 1, 1});
    eng::Canvas* overlay = MakeCanvas();
    MakeElement(overlay, {-200, 90}, {50, 50}, {1, 1, 1, 1});
    Step();
    EXPECT_EQ(renderer->lastFrameStats().culled, 4);
    EXPECT_EQ(renderer->lastFrameStats().quads, 1);
    EXPECT_EQ(renderer->lastFrameStats().meshes, 0);
}

// An opaque sprite over the whole view hides the sprites drawn before it, which are left out; a
// see-through one, one that leaves part of the view or one in a pass with meshes hides nothing.
TEST_F(GlRender, SpritesUnderAnOpaqueSpriteOverTheWholeViewAreLeftOut) {
    MakeCamera(kBackground);
    const Color32 blue{0, 0, 255, 255};
    struct Case {
        const char* what;
        int w, h;  // pixels at 100 a unit; the view is 17.8 x 10 units
        bool seeThroughPixel;
        float alpha;
        bool mesh;
        bool hidden;
    } cases[] = {
        {"opaque over the whole view", 2000, 1200, false, 1, false, true},
        {"see-through by its colour", 2000, 1200, false, 0.5f, false, false},
        {"a picture with a see-through pixel", 2000, 1200, true, 1, false, false},
        {"leaving part of the view", 1000, 600, false, 1, false, false},
        {"in a pass with a mesh", 2000, 1200, false, 1, true, false},
        {"scaled to nothing", 2000, 1200, false, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::SpriteRenderer* under = MakeSprite({0, 0, 0}, rendertest::SolidSprite(100, 100, kRed));
        auto picture = rendertest::SolidPicture(c.w, c.h, blue);
        if (c.seeThroughPixel) {
            picture->SetPixel32(0, 0, {0, 0, 0, 0});
            picture->Apply();
        }
        eng::SpriteRenderer* cover =
            MakeSprite({0, 0, 0}, eng::Sprite::Create(picture, {0, 0, float(c.w), float(c.h)}, {0.5f, 0.5f}, 100), 1);
        cover->color.a = c.alpha;
        const bool nothing = std::string(c.what) == "scaled to nothing";
        if (nothing) cover->transform().SetLocalScale({0, 0, 1});
        eng::MeshRenderer* mesh = c.mesh ? MakeMesh({7, 4, 0}, "box", {0, 1, 0, 1}, {0.5f, 0.5f, 0.5f}) : nullptr;
        Step();
        EXPECT_EQ(renderer->lastFrameStats().culled, c.hidden ? 1 : 0);
        const Color32 middle = Pixel(160, 90);
        if (nothing) {
            EXPECT_COLOR_NEAR(middle, kRed, 2);  // the sprite under it shows
        } else {
            EXPECT_GT(middle.b, 100) << "the cover shows";
            EXPECT_EQ(middle.r > 60, c.alpha < 1) << "the sprite under it shows through";
        }
        for (eng::Component* part : {static_cast<eng::Component*>(under), static_cast<eng::Component*>(cover),
                                     static_cast<eng::Component*>(mesh)})
            if (part) part->gameObject().SetActive(false);
    }
}

// Depth is cleared in frames that test or write it and left alone in the others; a frame that
// needs it again after one that left it does not see the depth of an older frame.
TEST_F(GlRender, FramesThatUseNoDepthLeaveItAndTheNextOneThatDoesClearsIt) {
    MakeCamera(kBackground);
    eng::Canvas* overlay = MakeCanvas();
    eng::MeshRenderer* mesh = MakeMesh({0, 0, 0}, "box", {0, 1, 0, 1});
    eng::SpriteRenderer* sprite = MakeSprite({0, 0, 5}, rendertest::SolidSprite(100, 100, kRed));
    eng::Image* element = MakeElement(overlay, {40, 40}, {20, 20}, {1, 1, 1, 1});
    struct Frame {
        const char* what;
        bool mesh, sprite, element;
        bool depth;
        Color32 middle;
    } frames[] = {
        {"a mesh in front of a sprite", true, true, false, true, {0, 255, 0, 255}},
        {"an overlay element alone", false, false, true, false, kBackground32},
        {"the sprite alone", false, true, false, true, kRed},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        mesh->SetEnabled(f.mesh);
        sprite->SetEnabled(f.sprite);
        element->SetEnabled(f.element);
        Step();
        EXPECT_EQ(renderer->lastFrameStats().depthCleared, f.depth);
        const Color32 middle = Pixel(160, 90);
        if (f.mesh) EXPECT_GT(middle.g, 100) << "the lit box";
        else EXPECT_COLOR_NEAR(middle, f.middle, 2);
    }
}

TEST_F(GlRender, ImagesOfManyPicturesShareOneBatch) {
    MakeCamera();
    eng::Canvas* overlay = MakeCanvas();
    for (int i = 0; i < 60; ++i) {
        eng::Image* image = MakeElement(overlay, {10.f + (i % 15) * 20, 20.f + (i / 15) * 40}, {16, 16}, {1, 1, 1, 1});
        image->sprite = rendertest::SolidSprite(32 + i, 32, {static_cast<uint8_t>(i * 4), 0, 0, 255});
        if (i % 3 == 0) image->sprite = nullptr;  // plain colour in between
    }
    Step();
    EXPECT_EQ(renderer->lastFrameStats().quads, 60);
    EXPECT_EQ(renderer->lastFrameStats().drawCalls, 1);
    EXPECT_COLOR_NEAR(Pixel(10 + 20, 20), (Color32{4, 0, 0, 255}), 2);
}

TEST_F(GlRender, CameraCanvasFollowsACameraMovedEarlierInTheFrame) {
    eng::Camera* cam = MakeCamera();
    eng::Canvas* canvas = MakeCanvas(eng::RenderMode::ScreenSpaceCamera, cam);
    canvas->planeDistance = 5;
    MakeElement(canvas, {160, 90}, {20, 20}, {1, 1, 1, 1});
    Step();
    EXPECT_COLOR_NEAR(Pixel(160, 90), kWhite, 2);
    cam->transform().SetPosition({50, 20, -10});
    Step();
    EXPECT_COLOR_NEAR(Pixel(160, 90), kWhite, 2);
}

TEST_F(GlRender, TextDrawsGlyphsInItsColour) {
    MakeCamera(kBackground);
    eng::Canvas* overlay = MakeCanvas();
    auto* text = MakeElement<eng::Text>(overlay, {160, 90}, {300, 100}, {1, 1, 1, 1});
    text->text = "HHHH";
    text->fontSize = 60;
    text->alignment = eng::TextAnchor::MiddleCenter;
    Step();
    // Along the middle row of the line, some pixels are the text's white and some the background.
    int white = 0, background = 0;
    for (int x = 60; x < 260; ++x) {
        const Color32 c = Pixel(x, 88);
        white += c.r > 240 && c.g > 240 && c.b > 240;
        background += std::abs(c.r - 51) <= 2 && std::abs(c.b - 153) <= 2;
    }
    EXPECT_GT(white, 8) << "the H strokes";
    EXPECT_GT(background, 40) << "the space between strokes";
    EXPECT_COLOR_NEAR(Pixel(160, 170), kBackground32, 2);
}

// A text far beyond the view is left out before its layout is looked up; one whose rectangle is
// beyond the view but whose lines run on out of it into the view still draws what shows.
TEST_F(GlRender, TextBeyondTheViewIsLeftOutUnlessItsGlyphsReachIntoIt) {
    MakeCamera(kBackground);
    eng::Canvas* overlay = MakeCanvas();
    struct Case {
        const char* what;
        Vec2 position, size;
        const char* text;
        eng::TextAnchor alignment;
        bool drawn;
    } cases[] = {
        {"in the view", {160, 90}, {300, 100}, "HHHH", eng::TextAnchor::MiddleCenter, true},
        {"far to the left", {-2000, 90}, {100, 100}, "HHHH", eng::TextAnchor::MiddleCenter, false},
        {"far above", {160, 3000}, {100, 100}, "HH", eng::TextAnchor::MiddleCenter, false},
        // A rectangle of one line's height just above the screen, its lines running on down into view.
        {"lines out of its rectangle into the view", {160, 200}, {300, 20}, "H\nH\nH\nH\nH", eng::TextAnchor::UpperCenter,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* text = MakeElement<eng::Text>(overlay, c.position, c.size, {1, 1, 1, 1});
        text->text = c.text;
        text->fontSize = 40;
        text->alignment = c.alignment;
        const eng::TextCacheStats before = eng::TextSystem::Default().CacheStats();
        Step();
        const eng::TextCacheStats after = eng::TextSystem::Default().CacheStats();
        EXPECT_EQ(after.hits + after.misses > before.hits + before.misses, c.drawn) << "its layout was looked up";
        EXPECT_EQ(renderer->lastFrameStats().culled, c.drawn ? 0 : 1);
        EXPECT_EQ(renderer->lastFrameStats().quads > 0, c.drawn);
        if (c.drawn) {
            int white = 0;
            for (int y = 0; y < 180; y += 2)
                for (int x = 130; x < 190; ++x) white += Pixel(x, y).r > 240;
            EXPECT_GT(white, 8) << "its glyphs on the screen";
        }
        text->gameObject().SetActive(false);
    }
}

TEST_F(GlRender, ShadersBuiltAsGlslEs300DrawTheSameFrame) {
    MakeCamera(kBackground);
    MakeSprite({-5, 2, 0}, rendertest::SolidSprite(100, 100, kRed));
    MakeMesh({4, -2, 0}, "sphere", {0, 1, 0, 1});
    eng::Canvas* overlay = MakeCanvas();
    eng::Image* fill = MakeElement(overlay, {160, 90}, {60, 60}, {1, 1, 1, 0.5f});
    fill->type = eng::ImageType::Filled;
    fill->fillAmount = 0.7f;
    const std::pair<int, int> probes[] = {{ScreenX(-5), ScreenY(2)}, {ScreenX(4), ScreenY(-1.5f)}, {150, 100}, {170, 75}, {10, 10}};
    Step();
    std::vector<Color32> desktop;
    for (auto [x, y] : probes) desktop.push_back(Pixel(x, y));

    eng::Renderer::Install(nullptr);
    renderer.reset();
    std::string error;
    renderer = eng::GlRenderer::Create(*s_window, error, eng::ShaderDialect::Es300);
    ASSERT_TRUE(renderer) << error;
    eng::Renderer::Install(renderer.get());
    Step();
    for (size_t i = 0; i < std::size(probes); ++i) {
        SCOPED_TRACE(i);
        EXPECT_COLOR_NEAR(Pixel(probes[i].first, probes[i].second), desktop[i], 1);
    }
}

TEST_F(GlRender, FrameOfAnotherSizeThanTheWindowIsDrawnAndReadAlike) {
    eng::Screen::SetSize(200, 100);  // 10 pixels a unit
    MakeCamera(kBackground);
    MakeSprite({2, 1, 0}, rendertest::SolidSprite(100, 100, kRed));
    Step();
    EXPECT_EQ(renderer->FrameRect(), (eng::PixelRect{0, 0, 200, 100}));
    EXPECT_COLOR_NEAR(Pixel(120, 60), kRed, 2);
    EXPECT_COLOR_NEAR(Pixel(128, 60), kBackground32, 2);
    EXPECT_COLOR_NEAR(Pixel(100, 50), kBackground32, 2);
    eng::Picture outside(1, 1);
    EXPECT_FALSE(renderer->ReadPixels({200, 0, 1, 1}, outside));
}

TEST_F(GlRender, LargePictureGetsATextureOfItsOwnWhileSmallOnesShareAPage) {
    MakeCamera();
    eng::Canvas* overlay = MakeCanvas();
    MakeElement(overlay, {160, 40}, {300, 20}, {1, 1, 1, 1})->sprite = rendertest::SolidSprite(1500, 40, kRed);
    MakeElement(overlay, {80, 120}, {40, 40}, {1, 1, 1, 1})->sprite = rendertest::SolidSprite(40, 40, kBlue);
    MakeElement(overlay, {240, 120}, {40, 40}, {1, 1, 1, 1})->sprite = rendertest::SolidSprite(300, 200, kWhite);
    Step();
    EXPECT_EQ(renderer->textures().ownTextureCount(), 1);
    EXPECT_EQ(renderer->textures().pageCount(), 1);
    EXPECT_COLOR_NEAR(Pixel(160, 40), kRed, 2);
    EXPECT_COLOR_NEAR(Pixel(80, 120), kBlue, 2);
    EXPECT_COLOR_NEAR(Pixel(240, 120), kWhite, 2);
}

// Big pictures go up a band of rows at a time; every band lands in its place, in a texture of its
// own and on an atlas page (where the border copied from the edges comes with the bands too).
TEST_F(GlRender, PicturesTallerThanOneUploadBandShowEveryBandInItsPlace) {
    constexpr Color32 kGreen{0, 255, 0, 255};
    auto striped = [&](int width) {
        // Red, green and blue stripes of 200 rows from the bottom; more rows than one band holds.
        auto p = std::make_shared<eng::Picture>(width, 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < width; ++x) p->SetPixel32(x, y, y < 200 ? kRed : y < 400 ? kGreen : kBlue);
        p->Apply();
        EXPECT_GT(size_t{4} * width * 600, eng::TextureCache::kStagingBytes);
        return eng::Sprite::Create(p);
    };
    MakeCamera();
    eng::Canvas* overlay = MakeCanvas();
    MakeElement(overlay, {80, 90}, {150, 180}, {1, 1, 1, 1})->sprite = striped(1500);
    MakeElement(overlay, {240, 90}, {150, 180}, {1, 1, 1, 1})->sprite = striped(1000);
    Step();
    EXPECT_EQ(renderer->textures().ownTextureCount(), 1);
    for (int x : {80, 240}) {
        EXPECT_COLOR_NEAR(Pixel(x, 2), kRed, 2);
        EXPECT_COLOR_NEAR(Pixel(x, 30), kRed, 2);
        EXPECT_COLOR_NEAR(Pixel(x, 90), kGreen, 2);
        EXPECT_COLOR_NEAR(Pixel(x, 150), kBlue, 2);
        EXPECT_COLOR_NEAR(Pixel(x, 177), kBlue, 2);
    }
}

TEST_F(GlRender, AtlasSpaceOfPicturesThatAreGoneIsUsedAgain) {
    MakeCamera();
    eng::Canvas* overlay = MakeCanvas();
    // Four of these fill a page; without reuse, five rounds of six would need fifteen pages.
    for (int round = 0; round < 5; ++round) {
        std::vector<eng::Image*> images;
        for (int i = 0; i < 6; ++i) {
            const uint8_t shade = static_cast<uint8_t>(40 * round + i);
            eng::Image* image = MakeElement(overlay, {20.f + i * 50, 90}, {40, 40}, {1, 1, 1, 1});
            image->sprite = rendertest::SolidSprite(1000, 1000, {shade, 0, 0, 255});
            images.push_back(image);
        }
        Step();
        EXPECT_COLOR_NEAR(Pixel(20 + 5 * 50, 90), (Color32{static_cast<uint8_t>(40 * round + 5), 0, 0, 255}), 1);
        for (eng::Image* image : images) eng::World::Destroy(&image->gameObject());
        Step();
    }
    EXPECT_LE(renderer->textures().pageCount(), 3);
    EXPECT_EQ(renderer->textures().ownTextureCount(), 0);
}

// A page one lasting picture keeps in use: the rows the others leave are taken again, cut to the
// height of what comes next, and nothing new lands on the picture that stays.
TEST_F(GlRender, AtlasSpaceLeftOnAPageStillInUseIsTakenAgainWithoutTouchingWhatStays) {
    constexpr Color32 kGreen{0, 255, 0, 255};
    MakeCamera();
    eng::Canvas* overlay = MakeCanvas();
    MakeElement(overlay, {300, 160}, {20, 20}, {1, 1, 1, 1})->sprite = rendertest::SolidSprite(40, 40, kGreen);
    // Each round fills most of a page; the sizes change so free rows are split and joined.
    for (int side : {600, 300, 900, 450, 600, 1000, 200}) {
        std::vector<eng::Image*> images;
        const int count = side == 1000 ? 2 : 4;
        for (int i = 0; i < count; ++i) {
            const uint8_t shade = static_cast<uint8_t>(side / 5 + i);
            eng::Image* image = MakeElement(overlay, {20.f + i * 50, 90}, {40, 40}, {1, 1, 1, 1});
            image->sprite = rendertest::SolidSprite(side, side, {shade, 0, 0, 255});
            images.push_back(image);
        }
        Step();
        SCOPED_TRACE("pictures of side " + std::to_string(side));
        for (int i = 0; i < count; ++i)
            EXPECT_COLOR_NEAR(Pixel(20 + i * 50, 90), (Color32{static_cast<uint8_t>(side / 5 + i), 0, 0, 255}), 1);
        EXPECT_COLOR_NEAR(Pixel(300, 160), kGreen, 1);
        EXPECT_EQ(renderer->textures().pageCount(), 1);
        for (eng::Image* image : images) eng::World::Destroy(&image->gameObject());
        Step();
    }
}

// Pages after the first are only as high as the picture they are made for needs (a power of two
// of rows), so pictures that spill over from a full first page cost a strip of a page, and one
// too tall for half a page gets a square one; where a picture sits on a page is mapped by that
// page's own height.
TEST_F(GlRender, PagesAfterTheFirstAreAsHighAsTheirPicturesNeedAndShowThemWhole) {
    constexpr Color32 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kMagenta{255, 0, 255, 255};
    MakeCamera();
    eng::Canvas* overlay = MakeCanvas();
    // Beside the renderer's own small pictures, these fill the first page: two shelves of two.
    for (int i = 0; i < 4; ++i)
        MakeElement(overlay, {20.f + i * 30, 90}, {20, 20}, {1, 1, 1, 1})->sprite =
            rendertest::SolidSprite(1000, i < 2 ? 1000 : 960, {static_cast<uint8_t>(60 + i), 0, 0, 255});
    // A low picture, red below and blue above: a page of 256 rows.
    auto low = std::make_shared<eng::Picture>(500, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 500; ++x) low->SetPixel32(x, y, y < 50 ? kRed : kBlue);
    low->Apply();
    MakeElement(overlay, {200, 90}, {80, 80}, {1, 1, 1, 1})->sprite =
        eng::Sprite::Create(low, {0, 0, 500, 100}, {0.5f, 0.5f}, 100);
    // Too tall for half a page: a square one.
    MakeElement(overlay, {300, 90}, {10, 40}, {1, 1, 1, 1})->sprite = rendertest::SolidSprite(500, 1020, kMagenta);
    Step();
    const eng::TextureCache& textures = renderer->textures();
    constexpr int64_t kSide = eng::TextureCache::kPageSize;
    EXPECT_EQ(textures.pageCount(), 3);
    EXPECT_EQ(textures.textureBytes(), kSide * 4 * (kSide + 256 + kSide));
    for (int y : {52, 70, 88, 92, 110, 128}) {
        SCOPED_TRACE("row " + std::to_string(y));
        EXPECT_COLOR_NEAR(Pixel(200, y), y < 90 ? kRed : kBlue, 1);
    }
    EXPECT_COLOR_NEAR(Pixel(300, 75), kMagenta, 1);
    EXPECT_COLOR_NEAR(Pixel(300, 105), kMagenta, 1);
    for (int i = 0; i < 4; ++i) EXPECT_COLOR_NEAR(Pixel(20 + i * 30, 90), (Color32{static_cast<uint8_t>(60 + i), 0, 0, 255}), 1);
}

TEST_F(GlRender, GlErrorIsLoggedOnceThoughItHappensEveryFrame) {
    MakeCamera();
    for (int frame = 0; frame < 3; ++frame) {
        eng::gl::BindTexture(GL_TEXTURE_2D, 987654);  // never made: an invalid operation
        Step();
    }
    int glLines = 0;
    for (const std::string& e : errors) glLines += e.find("OpenGL error") != std::string::npos;
    EXPECT_EQ(glLines, 1);
}

}  // namespace

namespace {

// A picture see-through but for a block of `block` (x, y, width, height) whose texels all differ,
// with a half see-through ring just inside its edge.
std::shared_ptr<eng::Picture> BlockPicture(int w, int h, eng::PixelRect block) {
    auto p = std::make_shared<eng::Picture>(w, h);
    for (int y = block.y; y < block.y + block.height; ++y)
        for (int x = block.x; x < block.x + block.width; ++x) {
            const bool edge = x == block.x || y == block.y || x == block.x + block.width - 1 || y == block.y + block.height - 1;
            p->SetPixel32(x, y, {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 5), static_cast<uint8_t>(200 - x - y),
                                 static_cast<uint8_t>(edge ? 128 : 255)});
        }
    p->Apply();
    return p;
}

eng::Picture ReadFrame(eng::GlRenderer& renderer) {
    eng::Picture frame(rendertest::kWidth, rendertest::kHeight);
    EXPECT_TRUE(renderer.ReadPixels({0, 0, rendertest::kWidth, rendertest::kHeight}, frame));
    return frame;
}

// The largest difference in any channel of any pixel between two frames.
int LargestDifference(const eng::Picture& a, const eng::Picture& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Color32 p = a.GetPixel32(x, y), q = b.GetPixel32(x, y);
            most = std::max({most, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return most;
}

}  // namespace

// A see-through picture's quads are cut down to the part of it that can show (its pixels with any
// alpha, and the filtering around them), however the quad is scaled, turned or mirrored; the
// frame is the same as with the whole quad drawn. A picture painted on afterwards is drawn whole
// again (its new pixels may show anywhere), which gives the frame to compare with.
TEST_F(GlRender, SeeThroughPicturesAreDrawnOnlyOverWhatCanShowOfThemAndLookTheSame) {
    MakeCamera(kBackground);
    eng::Canvas* overlay = MakeCanvas();
    auto picture = BlockPicture(64, 64, {20, 24, 16, 12});
    auto sprite = eng::Sprite::Create(picture, {0, 0, 64, 64}, {0.5f, 0.5f}, 18);
    eng::Image* scaled = MakeElement(overlay, {60, 60}, {96, 96}, {1, 1, 1, 1});
    scaled->sprite = sprite;
    eng::Image* turned = MakeElement(overlay, {170, 80}, {70, 50}, {1, 1, 1, 0.8f});
    turned->sprite = sprite;
    turned->transform().SetLocalEulerAngles({0, 0, 33});
    eng::SpriteRenderer* mirrored = MakeSprite({5, -1.5f, 0}, sprite);
    mirrored->flipX = true;
    mirrored->transform().SetLocalScale({1.3f, 0.9f, 1});
    // Nothing of a picture that is all see-through can show: its quad is left out.
    eng::Image* empty = MakeElement(overlay, {280, 150}, {40, 40}, {1, 1, 1, 1});
    empty->sprite = eng::Sprite::Create(std::make_shared<eng::Picture>(16, 16), {0, 0, 16, 16}, {0.5f, 0.5f}, 100);
    Step();
    const eng::DrawStats cut = renderer->lastFrameStats();
    const eng::Picture cutFrame = ReadFrame(*renderer);
    EXPECT_EQ(cut.quads, 3);

    // The same pixel painted again: the picture changed, so it is drawn whole.
    picture->SetPixel32(0, 0, picture->GetPixel32(0, 0));
    picture->Apply();
    Step();
    const eng::DrawStats whole = renderer->lastFrameStats();
    EXPECT_EQ(LargestDifference(cutFrame, ReadFrame(*renderer)), 0);
    // The block and a pixel round it: 18 x 14 of 64 x 64 texels.
    EXPECT_NEAR(cut.blendedFrames / whole.blendedFrames, 18.0 * 14 / (64 * 64), 0.01);
    // The block shows where it should: the scaled image's block (texels 20-35 across, at 1.5
    // pixels a texel from x = 12) is coloured, beyond it the background.
    EXPECT_NE(Pixel(12 + 28 * 3 / 2, 12 + 30 * 3 / 2), kBackground32);
    EXPECT_EQ(Pixel(12 + 40 * 3 / 2, 12 + 30 * 3 / 2), kBackground32);
}

// A picture shown texel for pixel (unscaled, unturned, on whole pixels) is sampled without
// filtering, which gives the same colours for less work; any other placement keeps filtering.
TEST_F(GlRender, PicturesShownTexelForPixelAreSampledUnfiltered) {
    MakeCamera(kBackground);
    eng::Canvas* overlay = MakeCanvas();
    auto picture = BlockPicture(40, 30, {0, 0, 40, 30});  // opaque but for its edge
    // Bigger than an atlas page takes: a texture of its own.
    auto big = BlockPicture(1100, 20, {0, 0, 1100, 20});
    struct Case {
        const char* what;
        bool bigPicture;
        Vec2 centre, size;
        float turn;
        bool texelForPixel;
    } cases[] = {
        {"texel for pixel", false, {100, 90}, {40, 30}, 0, true},
        {"texel for pixel, a texture of its own", true, {160, 90}, {1100, 20}, 0, true},
        {"scaled", false, {100, 90}, {80, 60}, 0, false},
        {"half a pixel off", false, {100.5f, 90}, {40, 30}, 0, false},
        {"turned upside down", false, {100, 90}, {40, 30}, 180, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Image* image = MakeElement(overlay, c.centre, c.size, {1, 1, 1, 1});
        image->sprite = c.bigPicture ? eng::Sprite::Create(big, {0, 0, 1100, 20}, {0.5f, 0.5f}, 100)
                                     : eng::Sprite::Create(picture, {0, 0, 40, 30}, {0.5f, 0.5f}, 100);
        image->transform().SetLocalEulerAngles({0, 0, c.turn});
        Step();
        EXPECT_EQ(renderer->lastFrameStats().texelForPixel, c.texelForPixel ? 1 : 0);
        if (c.texelForPixel) {
            // Every texel in its pixel, the see-through edge blended over the background.
            const eng::Picture& shown = c.bigPicture ? *big : *picture;
            const int left = static_cast<int>(c.centre.x - c.size.x / 2), bottom = static_cast<int>(c.centre.y - c.size.y / 2);
            const int firstX = c.bigPicture ? 400 : 0;  // the big one's part on the screen (from x = 10)
            for (int y = 0; y < shown.height(); y += 3)
                for (int x = firstX; x < firstX + 40; x += 3) {
                    const Color32 t = shown.GetPixel32(x, y);
                    const float a = t.a / 255.0f;
                    auto mix = [a](int top, int under) { return static_cast<uint8_t>(std::lround(top * a + under * (1 - a))); };
                    SCOPED_TRACE("texel " + std::to_string(x) + ", " + std::to_string(y));
                    EXPECT_COLOR_NEAR(Pixel(left + x, bottom + y),
                                      (Color32{mix(t.r, kBackground32.r), mix(t.g, kBackground32.g), mix(t.b, kBackground32.b), 255}), 1);
                }
        }
        image->gameObject().SetActive(false);
    }
}

// An opaque quad over the whole view (a full-screen picture, a plain cover) hides what its pass
// drew before it, which is left out; what comes after it shows over it. A see-through or tinted
// cover, one scaled to nothing or leaving part of the view, or one after a mesh leaves all drawn.
TEST_F(GlRender, QuadsUnderAnOpaqueQuadOverTheWholeViewAreLeftOut) {
    eng::Camera* cam = MakeCamera(kBackground);
    struct Case {
        const char* what;
        Vec2 size;
        float alpha;
        bool seeThroughPixel, mesh, hidden;
    } cases[] = {
        {"opaque over the whole view", {400, 300}, 1, false, false, true},
        {"tinted see-through", {400, 300}, 0.99f, false, false, false},
        {"a picture with a see-through pixel", {400, 300}, 1, true, false, false},
        {"leaving part of the view", {300, 180}, 1, false, false, false},
        {"scaled to nothing", {0, 0}, 1, false, false, false},
        {"after a mesh", {400, 300}, 1, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The camera's canvas draws in the camera's pass, after its meshes.
        eng::Canvas* canvas = MakeCanvas(eng::RenderMode::ScreenSpaceCamera, cam);
        eng::Image* under = MakeElement(canvas, {60, 60}, {40, 40}, {1, 1, 1, 1});
        under->sprite = rendertest::SolidSprite(8, 8, kRed);
        MakeElement(canvas, {250, 60}, {20, 20}, {1, 0, 0, 0.5f});  // see-through, plain
        auto picture = rendertest::SolidPicture(16, 16, kBlue);
        if (c.seeThroughPixel) {
            picture->SetPixel32(0, 0, {0, 0, 0, 0});
            picture->Apply();
        }
        eng::Image* cover = MakeElement(canvas, {160, 90}, c.size, {1, 1, 1, c.alpha});
        cover->sprite = eng::Sprite::Create(picture, {0, 0, 16, 16}, {0.5f, 0.5f}, 100);
        MakeElement(canvas, {100, 100}, {20, 20}, {1, 1, 1, 1});  // white, on top
        eng::MeshRenderer* mesh = c.mesh ? MakeMesh({7, 4, 0}, "box", {0, 1, 0, 1}, {0.5f, 0.5f, 0.5f}) : nullptr;
        Step();
        const eng::DrawStats& stats = renderer->lastFrameStats();
        EXPECT_EQ(stats.quads, c.hidden ? 2 : 4);
        EXPECT_EQ(stats.culled, c.hidden ? 2 : 0);
        EXPECT_COLOR_NEAR(Pixel(100, 100), kWhite, 2);
        if (c.hidden) {
            EXPECT_COLOR_NEAR(Pixel(60, 60), kBlue, 2);
            EXPECT_COLOR_NEAR(Pixel(250, 60), kBlue, 2);
        } else if (c.size.x == 0) {
            EXPECT_COLOR_NEAR(Pixel(60, 60), kRed, 2);  // nothing covers it
        }
        for (eng::Component* part : {static_cast<eng::Component*>(canvas), static_cast<eng::Component*>(mesh)})
            if (part) part->gameObject().SetActive(false);
    }
}
