#include "engine/render/renderer.h"

#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/render/picture_uploads.h"
#include "engine/render/screen_capture.h"
#include "engine/render/text/scene_texts.h"
#include "engine/ui/canvas.h"

namespace eng {

namespace {
RenderBackend* g_backend = nullptr;
}

void Renderer::Install(RenderBackend* backend) {
    g_backend = backend;
    if (!backend) {
        FrameLoop::SetHook(Phase::Draw, {});
        FrameLoop::SetHook(Phase::Captures, {});
        SceneManager::SetCoveredSwitchHook({});
        PictureUploads::SetHandler({});
        PictureUploads::SetTextsHandler({});
        return;
    }
    PictureUploads::SetHandler(
        [backend](const std::shared_ptr<Picture>& picture, bool ownTexture) { backend->Prepare(picture, ownTexture); });
    PictureUploads::SetTextsHandler([backend](const Scene& scene) {
        RasterizeSceneTexts(scene, TextSystem::Default());
        backend->PrepareGlyphPages();
    });
    auto draw = [backend] {
        Canvas::UpdateAllLayouts();
        backend->BeginFrame(Screen::width(), Screen::height());
        backend->DrawFrame();
    };
    FrameLoop::SetHook(Phase::Draw, draw);
    // The new scene drawn once behind the opaque cover, never shown: the next frame draws over it
    // before anything shows or reads it (captures are served before the switch).
    SceneManager::SetCoveredSwitchHook(draw);
    FrameLoop::SetHook(Phase::Captures, [backend] {
        ScreenCapture::ServeRequests(*backend);
        backend->EndFrame();
    });
}

RenderBackend* Renderer::Backend() { return g_backend; }

}  // namespace eng
