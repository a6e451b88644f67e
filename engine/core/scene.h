#pragma once
// Scenes and the scene manager. A scene owns its root objects. One scene is active; objects kept
// across loads live in a scene of their own that never unloads. Loading builds the new scene
// first (at once or over several frames in the background) and switches to it in the last phase
// of a frame: the old scene's objects are disabled and destroyed, the new scene's enabled.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace eng {

class Asset;

class Scene {
public:
    explicit Scene(std::string name = "") : name(std::move(name)) {}
    ~Scene();
    std::string name;
    std::string file;  // where it was loaded from, if anywhere
    // What its load made ready for its components to take when they start (pictures they load by
    // name); held while the scene lives, so nothing made ready leaves the cache before it is used.
    std::vector<std::shared_ptr<Asset>> preparedAssets;
    // Not drawn: the screen covers it while the scene that replaces it loads (LoadSceneAsync with
    // `covered`), so what only it shows may leave the GPU before the new scene's pictures go up.
    bool hidden = false;

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return m_roots; }
    GameObject* AddRoot(std::unique_ptr<GameObject> go, int index = -1);
    std::unique_ptr<GameObject> DetachRoot(GameObject* go);
    int RootIndex(const GameObject* go) const;
    void SetRootIndex(GameObject* go, int index);
    // An object by path "Root/Child/...", or nullptr.
    GameObject* Find(std::string_view path) const;
    bool running() const { return m_running; }
    // Running scenes run the lifecycle of their objects.
    void SetRunning(bool r);
    // Disables and destroys every object now (unloading).
    void DestroyAll();

private:
    void RefreshRoots();
    std::vector<std::unique_ptr<GameObject>> m_roots;
    bool m_running = false;
};

// A scene build in progress: Step() does a slice of the work and returns the build's progress,
// 0 to 1. Take() gives the finished scene (nullptr and an error on failure).
class SceneBuild {
public:
    virtual ~SceneBuild() = default;
    virtual float Step() = 0;
    virtual bool Done() const = 0;
    virtual std::unique_ptr<Scene> Take(std::string& error) = 0;
};

// Where scenes come from (the JSON scene files of the content).
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual bool Exists(const std::string& name) const = 0;
    virtual std::unique_ptr<SceneBuild> Begin(const std::string& name, std::string& error) = 0;
};

// A background load: progress rises to 0.9 while the scene is built; the switch happens in the
// scene phase of the frame after the build finished, and then isDone is true (progress 1).
struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
    bool failed = false;
    std::string sceneName;
};

class SceneManager {
public:
    static void SetSource(std::shared_ptr<SceneSource> source);
    static SceneSource* Source();
    static Scene* activeScene();
    static std::string activeSceneName();
    static Scene& keptScene();
    static bool Exists(const std::string& name);

    // At once: builds now and switches at the end of this frame. False (with a log line, the
    // current scene staying) when the scene does not exist or its file is malformed.
    static bool LoadScene(const std::string& name, const std::string& via = "direct");
    // In the background; never nullptr (a failed start reports failed and isDone). `covered`: the
    // caller covers the whole screen until the switch, so the active scene is hidden from then on
    // (shown again should the load fail), and the build begins in the next frame, once the hidden
    // scene's textures are gone.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, const std::string& via = "changer",
                                                          bool covered = false);
    // Makes a scene active at once, replacing the current one (tests and the start of a run).
    static void SetActiveSceneNow(std::unique_ptr<Scene> scene);
    static void KeepAcrossLoads(GameObject* go);
    // Runs at the switch of a covered load, once the new scene is active and running and the
    // cover still hides the whole screen: the renderer draws the new scene there, unseen, so what
    // a first draw costs (the driver's first look at its draws, its meshes going up) is paid
    // behind the cover rather than in the first frame the cover starts to fade. Empty: nothing.
    static void SetCoveredSwitchHook(std::function<void()> hook);

    // Frame phases.
    static void StepBackgroundLoads();
    static void RunSwitchPhase();
    // Unloads everything (the end of a run).
    static void Clear();
};

}  // namespace eng
