#pragma once
// Sharing a picture with a short message and the app's store link through the platform's share
// sheet. The picture is written to the app's private storage first, and the share sheet is opened
// once the file is there; the game then shows its own sheet with the picture (share_sheet_panel.h). The names of the files it writes are in game/decoration/picture_files.h.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/picture.h"

namespace game {

class ShareUpdated : public eng::Component {
public:
    static constexpr const char* kShareSubject = "Glintora";
    // What goes with a time-stamped screen picture (Save_Screenshot).
    static constexpr const char* kScreenshotSubject = "Subject goes here";
    static constexpr const char* kScreenshotText = "Hello world!";
    static constexpr float kFileCheckInterval = 0.05f;

    // File name of the shared picture in private storage; replaced on every share.
    std::string ScreenshotName = "screenshot.png";

    // Writes `texture` as PNG to the shared-picture file, or, when it is empty, a capture of the whole
    // screen taken at the end of this frame; then opens the share sheet with that file as soon as it
    // exists, checking every kFileCheckInterval seconds for as long as this component lives. A
    // picture without pixels counts as empty.
    void ShareScreenshotWithText(std::shared_ptr<eng::Picture> texture);

    // The message that goes with the picture.
    static std::string ShareText(const std::string& storeLink);

    // For a button: at the end of this frame captures the whole screen (RGBA) and hands it to
    // Save_Screenshot. Nothing is shared when no frame could be captured.
    void Screenshot();
    // Writes the picture as PNG to a time-stamped file in private storage
    // ("dd-MM-yyyy_HH:mm:ss_" + ScreenshotName) and opens the share sheet with it once the file
    // exists. An empty picture writes and shares nothing.
    void Save_Screenshot(std::shared_ptr<eng::Picture> picture);
    // For a button: deletes the shared picture (ScreenshotName) and every time-stamped screen
    // picture from private storage. Every other file stays, above all the colouring progress
    // pictures ("0grey.png" ...), which hold the player's colouring.
    void Clear_SavedScreenShots();

private:
    eng::Routine WaitAndShare(std::string fileName, std::string path, std::string subject, std::string text);
    eng::Routine CaptureScreen();

    // The app's store link, read from the settings before each share.
    std::string url;
};

}  // namespace game
