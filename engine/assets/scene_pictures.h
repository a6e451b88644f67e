#pragma once
// The pictures a scene is about to use, made ready while its load runs: decoded side by side on
// the picture decoders as soon as the scene's file is read, then uploaded by the drawing back end
// once the scene's objects hold them, so the scene's first frames draw without decoding or
// uploading anything.
//
// The pictures are found in the scene's file: every string that names a picture of the content,
// also in the prefabs the file names (and the prefabs those name). A string that only happens to
// look like one costs a look-up and nothing more.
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
    // Waits a little for a decode to finish when one is still running; true once none is.
    bool WaitForDecodes();
    // The share of the started decodes that have finished (1 when none was started).
    float DecodedShare() const;
    // Uploads the next pictures the scene holds, up to about `pixelBudget` pixels; true once all are.
    // Pictures its meshes draw go up first, as the textures of their own that meshes use.
    bool UploadSome(const Scene& scene, int64_t pixelBudget);
    float UploadedShare() const;
    // How many pictures the scene names.
    size_t count() const { return m_paths.size(); }

private:
    void Scan(const Json& value);

    std::vector<std::string> m_paths;   // every picture named, in the order found
    std::vector<std::string> m_started;  // those being decoded ahead
    std::unordered_set<std::string> m_seen;
    size_t m_uploaded = 0;
    bool m_meshesDone = false;
    std::unordered_set<const Picture*> m_onMeshes;
    bool m_decoded = false;
};

}  // namespace eng
