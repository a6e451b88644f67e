#include "engine/assets/assets_module.h"

#include <cstdlib>
#include <optional>

#include "engine/assets/content.h"
#include "engine/assets/json_scene_source.h"
#include "engine/assets/prefab.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/mesh.h"
#include "engine/render/picture_decodes.h"
#include "engine/render/png_codec.h"
#include "engine/render/sprite.h"
#include "engine/time/delayed_calls.h"
#include "engine/time/routine.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

// The file of a content path, or nullopt after one log line: the refusal, or that it is missing.
std::optional<fs::path> Find(const std::string& path, const std::vector<std::string_view>& extensions,
                             const char* what) {
    if (!Content::CheckPath(path)) return std::nullopt;
    auto file = Content::Resolve(path, extensions);
    if (!file) {
        std::string tried;
        for (auto ext : extensions) tried += (tried.empty() ? "" : " or ") + path + std::string(ext);
        LogError(std::string("Missing ") + what + " \"" + path + "\": no " + tried + " in the content folders");
    }
    return file;
}

bool g_pixelsOnDemand = false;

std::shared_ptr<Asset> LoadPicture(const std::string& path) {
    std::string error;
    std::shared_ptr<Picture> picture;
    // A picture decoded ahead for the scene that loads gets its size now and its pixels from that
    // decode when first read (its upload, as a rule, a little later in the load): so the load
    // holds the decoded pixels of a few pictures at a time, never all of a scene's.
    // Its size comes from the header the decode read as it started, else from the file here.
    const bool decoding = PictureDecodes::Started(path);
    int decodedWidth = 0, decodedHeight = 0;
    if (decoding && PictureDecodes::StartedSize(path, decodedWidth, decodedHeight)) {
        picture = Picture::Unread(decodedWidth, decodedHeight);
    } else if (g_pixelsOnDemand || decoding) {
        auto file = Find(path, {".png"}, "picture");
        int width = 0, height = 0;
        if (file && !ReadPngSize(*file, width, height, &error)) {
            LogError("Picture \"" + path + "\" could not be read from " + file->string() + ": " + error);
            file.reset();
        }
        if (!file) {
            if (decoding) PictureDecodes::Take(path, error);
            return nullptr;
        }
        picture = Picture::Unread(width, height);
    } else {
        auto file = Find(path, {".png"}, "picture");
        if (!file) return nullptr;
        picture = LoadPng(*file, &error);
        if (!picture) LogError("Picture \"" + path + "\" could not be read from " + file->string() + ": " + error);
    }
    // Its file can be read again, so once on the GPU its pixels need not stay in memory.
    if (picture) picture->releaseAfterUpload = true;
    return picture;
}

// The pixels of a picture that gave them up, read again from its file.
// Pixels decoded ahead are taken from their decode.
std::shared_ptr<Picture> ReloadPicture(const Picture& released) {
    if (released.assetPath.empty()) return nullptr;
    std::string error;
    if (PictureDecodes::Started(released.assetPath)) {
        auto picture = PictureDecodes::Take(released.assetPath, error);
        if (!picture) LogError("Picture \"" + released.assetPath + "\" could not be read: " + error);
        return picture;
    }
    auto file = Content::Resolve(released.assetPath, {".png"});
    if (!file) return nullptr;
    auto picture = LoadPng(*file, &error, released.format());
    if (!picture) LogError("Picture \"" + released.assetPath + "\" could not be read again: " + error);
    return picture;
}

// The rows of a picture that gave its pixels up (or never read them), from its file, for an
// upload in bands. A picture decoded ahead whole takes its pixels from that decode instead, and
// a file the row reader leaves to the whole decode (or cannot open) is read whole, which reports
// what is wrong with it.
std::unique_ptr<PictureRows> ReadPictureRows(const Picture& released) {
    const std::string& path = released.assetPath;
    if (path.empty() || released.format() != PixelFormat::RGBA8) return nullptr;
    if (PictureDecodes::Started(path) && !PictureDecodes::TakeLeftToUpload(path)) return nullptr;
    auto file = Content::Resolve(path, {".png"});
    if (!file) return nullptr;
    return OpenPngRows(*file, released.width(), released.height());
}

struct SpriteLayout {
    std::optional<Rect> rect;
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
};

// The sidecar's layout; a damaged sidecar logs why and leaves the defaults.
SpriteLayout ReadSpriteLayout(const std::string& path) {
    SpriteLayout layout;
    auto file = Content::Resolve(path, {".sprite.json"});
    if (!file) return layout;
    const std::string name = path + ".sprite.json";
    std::string why;
    auto text = Content::ReadFile(*file, &why);
    if (!text) {
        LogError("Sprite layout " + name + " could not be read (" + why + "); the whole picture is used");
        return layout;
    }
    SpriteLayout read;
    LoadContext ctx;
    ctx.file = name;
    try {
        Json doc = ParseContentJson(name, *text);
        if (!doc.is_object()) ctx.Fail("expected an object with \"pivot\", \"pixelsPerUnit\" and \"rect\"");
        for (auto& [key, value] : doc.items()) {
            ctx.PushPath(key);
            if (key == "pivot") {
                detail::ReadFloats(value, ctx, &read.pivot.x, 2, 2);
            } else if (key == "pixelsPerUnit") {
                read.pixelsPerUnit = detail::ReadNumber(value, ctx);
            } else if (key == "rect") {
                float r[4];
                detail::ReadFloats(value, ctx, r, 4, 4);
                read.rect = Rect{r[0], r[1], r[2], r[3]};
            } else {
                LogWarning(name + ": " + ctx.JsonPath() + ": unknown key \"" + key + "\"");
            }
            ctx.PopPath();
        }
    } catch (const LoadError& e) {
        LogError(std::string(e.what()) + "; the whole picture is used");
        return layout;
    }
    return read;
}

std::shared_ptr<Asset> LoadSprite(const std::string& path) {
    auto picture = Assets::Load<Picture>(path);
    if (!picture) return nullptr;
    SpriteLayout layout = ReadSpriteLayout(path);
    Rect whole{0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())};
    auto sprite = Sprite::Create(picture, layout.rect.value_or(whole), layout.pivot, layout.pixelsPerUnit);
    if (!sprite) {
        // Sprite::Create said what is wrong with the layout; the picture itself is still worth showing.
        LogWarning("Sprite \"" + path + "\": its layout in " + path + ".sprite.json is not usable; the whole picture is used");
        sprite = Sprite::Create(picture);
    }
    return sprite;
}

std::shared_ptr<Asset> LoadMesh(const std::string& path) {
    auto file = Find(path, {".mesh.json"}, "mesh");
    if (!file) return nullptr;
    return Mesh::FromFile(file->string());
}

std::shared_ptr<Asset> LoadAudioClip(const std::string& path) {
    auto file = Find(path, {".wav", ".ogg"}, "sound");
    if (!file) return nullptr;
    return AudioClip::FromFile(file->string());
}

std::shared_ptr<Asset> LoadPrefab(const std::string& path) {
    if (!Content::CheckPath(path)) return nullptr;
    std::shared_ptr<Prefab> prefab;
    LoadReport report = LoadPrefabFile(path, &prefab);
    for (auto& w : report.warnings) LogWarning(w);
    if (!report.ok()) LogError("Prefab \"" + path + "\" could not be loaded: " + report.error);
    return prefab;
}

template <class T>
Assets::FolderLoader FolderOf(std::vector<std::string_view> extensions) {
    return [extensions](const std::string& folder) {
        std::vector<std::shared_ptr<Asset>> out;
        for (auto& p : Content::List(folder, extensions))
            if (auto a = Assets::Load<T>(p)) out.push_back(std::move(a));
        return out;
    };
}

// Cached prefabs hold object trees, whose components leave the world and the routine and delayed
// call tables when they go. Those tables are made first and the cache is emptied at exit ahead of
// them, so no prefab outlives what its destruction uses.
void ClearCacheBeforeExit() {
    static const bool registered = [] {
        World::LiveComponentCount();
        Routines::Count();
        DelayedCalls::Count();
        Assets::HasLoader<Prefab>();
        std::atexit([] { Assets::ClearCache(); });
        return true;
    }();
    (void)registered;
}

}  // namespace

void AssetsModule::SetPixelsOnDemand(bool onDemand) { g_pixelsOnDemand = onDemand; }
bool AssetsModule::pixelsOnDemand() { return g_pixelsOnDemand; }

void AssetsModule::Install() {
    ClearCacheBeforeExit();
    Assets::RegisterLoader<Picture>(LoadPicture, FolderOf<Picture>({".png"}));
    Picture::SetReloader(ReloadPicture);
    Picture::SetRowsReader(ReadPictureRows);
    Assets::DropWhenUnused<Picture>();
    Assets::DropWhenUnused<Sprite>();
    Assets::DropWhenUnused<Prefab>();
    Assets::DropWhenUnused<Mesh>();
    Assets::RegisterLoader<Sprite>(LoadSprite, FolderOf<Sprite>({".png"}));
    Assets::RegisterLoader<AudioClip>(LoadAudioClip, FolderOf<AudioClip>({".wav", ".ogg"}));
    Assets::RegisterLoader<Prefab>(LoadPrefab);
    Assets::RegisterLoader<Mesh>(LoadMesh);
    SceneManager::SetSource(std::make_shared<JsonSceneSource>());
}

}  // namespace eng
