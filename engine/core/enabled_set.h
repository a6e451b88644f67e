#pragma once
// The enabled components of one kind, kept up to date as they enable and disable, so that what a
// frame needs of them (the canvases to lay out, the cameras to draw with) costs what is enabled
// rather than a search of every object. A component joins in its OnEnable and leaves in its
// OnDisable, which also runs when it is destroyed. Joining or leaving counts as a change of the
// tree order (World::TreeVersion), so lists built from the sets know when to build again.
#include <algorithm>
#include <vector>

#include "engine/core/world.h"

namespace eng {

template <class T>
class EnabledSet {
public:
    static void Add(T* c) {
        auto& v = Items();
        if (std::find(v.begin(), v.end(), c) != v.end()) return;
        v.push_back(c);
        World::NoteTreeChange();
    }
    static void Remove(T* c) {
        if (std::erase(Items(), c) > 0) World::NoteTreeChange();
    }
    // In the order they enabled.
    static const std::vector<T*>& All() { return Items(); }
    // In the order of the scene tree (the active scene's objects, then the kept ones), as a search
    // of the running scenes would find them.
    static std::vector<T*> InTreeOrder() {
        std::vector<T*> out = Items();
        if (out.size() > 1)
            std::stable_sort(out.begin(), out.end(),
                             [](T* a, T* b) { return World::TreeOrderLess(&a->gameObject(), &b->gameObject()); });
        return out;
    }

private:
    static std::vector<T*>& Items() {
        static std::vector<T*> items;
        return items;
    }
};

}  // namespace eng
