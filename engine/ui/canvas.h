#pragma once
// The root of a UI tree. A canvas sizes its own rectangle in canvas units from the screen and places
// its object so that those units land on the screen:
//
//   ScreenSpaceOverlay   world space is screen space: one canvas unit is scaleFactor() pixels and
//                        the canvas covers the screen with its lower-left corner at pixel (0, 0).
//   ScreenSpaceCamera    the canvas stands planeDistance in front of renderCamera, turned with it,
//                        and scaled so that it fills that camera's view exactly. Without a camera it
//                        lays itself out as an overlay (with a log line).
//   WorldSpace           an object of the world like any other; its rectangle and transform are the
//                        scene's, and renderCamera (else the main camera) is the one that sees it.
//
// The canvas size follows referenceResolution, as screenMatchMode says:
//
//   MatchWidthOrHeight   with matchWidthOrHeight 1 the reference height always fills the screen and
//                        wider or narrower screens show more or less width; with 0 the reference
//                        width fills it; values between blend the two on a logarithmic scale.
//   Expand               the whole reference rectangle is always seen: the canvas is the reference
//                        grown in width (wide screens) or in height (narrow ones), never cut.
//   Shrink               the reference rectangle always covers the screen: the canvas is the
//                        reference cut in height (wide screens) or in width (narrow ones).
//
// A canvas below another canvas is nested: it keeps the rectangle its parent gives it and draws as
// part of its root canvas.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace eng {

class Graphic;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// Screen pixels per reference unit when a reference rectangle is fitted to `pixels` as `mode` says
// (`match` only counts for MatchWidthOrHeight). A bad reference counts as 1920 x 1080.
float ScreenScaleFactor(Vec2 pixels, Vec2 reference, ScreenMatchMode mode, float match);

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Vec2 referenceResolution{1920, 1080};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 1;
    Handle<Camera> renderCamera;
    float planeDistance = 100;
    int sortingOrder = 0;
    // Marks a screen overlay canvas drawn over the whole scene while the scene under it mostly
    // keeps still and the canvas itself changes every frame (the loading screen's cover fading in
    // or out). The renderer then keeps what is drawn before this canvas in a layer of its own,
    // drawn again only where it changed, and each frame copies that layer to the screen and draws
    // this canvas (and any drawn after it) over the copy. Set by whoever owns the cover: an
    // explicit mark rather than a guess from the shapes of the quads.
    bool coversScene = false;

    void OnEnable() override;
    void OnDisable() override;

    // Sizes and places this canvas for the current screen and camera. Runs at the start of every UI
    // phase and when the canvas is enabled; call it after changing the fields to see the effect at once.
    void UpdateLayout();
    // UpdateLayout of every active root canvas.
    static void UpdateAllLayouts();

    bool isRootCanvas() const;
    // The outermost canvas this one belongs to (itself when it is a root).
    Canvas* rootCanvas() const;
    // Enabled and active, and so is every canvas above it.
    bool IsShown() const;
    // The camera through which this canvas is seen: nullptr for overlays (and for camera canvases
    // without a camera), the main camera for world-space canvases without one.
    Camera* eventCamera() const;
    // Pixels per canvas unit, and the canvas size in canvas units, from the last layout.
    float scaleFactor() const { return m_scaleFactor; }
    Vec2 canvasSize() const { return m_canvasSize; }

    // A world point of this canvas's space seen on the screen (pixels from the lower left).
    Vec2 WorldToScreen(Vec3 world) const;
    // As WorldToScreen, and false when the point is behind the camera that sees it.
    bool TryWorldToScreen(Vec3 world, Vec2& screen) const;
    // The world point of the canvas plane under a screen point.
    Vec3 ScreenToWorld(Vec2 screen) const;

    // Sort key among root canvases: sortingOrder first, then the depth of the camera that sees the
    // canvas (overlays above every camera), then scene order.
    float cameraDepth() const;
    // Active root canvases, bottom first.
    static std::vector<Canvas*> RootCanvasesInDrawOrder();
    // Every graphic that draws (active, enabled, on shown canvases), bottom first: canvases in
    // their order, and within a canvas the hierarchy order (later in the tree draws above).
    static std::vector<Graphic*> GraphicsInDrawOrder();

private:
    float ComputeScaleFactor(Vec2 pixels) const;
    void PlaceOverlay(RectTransform& rt, Vec2 pixels, Vec2 origin);
    void PlaceInFrontOf(RectTransform& rt, const Camera& cam);
    void ApplyPlacement(RectTransform& rt, Vec2 size, Vec3 position, Quat rotation, float worldPerUnit);

    float m_scaleFactor = 1;
    Vec2 m_canvasSize{1920, 1080};
    bool m_sizedRoot = false;
    unsigned m_reported = 0;  // problems already logged
};

}  // namespace eng
