// Frames draw again only what changed since the last one, and give the pixels of a full redraw.
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "gl_fixture.h"

namespace {

using eng::Color32;
using rendertest::GlTest;
using rendertest::kHeight;
using rendertest::kWidth;

// No reference images are stored: the renderer with partial redraw switched off is the yardstick
// for the renderer with it on.
class GlDamage : public GlTest {
public:
    // The frame as the last step drew it against the same frame drawn whole, pixel for pixel.
    void ExpectSameAsFullRedraw(const std::string& what, int width = kWidth, int height = kHeight) {
        eng::Picture drawn(width, height), whole(width, height);
        // The pixels must be read before the second drawing replaces them.
        ASSERT_TRUE(renderer->ReadPixels({0, 0, width, height}, drawn)) << what;
        renderer->SetPartialRedraw(false);
        eng::Canvas::UpdateAllLayouts();
        renderer->BeginFrame(width, height);
        renderer->DrawFrame();
        // Switched on again before the next assertion, which can leave the function early;
        // otherwise later frames of the test would all be drawn whole.
        renderer->SetPartialRedraw(true);
        ASSERT_TRUE(renderer->ReadPixels({0, 0, width, height}, whole)) << what;
        const auto a = drawn.Data(), b = whole.Data();
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) {
                // The data is four bytes a pixel, row by row. At a width of 200, byte 2441 is
                // channel 1 of pixel 610, which is at 10, 3. Only the first difference is
                // reported, so a wrong frame gives one failure and not thousands.
                const size_t px = i / 4;
                ADD_FAILURE() << what << ": pixel " << px % width << ", " << px / width << " channel " << i % 4 << " is "
                              << int(a[i]) << ", a full redraw gives " << int(b[i]);
                return;
            }
    }
    // Makes each change, draws a frame and compares it with a full redraw; the frames drawn in part.
    int PlayChanges(std::span<const std::pair<const char*, std::function<void()>>> changes) {
        int partial = 0;
        for (const auto& [what, change] : changes) {
            change();
            Step();
            // Read before the comparison below, which draws a whole frame of its own. The count
            // lets a test notice a renderer that gets every pixel right simply by always redrawing
            // everything.
            partial += !renderer->lastFrameStats().fullRedraw;
            ExpectSameAsFullRedraw(what);
        }
        return partial;
    }
    // Draws one frame without going through Step, which lets a test choose the size of the frame.
    // Layouts are brought up to date first so that changes to elements are in the frame.
    void Draw(int width = kWidth, int height = kHeight) {
        eng::Canvas::UpdateAllLayouts();
        renderer->BeginFrame(width, height);
        renderer->DrawFrame();
        renderer->EndFrame();
    }
    // The damaged area around `box`: rounding of the quads' corners may add a pixel at an edge.
    static void ExpectAround(eng::PixelRect damaged, eng::PixelRect box) {
        // Each edge may lie up to one pixel outside the box but never inside it. For a box of 44,
        // 34 and 52 x 32, the left edge may be 43 or 44 and the right edge 96 or 97.
        EXPECT_TRUE(damaged.x <= box.x && damaged.x >= box.x - 1 && damaged.y <= box.y && damaged.y >= box.y - 1 &&
                    damaged.x + damaged.width >= box.x + box.width && damaged.x + damaged.width <= box.x + box.width + 1 &&
                    damaged.y + damaged.height >= box.y + box.height && damaged.y + damaged.height <= box.y + box.height + 1)
            << "damaged " << damaged.x << ", " << damaged.y << " " << damaged.width << " x " << damaged.height << ", expected "
            << box.x << ", " << box.y << " " << box.width << " x " << box.height;
    }
    static eng::Vec2 At(eng::Graphic* g) { return g->gameObject().rectTransform()->anchoredPosition(); }
    static void MoveTo(eng::Graphic* g, eng::Vec2 to) { g->gameObject().rectTransform()->SetAnchoredPosition(to); }
};

TEST_F(GlDamage, EveryFrameHasThePixelsOfAFullRedraw) {
    eng::Camera* camera = MakeCamera({0.3f, 0.3f, 0.4f, 1});
    eng::Canvas* overlay = MakeCanvas();
    eng::Canvas* inCamera = MakeCanvas(eng::RenderMode::ScreenSpaceCamera, camera);
    auto red = rendertest::SolidSprite(40, 40, Color32{200, 40, 40, 255});
    auto green = rendertest::SolidSprite(32, 32, Color32{40, 200, 40, 128});
    auto blue = rendertest::SolidSprite(24, 24, Color32{40, 40, 220, 255});
    // Pictures changed in part: one on an atlas page beside the others, one sharp (a texture of
    // its own).
    auto patterned = rendertest::SolidPicture(16, 16, Color32{250, 250, 250, 255});
    // Kept readable because a change further down writes single pixels and applies them.
    patterned->KeepReadable();
    auto sharp = rendertest::SolidPicture(8, 8, Color32{20, 20, 20, 255});
    sharp->KeepReadable();
    sharp->filterMode = eng::FilterMode::Point;
    auto SpriteOf = [](const std::shared_ptr<eng::Picture>& p) {
        return eng::Sprite::Create(p, {0, 0, static_cast<float>(p->width()), static_cast<float>(p->height())}, {0.5f, 0.5f}, 100);
    };

    MakeElement(inCamera, {160, 90}, {300, 150}, {0.9f, 0.85f, 0.7f, 1});
    eng::Image* back = MakeElement(inCamera, {40, 150}, {50, 30}, {1, 1, 1, 1});
    back->sprite = red;
    eng::Image* a = MakeElement(overlay, {60, 60}, {40, 40}, {1, 1, 1, 1});
    a->sprite = red;
    eng::Image* b = MakeElement(overlay, {75, 70}, {32, 32}, {1, 1, 1, 1});
    b->sprite = green;
    eng::Image* c = MakeElement(overlay, {200, 100}, {24, 24}, {1, 1, 1, 1});
    c->sprite = blue;
    eng::Image* paint = MakeElement(overlay, {120, 130}, {48, 48}, {1, 1, 1, 1});
    paint->sprite = SpriteOf(patterned);
    eng::Image* dirt = MakeElement(overlay, {250, 50}, {64, 64}, {1, 1, 1, 0.8f});
    dirt->sprite = SpriteOf(sharp);
    auto* label = MakeElement<eng::Text>(overlay, {160, 30}, {120, 30}, {0, 0, 0, 1});
    label->text = "12";
    // The very first frame is drawn whole, so it is drawn here, before the frames that are
    // counted.
    Step(2);
    // Declared outside the table because one change creates the element and the next destroys it.
    eng::Image* added = nullptr;

    // The changes add up: each frame differs from the previous one by a single row, and later rows
    // rely on where earlier ones left the elements. The order also lets both kinds of frame,
    // changed and unchanged, follow one another.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing changes", [] {}},
        {"a sprite moves", [&] { MoveTo(a, {70, 62}); }},
        {"a sprite moves by a fraction of a pixel", [&] { MoveTo(a, {70.4f, 62.3f}); }},
        {"a see-through sprite over another fades", [&] { b->color.a = 0.3f; }},
        {"a sprite is tinted", [&] { c->color = {1, 0.5f, 0.5f, 1}; }},
        {"two overlapping sprites change order", [&] { a->gameObject().SetAsLastSibling(); }},
        {"a sprite is added under others", [&] {
             added = MakeElement(overlay, {90, 80}, {60, 20}, {0.2f, 0.6f, 0.9f, 1});
             // First among its siblings means drawn first, so the new element appears beneath what
             // is already on the canvas, and the sprites over it have to be blended again.
             added->gameObject().SetSiblingIndex(0);
         }},
        {"a sprite is removed", [&] {
             // Destroyed at the end of the frame that asks for it, so that one still shows it.
             eng::World::Destroy(&added->gameObject());
             Step();
         }},
        {"a sprite shows another picture", [&] { c->sprite = green; }},
        {"a picture changes in part", [&] {
             // A block of 4 x 4 pixels in a 16 x 16 picture shown at 48 x 48, so about 12 x 12
             // pixels change on the screen.
             for (int y = 4; y < 8; ++y)
                 for (int x = 2; x < 6; ++x) patterned->SetPixel32(x, y, Color32{10, 120, 10, 255});
             patterned->Apply();
         }},
        {"a sharp picture changes in part", [&] {
             // One pixel of an 8 x 8 picture shown at 64 x 64 covers a square of 8 x 8 on the
             // screen, with hard edges because of the point filter.
             sharp->SetPixel32(6, 1, Color32{240, 240, 0, 255});
             sharp->Apply();
         }},
        {"a text changes", [&] { label->text = "123"; }},
        {"a sprite behind another moves in the camera's canvas", [&] { MoveTo(back, At(back) + eng::Vec2{-20, -8}); }},
        {"a sprite is switched off", [&] { b->gameObject().SetActive(false); }},
        {"it is switched on again", [&] { b->gameObject().SetActive(true); }},
        {"a sprite leaves the screen", [&] { MoveTo(c, {-100, 100}); }},
        {"several sprites change at once", [&] {
             // These changes lie far apart, so one frame has damage in several places at once. The
             // second sprite also comes back from outside the screen, where it had no visible box
             // before.
             MoveTo(a, {280, 150});
             MoveTo(c, {20, 20});
             paint->color.a = 0.5f;
             label->text = "7";
         }},
        {"the camera's background changes", [&] { camera->backgroundColor = {0.1f, 0.5f, 0.2f, 1}; }},
        {"a sprite moves after that", [&] { MoveTo(a, {200, 40}); }},
    };
    const int partial = PlayChanges(changes);
    // There are 19 changes, so up to four frames may be drawn whole. The pixel comparison alone
    // would pass even if all of them were.
    EXPECT_GE(partial, 15) << "most of these frames should have been drawn in part";
}

TEST_F(GlDamage, EveryFrameWithMeshesHasThePixelsOfAFullRedraw) {
    // A perspective camera over meshes (one textured, one skinned), a world sprite among them
    // (tested against their depth) and an overlay sprite.
    eng::Camera* camera = MakeCamera({0.2f, 0.2f, 0.3f, 1});
    camera->orthographic = false;
    eng::Canvas* overlay = MakeCanvas();
    // Makes a root object holding one mesh; the primitive's name serves as the object's name too.
    auto MeshObject = [](eng::Vec3 at, const char* primitive) {
        eng::GameObject* go = eng::World::Create(primitive);
        go->transform().SetPosition(at);
        auto* mr = go->AddComponent<eng::MeshRenderer>();
        mr->primitive = primitive;
        return mr;
    };
    eng::MeshRenderer* spinner = MeshObject({-3, 1, 0}, "box");
    spinner->materialColor = {0.9f, 0.6f, 0.2f, 1};
    eng::MeshRenderer* ball = MeshObject({0, 0, 1}, "sphere");
    auto skin = rendertest::SolidPicture(16, 16, Color32{240, 240, 240, 255});
    skin->KeepReadable();
    auto other = rendertest::SolidPicture(8, 8, Color32{40, 90, 240, 255});
    ball->texture = skin;
    eng::GameObject* faceObject = eng::World::Create("Face");
    faceObject->transform().SetPosition({3, -1, 0});
    auto* face = faceObject->AddComponent<eng::SkinnedMeshRenderer>();
    face->mesh = eng::Mesh::Sphere(1);
    // A dent in the side facing the camera that leaves the mesh's box as it is: only the
    // deformed vertices tell the frames apart.
    std::vector<eng::Vec3> dent;
    // A blend shape has one offset for each vertex, in the mesh's order, so vertices outside the
    // dent get a zero offset instead of being left out.
    for (const eng::Vec3& v : face->mesh->vertices)
        dent.push_back(v.y > 0.3f && v.y < 0.7f && v.z < 0 && std::abs(v.x) < 0.5f ? eng::Vec3{0.3f, 0, 0} : eng::Vec3{});
    ASSERT_TRUE(face->mesh->AddBlendShape("Dent", dent));
    eng::GameObject* spriteObject = eng::World::Create("Sprite");
    // In front of the sphere, whose centre is at z = 1, as the camera looks from negative z. Later
    // changes move the sprite to z = 2.5, behind the sphere, and back to z = -0.5, so the depth
    // test decides what shows.
    spriteObject->transform().SetPosition({0.3f, 0.2f, 0});
    auto* sprite = spriteObject->AddComponent<eng::SpriteRenderer>();
    sprite->sprite = rendertest::SolidSprite(64, 64, Color32{40, 220, 60, 255});
    eng::Image* flat = MakeElement(overlay, {40, 40}, {30, 30}, {1, 1, 1, 1});
    flat->sprite = rendertest::SolidSprite(30, 30, Color32{220, 40, 40, 255});
    Step(2);
    eng::MeshRenderer* added = nullptr;

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing changes", [] {}},
        {"a mesh rotates", [&] { spinner->transform().SetEulerAngles({20, 35, 0}); }},
        {"a mesh changes colour", [&] { spinner->materialColor = {0.3f, 0.8f, 0.4f, 1}; }},
        {"a mesh turns see-through", [&] { spinner->materialColor.a = 0.5f; }},
        {"a mesh's picture changes in part", [&] {
             // Writes columns 3 to 11 and rows 2 to 8. This must come before the change that gives
             // the sphere another picture, or nothing on the screen would show it.
             for (int y = 2; y < 9; ++y)
                 for (int x = 3; x < 12; ++x) skin->SetPixel32(x, y, Color32{200, 30, 30, 255});
             skin->Apply();
         }},
        {"a mesh shows another picture", [&] { ball->texture = other; }},
        {"a mesh is added", [&] { added = MeshObject({-1.5f, -1.5f, -1}, "sphere"); }},
        {"it is removed", [&] {
             eng::World::Destroy(&added->gameObject());
             Step();
         }},
        {"a skinned mesh's weights change", [&] { face->SetBlendShapeWeight(0, 60); }},
        {"they change again", [&] { face->SetBlendShapeWeight(0, 25); }},
        {"the world sprite goes behind a mesh", [&] { spriteObject->transform().SetPosition({0.3f, 0.2f, 2.5f}); }},
        {"it comes in front again", [&] { spriteObject->transform().SetPosition({0.6f, 0.2f, -0.5f}); }},
        {"a mesh is mirrored", [&] { ball->transform().SetLocalScale({-1, 1, 1}); }},
        {"a mesh reaches behind the camera", [&] { spinner->transform().SetPosition({-3, 1, -10}); }},
        {"it comes back", [&] { spinner->transform().SetPosition({-3, 1, 0}); }},
        {"the camera moves", [&] { camera->transform().SetPosition({0.5f, 0, -9}); }},
        {"an overlay sprite moves", [&] { MoveTo(flat, {60, 50}); }},
    };
    // Of the 17 changes two are expected to damage the whole view. That leaves 15, and the limit
    // of 13 allows two more to be drawn whole.
    const int partial = PlayChanges(changes);
    // All but the two frames that damage the whole view (behind the camera, the camera moved).
    EXPECT_GE(partial, 13) << "most of these frames should have been drawn in part";

    // The meshes keep still: only the moved sprite is drawn again.
    MoveTo(flat, {80, 50});
    Step();
    const eng::DrawStats& stats = renderer->lastFrameStats();
    EXPECT_FALSE(stats.fullRedraw);
    // The 30 x 30 sprite goes from 60, 50 to 80, 50, so its boxes span 45 to 95 across and 35 to
    // 65 down. With a pixel on each side that is 44, 34 and 52 x 32.
    ExpectAround(stats.damageBounds, {44, 34, 52, 32});
    // The box, the sphere and the face are still counted although none of them changed; the mesh
    // added earlier has been destroyed.
    EXPECT_EQ(stats.meshes, 3);
}

TEST_F(GlDamage, AnUnchangedFrameDrawsNothingAndAMovedSpriteOnlyAroundIt) {
    MakeCamera();
    eng::Canvas* canvas = MakeCanvas();
    auto red = rendertest::SolidSprite(40, 40, Color32{200, 40, 40, 255});
    auto changing = rendertest::SolidPicture(20, 20, Color32{20, 20, 200, 255});
    changing->KeepReadable();
    eng::Image* moving = MakeElement(canvas, {100, 60}, {40, 40}, {1, 1, 1, 1});
    moving->sprite = red;
    eng::Image* still = MakeElement(canvas, {250, 120}, {40, 40}, {1, 1, 1, 1});
    still->sprite = red;
    // On the same atlas page as the red picture: a change in it damages only what shows it.
    eng::Image* painted = MakeElement(canvas, {250, 40}, {20, 20}, {1, 1, 1, 1});
    painted->sprite = eng::Sprite::Create(changing, {0, 0, 20, 20}, {0.5f, 0.5f}, 100);
    Step(2);

    Step();
    // A reference kept for the whole test: the checks after later steps read it again without
    // another call, so they rely on it showing the newest frame.
    const eng::DrawStats& stats = renderer->lastFrameStats();
    EXPECT_FALSE(stats.fullRedraw);
    EXPECT_EQ(stats.drawCalls, 0);
    EXPECT_EQ(stats.damagedPixels, 0);
    EXPECT_GT(stats.quads, 0) << "the frame's quads are still built";

    MoveTo(moving, {110, 60});
    Step();
    // The sprite's box before (80..120 x 40..80) and after (90..130), a pixel more on each side.
    EXPECT_FALSE(stats.fullRedraw);
    ExpectAround(stats.damageBounds, {79, 39, 52, 42});
    // The damage is one solid rectangle around the old and the new box, not two separate pieces:
    // at its smallest 50 x 40 pixels, and 52 x 42 = 2184 with the margin.
    EXPECT_EQ(stats.damagedPixels, int64_t{stats.damageBounds.width} * stats.damageBounds.height);
    EXPECT_GE(stats.drawCalls, 1);
    // The first point is covered only at the new position and the second only at the old one, so
    // this checks both that the sprite was drawn and that its old place was cleared.
    EXPECT_COLOR_NEAR(Pixel(125, 60), (Color32{200, 40, 40, 255}), 2);
    EXPECT_COLOR_NEAR(Pixel(85, 60), (Color32{0, 0, 0, 255}), 2);

    // A single pixel changes, yet the expected area is the whole 20 x 20 image around 250, 40 with
    // its margin: damage goes by what shows the picture, not by the pixel within it.
    changing->SetPixel32(10, 10, Color32{250, 250, 0, 255});
    changing->Apply();
    Step();
    EXPECT_FALSE(stats.fullRedraw);
    // Only the changed picture's image is drawn again.
    ExpectAround(stats.damageBounds, {239, 29, 22, 22});
}

TEST_F(GlDamage, FramesThatCannotBeDrawnInPartAreDrawnWhole) {
    MakeCamera();
    eng::Canvas* canvas = MakeCanvas();
    MakeElement(canvas, {100, 60}, {40, 40}, {1, 0, 0, 1});
    eng::GameObject* box = eng::World::Create("Box");
    box->transform().SetPosition({2, 0, 0});
    box->AddComponent<eng::MeshRenderer>()->primitive = "box";
    // Made now but switched off, so that the mesh can come and go between two frames of the table.
    box->SetActive(false);
    Step();
    EXPECT_TRUE(renderer->lastFrameStats().fullRedraw) << "the first frame";

    // Each expectation depends on the frame drawn just before. A new size makes one frame whole,
    // the next at that size is drawn in part again, and going back to the old size costs another
    // whole frame.
    const struct {
        const char* what;
        std::function<void()> draw;
        bool full;
    } frames[] = {
        {"an unchanged frame", [&] { Draw(); }, false},
        // Meshes and depth are drawn in part like the rest.
        {"a frame with a mesh", [&] { box->SetActive(true);
             Draw(); }, false},
        {"the same frame again", [&] { Draw(); }, false},
        {"the frame after the mesh went", [&] { box->SetActive(false);
             Draw(); }, false},
        {"then unchanged", [&] { Draw(); }, false},
        {"a frame of another size", [&] { Draw(200, 120); }, true},
        {"then unchanged (our own framebuffer)", [&] { Draw(200, 120); }, false},
        {"the old size again", [&] { Draw(); }, true},
        {"then unchanged", [&] { Draw(); }, false},
        {"partial redraw switched off", [&] {
             // Switched off for this one frame only, which must be drawn whole although nothing in
             // the scene changed.
             renderer->SetPartialRedraw(false);
             Draw();
             renderer->SetPartialRedraw(true);
         }, true},
    };
    for (const auto& f : frames) {
        f.draw();
        EXPECT_EQ(renderer->lastFrameStats().fullRedraw, f.full) << f.what;
        if (f.full) {
            // A whole frame counts every pixel of the frame. The area is taken from the renderer
            // because the frames differ in size.
            EXPECT_EQ(renderer->lastFrameStats().damagedPixels, int64_t{renderer->FrameRect().width} * renderer->FrameRect().height) << f.what;
        }
    }
    EXPECT_COLOR_NEAR(Pixel(100, 60), (Color32{255, 0, 0, 255}), 2);
}

}  // namespace

namespace {

class GlCoverFade : public GlDamage {
public:
    // A see-through picture over the whole screen with a panel on it, on a canvas marked as
    // covering the scene, drawn above every other canvas (as the loading screen is).
    void MakeCover() {
        // The order of 100 puts this canvas above the others, whose order the tests leave alone,
        // and coversScene is what marks it as a cover.
        eng::Canvas* canvas = MakeCanvas();
        canvas->sortingOrder = 100;
        canvas->coversScene = true;
        auto picture = std::make_shared<eng::Picture>(32, 18, eng::PixelFormat::RGBA8);
        // Every pixel has a colour of its own, so a cover drawn shifted or scaled wrongly shows up
        // in the comparison. The highest values, 120 + 4 * 31 = 244 and 60 + 8 * 17 = 196, still
        // fit a byte.
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 32; ++x)
                picture->SetPixel32(x, y, Color32{static_cast<uint8_t>(120 + 4 * x), 200, static_cast<uint8_t>(60 + 8 * y), 255});
        picture->Apply();
        // Starts fully transparent, like the panel, so the scene is first drawn as if there were
        // no cover.
        cover = MakeElement<eng::RawImage>(canvas, {kWidth / 2.0f, kHeight / 2.0f}, {kWidth, kHeight}, {1, 1, 1, 0});
        cover->texture = picture;
        panel = MakeElement(canvas, {160, 90}, {120, 60}, {1, 1, 1, 0});
        panel->sprite = rendertest::SolidSprite(20, 20, Color32{250, 240, 90, 255});
    }
    // The panel fades twice as fast and stops at 1: at 0.3 it is at 0.6, and from 0.5 on it is
    // opaque while the picture is still see-through. Both kinds of blending are thus seen during
    // one fade.
    void Fade(float alpha) {
        cover->color.a = alpha;
        panel->color.a = std::min(1.0f, alpha * 2);
    }
    // The size comes last and has defaults, so that rows drawn at the usual size can leave it out.
    // A maxDamaged of 0 says that the scene itself is not drawn again, even though the cover's own
    // alpha changes.
    struct Frame {
        const char* what;
        std::function<void()> change;
        bool underLayer;       // drawn as the scene's layer plus the cover
        int64_t maxDamaged;    // pixels of the scene drawn again, at most (-1: drawn whole)
        int width = kWidth, height = kHeight;
    };
    // Makes each change, draws the frame at its size and compares it with the same frame drawn
    // whole; checks how it was drawn.
    void Play(std::span<const Frame> frames) {
        for (const Frame& f : frames) {
            f.change();
            Draw(f.width, f.height);
            // Checked before the comparison at the end of the loop, which draws another frame.
            const eng::DrawStats& stats = renderer->lastFrameStats();
            EXPECT_EQ(stats.underLayer, f.underLayer) << f.what;
            if (f.maxDamaged < 0) {
                EXPECT_TRUE(stats.fullRedraw) << f.what;
            } else {
                EXPECT_FALSE(stats.fullRedraw) << f.what;
                EXPECT_LE(stats.damagedPixels, f.maxDamaged) << f.what;
            }
            EXPECT_EQ(renderer->underLayerBytes() > 0, f.underLayer) << f.what << ": the layer lives only under a cover";
            ExpectSameAsFullRedraw(f.what, f.width, f.height);
        }
        // The message is only evaluated when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    eng::RawImage* cover = nullptr;
    eng::Image* panel = nullptr;
};

TEST_F(GlCoverFade, FadeFramesHaveThePixelsOfAFullRedraw) {
    eng::Camera* camera = MakeCamera({0.3f, 0.3f, 0.4f, 1});
    eng::Canvas* inCamera = MakeCanvas(eng::RenderMode::ScreenSpaceCamera, camera);
    eng::Canvas* overlay = MakeCanvas();
    MakeElement(inCamera, {160, 90}, {300, 150}, {0.9f, 0.85f, 0.7f, 1});
    eng::Image* a = MakeElement(overlay, {60, 60}, {40, 40}, {1, 1, 1, 1});
    a->sprite = rendertest::SolidSprite(40, 40, Color32{200, 40, 40, 255});
    eng::Image* b = MakeElement(overlay, {75, 70}, {32, 32}, {1, 1, 1, 1});
    b->sprite = rendertest::SolidSprite(32, 32, Color32{40, 200, 40, 128});
    auto scrubbed = rendertest::SolidPicture(16, 16, Color32{250, 250, 250, 255});
    scrubbed->KeepReadable();
    eng::Image* dirt = MakeElement(overlay, {250, 60}, {64, 64}, {1, 1, 1, 0.8f});
    dirt->sprite = eng::Sprite::Create(scrubbed, {0, 0, 16, 16}, {0.5f, 0.5f}, 100);
    MakeCover();
    Step(2);
    // Filled by the change that brings in the second scene; the rows after it use next[0] and have
    // to stay behind it.
    std::vector<eng::Image*> next;

    // A sprite's boxes (50 x 50, moved by up to 10) and a pixel around them: far under the screen.
    constexpr int64_t kSprite = 70 * 60;
    // The rows follow one another as a story, first with the scene kept in a layer under the cover
    // and then without. The sprite limit is 4200 pixels; a 50 x 50 sprite moved by 10 needs 62 x
    // 52 = 3224 with its margin.
    const Frame frames[] = {
        {"the cover starts to show over a still scene", [&] { Fade(0.05f); }, true, 0},
        {"it fades in", [&] { Fade(0.3f); }, true, 0},
        {"it is fully opaque", [&] { Fade(1); }, true, 0},
        // Under a cover that hides everything the layer follows every change.
        {"a sprite moves under it", [&] { MoveTo(a, {70, 60}); }, true, kSprite},
        {"a picture under it changes in part", [&] {
             // The picture is shown at 64 x 64, or 66 x 66 = 4356 pixels with a margin, which is
             // within the 4900 allowed.
             for (int y = 3; y < 9; ++y)
                 for (int x = 2; x < 7; ++x) scrubbed->SetPixel32(x, y, Color32{90, 60, 20, 255});
             scrubbed->Apply();
         }, true, 70 * 70},
        {"another scene comes in under it", [&] {
             // So much changes at once that the frame is drawn whole, yet the layer is kept
             // because the cover is opaque at this point. The new sprites stand at 50, 140 and 230
             // across.
             for (eng::Graphic* g : std::initializer_list<eng::Graphic*>{a, b, dirt}) g->gameObject().SetActive(false);
             camera->backgroundColor = {0.2f, 0.5f, 0.3f, 1};
             for (int i = 0; i < 3; ++i) {
                 next.push_back(MakeElement(overlay, {50.0f + 90 * i, 120}, {50, 50}, {1, 1, 1, 1}));
                 next.back()->sprite = rendertest::SolidSprite(10, 10, Color32{static_cast<uint8_t>(60 * i), 90, 220, 255});
             }
         }, true, -1},
        {"the cover starts to lift over it", [&] { Fade(0.9f); }, true, 0},
        {"it fades on", [&] { Fade(0.2f); }, true, 0},
        // The target takes the layer's pixels back: nothing to draw again.
        {"the cover is gone", [&] { Fade(0); }, false, 0},
        {"a sprite moves after it", [&] { MoveTo(next[0], At(next[0]) + eng::Vec2{10, 0}); }, false, kSprite},
        {"the cover fades in again", [&] { Fade(0.2f); }, true, 0},
        // A scene that changes under a see-through cover is drawn straight into the target, and
        // so is the rest of that cover's frames.
        {"a sprite moves under it", [&] {
             // The cover's alpha and the scene change in the same frame, and at 0.4 the scene
             // shows through. This is the row after which the layer is given up until the cover
             // has gone.
             Fade(0.4f);
             MoveTo(next[0], At(next[0]) + eng::Vec2{-10, 4});
         }, false, -1},
        {"then it keeps still under it", [&] { Fade(0.6f); }, false, -1},
        {"the cover hides it", [&] { Fade(1); }, false, -1},
        // Nothing drawn under the cover (the scene hidden while the next one loads): no layer.
        {"nothing under the cover", [&] {
             // Leaves only the cover's own canvas to draw, while the cover is still at full alpha
             // from the row before.
             camera->SetEnabled(false);
             overlay->SetEnabled(false);
             inCamera->SetEnabled(false);
         }, false, -1},
        // Nor is one made for a scene that comes in under a cover that hides everything (the
        // new scene behind the loading screen): the cover lifts off it drawn whole.
        {"a scene under it again", [&] {
             camera->SetEnabled(true);
             overlay->SetEnabled(true);
             inCamera->SetEnabled(true);
         }, false, -1},
        {"it lifts", [&] { Fade(0.7f); }, false, -1},
        {"the frame changes size", [&] { Fade(0.6f); }, false, -1, 200, 120},
        {"then fades at that size", [&] { Fade(0.5f); }, false, -1, 200, 120},
        {"the old size again", [&] { Fade(0.3f); }, false, -1},
        {"the cover is gone after that", [&] { Fade(0); }, false, -1},
        {"then nothing changes", [] {}, false, 0},
        {"a cover starts to show over it at this size", [&] { Fade(0.1f); }, true, 0},
    };
    // The last rows show that giving up the layer isn't final: once the cover has gone and a frame
    // without changes has passed, the next fade gets a layer again and draws nothing of the scene
    // anew.
    Play(frames);
}

TEST_F(GlCoverFade, MeshesUnderTheCoverHaveThePixelsOfAFullRedraw) {
    eng::Camera* camera = MakeCamera({0.2f, 0.2f, 0.3f, 1});
    camera->orthographic = false;
    eng::Canvas* overlay = MakeCanvas();
    eng::GameObject* box = eng::World::Create("Box");
    box->transform().SetPosition({-2, 0.5f, 0});
    auto* spinner = box->AddComponent<eng::MeshRenderer>();
    spinner->primitive = "box";
    spinner->materialColor = {0.9f, 0.6f, 0.2f, 1};
    eng::GameObject* ball = eng::World::Create("Ball");
    ball->transform().SetPosition({1, 0, 1});
    ball->AddComponent<eng::MeshRenderer>()->primitive = "sphere";
    eng::GameObject* spriteObject = eng::World::Create("Sprite");
    // In front of the ball at first; a change moves it to z = 2.5, behind the ball, so the layer
    // has to keep depth right as well as colour.
    spriteObject->transform().SetPosition({0.8f, 0.2f, 0});
    spriteObject->AddComponent<eng::SpriteRenderer>()->sprite = rendertest::SolidSprite(64, 64, Color32{40, 220, 60, 255});
    eng::Image* flat = MakeElement(overlay, {40, 40}, {30, 30}, {1, 1, 1, 1});
    flat->sprite = rendertest::SolidSprite(30, 30, Color32{220, 40, 40, 255});
    MakeCover();
    Step(2);

    // The limit of 200 * 150 for a turning mesh is generous, because its outline isn't worked out
    // here. The overlay sprite's is close: its boxes around 40, 40 and 60, 50 span 50 x 40, or 52
    // x 42 = 2184 with the margin, against 3000.
    const Frame frames[] = {
        {"the cover starts to show over still meshes", [&] { Fade(0.1f); }, true, 0},
        {"it hides them", [&] { Fade(1); }, true, 0},
        {"a mesh turns under it", [&] { box->transform().SetEulerAngles({20, 35, 0}); }, true, 200 * 150},
        {"the world sprite goes behind a mesh", [&] { spriteObject->transform().SetPosition({0.8f, 0.2f, 2.5f}); }, true,
         200 * 150},
        {"an overlay sprite moves", [&] { MoveTo(flat, {60, 50}); }, true, 60 * 50},
        {"it fades out", [&] { Fade(0.5f); }, true, 0},
        {"the cover is gone", [&] { Fade(0); }, false, 0},
        {"a mesh turns after it", [&] { box->transform().SetEulerAngles({30, 15, 0}); }, false, 200 * 150},
        {"the cover comes again", [&] { Fade(0.2f); }, true, 0},
        {"the camera moves under it", [&] { camera->transform().SetPosition({0.5f, 0, -9}); }, false, -1},
        {"the cover is gone", [&] { Fade(0); }, false, -1},
        {"a mesh turns after that", [&] { box->transform().SetEulerAngles({10, 15, 0}); }, false, 200 * 150},
    };
    // The row in which the camera moves under a see-through cover ends the use of the layer, as a
    // moved sprite does in the test above. The last row checks that drawing in part resumes after
    // it.
    Play(frames);
}

}  // namespace
