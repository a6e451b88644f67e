#pragma once
// The pictures a scene is about to use, made ready while its load runs: decoded side by side on
// the picture decoders from the moment the scene's file is read (as far as their budget of held
// bytes lets them), then uploaded by the drawing back end once the scene's objects hold them, each
// taking its pixels from its decode as it goes up and giving them up after, so the scene's first
// frames draw without decoding or uploading anything and the load never holds all its pixels.
//
// The pictures are found in the scene's file: every string that names a picture of the content,
// also in the prefabs the file names (and the prefabs those name). A string that only happens to
// look like one costs a look-up and nothing more. Once the objects are built, the components add
// the pictures they load by name when they start (Component::PicturesLoadedAtStart).
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/scene.h"
#include "engine/render/picture.h"

namespace eng {

class ScenePictures {
public:
    ScenePictures() = default;
    ScenePictures(const ScenePictures&) = delete;
    ScenePictures& operator=(const ScenePictures&) = delete;
    // Decodes started and not taken are let go.
    ~ScenePictures();

    // Starts decoding the pictures the document names that are not loaded yet.
    void Start(const Json& document);
    // Starts decoding the pictures the built scene's components load when they start.
    void StartLoadedAtStart(const Scene& scene);
    // The share of the started decodes that have finished (1 when none was started).
    float DecodedShare() const;
    // Uploads the next pictures the scene holds, up to about `pixelBudget` pixels, their pixels
    // taken from their decodes as they go up; true once all are.
    // Pictures its meshes draw go up first, as the textures of their own that meshes use. Those its
    // components load at start are loaded first and held by the scene (Scene::preparedAssets).
    bool UploadSome(Scene& scene, int64_t pixelBudget);
    float UploadedShare() const;
    // How many pictures the scene names.
    size_t count() const { return m_paths.size(); }

private:
    void Scan(const Json& value);

    void StartDecodes(size_t from);
    // Puts the paths not in m_order yet in it, tallest first.
    void OrderTallestFirst();

    std::vector<std::string> m_paths;   // every picture named, in the order found
    size_t m_firstAtStart = 0;          // m_paths from here on: loaded by components at start
    bool m_atStartLoaded = false;
    std::vector<std::string> m_started;  // those being decoded ahead
    std::unordered_set<std::string> m_seen;
    std::vector<size_t> m_order;  // indices of m_paths in the order of the round of atlas pictures
    size_t m_uploaded = 0;     // m_order gone through in the round of atlas pictures
    size_t m_uploadedBig = 0;  // and in the round of big ones after it
    bool m_meshesDone = false;
    std::unordered_set<const Picture*> m_onMeshes;
};

}  // namespace eng
