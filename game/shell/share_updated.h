#pragma once
// Sharing a picture with a short message and the app's store link through the platform's share
// sheet. The picture is written to the app's private storage first, and the share sheet is opened
// once the file is there.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/picture.h"

namespace game {

class ShareUpdated : public eng::Component {
public:
    static constexpr const char* kShareSubject = "Glintora";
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

private:
    eng::Routine WaitAndShare(std::string fileName, std::string path, std::string text);

    // The app's store link, read from the settings before each share.
    std::string url;
};

}  // namespace game
