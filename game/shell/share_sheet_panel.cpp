/*
 * Keeps at most one open share sheet over the scene. Show closes the open one, makes a new one
 * from the prefab and has Fill put in the text, the picture and the path, which OnOpenFolder later
 * uses. m_closed marks a sheet as finished from the moment it closes: Open passes over it and its
 * buttons do nothing.
 */
#include "game/shell/share_sheet_panel.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "game/shell/overlay_panel.h"
#include "game/shell/parental_gate.h"

namespace game {

namespace {

const bool registered = [] {
    using C = ShareSheetPanel;
    eng::Registry::Declare<C>("ShareSheetPanel")
        .Field("frame", &C::frame)
        .Field("picture", &C::picture)
        .Field("details", &C::details)
        .Method("OnOpenFolder", &C::OnOpenFolder)
        .Method("OnClose", &C::OnClose)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& s = static_cast<C&>(c);
            if (!s.frame) problems.push_back("frame is missing, so the picture has no room");
            if (!s.picture) problems.push_back("picture is missing, so the shared picture is not shown");
            else if (s.frame && s.picture->gameObject().parent() != &s.frame->gameObject())
                problems.push_back("picture must be a child of frame");
            if (!s.details) problems.push_back("details is missing, so the grown-up is not told where the picture is");
        });
    return true;
}();

}  // namespace

// Trailing line breaks are dropped so no blank line precedes the path: "Hi\n\n" becomes "Hi", with
// the path sentence on the next line.
std::string ShareSheetPanel::Details(const std::string& text, const std::string& keptPath) {
    std::string message = text;
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return message + "\nThe picture is kept here: " + keptPath;
}

ShareSheetPanel* ShareSheetPanel::Open() {
    for (ShareSheetPanel* sheet : eng::World::FindAll<ShareSheetPanel>())
        if (!sheet->m_closed) return sheet;
    return nullptr;
}

ShareSheetPanel* ShareSheetPanel::Show(std::shared_ptr<eng::Picture> shared, const std::string& text,
                                       const std::string& keptPath) {
    // This comes before the new sheet is made, so the old one closes even when the prefab turns
    // out to be missing.
    if (ShareSheetPanel* open = Open()) open->OnClose();
    ShareSheetPanel* sheet = MakeOverlay<ShareSheetPanel>(kPrefab);
    if (!sheet) {
        eng::LogError(std::string("ShareSheetPanel: there is no share sheet in ") + kPrefab +
                      "; the picture is shared and kept at " + keptPath + " all the same");
        return nullptr;
    }
    sheet->Fill(std::move(shared), text, keptPath);
    eng::LogInfo("ShareSheetPanel: opened for " + keptPath);
    return sheet;
}

void ShareSheetPanel::Fill(std::shared_ptr<eng::Picture> shared, const std::string& text, const std::string& keptPath) {
    m_keptPath = keptPath;
    if (details) details->text = Details(text, keptPath);
    if (!frame || !picture) return;
    eng::RectTransform* room = frame->gameObject().rectTransform();
    eng::RectTransform* shown = picture->gameObject().rectTransform();
    picture->texture = shared;
    // An empty picture must stop here, because its width and height are divisors below.
    if (!room || !shown || !shared || shared->Empty()) return;
    // The picture keeps its shape: as large as the frame's room allows, the frame fitted around it.
    const eng::Vec2 box = room->size() - eng::Vec2{2 * kFrameBorder, 2 * kFrameBorder};
    const float w = static_cast<float>(shared->width()), h = static_cast<float>(shared->height());
    // The tighter side decides. A frame of 428 x 328 leaves 400 x 300 inside its borders; an 800 x
    // 400 picture gets min(0.5, 0.75) = 0.5, so it shows at 400 x 200 in a frame of 428 x 228.
    const float scale = std::min(box.x / w, box.y / h);
    const eng::Vec2 fitted{w * scale, h * scale};
    // This overwrites the size that served as the limit, so a second Fill of the same sheet would
    // start from the smaller frame. Show makes a new sheet each time.
    room->SetSize(fitted + eng::Vec2{2 * kFrameBorder, 2 * kFrameBorder});
    shown->SetSize(fitted);
}

void ShareSheetPanel::OnOpenFolder() {
    if (m_closed) return;
    PlayOverlayClick();
    const std::filesystem::path folder = std::filesystem::path(m_keptPath).parent_path();
    // The folder is captured by value, so the answer at the gate does not depend on the sheet
    // still being there.
    ParentalGate::Ask("the picture's folder", [folder] { eng::Platform::linkOpener().OpenFolder(folder); });
}

void ShareSheetPanel::OnClose() {
    if (m_closed) return;
    PlayOverlayClick();
    m_closed = true;
    eng::World::Destroy(&gameObject());
}

}  // namespace game
