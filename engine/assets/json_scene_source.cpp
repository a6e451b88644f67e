#include "engine/assets/json_scene_source.h"

#include <algorithm>

#include "engine/assets/content.h"
#include "engine/assets/scene_pictures.h"
#include "engine/audio/audio_output.h"
#include "engine/core/log.h"
#include "engine/render/picture_uploads.h"

namespace eng {

namespace {

// The clips the new scene's components play in its first frames or may play later, and those the
// components kept across loads may play, are decoded by the sound output while the load runs; the
// output lets go of the clips none of them names once they are silent. So a scene holds what it
// can play and no more: the stage musics are big, the cues small.
void PrepareSoundsOfScene(const Scene& scene) {
    std::vector<Component*> components;
    for (auto& root : scene.roots()) root->GetComponentsInChildren<Component>(components, true);
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (const Component* c : components) {
        c->SoundsPlayedAtStart(clips);
        c->SoundsPlayedInPlay(clips);
    }
    std::vector<Component*> kept;
    for (auto& root : SceneManager::keptScene().roots()) root->GetComponentsInChildren<Component>(kept, true);
    for (const Component* c : kept) c->SoundsPlayedInPlay(clips);
    Audio::Output().PrepareScene(clips);
}

class JsonSceneBuild : public SceneBuild {
public:
    JsonSceneBuild(std::string name, std::string file, std::filesystem::path fullPath, Json doc, int perStep,
                   bool logWarnings)
        : m_doc(std::move(doc)),
          m_scene(std::make_unique<Scene>(std::move(name))),
          m_perStep(perStep),
          m_logWarnings(logWarnings) {
        m_scene->file = fullPath.string();
        Scene* scene = m_scene.get();
        m_reader = std::make_unique<ObjectTreeReader>(
            std::move(file), [scene](std::unique_ptr<GameObject> go) { scene->AddRoot(std::move(go)); },
            [scene](const std::string& path) { return scene->Find(path); });
    }

    // Checks the document's shape and counts its objects; throws LoadError.
    void Prepare(const std::string& file) {
        if (!m_doc.is_object()) throw LoadError(file + ": $: expected an object with \"objects\"");
        auto objects = m_doc.find("objects");
        if (objects == m_doc.end()) throw LoadError(file + ": $: a scene needs \"objects\" (an array, which may be empty)");
        for (auto& [k, v] : m_doc.items())
            if (k != "objects") m_topWarnings.push_back(file + ": $." + k + ": unknown key \"" + k + "\"");
        m_reader->QueueArray(*objects, "objects");
        m_pictures.Start(m_doc);
    }

    // A build makes its objects a slice at a time and resolves their references while the
    // scene's pictures decode side by side (begun when the file was read), then starts decoding
    // what its components load when they start, then uploads the pictures they hold a slice at a
    // time, each as its decode finishes.
    float Step() override {
        if (Done()) return 1.0f;
        try {
            for (int i = 0; i < m_perStep && !m_reader->Done(); ++i) m_reader->BuildNext();
            if (m_reader->Done() && !m_resolved) {
                m_resolved = true;
                m_readerWarnings = m_reader->Finish();
                m_pictures.StartLoadedAtStart(*m_scene);
                PrepareSoundsOfScene(*m_scene);
                PictureUploads::PrepareTexts(*m_scene);
            }
        } catch (const std::exception& e) {
            Fail(e.what());
        }
        // Uploading starts in the step that makes the last objects.
        if (!m_failed && m_resolved) m_uploaded = m_pictures.UploadSome(*m_scene, kUploadPixelsPerStep);
        return Done() ? 1.0f : Progress();
    }

    bool Done() const override { return m_failed || (m_resolved && m_uploaded); }

    std::unique_ptr<Scene> Take(std::string& error) override {
        while (!Done()) Step();
        if (!m_failed && !m_scene) Fail("the scene was already taken");
        if (m_failed) {
            error = m_error;
            return nullptr;
        }
        m_warnings = m_topWarnings;
        for (auto& w : m_readerWarnings) m_warnings.push_back(std::move(w));
        if (m_logWarnings)
            for (auto& w : m_warnings) LogWarning(w);
        return std::move(m_scene);
    }

    const std::vector<std::string>& warnings() const { return m_warnings; }

private:
    // About two full-screen pictures a frame of the loading screen.
    static constexpr int64_t kUploadPixelsPerStep = 4 << 20;

    // Decoding takes most of a load's time, making the objects and uploading the rest.
    float Progress() const {
        if (m_pictures.count() == 0) return std::min(1.0f, m_reader->Progress());
        return std::min(1.0f, 0.6f * m_pictures.DecodedShare() + 0.25f * m_reader->Progress() +
                                  0.15f * m_pictures.UploadedShare());
    }

    void Fail(std::string error) {
        m_failed = true;
        m_error = std::move(error);
        // What was built so far goes; the current scene was never touched.
        m_scene.reset();
    }

    Json m_doc;
    ScenePictures m_pictures;
    bool m_uploaded = false;
    bool m_resolved = false;  // the objects are all made and their references resolved
    std::vector<std::string> m_readerWarnings;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<ObjectTreeReader> m_reader;
    int m_perStep;
    bool m_logWarnings;
    bool m_failed = false;
    std::string m_error;
    std::vector<std::string> m_topWarnings;
    std::vector<std::string> m_warnings;
};

std::unique_ptr<JsonSceneBuild> BeginBuild(const std::string& name, int perStep, bool logWarnings, std::string& error) {
    std::string why;
    if (!JsonSceneSource::IsValidSceneName(name, &why)) {
        error = "scene name \"" + Content::Printable(name) + "\" refused: " + why;
        return nullptr;
    }
    const std::string file = "scenes/" + name + ".json";
    auto path = Content::Resolve("scenes/" + name, {".json"});
    if (!path) {
        error = file + ": no such file in the content folders";
        return nullptr;
    }
    auto text = Content::ReadFile(*path, &why);
    if (!text) {
        error = file + ": " + why;
        return nullptr;
    }
    try {
        auto build = std::make_unique<JsonSceneBuild>(name, file, *path, ParseContentJson(file, *text), perStep, logWarnings);
        build->Prepare(file);
        return build;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace

JsonSceneSource::JsonSceneSource(int objectsPerStep) : m_objectsPerStep(std::max(1, objectsPerStep)) {}

void JsonSceneSource::SetObjectsPerStep(int n) { m_objectsPerStep = std::max(1, n); }

bool JsonSceneSource::IsValidSceneName(std::string_view name, std::string* why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (name.find('/') != std::string_view::npos) return refuse("it contains a path separator");
    return Content::IsSafePath(name, why);
}

bool JsonSceneSource::Exists(const std::string& name) const {
    std::string why;
    if (!IsValidSceneName(name, &why)) {
        LogError("Scene name \"" + Content::Printable(name) + "\" refused: " + why);
        return false;
    }
    return Content::Resolve("scenes/" + name, {".json"}).has_value();
}

std::unique_ptr<SceneBuild> JsonSceneSource::Begin(const std::string& name, std::string& error) {
    return BeginBuild(name, m_objectsPerStep, true, error);
}

LoadReport LoadSceneFile(const std::string& name, std::unique_ptr<Scene>* scene) {
    LoadReport report;
    report.file = "scenes/" + name + ".json";
    if (scene) scene->reset();
    auto build = BeginBuild(name, 1 << 30, false, report.error);
    if (!build) return report;
    auto built = build->Take(report.error);
    report.warnings = build->warnings();
    if (built && scene) *scene = std::move(built);
    return report;
}

}  // namespace eng
