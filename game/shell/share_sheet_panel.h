#pragma once
// The share sheet the game draws itself, in its own art, once a picture has been handed to the
// platform's share service: the picture, a big button that opens the folder where the picture is
// kept and a big close button, and the message with the store link and the picture's place in
// small text for the grown-up. It is part of the scene, so the frame loop runs on while it shows,
// and its backdrop swallows every press that is not meant for its buttons. Opening the folder
// leaves the game, so it waits behind the grown-up gate.
//
// Layout the code relies on (prefabs/ui/ShareSheet):
//   as every panel over a scene (overlay_panel.h): child 0 the backdrop, child 1 the panel
//   frame          the white frame behind the picture; its rectangle in the prefab is the most
//                  room the framed picture may take
//   picture        the raw image that shows the picture, a child of the frame
//   details        the small text for the grown-up
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/picture.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"

namespace game {

class ShareSheetPanel : public eng::Component {
public:
    static constexpr const char* kPrefab = "prefabs/ui/ShareSheet";
    // Units of white frame around the picture on each side.
    static constexpr float kFrameBorder = 14;

    eng::Handle<eng::Image> frame;
    eng::Handle<eng::RawImage> picture;
    eng::Handle<eng::Text> details;

    // Opens the sheet over the active scene for a shared picture kept at `keptPath`, with the
    // message that went with it. A sheet already open is closed first. Without the sheet in the
    // content nothing is shown (with a log line); the picture stays shared and kept all the same.
    static ShareSheetPanel* Show(std::shared_ptr<eng::Picture> shared, const std::string& text,
                                 const std::string& keptPath);
    // The open sheet, if any.
    static ShareSheetPanel* Open();

    // The folder button: past the grown-up gate, the folder of the kept picture opens in the
    // desktop's file manager. The sheet stays open.
    void OnOpenFolder();
    // The close button.
    void OnClose();

    const std::string& keptPath() const { return m_keptPath; }
    // The small text: the message, then where the picture is kept.
    static std::string Details(const std::string& text, const std::string& keptPath);

private:
    void Fill(std::shared_ptr<eng::Picture> shared, const std::string& text, const std::string& keptPath);

    std::string m_keptPath;
    bool m_closed = false;
};

}  // namespace game
