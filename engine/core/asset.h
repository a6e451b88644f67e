#pragma once
// Shipped content loaded by path (sprites, pictures, sounds, prefabs...). Each asset kind registers
// a loader; fields of components that refer to assets load through it.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace eng {

class Asset {
public:
    virtual ~Asset() = default;
    // The content path it was loaded from, without extension ("art/washroom1/bg"); empty if made at run time.
    std::string assetPath;
};

class Assets {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& path)>;
    using FolderLoader = std::function<std::vector<std::shared_ptr<Asset>>(const std::string& folder)>;

    template <class T>
    static void RegisterLoader(Loader loader, FolderLoader folderLoader = {}) {
        RegisterLoader(std::type_index(typeid(T)), std::move(loader), std::move(folderLoader));
    }
    // nullptr when the asset does not exist (the loader logs why).
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(Load(std::type_index(typeid(T)), path));
    }
    // Every asset of that kind directly in a folder, in name order.
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& a : LoadAll(std::type_index(typeid(T)), folder))
            if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(std::move(t));
        return out;
    }
    template <class T>
    static bool HasLoader() {
        return HasLoader(std::type_index(typeid(T)));
    }
    // Drops cached assets (a fresh run; tests that change content).
    static void ClearCache();
    // Whether an asset of that kind and path is loaded and cached.
    template <class T>
    static bool IsCached(const std::string& path) {
        return IsCached(std::type_index(typeid(T)), path);
    }
    static bool IsCached(std::type_index type, const std::string& path);
    // Kinds whose cached assets go once nothing but the cache holds them (DropUnused).
    template <class T>
    static void DropWhenUnused() {
        DropWhenUnused(std::type_index(typeid(T)));
    }
    static void DropWhenUnused(std::type_index type);
    // Drops the cached assets of those kinds that nothing else holds; the scene manager calls it
    // when a scene has replaced another, so what only the old scene used leaves memory. An asset
    // asked for again later is loaded again.
    static void DropUnused();

    static void RegisterLoader(std::type_index type, Loader loader, FolderLoader folderLoader);
    static std::shared_ptr<Asset> Load(std::type_index type, const std::string& path);
    static std::vector<std::shared_ptr<Asset>> LoadAll(std::type_index type, const std::string& folder);
    static bool HasLoader(std::type_index type);
};

}  // namespace eng
