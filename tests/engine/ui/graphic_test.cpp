/*
 * Tests graphics on a canvas: the order in which they are drawn and hit, which screen points fall
 * inside a turned or scaled element, and how their fields are stored and loaded. The order test
 * compares object names from the draw list with those from a raycast, which runs the other way and
 * skips graphics that are no raycast targets. The hit tests build a scene, step a frame and then
 * mostly work through real pointer presses. The field tests step no frames and read the component
 * straight after each change.
 */
#include <cmath>
#include <limits>

#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng {

namespace {

// Empty fixtures that only give each group of tests its own suite name; all set-up is UiTest's.
class GraphicOrder : public UiTest {};
class HitTest : public UiTest {};
class ImageFill : public UiTest {};

// Gives one name per graphic, not per object, so an object carrying an Image and a Text shows up
// twice.
std::vector<std::string> Names(const std::vector<Graphic*>& gs) {
    std::vector<std::string> out;
    for (Graphic* g : gs) out.push_back(g->gameObject().name);
    return out;
}

}  // namespace

TEST_F(GraphicOrder, CanvasesBySortingOrderThenCameraDepthAndHierarchyOrderWithin) {
    const Vec2 size{400, 400};
    // Created in an order unlike the drawing order, so that scene order alone cannot pass.
    Canvas* overlay = MakeCanvas("Overlay");
    MakeImage("O.Back", &overlay->gameObject(), {}, size);
    Image* panel = MakeImage("O.Panel", &overlay->gameObject(), {}, size);
    MakeImage("O.Panel.Label", &panel->gameObject(), {}, size)->gameObject().AddComponent<Text>();
    // Still drawn last, but missing from the raycast: this flag affects hits alone.
    MakeImage("O.Front", &overlay->gameObject(), {}, size)->raycastTarget = false;

    Canvas* high = MakeCanvas("High", RenderMode::ScreenSpaceCamera, MakeCamera("Camera5", true));
    // High, Low and Overlay share the default sorting order, so camera depth decides between the
    // first two: -1 draws before 5, and the overlay comes after both.
    high->renderCamera->depth = 5;
    MakeImage("H", &high->gameObject(), {}, size);
    Canvas* low = MakeCanvas("Low", RenderMode::ScreenSpaceCamera, MakeCamera("CameraMinus1", true));
    low->renderCamera->depth = -1;
    MakeImage("L", &low->gameObject(), {}, size);
    Canvas* under = MakeCanvas("Under");
    // Sorting order outranks the rest: although an overlay, this canvas draws before the camera
    // canvases.
    under->sortingOrder = -1;
    MakeImage("U", &under->gameObject(), {}, size)->gameObject().AddComponent<RawImage>();

    // None of these draw.
    MakeImage("Inactive", &overlay->gameObject(), {}, size)->gameObject().SetActive(false);
    MakeImage("Disabled", &overlay->gameObject(), {}, size)->SetEnabled(false);
    Canvas* off = MakeCanvas("Off");
    MakeImage("OnDisabledCanvas", &off->gameObject(), {}, size);
    off->SetEnabled(false);
    // A disabled canvas nested in an enabled one hides its own subtree; the outer canvas does not
    // take those graphics over.
    GameObject* nestedRoot = World::Create("Nested", &overlay->gameObject(), true);
    nestedRoot->AddComponent<Canvas>()->SetEnabled(false);
    MakeImage("OnDisabledNestedCanvas", nestedRoot, {}, size);
    World::Create("NoCanvas", nullptr, true)->AddComponent<Image>();
    Step();

    // Images and texts on one object are one element of the hierarchy, in component order.
    const std::vector<std::string> drawOrder = {"U", "U", "L", "H", "O.Back", "O.Panel", "O.Panel.Label",
                                                "O.Panel.Label", "O.Front"};
    EXPECT_EQ(Names(Canvas::GraphicsInDrawOrder()), drawOrder);
    // The draw order read backwards without O.Front, so the topmost graphic comes first.
    const std::vector<std::string> raycastOrder = {"O.Panel.Label", "O.Panel.Label", "O.Panel", "O.Back", "H", "L", "U", "U"};
    EXPECT_EQ(Names(EventSystem::RaycastAll({960, 540})), raycastOrder);
    EXPECT_TRUE(EventSystem::RaycastAll({10, 10}).empty());
}

// The expected points follow from geometry. The plain square reaches 100 pixels each way, border
// included: (100, -100) hits and (0, -101) misses. Turned 45 degrees, its tips reach 100 *
// sqrt(2), about 141, along the axes, and a point is inside while |x| + |y| stays within that: (0,
// -138) hits, but (75, 75) sums to 150 and misses.
TEST_F(HitTest, RotationAndScaleShapeWhatThePointerHits) {
    struct Point {
        Vec2 offset;  // from the screen centre
        bool hit;
    };
    struct Case {
        const char* name;
        RenderMode mode;
        std::function<void(RectTransform&)> shape;
        std::vector<Point> points;
    };
    // A 200 x 200 button in the middle of the screen, one canvas unit per pixel.
    const Case cases[] = {
        {"plain", RenderMode::ScreenSpaceOverlay, [](RectTransform&) {},
         {{{90, 90}, true}, {{100, -100}, true}, {{110, 0}, false}, {{0, -101}, false}}},
        {"rotated 45 degrees: a diamond", RenderMode::ScreenSpaceOverlay,
         [](RectTransform& rt) { rt.SetLocalEulerAngles({0, 0, 45}); },
         {{{90, 90}, false}, {{130, 0}, true}, {{0, -138}, true}, {{75, 75}, false}}},
        {"scaled twice", RenderMode::ScreenSpaceOverlay, [](RectTransform& rt) { rt.SetLocalScale({2, 2, 1}); },
         {{{190, 0}, true}, {{-180, 180}, true}, {{210, 0}, false}}},
        {"scaled to nothing", RenderMode::ScreenSpaceOverlay, [](RectTransform& rt) { rt.SetLocalScale({0, 0, 1}); },
         {{{0, 0}, false}}},
        {"200 x 100, turned a quarter under a parent squashed to half its width", RenderMode::ScreenSpaceOverlay,
         [](RectTransform& rt) {
             // Turned first, the button is 100 wide and 200 high; the parent then halves the
             // width, leaving 25 pixels to either side and 100 up and down. So (20, 90) hits and
             // (-30, 0) misses. Squashing before turning would give a 100 x 100 square, in which
             // (40, 0) would hit.
             rt.SetSizeDelta({200, 100});
             rt.SetLocalEulerAngles({0, 0, 90});
             rt.parent()->SetLocalScale({0.5f, 1, 1});
         },
         {{{20, 90}, true}, {{0, 99}, true}, {{40, 0}, false}, {{-30, 0}, false}}},
        {"edge-on to an overlay", RenderMode::ScreenSpaceOverlay, [](RectTransform& rt) { rt.SetLocalEulerAngles({90, 0, 0}); },
         {{{0, 0}, false}}},
        {"camera canvas, turned 60 degrees about its vertical", RenderMode::ScreenSpaceCamera,
         [](RectTransform& rt) { rt.SetLocalEulerAngles({0, 60, 0}); },
         {{{30, 0}, true}, {{-30, 80}, true}, {{70, 0}, false}, {{-70, 0}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLoop::StartRun(1);
        // A perspective camera. On its canvas the 200 wide button turned 60 degrees narrows to
        // roughly 200 * cos 60 = 100 pixels, so 30 to either side hits and 70 misses.
        Camera* cam = MakeCamera("Camera", false);
        Canvas* canvas = MakeCanvas("Canvas", c.mode, cam);
        // Sits between canvas and button so that a case can scale the button's parent without
        // touching the canvas.
        GameObject* holder = World::Create("Holder", &canvas->gameObject(), true);
        Button* button = MakeButton("Button", holder, {}, {200, 200});
        c.shape(*button->gameObject().rectTransform());
        Step();
        for (const Point& p : c.points) {
            Vec2 at = Vec2{960, 540} + p.offset;
            SCOPED_TRACE("at " + std::to_string(p.offset.x) + ", " + std::to_string(p.offset.y));
            Press(at);
            EXPECT_EQ(EventSystem::currentSelectedGameObject(), p.hit ? &button->gameObject() : nullptr);
            EXPECT_EQ(EventSystem::IsPointerOverGraphic(), p.hit);
            // Ends this press so that the next point starts a new one. A hit leaves the button
            // selected, and a later miss has to clear it again.
            Release();
        }
    }
}

TEST_F(HitTest, NothingBehindTheCameraIsHit) {
    Camera* cam = MakeCamera("Camera", false);
    Canvas* canvas = MakeCanvas("Canvas", RenderMode::ScreenSpaceCamera, cam);
    Button* button = MakeButton("Button", &canvas->gameObject(), {}, {200, 200});
    Step();
    // Shows that the same point hits while the button is in front, so the misses below come from
    // the move.
    ASSERT_TRUE(button->gameObject().GetComponent<Image>()->ContainsScreenPoint({960, 540}));
    // Behind the camera its corners would project onto mirrored screen points; it must not be hit.
    button->gameObject().rectTransform()->SetAnchoredPosition3D({0, 0, -1200});
    Vec2 corners[4];
    // No frame has run since the move, so the answer reflects the position just set.
    EXPECT_FALSE(button->gameObject().GetComponent<Image>()->GetScreenCorners(corners));
    Press({960, 540});
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
}

// The field itself keeps the range, not its callers, so several ways of writing it are tried:
// plain and compound assignment, the FillTarget interface and a scene file. NaN is a case of its
// own because every ordered comparison with it is false, so it can slip through a clamp built on <
// and >.
TEST_F(ImageFill, FillAmountStaysBetweenZeroAndOne) {
    Image* image = MakeImage("Bar", &MakeCanvas("Canvas")->gameObject(), {}, {100, 10});
    struct Case {
        const char* name;
        std::function<void()> set;
        float expected;
    };
    const Case cases[] = {
        {"assigned inside", [&] { image->fillAmount = 0.25f; }, 0.25f},
        {"assigned above", [&] { image->fillAmount = 1.5f; }, 1},
        {"assigned below", [&] { image->fillAmount = -2; }, 0},
        {"not a number", [&] { image->fillAmount = std::numeric_limits<float>::quiet_NaN(); }, 0},
        {"raised past the top", [&] {
             // 0.75 + 0.5 = 1.25, so += has to clamp its result as well.
             image->fillAmount = 0.75f;
             image->fillAmount += 0.5f;
         }, 1},
        {"through the fill target", [&] { static_cast<FillTarget*>(image)->SetFill(7); }, 1},
        {"from a scene file", [&] { EXPECT_TRUE(LoadFields(*image, {{"fillAmount", 3}}).empty()); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        // Exact comparison works here because 0, 0.25 and 1 are all exact as floats.
        EXPECT_EQ(static_cast<float>(image->fillAmount), c.expected);
        EXPECT_EQ(image->GetFill(), c.expected);
    }
}

TEST_F(ImageFill, GraphicFieldsReadFromASceneFile) {
    GameObject* root = &MakeCanvas("Canvas")->gameObject();
    Image* image = MakeImage("Bar", root, {}, {100, 10});
    // The keys are registered field names, which can differ from the member: imageType sets type.
    // Enums are given by name and a colour as four numbers.
    auto warnings = LoadFields(*image, {{"color", {1, 0, 0, 0.5}},
                                        {"raycastTarget", false},
                                        {"imageType", "Filled"},
                                        {"fillMethod", "Radial90"},
                                        {"fillOrigin", 2},
                                        {"fillClockwise", false},
                                        {"preserveAspect", true}});
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(image->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_FALSE(image->raycastTarget);
    EXPECT_EQ(image->type, ImageType::Filled);
    EXPECT_EQ(image->fillMethod, FillMethod::Radial90);
    EXPECT_EQ(image->fillOrigin, 2);
    EXPECT_FALSE(image->fillClockwise);
    EXPECT_TRUE(image->preserveAspect);

    auto* text = World::Create("Label", root, true)->AddComponent<Text>();
    // Checked before loading, since the fields below name no font: a new Text already has one.
    EXPECT_EQ(text->font, Text::kGameFont);
    LoadFields(*text, {{"text", "12"}, {"fontSize", 64}, {"alignment", "MiddleCenter"}, {"lineSpacing", 1.5}});
    EXPECT_EQ(text->text, "12");
    EXPECT_EQ(text->fontSize, 64);
    EXPECT_EQ(text->alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(text->lineSpacing, 1.5f);

    auto* raw = World::Create("Page", root, true)->AddComponent<RawImage>();
    // A Rect is given as an object with named parts, unlike the colour's list.
    LoadFields(*raw, {{"uvRect", {{"x", 0.5}, {"y", 0}, {"width", 0.5}, {"height", 1}}}});
    EXPECT_EQ(raw->uvRect, (Rect{0.5f, 0, 0.5f, 1}));
}

}  // namespace eng
