#pragma once
// Where a scene's load hands the pictures it will show, so that they are on the GPU before its
// first frame: the installed drawing back end (Renderer::Install) takes them; without one, nothing.
#include <functional>
#include <memory>

#include "engine/render/picture.h"

namespace eng {

class Scene;

class PictureUploads {
public:
    // `ownTexture`: drawn on meshes, which take a texture of the picture's own.
    using Handler = std::function<void(const std::shared_ptr<Picture>&, bool ownTexture)>;
    static void SetHandler(Handler handler);
    // Uploads the picture now, if something draws.
    static void Prepare(const std::shared_ptr<Picture>& picture, bool ownTexture = false);

    // The glyphs of the scene's texts: rasterized and their atlas pages uploaded now, if something
    // draws (a run without drawing never lays a text out).
    using TextsHandler = std::function<void(const Scene&)>;
    static void SetTextsHandler(TextsHandler handler);
    static void PrepareTexts(const Scene& scene);
};

}  // namespace eng
