/*
 * Checks how a canvas sizes itself to the screen, where its elements land in pixels, and how
 * points map between the screen and the canvas plane. A typical case starts a run, sets the screen
 * size if it varies, builds camera and canvas, changes their fields and then calls Step, since
 * layout has to follow those changes before anything is measured. Results are mostly judged by
 * projecting corners back to pixels, so a wrong size, scale, position or rotation shows up as an
 * offset on the screen. Tolerances are in the unit of the value compared, usually a twentieth of a
 * pixel.
 */
#include <cmath>

#include "engine/ui/screen_fit.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng {

namespace {

class CanvasLayout : public UiTest {};

void ExpectNear(Vec2 actual, Vec2 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// One row of the layout table. A match of 0 follows the width and 1 the height; it matters only
// for MatchWidthOrHeight, as the Shrink row at 1024 x 768 shows: it has match 0 and still expects
// 1440 x 1080, not the 1920 x 1440 of matching the width. The mode comes last with a default so
// that most rows can omit it.
struct LayoutCase {
    const char* name;
    RenderMode mode;
    bool orthographic;
    Vec3 cameraEuler;
    int width, height;
    float match;
    Vec2 pivot;
    Vec2 expectedSize;
    ScreenMatchMode matchMode = ScreenMatchMode::MatchWidthOrHeight;
};

}  // namespace

TEST_F(CanvasLayout, RootCoversTheScreenInCanvasUnitsFromTheReferenceResolution) {
    // The expected size is the screen divided by a scale built from width / 1920 and height /
    // 1080. At 2560 x 1080 matching the width, the scale is 1.333 and the height becomes 810. Half
    // way blends the ratios geometrically: 3840 x 1080 has ratios 2 and 1, the scale is the root
    // of 2, and the size is 2715.29 x 763.68. Expand takes the smaller ratio and Shrink the
    // larger: 1024 x 768 has 0.533 and 0.711, giving 1920 x 1440 or 1440 x 1080.
    const LayoutCase cases[] = {
        {"overlay 16:9", RenderMode::ScreenSpaceOverlay, true, {}, 1920, 1080, 1, {0.5f, 0.5f}, {1920, 1080}},
        {"overlay 21:9 keeps the height and widens", RenderMode::ScreenSpaceOverlay, true, {}, 2560, 1080, 1, {0.5f, 0.5f}, {2560, 1080}},
        {"overlay 4:3 narrows", RenderMode::ScreenSpaceOverlay, true, {}, 1440, 1080, 1, {0.5f, 0.5f}, {1440, 1080}},
        {"overlay twice the pixels", RenderMode::ScreenSpaceOverlay, true, {}, 3840, 2160, 1, {0.5f, 0.5f}, {1920, 1080}},
        {"overlay matching width", RenderMode::ScreenSpaceOverlay, true, {}, 2560, 1080, 0, {0.5f, 0.5f}, {1920, 810}},
        {"overlay half way", RenderMode::ScreenSpaceOverlay, true, {}, 3840, 1080, 0.5f, {0.5f, 0.5f}, {2715.29f, 763.68f}},
        {"overlay pivot at a corner", RenderMode::ScreenSpaceOverlay, true, {}, 2560, 1080, 1, {0, 0}, {2560, 1080}},
        {"orthographic camera 21:9", RenderMode::ScreenSpaceCamera, true, {}, 2560, 1080, 1, {0.5f, 0.5f}, {2560, 1080}},
        {"orthographic camera rolled", RenderMode::ScreenSpaceCamera, true, {0, 0, 30}, 1920, 1080, 1, {0, 1}, {1920, 1080}},
        {"perspective camera turned", RenderMode::ScreenSpaceCamera, false, {10, 20, 0}, 2560, 1080, 1, {0.5f, 0.5f}, {2560, 1080}},
        {"perspective camera 4:3", RenderMode::ScreenSpaceCamera, false, {}, 1440, 1080, 1, {0.2f, 0.7f}, {1440, 1080}},
        {"expand 4:3 grows in height", RenderMode::ScreenSpaceOverlay, true, {}, 1024, 768, 0, {0.5f, 0.5f}, {1920, 1440}, ScreenMatchMode::Expand},
        {"expand 16:10 grows in height", RenderMode::ScreenSpaceCamera, true, {}, 1920, 1200, 0, {0.5f, 0.5f}, {1920, 1200}, ScreenMatchMode::Expand},
        {"expand 21:9 grows in width", RenderMode::ScreenSpaceCamera, false, {}, 2520, 1080, 0, {0.5f, 0.5f}, {2520, 1080}, ScreenMatchMode::Expand},
        {"shrink 4:3 cuts the width", RenderMode::ScreenSpaceOverlay, true, {}, 1024, 768, 0, {0.5f, 0.5f}, {1440, 1080}, ScreenMatchMode::Shrink},
        {"shrink 21:9 cuts the height", RenderMode::ScreenSpaceCamera, true, {}, 2520, 1080, 0, {0.5f, 0.5f}, {1920, 822.857f}, ScreenMatchMode::Shrink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLoop::StartRun(1);
        Input::SetScreenSize(c.width, c.height);
        // Placed away from the origin, so a canvas that ignored its camera's position would miss
        // the screen corners.
        Camera* cam = MakeCamera("Camera", c.orthographic, {3, -2, -10}, c.cameraEuler);
        Canvas* canvas = MakeCanvas("Canvas", c.mode, cam);
        canvas->matchWidthOrHeight = c.match;
        canvas->screenMatchMode = c.matchMode;
        // The root has to cover the screen whatever its pivot is, so the layout must shift its
        // position to make up for an off-centre one.
        canvas->gameObject().rectTransform()->SetPivot(c.pivot);
        Step();

        RectTransform* rt = canvas->gameObject().rectTransform();
        ExpectNear(canvas->canvasSize(), c.expectedSize, 0.05f, "canvas size");
        ExpectNear(rt->size(), c.expectedSize, 0.05f, "root rectangle");
        Vec3 corners[4];
        rt->GetWorldCorners(corners);
        const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
        // In the order of GetWorldCorners: lower left, upper left, upper right, lower right.
        // Screen y grows upwards.
        const Vec2 screenCorners[4] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
        // Projecting the corners tests size, scale, position and rotation together, where the size
        // checks above would accept a canvas of the right size in the wrong place.
        for (int i = 0; i < 4; ++i) ExpectNear(canvas->WorldToScreen(corners[i]), screenCorners[i], 0.05f, "corner " + std::to_string(i));

        if (c.mode == RenderMode::ScreenSpaceCamera) {
            // Turned with the camera, planeDistance ahead of it, and as high as its view there.
            Transform& ct = cam->transform();
            EXPECT_NEAR(Dot(rt->forward(), ct.forward()), 1, 1e-5f);
            EXPECT_NEAR(Dot(rt->up(), ct.up()), 1, 1e-5f);
            // The midpoint of two opposite corners is the middle of the rectangle for any pivot,
            // whereas the transform's position is at the pivot.
            Vec3 centre = (corners[0] + corners[2]) * 0.5f;
            // Measured along the view direction, so it is the depth of the plane and also shows
            // that it lies ahead of the camera. The canvas keeps its default plane distance of
            // 100.
            EXPECT_NEAR(Dot(centre - ct.position(), ct.forward()), 100, 1e-3f);
            // An orthographic view is twice its half height at any depth. The perspective one has
            // a 60 degree field of view, so at depth 100 it is 2 * 100 * tan(30), about 115.47
            // units high.
            float viewHeight = c.orthographic ? 2 * cam->orthographicSize : 2 * 100 * std::tan(30 * kDegToRad);
            EXPECT_NEAR(Distance(corners[0], corners[1]), viewHeight, 1e-3f);
        } else {
            // For example 1080 / 810 = 1.333 when matching the width at 2560 x 1080.
            EXPECT_NEAR(rt->lossyScale().x, h / c.expectedSize.y, 1e-4f) << "pixels per canvas unit";
        }
    }
}

TEST_F(CanvasLayout, AnchoredElementsStayAtTheirEdgesAsTheScreenChanges) {
    Camera* cam = MakeCamera("Camera", true);
    Canvas* canvas = MakeCanvas("Canvas", RenderMode::ScreenSpaceCamera, cam);
    GameObject* root = &canvas->gameObject();
    auto place = [](Image* img, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 sizeDelta) {
        RectTransform* rt = img->rectTransform();
        rt->SetAnchorMin(anchorMin);
        rt->SetAnchorMax(anchorMax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(sizeDelta);
        rt->SetAnchoredPosition(position);
    };
    Image* left = MakeImage("Left", root, {}, {});
    // Anchored and pivoted on its left edge at mid height, so 20 is the gap to the screen's left
    // edge and the element reaches 50 units above and below the middle.
    place(left, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {20, 0}, {100, 100});
    Image* topRight = MakeImage("TopRight", root, {}, {});
    place(topRight, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 100});
    Image* bottomBar = MakeImage("BottomBar", root, {}, {});
    // The anchors span the full width, so the size delta of 0 in x means exactly as wide as the
    // screen, while 80 in y is the height itself.
    place(bottomBar, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 80});

    // Expected pixels are worked out from the anchors. At 2880 x 2160 the scale is 2: the left
    // element's lower left corner is at 40, 980, the upper right element ends at 2840, 2120 and
    // the bar is 160 high.
    auto check = [&](float w, float h) {
        float s = h / 1080;  // pixels per canvas unit
        Vec2 q[4];
        ASSERT_TRUE(left->GetScreenCorners(q));
        ExpectNear(q[0], {20 * s, h / 2 - 50 * s}, 0.05f, "left element");
        ASSERT_TRUE(topRight->GetScreenCorners(q));
        ExpectNear(q[2], {w - 20 * s, h - 20 * s}, 0.05f, "top-right element");
        ASSERT_TRUE(bottomBar->GetScreenCorners(q));
        ExpectNear(q[0], {0, 0}, 0.05f, "bar lower left");
        ExpectNear(q[2], {w, 80 * s}, 0.05f, "bar upper right");
    };
    Step();
    check(1920, 1080);
    {
        SCOPED_TRACE("a wider screen, followed at the next UI phase");
        Input::SetScreenSize(2560, 1080);
        Step();
        check(2560, 1080);
    }
    {
        SCOPED_TRACE("a narrower, larger screen while the canvas is off, followed when it is enabled");
        canvas->SetEnabled(false);
        Input::SetScreenSize(2880, 2160);
        // There is no Step between this and the check, so enabling the canvas must itself bring
        // the layout up to date with the size it missed while off.
        canvas->SetEnabled(true);
        check(2880, 2160);
    }
}

TEST_F(CanvasLayout, FittedCameraAndSafeCornersKeepTheReferenceInViewOnEveryScreenShape) {
    struct Size {
        int w, h;
        ScreenInsets insets;
    };
    const Size sizes[] = {{1024, 768, {}}, {1920, 1200, {}}, {1920, 1080, {}}, {2520, 1080, {}}, {2400, 1080, {90, 40, 0, 30}}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        FrameLoop::StartRun(1);
        Input::SetScreenSize(size.w, size.h);
        Screen::SetSafeInsets(size.insets);
        Camera* flat = MakeCamera("Flat", true);
        // Half the height of the reference view, which is 19.2 x 10.8 world units at 16:9.
        flat->orthographicSize = 5.4f;
        flat->gameObject().AddComponent<CameraFit>();
        Camera* deep = MakeCamera("Deep", false);
        // Fitted explicitly here, while the orthographic camera above is left to be fitted without
        // a call from the test.
        deep->gameObject().AddComponent<CameraFit>()->Apply();
        Canvas* canvas = MakeCanvas("Canvas", RenderMode::ScreenSpaceCamera, flat);
        canvas->screenMatchMode = ScreenMatchMode::Expand;
        GameObject* safeObject = World::Create("Safe", &canvas->gameObject(), true);
        auto* safe = safeObject->AddComponent<SafeArea>();
        safe->margin = 20;
        Image* corner = MakeImage("TopRight", safeObject, {}, {180, 180});
        RectTransform* rt = corner->rectTransform();
        // Anchor and pivot are both the upper right corner with no offset, so the image's corner
        // is the safe rectangle's corner and can be measured directly.
        rt->SetAnchorMin({1, 1});
        rt->SetAnchorMax({1, 1});
        rt->SetPivot({1, 1});
        rt->SetAnchoredPosition({0, 0});
        Step();

        const float w = static_cast<float>(size.w), h = static_cast<float>(size.h);
        // Expand uses the smaller ratio, so the whole reference resolution fits: 0.533 at 1024 x
        // 768 and 1 at 2400 x 1080.
        const float s = std::min(w / 1920, h / 1080);  // pixels per canvas unit, expanded
        EXPECT_NEAR(canvas->scaleFactor(), s, 1e-4f);
        // The reference view's corners are on the screen, and one pair of its edges is the screen's.
        Vec2 lo = flat->WorldToScreenPoint({-9.6f, -5.4f, 0}).xy(), hi = flat->WorldToScreenPoint({9.6f, 5.4f, 0}).xy();
        EXPECT_GE(lo.x, -0.01f);
        EXPECT_GE(lo.y, -0.01f);
        EXPECT_LE(hi.x, w + 0.01f);
        EXPECT_LE(hi.y, h + 0.01f);
        // Without this a camera zoomed out too far would pass the four bounds above. At 1024 x 768
        // the width is the tight side: 19.2 units fill it, the view becomes 14.4 units high, and
        // the reference's lower edge sits 96 pixels up.
        EXPECT_TRUE(std::fabs(lo.x) < 0.01f || std::fabs(lo.y) < 0.01f);
        // The perspective camera sees at least the reference's width at any depth.
        const float halfWidth = std::tan(deep->fieldOfView * kDegToRad / 2) * deep->aspect();
        // The reference is a 60 degree vertical field of view at 16:9, about 1.026. At 4:3 this
        // takes a field of view of roughly 75.2 degrees or more.
        EXPECT_GE(halfWidth, std::tan(30 * kDegToRad) * 16 / 9 - 1e-4f);
        // The corner button sits inside the insets by the margin.
        Vec2 q[4];
        ASSERT_TRUE(corner->GetScreenCorners(q));
        // Insets are in screen pixels and the margin in canvas units, so only the margin is
        // scaled. At 1024 x 768 without insets the corner is at about 1013.3, 757.3.
        ExpectNear(q[2], {w - size.insets.right - 20 * s, h - size.insets.top - 20 * s}, 0.05f, "corner button");
        // The insets are set statically and do not belong to this row's objects, so they are put
        // back to none once the row is done.
        Screen::SetSafeInsets({});
    }
}

TEST_F(CanvasLayout, BadSetupsLogOnceAndStillLayOut) {
    struct Case {
        const char* name;
        // A function rather than a ready canvas, because the scene must be built after the row's
        // StartRun and not while the table is being filled.
        std::function<Canvas*()> make;
        const char* logged;
        Vec2 expectedSize;
    };
    const Case cases[] = {
        {"camera canvas without a camera lays out as an overlay",
         [&] { return MakeCanvas("Canvas", RenderMode::ScreenSpaceCamera, nullptr); }, "without a camera", {1920, 1080}},
        {"a reference resolution of nothing falls back to 1920 x 1080",
         [&] {
             Canvas* c = MakeCanvas("Canvas");
             c->referenceResolution = {0, 0};
             return c;
         },
         "reference resolution", {1920, 1080}},
        {"a plane distance behind the camera falls back to 100",
         [&] {
             Canvas* c = MakeCanvas("Canvas", RenderMode::ScreenSpaceCamera, MakeCamera("Camera", false));
             c->planeDistance = -5;
             return c;
         },
         "plane distance", {1920, 1080}},
        {"a canvas without a rect transform",
         [&] { return World::Create("Canvas")->AddComponent<Canvas>(); }, "no rect transform", {1920, 1080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLoop::StartRun(1);
        errors.clear();
        Canvas* canvas = c.make();
        // Several frames, since a fault noticed again on each layout would be logged more than
        // once.
        Step(3);
        int count = 0;
        // Counts the messages that contain the fragment, adding 1 for each match; unrelated
        // messages do not affect the result.
        for (auto& e : errors) count += e.find(c.logged) != std::string::npos;
        EXPECT_EQ(count, 1);
        ExpectNear(canvas->canvasSize(), c.expectedSize, 0.05f, "canvas size");
        // The last row has no rect transform, so there are no corners to project and only its
        // canvas size is checked.
        if (RectTransform* rt = canvas->gameObject().rectTransform()) {
            Vec3 corners[4];
            rt->GetWorldCorners(corners);
            ExpectNear(canvas->WorldToScreen(corners[2]), {1920, 1080}, 0.05f, "upper right corner");
        }
    }
}

// Unlike the screen space modes, layout must leave alone what the scene set here. The size stays
// 400 x 300 in canvas units even though the scale of 0.01 makes it 4 x 3 units in the world.
TEST_F(CanvasLayout, WorldSpaceCanvasKeepsItsOwnRectangleAndTransform) {
    Camera* cam = MakeCamera("Main Camera", false, {0, 0, 0});
    cam->gameObject().tag = "MainCamera";
    Canvas* canvas = MakeCanvas("Sign", RenderMode::WorldSpace);
    RectTransform* rt = canvas->gameObject().rectTransform();
    rt->SetSizeDelta({400, 300});
    rt->SetPosition({1, 2, 50});
    rt->SetLocalScale({0.01f, 0.01f, 0.01f});
    Step();
    ExpectNear(rt->size(), {400, 300}, 1e-4f, "rectangle");
    EXPECT_EQ(rt->position(), (Vec3{1, 2, 50}));
    // No camera was handed to the canvas, so it has to come up with the one tagged MainCamera.
    EXPECT_EQ(canvas->eventCamera(), cam);
    Vec3 centre = rt->TransformPoint({0, 0, 0});
    ExpectNear(canvas->WorldToScreen(centre), cam->WorldToScreenPoint(centre).xy(), 1e-3f, "seen through the main camera");
}

TEST_F(CanvasLayout, ScreenToWorldLandsOnTheCanvasPlaneAndMapsBack) {
    struct Case {
        const char* name;
        RenderMode mode;
        bool orthographic;
        Vec3 cameraEuler;
    };
    const Case cases[] = {
        {"overlay", RenderMode::ScreenSpaceOverlay, true, {}},
        {"orthographic camera", RenderMode::ScreenSpaceCamera, true, {0, 0, 15}},
        {"perspective camera", RenderMode::ScreenSpaceCamera, false, {5, -30, 0}},
        {"world space seen at an angle", RenderMode::WorldSpace, false, {0, 25, 0}},
    };
    const Vec2 points[] = {{300, 200}, {1500, 900}, {960, 540}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLoop::StartRun(1);
        Camera* cam = MakeCamera("Camera", c.orthographic, {0, 0, -10}, c.cameraEuler);
        cam->gameObject().tag = "MainCamera";
        Canvas* canvas = MakeCanvas("Canvas", c.mode, cam);
        // The canvas is not turned while the camera is, by 25 degrees, so the depth of the plane
        // differs from point to point and a conversion using one fixed depth would fail.
        if (c.mode == RenderMode::WorldSpace) canvas->gameObject().transform().SetPosition({0, 0, 40});
        Step();
        Transform& t = canvas->gameObject().transform();
        for (Vec2 p : points) {
            Vec3 world = canvas->ScreenToWorld(p);
            // The distance from the plane, along its normal. The mapping back cannot replace this
            // check, because any point on the same line of sight returns to the same pixel.
            EXPECT_NEAR(Dot(world - t.position(), t.forward()), 0, 1e-3f) << "on the plane";
            ExpectNear(canvas->WorldToScreen(world), p, 0.05f, "back on the screen");
        }
    }
}

}  // namespace eng
