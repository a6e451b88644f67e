#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"

namespace eng {

Scene::~Scene() { DestroyAll(); }

GameObject* Scene::AddRoot(std::unique_ptr<GameObject> go, int index) {
    GameObject* raw = go.get();
    raw->SetParentPointer(nullptr);
    raw->AttachToScene(this);
    if (index < 0 || index >= static_cast<int>(m_roots.size())) m_roots.push_back(std::move(go));
    else m_roots.insert(m_roots.begin() + index, std::move(go));
    World::NoteTreeChange();
    raw->transform().MarkDirty();
    raw->RefreshActivity();
    return raw;
}

std::unique_ptr<GameObject> Scene::DetachRoot(GameObject* go) {
    auto it = std::find_if(m_roots.begin(), m_roots.end(), [go](auto& p) { return p.get() == go; });
    if (it == m_roots.end()) return nullptr;
    auto out = std::move(*it);
    m_roots.erase(it);
    World::NoteTreeChange();
    out->AttachToScene(nullptr);
    return out;
}

int Scene::RootIndex(const GameObject* go) const {
    for (size_t i = 0; i < m_roots.size(); ++i)
        if (m_roots[i].get() == go) return static_cast<int>(i);
    return -1;
}

void Scene::SetRootIndex(GameObject* go, int index) {
    auto self = DetachRoot(go);
    if (!self) return;
    self->AttachToScene(this);
    index = std::clamp(index, 0, static_cast<int>(m_roots.size()));
    m_roots.insert(m_roots.begin() + index, std::move(self));
    World::NoteTreeChange();
}

GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : m_roots)
        if (r->name == first) {
            if (slash == std::string_view::npos) return r.get();
            return r->Find(path.substr(slash + 1));
        }
    return nullptr;
}

void Scene::SetRunning(bool r) {
    if (m_running == r) return;
    m_running = r;
    RefreshRoots();
}

void Scene::RefreshRoots() {
    // Callbacks may move roots away or add new ones (which refresh themselves), so this goes over
    // the roots as they were and skips those that left.
    std::vector<Handle<GameObject>> roots;
    roots.reserve(m_roots.size());
    for (auto& r : m_roots) roots.emplace_back(r.get());
    for (auto& h : roots)
        if (GameObject* go = h.Get(); go && !go->parent() && go->scene() == this) go->RefreshActivity();
}

void Scene::DestroyAll() {
    // Disable everything first, so no OnDisable sees a half-destroyed scene.
    m_running = false;
    RefreshRoots();
    while (!m_roots.empty()) {
        auto go = DetachRoot(m_roots.back().get());
        World::DestroyNow(std::move(go));
    }
}

// ---- SceneManager ----

namespace {
struct Pending {
    std::shared_ptr<AsyncOperation> op;
    std::unique_ptr<SceneBuild> build;
    std::unique_ptr<Scene> ready;
    std::string via;
    bool immediate = false;
    bool covered = false;  // the active scene is hidden while it builds
    // A covered build begins a frame later, once a frame has been drawn without the hidden scene
    // and what only it showed has left the GPU, so the new pictures are not decoded beside it.
    bool waitsAFrame = false;
};
struct ManagerState {
    std::shared_ptr<SceneSource> source;
    std::unique_ptr<Scene> active = std::make_unique<Scene>("");
    std::unique_ptr<Scene> kept;
    std::vector<Pending> pending;
};
std::function<void()>& CoveredSwitchHook() {
    static std::function<void()> hook;
    return hook;
}
ManagerState& M() {
    static ManagerState m;
    return m;
}
Scene& Kept() {
    auto& m = M();
    if (!m.kept) {
        m.kept = std::make_unique<Scene>("DontDestroyOnLoad");
        m.kept->SetRunning(true);
    }
    return *m.kept;
}
void TraceScene(const std::string& name, const char* event, const std::string& via) {
    Trace::Write("scene", {{"name", name}, {"event", event}, {"via", via}});
}
// Begins a background build; false (the operation failed, with a log line) when it cannot.
bool BeginBuild(Pending& p) {
    std::string err = "there is no scene source";
    if (M().source) p.build = M().source->Begin(p.op->sceneName, err);
    if (!p.build) {
        LogError("Scene '" + p.op->sceneName + "' couldn't be loaded: " + err);
        p.op->failed = true;
        p.op->isDone = true;
    }
    return p.build != nullptr;
}
}  // namespace

void SceneManager::SetSource(std::shared_ptr<SceneSource> source) { M().source = std::move(source); }
SceneSource* SceneManager::Source() { return M().source.get(); }
Scene* SceneManager::activeScene() { return M().active.get(); }
std::string SceneManager::activeSceneName() { return M().active ? M().active->name : std::string(); }
Scene& SceneManager::keptScene() { return Kept(); }

bool SceneManager::Exists(const std::string& name) { return M().source && M().source->Exists(name); }

bool SceneManager::LoadScene(const std::string& name, const std::string& via) {
    auto& m = M();
    if (!m.source || !m.source->Exists(name)) {
        LogError("Scene '" + name + "' couldn't be loaded because it is not part of this game");
        return false;
    }
    TraceScene(name, "load_start", via);
    std::string err;
    auto build = m.source->Begin(name, err);
    if (build)
        while (!build->Done()) build->Step();
    auto scene = build ? build->Take(err) : nullptr;
    if (!scene) {
        LogError("Scene '" + name + "' couldn't be loaded: " + err);
        return false;
    }
    Pending p;
    p.op = std::make_shared<AsyncOperation>();
    p.op->sceneName = name;
    p.op->progress = 0.9f;
    p.ready = std::move(scene);
    p.via = via;
    p.immediate = true;
    m.pending.push_back(std::move(p));
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, const std::string& via,
                                                             bool covered) {
    auto& m = M();
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    if (!m.source || !m.source->Exists(name)) {
        LogError("Scene '" + name + "' couldn't be loaded because it is not part of this game");
        op->failed = true;
        op->isDone = true;
        return op;
    }
    TraceScene(name, "load_start", via);
    Pending p;
    p.op = op;
    p.via = via;
    if (covered) {
        p.covered = p.waitsAFrame = true;
        if (m.active) m.active->hidden = true;
    } else if (!BeginBuild(p)) {
        return op;
    }
    m.pending.push_back(std::move(p));
    return op;
}


void SceneManager::StepBackgroundLoads() {
    // By index: a build step may ask for another load.
    auto& pending = M().pending;
    for (size_t i = 0; i < pending.size(); ++i) {
        Pending& p = pending[i];
        if (p.waitsAFrame) {
            p.waitsAFrame = false;
            continue;
        }
        if (!p.build && !p.ready && !p.op->failed && !BeginBuild(p)) continue;
        if (!p.build || p.ready) continue;
        if (!p.build->Done()) {
            float f = p.build->Step();
            p.op->progress = std::clamp(f, 0.0f, 1.0f) * 0.9f;
            // The build's last slice and the switch happen in different frames, as a player
            // would see the bar reach its end before the new scene shows.
            continue;
        }
        std::string err;
        p.ready = p.build->Take(err);
        if (!p.ready) {
            LogError("Scene '" + p.op->sceneName + "' couldn't be loaded: " + err);
            p.op->failed = true;
            p.op->isDone = true;
        }
        p.op->progress = 0.9f;
    }
}

void SceneManager::SetActiveSceneNow(std::unique_ptr<Scene> scene) {
    if (!scene) scene = std::make_unique<Scene>("");
    auto& m = M();
    Kept();
    std::unique_ptr<Scene> old = std::move(m.active);
    m.active = std::move(scene);
    World::NoteTreeChange();
    if (old) old->DestroyAll();
    m.active->SetRunning(true);
    old.reset();
    Assets::DropUnused();
}

void SceneManager::RunSwitchPhase() {
    auto& m = M();
    // A scene hidden for a load that failed is shown again, unless another covered load is under way.
    bool coveredFailed = false;
    std::erase_if(m.pending, [&coveredFailed](const Pending& p) {
        coveredFailed |= p.covered && p.op->failed;
        return p.op->failed;
    });
    if (coveredFailed && m.active &&
        std::none_of(m.pending.begin(), m.pending.end(), [](const Pending& p) { return p.covered; }))
        m.active->hidden = false;
    // The latest finished load wins; earlier finished ones are superseded and their scenes go
    // without ever running. Loads asked for during the switch (by the new scene's OnEnable, say)
    // are left for a later frame.
    std::vector<Pending> finished, building;
    for (auto& p : m.pending) (p.ready ? finished : building).push_back(std::move(p));
    m.pending = std::move(building);
    if (finished.empty()) return;
    for (size_t i = 0; i + 1 < finished.size(); ++i) {
        finished[i].ready.reset();
        finished[i].op->isDone = true;
    }
    Pending& p = finished.back();
    std::string name = p.op->sceneName;
    SetActiveSceneNow(std::move(p.ready));
    p.op->progress = 1.0f;
    p.op->isDone = true;
    TraceScene(name, "loaded", p.via);
    if (p.covered && CoveredSwitchHook()) CoveredSwitchHook()();
}

void SceneManager::SetCoveredSwitchHook(std::function<void()> hook) { CoveredSwitchHook() = std::move(hook); }

void SceneManager::KeepAcrossLoads(GameObject* go) {
    if (!go) return;
    while (go->parent()) go = go->parent();
    Scene* s = go->scene();
    if (s == &Kept() || !s) return;
    auto self = s->DetachRoot(go);
    if (self) Kept().AddRoot(std::move(self));
}

void SceneManager::Clear() {
    auto& m = M();
    m.pending.clear();
    if (m.active) m.active->DestroyAll();
    m.active = std::make_unique<Scene>("");
    World::NoteTreeChange();
    if (m.kept) m.kept->DestroyAll();
    m.kept.reset();
    Kept();
    m.active->SetRunning(true);
}

}  // namespace eng
