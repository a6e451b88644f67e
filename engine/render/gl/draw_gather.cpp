/*
 * Turns the sets of enabled components into draw lists sorted by tree position. Update starts each
 * build by emptying the caches, then runs one sorted pass per component type and a last one that
 * groups UI items by root canvas. The passes share the caches: an object's place is worked out
 * from its parent's on first use and looked up after that. Sort entries point into the place
 * cache, and places hold offsets into one shared path array, so these must be filled and cleared
 * together.
 */
#include "engine/render/gl/draw_gather.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/enabled_set.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"

namespace eng {

namespace {

// Whether a component is a canvas, and which kind of graphic it is, found once per type (a
// dynamic cast that fails costs a comparison of type names each).
struct TypeKind {
    bool canvas = false;
    DrawGather::Kind graphic = DrawGather::Kind::Other;
};

// The key is the type_info of the object's dynamic type, so a derived class gets an answer of its
// own. The returned reference stays good as the table grows, since an unordered_map does not move
// its elements.
const TypeKind& KindOf(const Component& c) {
    static std::unordered_map<const std::type_info*, TypeKind> kinds;
    const std::type_info* type = &typeid(c);
    if (auto found = kinds.find(type); found != kinds.end()) return found->second;
    TypeKind k;
    k.canvas = dynamic_cast<const Canvas*>(&c) != nullptr;
    // The plain Graphic test comes last because the three kinds before it are graphics too and
    // would be taken by it.
    if (dynamic_cast<const Image*>(&c)) k.graphic = DrawGather::Kind::Image;
    else if (dynamic_cast<const RawImage*>(&c)) k.graphic = DrawGather::Kind::RawImage;
    else if (dynamic_cast<const Text*>(&c)) k.graphic = DrawGather::Kind::Text;
    else if (dynamic_cast<const Graphic*>(&c)) k.graphic = DrawGather::Kind::Graphic;
    return kinds.emplace(type, k).first->second;
}

}  // namespace

int DrawGather::SiblingIndex(const GameObject* go) {
    if (auto found = m_siblingIndex.find(go); found != m_siblingIndex.end()) return found->second;
    // All siblings at once: finding one's index is a search of its siblings anyway.
    if (const GameObject* parent = go->parent()) {
        const auto& children = parent->children();
        for (size_t i = 0; i < children.size(); ++i) m_siblingIndex.emplace(children[i].get(), static_cast<int>(i));
    } else if (const Scene* s = go->scene()) {
        const auto& roots = s->roots();
        for (size_t i = 0; i < roots.size(); ++i) m_siblingIndex.emplace(roots[i].get(), static_cast<int>(i));
    }
    auto found = m_siblingIndex.find(go);
    // -1 stands for an object with neither parent nor scene, or one its parent's or scene's list
    // does not hold.
    return found != m_siblingIndex.end() ? found->second : -1;
}

// Builds the path by copying the parent's and adding the object's own sibling index. A root at
// index 2 of the active scene has path 0, 2 and its child at index 1 has 0, 2, 1. The recursion
// ends at the root, and canvas, hidden and running states are inherited on the way down.
const DrawGather::Place& DrawGather::PlaceOf(const GameObject* go) {
    if (auto found = m_places.find(go); found != m_places.end()) return found->second;
    Place p;
    if (const GameObject* parent = go->parent()) {
        const Place& up = PlaceOf(parent);
        p = up;
        p.first = static_cast<uint32_t>(m_paths.size());
        m_paths.reserve(m_paths.size() + up.size + 1);
        for (uint32_t i = 0; i < up.size; ++i) m_paths.push_back(m_paths[up.first + i]);
    } else {
        const Scene* s = go->scene();
        // A hidden active scene (covered while the next one loads) draws nothing.
        const Scene* active = SceneManager::activeScene();
        // The rank leads the path, so everything in the active scene (0) sorts before the kept
        // scene (1). Any other scene, or none, gets -1 and counts as not running.
        const int rank = !s ? -1 : s == active ? (active->hidden ? -1 : 0) : s == &SceneManager::keptScene() ? 1 : -1;
        p.running = rank >= 0;
        p.first = static_cast<uint32_t>(m_paths.size());
        m_paths.push_back(rank);
    }
    m_paths.push_back(SiblingIndex(go));
    p.size = static_cast<uint32_t>(m_paths.size()) - p.first;
    // An object's first canvas is the one that counts, as for Canvas::rootCanvas.
    for (const auto& c : go->components()) {
        if (!KindOf(*c).canvas) continue;
        auto* cv = static_cast<Canvas*>(c.get());
        if (p.inCanvas) {
            // Once a canvas was met higher up, one found here can hide what is below it but does
            // not replace the root. The same holds below a root that is off: canvas stays null
            // there, so an enabled canvas further down is not taken for a root.
            p.hidden |= !cv->enabled();
        } else {
            p.inCanvas = true;
            if (cv->enabled()) p.canvas = cv;
            else p.hidden = true;
        }
        break;
    }
    return m_places.emplace(go, p).first->second;
}

// Comparing paths gives depth-first order: a path that is the start of another sorts first, so 0,
// 2 comes before 0, 2, 1, and that before 0, 3. Equal place pointers mean the same object, whose
// components then go by index.
bool DrawGather::Before(const Entry& a, const Entry& b) const {
    if (a.place != b.place) {
        const int* pa = m_paths.data() + a.place->first;
        const int* pb = m_paths.data() + b.place->first;
        return std::lexicographical_compare(pa, pa + a.place->size, pb, pb + b.place->size);
    }
    return a.componentIndex < b.componentIndex;
}

template <class T>
void DrawGather::Sorted(const std::vector<T*>& set, std::vector<Entry>& out) {
    for (T* c : set) {
        const GameObject& go = c->gameObject();
        const Place& place = PlaceOf(&go);
        if (!place.running) continue;
        const auto& components = go.components();
        int index = 0;
        while (index < static_cast<int>(components.size()) && components[static_cast<size_t>(index)].get() != c) ++index;
        out.push_back({c, &place, index});
    }
    std::sort(out.begin(), out.end(), [this](const Entry& a, const Entry& b) { return Before(a, b); });
}

// The cast back to T holds because the entries come from a set of T alone.
template <class T>
void DrawGather::Build(const std::vector<T*>& set, std::vector<T*>& out) {
    m_entries.clear();
    Sorted(set, m_entries);
    out.clear();
    for (const Entry& e : m_entries) out.push_back(static_cast<T*>(e.component));
}

void DrawGather::BuildCanvases() {
    // Graphics and the particle effects under canvases, together in tree order.
    m_entries.clear();
    Sorted(EnabledSet<Graphic>::All(), m_entries);
    std::vector<Entry> particles;
    Sorted(EnabledSet<ParticleSystem>::All(), particles);
    m_lists.particles.clear();
    for (const Entry& e : particles) {
        // The test is for any canvas above, shown or not, so an effect under a switched-off canvas
        // is dropped further down instead of being drawn in the world.
        if (e.place->inCanvas) m_entries.push_back(e);
        else m_lists.particles.push_back(static_cast<ParticleSystem*>(e.component));
    }
    // The effects were appended behind the graphics, so the joined list needs sorting again before
    // it can be grouped.
    std::sort(m_entries.begin(), m_entries.end(), [this](const Entry& a, const Entry& b) { return Before(a, b); });
    // A root canvas's subtree is one stretch of the tree order, so its items follow each other.
    m_lists.canvases.clear();
    for (const Entry& e : m_entries) {
        // A null canvas means the root one is off; hidden also covers a nested one that is off. A
        // canvas gets its list with its first shown item, so none is left empty.
        if (!e.place->canvas || e.place->hidden) continue;
        if (m_lists.canvases.empty() || m_lists.canvases.back().canvas != e.place->canvas)
            m_lists.canvases.push_back({e.place->canvas, {}});
        // Only graphics and particle effects are here, and a particle effect is no graphic.
        const Kind graphic = KindOf(*e.component).graphic;
        m_lists.canvases.back().items.push_back({e.component, graphic == Kind::Other ? Kind::Particles : graphic});
    }
}

bool DrawGather::Update() {
    // Read before building and stored afterwards: if the version moves during the build, the
    // stored one is out of date and the next call builds again.
    const uint64_t version = World::TreeVersion();
    const Scene* active = SceneManager::activeScene();
    const bool activeHidden = active && active->hidden;
    if (m_built && version == m_version && activeHidden == m_activeHidden) return false;
    m_activeHidden = activeHidden;
    // Cached places are keyed by object address and depend on sibling order and scene state, so
    // nothing from the last build may be reused.
    m_places.clear();
    m_siblingIndex.clear();
    m_paths.clear();
    Build(EnabledSet<Camera>::All(), m_lists.cameras);
    Build(EnabledSet<MeshRenderer>::All(), m_lists.meshes);
    Build(EnabledSet<SpriteRenderer>::All(), m_lists.sprites);
    Build(EnabledSet<LineRenderer>::All(), m_lists.lines);
    Build(EnabledSet<LineMesh>::All(), m_lists.lineMeshes);
    BuildCanvases();
    m_version = version;
    m_built = true;
    ++m_builds;
    return true;
}

}  // namespace eng
