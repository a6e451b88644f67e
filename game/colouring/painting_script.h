#pragma once
// Painting the colouring area's fill picture: the cell under the finger on a tap, or one cell per
// frame while a finger strokes in brush mode. Also the screen's pull-down menu, the settings panel
// with the two ways of turning brush mode on (a long press, or a toggle button), the day and night
// background, and saving the work before leaving.
//
// The component sits on the background behind the puzzle, in the plane of the picture: the finger's
// ray is met with the plane through this object, facing its forward axis, and night tints this
// object's sprite renderer.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/run_reset.h"
#include "engine/render/camera.h"
#include "engine/render/picture.h"
#include "engine/render/sprite.h"
#include "engine/time/routine.h"
#include "game/colouring/drawing.h"

namespace eng {
class Image;
class SpriteRenderer;
class Toggle;
}  // namespace eng

namespace game {

class TestPan;

class PaintingScript : public eng::Component {
public:
    // A tap is a press and release less than this far apart, in pixels.
    static constexpr float kTapDistance = 20;
    // A long press counts frames in which the finger stays this close to where it went down.
    static constexpr float kLongPressDistance = 10;
    // Brush mode starts when the count exceeds this (the 15th still frame).
    static constexpr int kLongPressFrames = 14;
    static constexpr float kSettingPanelSeconds = 2;
    static constexpr float kMenuStepSeconds = 0.01f;
    static constexpr float kMenuStep = 0.1f;
    static constexpr eng::Color kNightTint{0.1764706f, 0.20784314f, 0.28235295f, 1};
    static constexpr const char* kPointerError = "Error getting color.";

    eng::Handle<eng::GameObject> ImageBoard;
    eng::Handle<eng::SpriteRenderer> fillRenderer;
    eng::Handle<eng::SpriteRenderer> patternRenderer;
    bool BrushEnable = false;
    bool LongPress_BrushButton = true;
    eng::Handle<eng::GameObject> brushIcon;
    eng::Handle<eng::GameObject> brushButton;
    std::vector<std::shared_ptr<eng::Sprite>> brushes;
    eng::Handle<eng::GameObject> MenuPanel;
    eng::Handle<eng::Image> ArrowIcon;
    std::vector<std::shared_ptr<eng::Sprite>> arrows;
    eng::Handle<eng::GameObject> SettingPanel;
    std::vector<eng::Handle<eng::Toggle>> toggle_Controls;
    std::vector<std::shared_ptr<eng::Sprite>> daynighticons;
    float brushRadious = 1;

    // A progress save is under way; cleared when the screen starts.
    static inline eng::RunLong<bool> textureSaving{false};

    void OnUpdate() override;

    void startPaint();
    void assignControl();
    void SetControl(eng::GameObject* toggle);
    void showSettingPanel();
    void ToggleMenu(eng::GameObject* arrow);
    void ToggleBrsuh(eng::GameObject* icon);
    void OnBrsuh();
    void OffBrsuh();
    void DayNightToggle(eng::GameObject* icon);
    void saveMyProgress();
    void SaveImageToGallery();
    void shareImage();

    // The pixel of `renderer`'s sprite under the primary pointer: its colour and its column and
    // row. False (colour all zeros, position (0, 0)) when the pointer is outside the camera's view,
    // off the picture or misses the plane.
    bool GetSpritePixelColorUnderMousePointer(eng::SpriteRenderer* renderer, eng::Color& color, eng::Vec2& position);
    bool IntersectsSprite(eng::SpriteRenderer* renderer, const eng::Ray& ray, eng::Color& color, eng::Vec2& position);
    void Brush(eng::Vec2 p1, eng::Vec2 p2);
    void DoPaint();
    void DoBrushPaint();

    eng::Routine AnimatePanelOpen();
    eng::Routine AnimatePanelClose();
    eng::Routine saveTempImage();

    // The progress file of puzzle n: n in decimal followed by "grey.png".
    static std::string ProgressFileName(int32_t n);

    bool dayTime() const { return daynight; }
    int longPressFrames() const { return timeCheck; }
    const std::shared_ptr<eng::Picture>& fillPicture() const { return fillTexture; }

private:
    // Touches in this frame, counting a mouse button that is held or released now as one touch
    // when the mouse is not already counted as a touch (beside a real touch screen).
    static int PointerTouchCount();
    // Where the first touch is, else where the mouse is.
    static eng::Vec2 PointerPosition();
    static bool PaletteButtonSelected();
    void PaintUnderPointer();

    std::shared_ptr<eng::Picture> fillTexture;
    std::shared_ptr<eng::Picture> patternTexture;
    std::shared_ptr<eng::Sprite> FillSprite;
    std::shared_ptr<eng::Sprite> PatterSprite;
    bool daynight = true;
    eng::Handle<TestPan> panning_script;
    bool enablePainting = false;
    eng::Vec2 TDownPos;
    eng::Vec2 TUpPos;
    float TouchDeltaPos = 0;
    eng::Vec3 touch_position;
    int32_t timeCheck = 0;
    eng::Vec2 preDrag;
    Drawing::Samples AntiAlias = Drawing::Samples::Samples32;
};

}  // namespace game
