/*
 * Loads assets through a loader registered per type and caches them by type and path, so repeated
 * loads share one object. The cache itself holds a reference, so assets stay until DropUnused,
 * ClearCache or a new registration removes them.
 */
#include "engine/core/asset.h"

#include <map>
#include <unordered_map>

#include "engine/core/log.h"

namespace eng {

namespace {
struct Entry {
    Assets::Loader loader;
    Assets::FolderLoader folderLoader;
    std::map<std::string, std::shared_ptr<Asset>> cache;
    bool dropWhenUnused = false;
};
std::unordered_map<std::type_index, Entry>& Table() {
    static std::unordered_map<std::type_index, Entry> t;
    return t;
}
}  // namespace

void Assets::RegisterLoader(std::type_index type, Loader loader, FolderLoader folderLoader) {
    auto& e = Table()[type];
    e.loader = std::move(loader);
    e.folderLoader = std::move(folderLoader);
    // Assets made by a former loader must not be handed out any more; the dropWhenUnused setting
    // stays as it was.
    e.cache.clear();
}

std::shared_ptr<Asset> Assets::Load(std::type_index type, const std::string& path) {
    auto it = Table().find(type);
    if (it == Table().end() || !it->second.loader) {
        LogError("No loader for this kind of asset: " + path);
        return nullptr;
    }
    auto& e = it->second;
    if (auto c = e.cache.find(path); c != e.cache.end()) return c->second;
    // If a loader loads further assets, `e` stays valid, because an unordered_map keeps references
    // to its elements when it grows.
    auto a = e.loader(path);
    // A failed load is not cached, so the next request tries again.
    if (a) {
        if (a->assetPath.empty()) a->assetPath = path;
        e.cache[path] = a;
    }
    return a;
}

std::vector<std::shared_ptr<Asset>> Assets::LoadAll(std::type_index type, const std::string& folder) {
    auto it = Table().find(type);
    if (it == Table().end() || !it->second.folderLoader) return {};
    return it->second.folderLoader(folder);
}

bool Assets::HasLoader(std::type_index type) { return Table().count(type) > 0; }

bool Assets::IsCached(std::type_index type, const std::string& path) {
    auto it = Table().find(type);
    return it != Table().end() && it->second.cache.count(path) > 0;
}

void Assets::DropWhenUnused(std::type_index type) { Table()[type].dropWhenUnused = true; }

void Assets::DropUnused() {
    // Assets hold others (a prefab its sprites, a sprite its picture), so dropping goes on until
    // a round drops nothing.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (auto& [type, e] : Table()) {
            if (!e.dropWhenUnused) continue;
            for (auto it = e.cache.begin(); it != e.cache.end();) {
                // A count of 1 means only the cache still holds it. Dropping a prefab may bring
                // its sprites down to 1, for this round or the next.
                if (it->second.use_count() == 1) {
                    it = e.cache.erase(it);
                    dropped = true;
                } else {
                    ++it;
                }
            }
        }
    }
}

void Assets::ClearCache() {
    // Loaders stay registered. Assets still held elsewhere live on, but loading their path again
    // makes a second object.
    for (auto& [t, e] : Table()) e.cache.clear();
}

}  // namespace eng
