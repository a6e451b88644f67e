#pragma once
// Drawing back ends and how they join the frame loop. The runtime's core never sees a back end:
// Renderer::Install puts it into the Draw and Captures phases.
//
//   Draw      canvases are laid out again (so UI follows cameras moved this frame), then the back
//             end begins a frame of the screen's size and draws the running scenes
//   Captures  screen captures asked for this frame are served from the drawn frame, then the
//             back end ends the frame (a window shows it)
#include <memory>

#include "engine/render/picture.h"

namespace eng {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // A frame of this many pixels starts; what was drawn before is gone.
    virtual void BeginFrame(int width, int height) = 0;
    // Draws the running scenes: cameras by depth, then overlay canvases.
    virtual void DrawFrame() = 0;
    virtual void EndFrame() = 0;
    // Copies a rectangle of the last drawn frame (lower-left origin) into `out`, which must have
    // the rectangle's size. False when there is no drawn frame or the rectangle is not inside it.
    virtual bool ReadPixels(PixelRect rect, Picture& out) = 0;
    // The whole last drawn frame; empty before the first one.
    virtual PixelRect FrameRect() const = 0;
    // Makes the picture ready to be drawn (on the GPU) ahead of the frame that first shows it.
    // `ownTexture`: for meshes, which draw from a texture of the picture's own.
    virtual void Prepare(const std::shared_ptr<Picture>& picture, bool ownTexture) {
        (void)picture;
        (void)ownTexture;
    }
    // Uploads what changed in the glyph atlas pages, ahead of the frame that first draws the glyphs.
    virtual void PrepareGlyphPages() {}
};

// The back end of logic-only runs: frames are counted, nothing is drawn and nothing can be read.
class NullRenderBackend : public RenderBackend {
public:
    void BeginFrame(int, int) override {}
    void DrawFrame() override {}
    void EndFrame() override {}
    bool ReadPixels(PixelRect, Picture&) override { return false; }
    PixelRect FrameRect() const override { return {}; }
};

class Renderer {
public:
    // Makes `backend` draw every frame. The caller keeps it alive until it installs another one or
    // nullptr, which removes the hooks: nothing is drawn and captures wait. A logic-only run that
    // wants its captures answered (with clear pictures) installs a NullRenderBackend.
    static void Install(RenderBackend* backend);
    // The installed back end, or nullptr. It also takes the pictures a scene's load prepares
    // (PictureUploads).
    static RenderBackend* Backend();
};

}  // namespace eng
