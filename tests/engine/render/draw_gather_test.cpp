// What the renderer draws from, kept in sets as components enable: after objects are reparented,
// reordered, switched on and off, added and destroyed while the scene runs, the lists are those
// a walk of the running scenes finds, in its order, and a frame in which nothing moved builds
// nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl/draw_gather.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"

namespace {

using eng::Component;
using eng::GameObject;

// Lists by component name (object name and type), so a failure shows what is out of place.
struct Found {
    // Each list keeps the order it was gathered in and the comparison is by position, so the right
    // components in the wrong order fail as well as missing ones.
    std::vector<std::string> cameras, meshes, sprites, particles, lines, lineMeshes;
    std::vector<std::string> canvases;  // "canvas: item item ..."
    bool operator==(const Found&) const = default;
};

// Tries the drawn types in turn and falls back to "other". The type is part of the name so that
// two components on one object stay apart: "G.image" and "G.particles" in the first test.
std::string NameOf(const Component* c) {
    const char* type = dynamic_cast<const eng::Image*>(c)            ? "image"
                       : dynamic_cast<const eng::Text*>(c)           ? "text"
                       : dynamic_cast<const eng::RawImage*>(c)       ? "raw"
                       : dynamic_cast<const eng::ParticleSystem*>(c) ? "particles"
                                                                     : "other";
    return c->gameObject().name + "." + type;
}

// Gives object names only, since each of these lists already holds a single component type.
template <class T>
std::vector<std::string> Names(const std::vector<T*>& v) {
    std::vector<std::string> out;
    for (const T* c : v) out.push_back(c->gameObject().name);
    return out;
}

// Googletest finds this through the argument's namespace and prints both sides with it when two
// Found values differ.
std::ostream& operator<<(std::ostream& os, const Found& f) {
    auto list = [&](const char* what, const std::vector<std::string>& v) {
        os << "\n  " << what << ":";
        for (const auto& s : v) os << " [" << s << "]";
    };
    list("cameras", f.cameras);
    list("meshes", f.meshes);
    list("sprites", f.sprites);
    list("particles", f.particles);
    list("lines", f.lines);
    list("lineMeshes", f.lineMeshes);
    list("canvases", f.canvases);
    return os;
}

// The initialiser goes by position and must follow the order in which Found declares its members.
// The last one, the canvases, starts empty and is filled below in the format Walk writes.
Found FromGather(const eng::DrawGather::Lists& l) {
    Found f{Names(l.cameras), Names(l.meshes), Names(l.sprites), Names(l.particles), Names(l.lines), Names(l.lineMeshes), {}};
    for (const auto& draw : l.canvases) {
        std::string s = draw.canvas->gameObject().name + ":";
        for (const auto& item : draw.items) {
            s += " " + NameOf(item.component);
            // The kind the renderer draws it as matches what it is.
            const bool particles = item.kind == eng::DrawGather::Kind::Particles;
            // Checked during the conversion, so each comparison in the tests also checks the kind
            // of each canvas item.
            EXPECT_EQ(particles, dynamic_cast<eng::ParticleSystem*>(item.component) != nullptr) << s;
        }
        f.canvases.push_back(s);
    }
    return f;
}

// The walk the renderer made every frame before: each running scene's trees depth first; an
// object's first canvas counts; particle effects under a canvas are the canvas's.
void Walk(const GameObject& go, int canvas, bool hidden, Found& f, std::vector<std::string>& canvasItems) {
    // `canvas` is an index into canvasItems, or one of these two: no canvas above, or an outermost
    // canvas that is switched off. `canvas` and `hidden` are passed by value, so what an object
    // sets reaches its own components and its subtree but not its siblings.
    constexpr int kOutside = -1, kNotShown = -2;
    if (!go.activeInHierarchy()) return;
    for (const auto& c : go.components()) {
        auto* cv = dynamic_cast<eng::Canvas*>(c.get());
        if (!cv) continue;
        // A nested canvas opens no entry of its own: its items join the outermost canvas's string.
        // Because of the `|=`, an enabled canvas deeper down can't show again what a switched-off
        // one above it hides.
        if (canvas != kOutside) {
            hidden |= !cv->enabled();
        } else if (!cv->enabled()) {
            // Differs from kOutside so that an enabled canvas further down counts as nested and
            // stays undrawn, instead of starting an entry of its own.
            canvas = kNotShown;
        } else {
            canvas = static_cast<int>(canvasItems.size());
            canvasItems.push_back(go.name + ":");
        }
        break;
    }
    const bool drawn = canvas >= 0 && !hidden;
    for (const auto& c : go.components()) {
        Component* comp = c.get();
        if (!comp->enabled()) continue;
        // These types are listed whether or not a canvas above is shown. CamB under C3 is
        // therefore found like any other camera.
        if (dynamic_cast<eng::Camera*>(comp)) f.cameras.push_back(go.name);
        else if (dynamic_cast<eng::MeshRenderer*>(comp)) f.meshes.push_back(go.name);
        else if (dynamic_cast<eng::SpriteRenderer*>(comp)) f.sprites.push_back(go.name);
        else if (dynamic_cast<eng::LineRenderer*>(comp)) f.lines.push_back(go.name);
        else if (dynamic_cast<eng::LineMesh*>(comp)) f.lineMeshes.push_back(go.name);
        else if (dynamic_cast<eng::ParticleSystem*>(comp) || dynamic_cast<eng::Graphic*>(comp)) {
            const bool particles = dynamic_cast<eng::ParticleSystem*>(comp) != nullptr;
            // A particle effect under a canvas that isn't drawn appears nowhere, not even among
            // the world's particles. A graphic outside every canvas is dropped too, as happens to
            // A once it has no parent.
            if (particles && canvas == kOutside) f.particles.push_back(go.name);
            else if (drawn) canvasItems[static_cast<size_t>(canvas)] += " " + NameOf(comp);
        }
    }
    for (const auto& ch : go.children()) Walk(*ch, canvas, hidden, f, canvasItems);
}

Found FromWalk() {
    Found f;
    for (eng::Scene* s : eng::World::RunningScenes()) {
        // Made anew for each scene because Walk stores indices into it. Empty entries can only be
        // dropped after all the scene's roots are walked, or the indices would shift.
        std::vector<std::string> canvasItems;
        for (const auto& root : s->roots()) Walk(*root, -1, false, f, canvasItems);
        // Canvases that draw nothing are left out.
        for (const auto& c : canvasItems)
            if (c.back() != ':') f.canvases.push_back(c);
    }
    return f;
}

class DrawGatherTest : public ::testing::Test {
protected:
    void SetUp() override { eng::FrameLoop::StartRun(1); }
    void TearDown() override { eng::FrameLoop::EndRun(); }

    // The map holds plain pointers and keeps its entry when an object is destroyed, so a test must
    // not look up a name after destroying that object. Making a second object with the same name
    // replaces the entry.
    GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
        GameObject* go = eng::World::Create(name, parent, true);
        objects[name] = go;
        return go;
    }
    GameObject* Canvas(const std::string& name, GameObject* parent = nullptr, bool enabled = true) {
        GameObject* go = Make(name, parent);
        go->AddComponent<eng::Canvas>()->SetEnabled(enabled);
        return go;
    }
    template <class T>
    T* With(const std::string& name, GameObject* parent) {
        return Make(name, parent)->AddComponent<T>();
    }
    GameObject* operator[](const std::string& name) { return objects.at(name); }

    std::map<std::string, GameObject*> objects;
    eng::DrawGather gather;
};

TEST_F(DrawGatherTest, ListsFollowTheTreeAsItChangesWhileTheSceneRuns) {
    // Only CamA gets a depth here. The walk takes no notice of depth, so the camera list is
    // expected in tree order.
    With<eng::Camera>("CamA", nullptr)->depth = 1;
    GameObject* world = Make("World");
    With<eng::SpriteRenderer>("S1", world);
    GameObject* s2 = &With<eng::SpriteRenderer>("S2", world)->gameObject();
    s2->AddComponent<eng::ParticleSystem>();
    With<eng::LineRenderer>("Line", world);
    With<eng::LineMesh>("Grid", world);
    With<eng::MeshRenderer>("Box", world);
    With<eng::ParticleSystem>("Sparks", nullptr);

    // With children in the order they are made, the walk gives "C1: A.image B.text C.image
    // Burst.particles D.image E.raw F.image G.image G.particles" at first. The contents of Nested
    // stand where Nested does among its siblings.
    GameObject* c1 = Canvas("C1");
    With<eng::Image>("A", c1);
    With<eng::Text>("B", c1);
    GameObject* nested = Canvas("Nested", c1);
    With<eng::Image>("C", nested);
    With<eng::ParticleSystem>("Burst", nested);
    GameObject* panel = &With<eng::Image>("D", c1)->gameObject();
    With<eng::RawImage>("E", panel);
    With<eng::Image>("F", panel);
    // Two drawn components on one object keep the object's order.
    GameObject* both = &With<eng::Image>("G", c1)->gameObject();
    both->AddComponent<eng::ParticleSystem>();

    // Switched off from the start, so H and Hidden must be in no list until a later change enables
    // the canvas.
    GameObject* c2 = Canvas("C2", nullptr, false);
    With<eng::Image>("H", c2);
    With<eng::ParticleSystem>("Hidden", c2);

    GameObject* kept = Canvas("C3");
    With<eng::Image>("I", kept);
    With<eng::Camera>("CamB", kept);
    eng::SceneManager::KeepAcrossLoads(kept);

    ASSERT_TRUE(gather.Update());
    EXPECT_EQ(FromGather(gather.lists()), FromWalk());

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes build on one another: each starts from the tree the one before left, and "back
    // on" needs the earlier "switched off". Moving a row changes what the rows after it test.
    const Change changes[] = {
        {"a panel moved first among its siblings", [&] { panel->SetSiblingIndex(0); }},
        {"an element reparented into the nested canvas", [&] { (*this)["E"]->SetParent(nested); }},
        {"the nested canvas switched off", [&] { nested->GetComponent<eng::Canvas>()->SetEnabled(false); }},
        {"an element moved out of every canvas", [&] { (*this)["A"]->SetParent(nullptr); }},
        {"an object switched off and on again (it enables last)", [&] {
             (*this)["S1"]->SetActive(false);
             (*this)["S1"]->SetActive(true);
             (*this)["B"]->SetActive(false);
             (*this)["B"]->SetActive(true);
         }},
        {"a component switched off", [&] { (*this)["F"]->GetComponent<eng::Image>()->SetEnabled(false); }},
        {"the hidden canvas switched on", [&] { c2->GetComponent<eng::Canvas>()->SetEnabled(true); }},
        {"the nested canvas back on", [&] { nested->GetComponent<eng::Canvas>()->SetEnabled(true); }},
        {"a root moved first in its scene", [&] { c2->SetSiblingIndex(0); }},
        {"a canvas put under another (it is nested now)", [&] { c2->SetParent(panel); }},
        {"elements added at run time, one at the front", [&] {
             With<eng::Image>("New", nested);
             With<eng::Text>("Front", c1)->gameObject().SetSiblingIndex(0);
             // Box now has a second drawn component and must appear among both the meshes and the
             // lines.
             objects["Box"]->AddComponent<eng::LineRenderer>();
         }},
        {"a subtree switched off", [&] { panel->SetActive(false); }},
        {"a canvas kept across loads", [&] { eng::SceneManager::KeepAcrossLoads(c1); }},
        {"objects destroyed", [&] {
             eng::World::Destroy((*this)["S2"]);
             eng::World::Destroy(nested);
             // No frame runs in this test, so the destroy phase is called by hand to have the
             // objects gone before the lists are compared. E and New go with Nested, under which
             // they were put.
             eng::World::RunDestroyPhase();
         }},
        {"the active scene replaced", [&] {
             eng::SceneManager::SetActiveSceneNow(std::make_unique<eng::Scene>("Next"));
             With<eng::SpriteRenderer>("Later", nullptr);
             With<eng::Image>("J", Canvas("C4"));
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        // Update must report a rebuild for every change; comparing the lists alone would not show
        // whether it noticed.
        EXPECT_TRUE(gather.Update());
        EXPECT_EQ(FromGather(gather.lists()), FromWalk());
        // Nothing moved since: nothing is built again.
        const int builds = gather.builds();
        EXPECT_FALSE(gather.Update());
        EXPECT_EQ(gather.builds(), builds);
    }
}

// A running scene that is neither the active nor the kept one is not drawn.
TEST_F(DrawGatherTest, ObjectsOfASceneThatIsNotTheActiveOrKeptOneAreLeftOut) {
    With<eng::SpriteRenderer>("Shown", nullptr);
    eng::Scene loading("Loading");
    // Marked as running so that the test is about which scene the object belongs to, and not about
    // a scene that hasn't started.
    loading.SetRunning(true);
    auto go = std::make_unique<GameObject>("Elsewhere");
    go->AddComponent<eng::SpriteRenderer>();
    loading.AddRoot(std::move(go));
    gather.Update();
    // Compared with a fixed name first, because the gatherer and the walk could agree with each
    // other while both include Elsewhere.
    EXPECT_EQ(Names(gather.lists().sprites), std::vector<std::string>{"Shown"});
    EXPECT_EQ(FromGather(gather.lists()), FromWalk());
}

}  // namespace
