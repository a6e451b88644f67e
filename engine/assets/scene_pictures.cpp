#include "engine/assets/scene_pictures.h"

#include <algorithm>

#include "engine/assets/assets_module.h"
#include "engine/assets/content.h"
#include "engine/assets/scene_file.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/picture_decodes.h"
#include "engine/render/picture_uploads.h"

namespace eng {

ScenePictures::~ScenePictures() {
    for (const std::string& path : m_started) PictureDecodes::Drop(path);
}

void ScenePictures::Start(const Json& document) {
    Scan(document);
    m_firstAtStart = m_paths.size();
    StartDecodes(0);
}

void ScenePictures::StartLoadedAtStart(const Scene& scene) {
    std::vector<Component*> components;
    for (auto& root : scene.roots()) root->GetComponentsInChildren<Component>(components, true);
    std::vector<std::string> named;
    for (const Component* c : components) c->PicturesLoadedAtStart(named);
    const size_t from = m_paths.size();
    for (std::string& path : named)
        if (Content::IsSafePath(path) && m_seen.insert(path).second && Content::Resolve(path, {".png"}))
            m_paths.push_back(std::move(path));
    if (m_paths.size() == from) return;
    StartDecodes(from);
}

void ScenePictures::StartDecodes(size_t from) {
    // A run that never draws reads pixels only when something reads them.
    if (AssetsModule::pixelsOnDemand()) return;
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    for (size_t i = from; i < m_paths.size(); ++i) {
        const std::string& path = m_paths[i];
        if (Assets::IsCached<Picture>(path) || PictureDecodes::Started(path)) continue;
        if (auto file = Content::Resolve(path, {".png"})) {
            files.emplace_back(path, std::move(*file));
            m_started.push_back(path);
        }
    }
    // In the order they go up (see UploadSome).
    PictureDecodes::StartTallestFirst(std::move(files));
}

void ScenePictures::OrderTallestFirst() {
    const auto heightOf = [](const std::string& path) {
        return Assets::IsCached<Picture>(path) ? Assets::Load<Picture>(path)->height() : 0;
    };
    const size_t from = m_order.size();
    std::vector<int> heights(m_paths.size() - from);
    for (size_t i = from; i < m_paths.size(); ++i) {
        m_order.push_back(i);
        heights[i - from] = heightOf(m_paths[i]);
    }
    // Each batch of decodes started (those the file names, then those loaded at start) by itself,
    // as the decoders were given them.
    const auto byHeight = [&](size_t a, size_t b) { return heights[a - from] > heights[b - from]; };
    const auto atStart = m_order.begin() + static_cast<long>(std::clamp(m_firstAtStart, from, m_paths.size()));
    std::stable_sort(m_order.begin() + static_cast<long>(from), atStart, byHeight);
    std::stable_sort(atStart, m_order.end(), byHeight);
}

void ScenePictures::Scan(const Json& value) {
    if (value.is_object() || value.is_array()) {
        for (const Json& v : value) Scan(v);
        return;
    }
    if (!value.is_string()) return;
    const std::string& s = value.get_ref<const std::string&>();
    // Content paths have a folder ("art/washroom1/bg", "prefabs/kit/Burst").
    if (s.find('/') == std::string::npos || !m_seen.insert(s).second || !Content::IsSafePath(s)) return;
    if (Content::Resolve(s, {".png"})) {
        m_paths.push_back(s);
        return;
    }
    auto prefab = Content::Resolve(s, {".json"});
    if (!prefab) return;
    // A damaged prefab is reported when it is loaded; here it only names no pictures.
    if (auto text = Content::ReadFile(*prefab, nullptr)) {
        try {
            Scan(ParseContentJson(s + ".json", *text));
        } catch (const std::exception&) {
        }
    }
}

namespace {

// Lets go of a decode started for `path` that its upload did not take: a picture that still has
// no pixels takes them from it (nothing draws, so they stay in memory until something does, as
// pictures read in full from their files do); otherwise it is dropped.
void SettleDecode(const std::string& path, Picture* picture) {
    if (!PictureDecodes::Started(path)) return;
    if (picture && picture->PixelsReleased()) {
        picture->Data();
        picture->releaseAfterUpload = true;
    }
    PictureDecodes::Drop(path);
}

}  // namespace

float ScenePictures::DecodedShare() const {
    if (m_started.empty()) return 1;
    size_t done = 0;
    for (const std::string& p : m_started) done += !PictureDecodes::Started(p) || PictureDecodes::Finished(p);
    return static_cast<float>(done) / static_cast<float>(m_started.size());
}

// Each picture's pixels come from its decode as it goes up (the decoders work ahead within their
// budget); a step waits for the decodes of the pictures it uploads. So how many frames a load takes
// depends on the scene alone, never on how fast this machine's threads were, and a run replays
// frame for frame, drawn or not.
bool ScenePictures::UploadSome(Scene& scene, int64_t pixelBudget) {
    int64_t pixels = 0;
    if (!m_atStartLoaded) {
        m_atStartLoaded = true;
        for (size_t i = m_firstAtStart; i < m_paths.size(); ++i)
            if (auto picture = Assets::Load<Picture>(m_paths[i])) scene.preparedAssets.push_back(std::move(picture));
        // Names that nothing loaded give their decodes' budget back at once.
        for (const std::string& path : m_started)
            if (!Assets::IsCached<Picture>(path)) SettleDecode(path, nullptr);
    }
    if (!m_meshesDone) {
        m_meshesDone = true;
        std::vector<MeshRenderer*> meshes;
        for (auto& root : scene.roots()) root->GetComponentsInChildren<MeshRenderer>(meshes, true);
        for (MeshRenderer* m : meshes)
            if (m->texture && m_onMeshes.insert(m->texture.get()).second) {
                PictureUploads::Prepare(m->texture, true);
                SettleDecode(m->texture->assetPath, m->texture.get());
                pixels += int64_t{m->texture->width()} * m->texture->height();
            }
    }
    // Two rounds: the pictures that share atlas pages first, as their decodes come in, then those
    // too big for them, which go to textures of their own read from their files in bands. So the
    // atlas pages a hidden scene left empty and this one does not need go before the big
    // textures are made, and no decoded pixels are held while those go up. The atlas pictures go
    // up tallest first, which packs the pages' shelves tightest (a shelf is as high as the first
    // picture on it, and those after it fill it up).
    if (m_order.size() < m_paths.size()) OrderTallestFirst();
    while (m_uploadedBig < m_paths.size() && pixels < pixelBudget) {
        const bool bigRound = m_uploaded == m_paths.size();
        const std::string& path = bigRound ? m_paths[m_uploadedBig++] : m_paths[m_order[m_uploaded++]];
        // Only what the scene's objects took is uploaded; a name that nothing loaded stays a name.
        if (!Assets::IsCached<Picture>(path)) continue;
        auto picture = Assets::Load<Picture>(path);
        if (!picture || m_onMeshes.count(picture.get())) continue;
        const bool big = picture->width() > PictureDecodes::kBandedSide || picture->height() > PictureDecodes::kBandedSide;
        if (big != bigRound) continue;
        PictureUploads::Prepare(picture);
        SettleDecode(path, picture.get());
        pixels += int64_t{picture->width()} * picture->height();
    }
    return m_uploadedBig == m_paths.size();
}

float ScenePictures::UploadedShare() const {
    return m_paths.empty() ? 1 : static_cast<float>(m_uploaded + m_uploadedBig) / static_cast<float>(2 * m_paths.size());
}

}  // namespace eng
