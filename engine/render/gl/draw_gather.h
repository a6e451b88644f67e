#pragma once
// What the running scenes draw, in the order a walk of their trees meets it (the active scene's
// objects, unless it is hidden, then the kept ones; each tree depth first; an object's components
// in their order).
//
// Renderers join per-kind sets as they enable and leave them as they disable (EnabledSet), and
// every change to the tree's order moves World::TreeVersion, so the lists here are built again
// only in a frame after such a change: a steady frame costs nothing to gather, and a frame that
// does build costs what is enabled, never a walk of every object.
//
// A canvas's graphics and particle effects are in the list of its root canvas (the canvas of the
// highest object up the parents that has one; an object's first canvas is the one that counts),
// when that canvas is enabled and no canvas between it and them is switched off. Particle effects
// under a canvas are left to it, whether or not it is shown; the others are the world's.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

class Camera;
class Canvas;
class Component;
class GameObject;
class LineMesh;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;

class DrawGather {
public:
    // What a canvas draws, told apart once per component type.
    enum class Kind : uint8_t { Other, Image, RawImage, Text, Graphic, Particles };
    struct CanvasItem {
        Component* component = nullptr;
        Kind kind = Kind::Other;
    };
    // A shown root canvas and what it draws, in tree order.
    struct CanvasDraw {
        Canvas* canvas = nullptr;
        std::vector<CanvasItem> items;
    };
    struct Lists {
        std::vector<Camera*> cameras;  // enabled ones, in tree order (not by depth)
        std::vector<MeshRenderer*> meshes;
        std::vector<SpriteRenderer*> sprites;
        std::vector<ParticleSystem*> particles;  // those not under a canvas
        std::vector<LineRenderer*> lines;
        std::vector<LineMesh*> lineMeshes;
        std::vector<CanvasDraw> canvases;  // shown root canvases with something to draw, in tree order
    };

    // Brings the lists up to date with the running scenes; true when they had to be built again.
    bool Update();
    const Lists& lists() const { return m_lists; }
    // Times the lists were built (a steady frame builds nothing).
    int builds() const { return m_builds; }

private:
    // An object's place in the tree, found once per build and shared by its descendants.
    struct Place {
        uint32_t first = 0, size = 0;  // its path in m_paths: scene rank, then sibling indices from the root
        Canvas* canvas = nullptr;      // the shown root canvas above it (itself included)
        bool inCanvas = false;         // some object up the parents has a canvas
        bool hidden = false;           // a canvas on the way down is switched off, or the root one is
        bool running = false;          // in the active or the kept scene
    };
    struct Entry {
        Component* component;
        const Place* place;
        int componentIndex;
    };
    const Place& PlaceOf(const GameObject* go);
    int SiblingIndex(const GameObject* go);
    bool Before(const Entry& a, const Entry& b) const;
    // Entries of a set that are in a running scene, in tree order.
    template <class T>
    void Sorted(const std::vector<T*>& set, std::vector<Entry>& out);
    template <class T>
    void Build(const std::vector<T*>& set, std::vector<T*>& out);
    void BuildCanvases();

    Lists m_lists;
    uint64_t m_version = 0;
    bool m_activeHidden = false;  // the active scene was hidden when the lists were built
    bool m_built = false;
    int m_builds = 0;
    std::unordered_map<const GameObject*, Place> m_places;
    std::unordered_map<const GameObject*, int> m_siblingIndex;
    std::vector<int> m_paths;
    std::vector<Entry> m_entries;
};

}  // namespace eng
