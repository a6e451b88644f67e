/*
 * Turns presses and strokes into painted cells of the fill picture and runs the controls around
 * it. startPaint has to come first, since it looks up the fill renderer, the pictures and the pan
 * component that the rest works on. Each update then follows the pointer: a tap or a brush stroke
 * goes through PaintUnderPointer, which turns the screen position into a pixel, to Brush, which
 * checks the cell's label before painting. Leaving the screen encodes the same picture that Brush
 * edits, writes it to private storage and changes the scene.
 */
#include "game/colouring/painting_script.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/preferences.h"
#include "engine/platform/private_storage.h"
#include "engine/render/png_codec.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/colouring/test_pan.h"
#include "game/colouring/texture_list_new.h"
#include "game/colouring/textwritten.h"
#include "game/decoration/decoration_controller.h"
#include "game/shell/scene_change_controller.h"

namespace game {

namespace {

using C = PaintingScript;

constexpr const char* kInitialControlDemo = "InitialControlDemo";
constexpr const char* kBrushControl = "BrushControl";

// A missing image or an index past the end of the list leaves the current sprite in place, so
// callers can pass on unchecked lookups.
void ShowSprite(eng::Image* image, const std::vector<std::shared_ptr<eng::Sprite>>& sprites, size_t index) {
    if (image && index < sprites.size()) image->sprite = sprites[index];
}

eng::Image* ImageOf(eng::GameObject* go) { return go ? go->GetComponent<eng::Image>() : nullptr; }

void SetShown(const eng::Handle<eng::GameObject>& go, bool shown) {
    if (go) go->SetActive(shown);
}

void RequireContent(eng::Component& component, std::vector<std::string>& problems) {
    auto& c = static_cast<C&>(component);
    if (!c.ImageBoard || !c.ImageBoard->child(1) || !c.ImageBoard->child(1)->GetComponent<eng::SpriteRenderer>())
        problems.push_back("ImageBoard needs the fill picture's sprite renderer as child 1");
    if (!c.patternRenderer) problems.push_back("patternRenderer is missing");
    if (!c.MenuPanel) problems.push_back("MenuPanel is missing");
    if (c.arrows.size() < 2) problems.push_back("arrows needs the closed and the open arrow");
    if (c.brushes.size() < 2) problems.push_back("brushes needs the brush-off and brush-on icons");
    if (c.daynighticons.size() < 2) problems.push_back("daynighticons needs the day and the night icon");
    // Both toggles are checked before the name is read, so the else branch can follow the first
    // handle. The name matters because SetControl recognises the long-press toggle by the text
    // "Long" alone.
    if (c.toggle_Controls.size() < 2 || !c.toggle_Controls[0] || !c.toggle_Controls[1])
        problems.push_back("toggle_Controls needs the long-press toggle and the toggle-button toggle");
    else if (c.toggle_Controls[0]->gameObject().name.find("Long") == std::string::npos)
        problems.push_back("toggle_Controls[0] is the long-press toggle, so its name must contain \"Long\"");
    if (!c.gameObject().GetComponent<eng::SpriteRenderer>())
        problems.push_back("the component's own object needs the sprite renderer that night tints");
}

const bool registered = [] {
    eng::Registry::Declare<C>("PaintingScript")
        .Field("ImageBoard", &C::ImageBoard)
        .Field("patternRenderer", &C::patternRenderer)
        .Field("LongPress_BrushButton", &C::LongPress_BrushButton)
        .Field("brushIcon", &C::brushIcon)
        .Field("brushButton", &C::brushButton)
        .Field("brushes", &C::brushes)
        .Field("MenuPanel", &C::MenuPanel)
        .Field("ArrowIcon", &C::ArrowIcon)
        .Field("arrows", &C::arrows)
        .Field("SettingPanel", &C::SettingPanel)
        .Field("toggle_Controls", &C::toggle_Controls)
        .Field("daynighticons", &C::daynighticons)
        .Field("brushRadious", &C::brushRadious)
        .Method("startPaint", &C::startPaint)
        .Method("assignControl", &C::assignControl)
        .Method("SetControl", &C::SetControl)
        .Method("showSettingPanel", &C::showSettingPanel)
        .Method("ToggleMenu", &C::ToggleMenu)
        .Method("ToggleBrsuh", &C::ToggleBrsuh)
        .Method("OnBrsuh", &C::OnBrsuh)
        .Method("OffBrsuh", &C::OffBrsuh)
        .Method("DayNightToggle", &C::DayNightToggle)
        .Method("saveMyProgress", &C::saveMyProgress)
        .Method("SaveImageToGallery", &C::SaveImageToGallery)
        .Method("shareImage", &C::shareImage)
        .Method("AnimatePanelOpen", &C::AnimatePanelOpen)
        .Method("AnimatePanelClose", &C::AnimatePanelClose)
        .Requires(RequireContent);
    return true;
}();

}  // namespace

std::string PaintingScript::ProgressFileName(int32_t n) { return std::to_string(n) + "grey.png"; }

int PaintingScript::PointerTouchCount() {
    if (eng::Input::touchCount() > 0) return eng::Input::touchCount();
    return eng::Input::GetMouseButton(0) || eng::Input::GetMouseButtonUp(0) ? 1 : 0;
}

eng::Vec2 PaintingScript::PointerPosition() {
    if (eng::Input::touchCount() > 0) return eng::Input::GetTouch(0).position;
    const eng::Vec3 p = eng::Input::mousePosition();
    return {p.x, p.y};
}

bool PaintingScript::PaletteButtonSelected() {
    eng::GameObject* selected = eng::EventSystem::currentSelectedGameObject();
    return selected && selected->tag == textwritten::kColorButtonTag;
}

void PaintingScript::startPaint() {
    panning_script = eng::World::FindFirst<TestPan>(true);
    // Each link down to the picture may be missing, which leaves fillTexture null; Brush then
    // paints nothing and saveTempImage writes no file.
    fillRenderer = ImageBoard && ImageBoard->child(1) ? ImageBoard->child(1)->GetComponent<eng::SpriteRenderer>() : nullptr;
    // The flag is static and saveTempImage does not clear it, so without this line a later visit
    // could not save.
    textureSaving = false;
    FillSprite = fillRenderer ? fillRenderer->sprite : nullptr;
    PatterSprite = patternRenderer ? patternRenderer->sprite : nullptr;
    fillTexture = FillSprite ? FillSprite->texture() : nullptr;
    patternTexture = PatterSprite ? PatterSprite->texture() : nullptr;
    // The stored value counts as 0 until this block has run once and set it to 1, so the panel
    // opens by itself a single time.
    if (eng::Preferences::GetInt(kInitialControlDemo, 0) == 0) {
        // The settings panel greets the first visit, growing from nothing.
        if (SettingPanel) {
            SettingPanel->SetActive(true);
            eng::Tweens::Scale(SettingPanel.Get(), {1, 1, 1}, kSettingPanelSeconds)
                .SetFrom(eng::Vec3{0, 0, 0})
                .SetEase(eng::Ease::EaseOutExpo);
        }
        eng::Preferences::SetInt(kInitialControlDemo, 1);
    }
    assignControl();
}

// Takes the choice from the preferences, with long press when nothing is stored, and makes the
// screen match it: the brush button shows only in the other mode.
void PaintingScript::assignControl() {
    LongPress_BrushButton = eng::Preferences::GetInt(kBrushControl, 1) == 1;
    SetShown(brushButton, !LongPress_BrushButton);
    // Set without notifying, so that showing the choice does not run SetControl.
    if (toggle_Controls.size() >= 2) {
        if (LongPress_BrushButton && toggle_Controls[0]) toggle_Controls[0]->SetIsOn(true, false);
        if (!LongPress_BrushButton && toggle_Controls[1]) toggle_Controls[1]->SetIsOn(true, false);
    }
}

// Only the toggle with "Long" in its name stores a choice: on writes 1, off writes 0, and
// assignControl reads that value back. A call for the other toggle just closes the panel.
void PaintingScript::SetControl(eng::GameObject* toggleObject) {
    auto* toggle = toggleObject ? toggleObject->GetComponent<eng::Toggle>() : nullptr;
    if (toggle && toggleObject->name.find("Long") != std::string::npos) {
        LongPress_BrushButton = toggle->isOn;
        eng::Preferences::SetInt(kBrushControl, toggle->isOn ? 1 : 0);
        assignControl();
    }
    SetShown(SettingPanel, false);
}

void PaintingScript::showSettingPanel() {
    StartRoutine(AnimatePanelClose());
    ShowSprite(ArrowIcon.Get(), arrows, 0);
    SetShown(SettingPanel, true);
}

void PaintingScript::ToggleMenu(eng::GameObject* arrow) {
    eng::Image* icon = ImageOf(arrow);
    // A height other than exactly 0 counts as open, so a panel still growing is told to close. The
    // test relies on AnimatePanelClose ending on exactly 0.
    if (MenuPanel && MenuPanel->transform().localScale().y != 0) {
        StartRoutine(AnimatePanelClose());
        ShowSprite(icon, arrows, 0);
    } else {
        StartRoutine(AnimatePanelOpen());
        ShowSprite(icon, arrows, 1);
    }
}

// The pan component is enabled exactly when brush mode is off, so a one-finger drag either paints
// or moves the camera. OnBrsuh and OffBrsuh keep the same rule, which setting BrushEnable alone
// would break.
void PaintingScript::ToggleBrsuh(eng::GameObject* icon) {
    BrushEnable = !BrushEnable;
    if (panning_script) panning_script->SetEnabled(!BrushEnable);
    ShowSprite(ImageOf(icon), brushes, BrushEnable ? 1 : 0);
}

void PaintingScript::OnBrsuh() {
    BrushEnable = true;
    if (panning_script) panning_script->SetEnabled(false);
    SetShown(brushIcon, true);
}

void PaintingScript::OffBrsuh() {
    BrushEnable = false;
    if (panning_script) panning_script->SetEnabled(true);
    SetShown(brushIcon, false);
}

// The screen starts in day, so the first call switches to night: icon 1 and the dark tint. White
// in the day branch leaves the sprite's own colours as they are.
void PaintingScript::DayNightToggle(eng::GameObject* icon) {
    auto* background = gameObject().GetComponent<eng::SpriteRenderer>();
    daynight = !daynight;
    ShowSprite(ImageOf(icon), daynighticons, daynight ? 0 : 1);
    if (background) background->color = daynight ? eng::Color::White() : kNightTint;
}

void PaintingScript::saveMyProgress() {
    // The routine waits a frame before it works and then changes the scene; the flag keeps a
    // second call in the meantime from starting another write and another scene change.
    if (!textureSaving) {
        StartRoutine(saveTempImage());
        textureSaving = true;
    }
    DecorationController::BackFromPixelArt = true;
}

void PaintingScript::SaveImageToGallery() {
    StartRoutine(AnimatePanelClose());
    ShowSprite(ArrowIcon.Get(), arrows, 0);
    // The same save and return as the back key, through the same guard, so that a back press
    // during this save neither writes nor leaves a second time.
    saveMyProgress();
}

void PaintingScript::shareImage() {
    StartRoutine(AnimatePanelClose());
    ShowSprite(ArrowIcon.Get(), arrows, 0);
}

// Adds 0.1 to the height after each wait of 0.01 seconds, so opening from 0 takes about ten steps.
// The last assignment removes the overshoot and the rounding error of the repeated additions.
eng::Routine PaintingScript::AnimatePanelOpen() {
    if (!MenuPanel) co_return;
    eng::Transform& t = MenuPanel->transform();
    do {
        co_await eng::Seconds(kMenuStepSeconds);
        eng::Vec3 s = t.localScale();
        s.y += kMenuStep;
        t.SetLocalScale(s);
    } while (t.localScale().y < 1);
    eng::Vec3 s = t.localScale();
    s.y = 1;
    t.SetLocalScale(s);
}

// The body runs at least once, so closing a panel that is already closed takes it to -0.1, and the
// final assignment puts it back to 0 with no wait in between. Callers can therefore start it
// without asking whether the menu is open.
eng::Routine PaintingScript::AnimatePanelClose() {
    if (!MenuPanel) co_return;
    eng::Transform& t = MenuPanel->transform();
    do {
        co_await eng::Seconds(kMenuStepSeconds);
        eng::Vec3 s = t.localScale();
        s.y -= kMenuStep;
        t.SetLocalScale(s);
    } while (t.localScale().y > 0);
    eng::Vec3 s = t.localScale();
    s.y = 0;
    t.SetLocalScale(s);
}

eng::Routine PaintingScript::saveTempImage() {
    // OnUpdate handles the back key before it paints, so this wait lets a cell painted later in
    // that same update reach the file.
    co_await eng::NextFrame();
    const std::string name = ProgressFileName(TextureListNew::selectedimage);
    if (!fillTexture || fillTexture->Empty()) {
        eng::LogWarning("PaintingScript: there is no picture to keep; leaving without writing " + name);
    } else {
        const std::vector<uint8_t> png = eng::EncodePng(*fillTexture);
        // A failed encoding or write is only logged; the scene change below happens either way, so
        // the player is not held on this screen.
        if (png.empty() || !eng::PrivateStorage::Write(name, png))
            eng::LogError("PaintingScript: the progress could not be kept in " + name);
    }
    // A run started in this scene has no scene to return to; washroom selection is the way home.
    std::string target = TextureListNew::LastSelectedSceneName;
    if (target.empty()) target = kWashroomSelectionScene;
    SceneChangeController::Change(target, true);
}

// Meets the ray with the picture's plane, takes the point into the renderer's local space and
// scales it to pixels. The outputs are cleared first, so each false return leaves them at zero.
bool PaintingScript::IntersectsSprite(eng::SpriteRenderer* renderer, const eng::Ray& ray, eng::Color& color,
                                      eng::Vec2& position) {
    color = eng::Color::Clear();
    position = {0, 0};
    if (!renderer || !renderer->sprite || !renderer->sprite->texture()) return false;
    const eng::Sprite& sprite = *renderer->sprite;
    const eng::Picture& picture = *sprite.texture();
    // The plane of the picture: through this component's object, facing its forward axis.
    const eng::Vec3 normal = transform().forward();
    const float facing = eng::Dot(ray.direction, normal);
    // A ray almost parallel to the plane would make the division below blow up.
    if (std::fabs(facing) < 1e-6f) return false;
    const float distance = eng::Dot(transform().position() - ray.origin, normal) / facing;
    // Refuses a plane behind the ray's origin; written as a negation so that a NaN distance is
    // refused too.
    if (!(distance >= 0)) return false;
    const eng::Vec3 local = renderer->transform().InverseTransformPoint(ray.GetPoint(distance));
    const float P = sprite.pixelsPerUnit();
    const float W = static_cast<float>(picture.width()), H = static_cast<float>(picture.height());
    // Rounded down rather than toward zero, so that a point up to half a pixel left of or below
    // the picture is not taken for its first column or row.
    const float column = std::floor(W * 0.5f + P * local.x);
    // The picture's centre is taken to lie at the local origin. With a height of 100 and 10 pixels
    // per unit, local y 1.23 gives 12.3 + 50 = 62.3, so row 62, while -5.03 gives -0.3, which
    // rounds down to -1 and is refused below.
    const float row = std::floor(P * local.y + H * 0.5f);
    // The sprite may show only part of its picture, so the point must fall inside that part, with
    // the right and top edges excluded. The reported column and row still count from the corner of
    // the whole picture, as GetPixel and the label index in Brush need.
    const eng::Rect area = sprite.rect();
    if (column < 0 || column < area.x || column >= std::floor(area.x + area.width)) return false;
    if (row < 0 || row < area.y || row >= std::floor(area.y + area.height)) return false;
    position = {column, row};
    color = picture.GetPixel(static_cast<int>(column), static_cast<int>(row));
    return true;
}

bool PaintingScript::GetSpritePixelColorUnderMousePointer(eng::SpriteRenderer* renderer, eng::Color& color,
                                                          eng::Vec2& position) {
    color = eng::Color::Clear();
    position = {0, 0};
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return false;
    const eng::Vec2 pointer = PointerPosition();
    const eng::Vec3 viewport = cam->ScreenToViewportPoint({pointer.x, pointer.y, 0});
    // Viewport coordinates run from 0 to 1 across the camera's view, so anything else is off
    // screen.
    if (viewport.x < 0 || viewport.x > 1 || viewport.y < 0 || viewport.y > 1) return false;
    return IntersectsSprite(renderer, cam->ViewportPointToRay(viewport), color, position);
}

// Paints the cell only if its label is active and shows the selected number. The second point is
// unused; the stroke's last pixel is taken from preDrag instead.
void PaintingScript::Brush(eng::Vec2 p1, eng::Vec2) {
    Drawing::NumSamples = AntiAlias;
    if (!fillTexture) return;
    const int c = static_cast<int>(p1.x), r = static_cast<int>(p1.y);
    // Labels are numbered row by row: in a picture 50 wide, column 3 of row 2 is label 2 * 50 + 3
    // = 103. The row is widened before multiplying so that the product cannot overflow 32 bits.
    eng::Text* label = textwritten::Label(c + static_cast<int64_t>(r) * fillTexture->width());
    if (!fillTexture->Contains(c, r) || !label || !label->isActiveAndEnabled()) return;
    if (label->text != std::to_string(textwritten::FinalTxtIndex.get())) return;
    Drawing::PaintOutBoundryPatterns(fillTexture, patternTexture, p1, preDrag, brushRadious, 1);
    // The paint rule changes the pixel but does not apply the picture, so that falls to this line.
    // The early returns above spare refused cells the work.
    fillTexture->Apply();
}

// Shared by taps and strokes. preDrag moves on even when Brush refuses the cell, but stays put
// when no pixel was found or a palette button is selected.
void PaintingScript::PaintUnderPointer() {
    eng::Color colour;
    eng::Vec2 pixel;
    if (!GetSpritePixelColorUnderMousePointer(fillRenderer.Get(), colour, pixel)) {
        eng::LogInfo(kPointerError);
        return;
    }
    if (PaletteButtonSelected()) return;
    Brush(pixel, preDrag);
    preDrag = pixel;
}

// Relies on OnUpdate having just measured the distance between press and release. Exactly 20
// pixels is already a drag and paints nothing.
void PaintingScript::DoPaint() {
    if (!enablePainting || !(TouchDeltaPos < kTapDistance)) return;
    PaintUnderPointer();
}

// Needs exactly one finger, so a second one pauses the stroke.
void PaintingScript::DoBrushPaint() {
    if (!BrushEnable || PointerTouchCount() != 1) return;
    PaintUnderPointer();
}

void PaintingScript::OnUpdate() {
    if (eng::Input::backKeyDown()) saveMyProgress();
    const eng::Vec3 pointer = eng::Input::mousePosition();
    if (LongPress_BrushButton) {
        if (eng::Input::GetMouseButtonDown(0)) touch_position = pointer;
        if (eng::Input::GetMouseButton(0) && PointerTouchCount() == 1) {
            // Frames spent farther away are skipped and do not reset the count: 10 still frames, a
            // short drift and 5 more near the start reach 15 and turn brush mode on.
            if (eng::Distance(pointer, touch_position) < kLongPressDistance) ++timeCheck;
            if (timeCheck > kLongPressFrames && !BrushEnable) OnBrsuh();
        }
        if (eng::Input::GetMouseButtonUp(0)) {
            touch_position = {};
            // Comes before the tap check below, so the release that ends a long press finds
            // BrushEnable false and is tested as a tap as well.
            OffBrsuh();
            timeCheck = 0;
        }
    }
    if (eng::Input::GetMouseButtonDown(0)) {
        // The mouse counts as a finger: where it went down is the tap's start whether or not a
        // touch is listed.
        TDownPos = PointerPosition();
        preDrag = {pointer.x, pointer.y};
        enablePainting = true;
    } else if (eng::Input::GetMouseButtonUp(0)) {
        TUpPos = PointerPosition();
        // DoPaint reads both this distance and enablePainting, so the distance is set before the
        // call and the flag is cleared only after it.
        TouchDeltaPos = eng::Distance(TDownPos, TUpPos);
        if (!BrushEnable) DoPaint();
        enablePainting = false;
    }
    if (BrushEnable) DoBrushPaint();
}

}  // namespace game
